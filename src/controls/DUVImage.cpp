/*
 * Keeps the picture number last chosen apart from the one shown. The data link's callbacks and
 * SetSelected set shown_, and paintEvent draws the border, then picture shown_ inside it.
 */
#include "controls/DUVImage.h"

#include <QPainter>

TGDEImage::TGDEImage(QWidget* parent)
    : QWidget(parent)
    , ownBorder_(new TGDEDrawBox(this))
    , link_(new TGDEFieldDataLink(this, [this] { ActiveChanged(); }, [this] { DataChange(); }))
{
    ownBorder_->setObjectName(QStringLiteral("Border"));
}

void TGDEImage::SetSelected(int index)
{
    selected_ = index;
    // While the link is active, the field's number stays shown; selected_ waits until the link
    // goes inactive.
    if (!link_->IsActive())
        shown_ = index;
    update();
}

void TGDEImage::SetImageList(TGDEImageList* images)
{
    images_ = images;
    update();
}

void TGDEImage::SetDataSource(TGDEDataSource* source)
{
    link_->SetDataSource(source);
    update();
}

void TGDEImage::SetFieldName(const QString& name)
{
    link_->SetFieldName(name);
    update();
}

void TGDEImage::SetBorder(TGDEDrawBox* border)
{
    border_ = border;
}

TGDEDrawBox* TGDEImage::BorderInUse() const
{
    return border_ ? border_.data() : ownBorder_;
}

void TGDEImage::paintEvent(QPaintEvent*)
{
    QPainter canvas(this);
    QRect inner;
    BorderInUse()->Draw(canvas, rect(), &inner);
    // A number outside the list, such as -1 after construction, draws nothing.
    if (images_)
        images_->Draw(canvas, inner, shown_);
}

void TGDEImage::ActiveChanged()
{
    shown_ = link_->IsActive() ? link_->FieldInteger() : selected_;
    update();
}

void TGDEImage::DataChange()
{
    shown_ = link_->FieldInteger();
    update();
}
