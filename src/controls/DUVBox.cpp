/*
 * Paints a widget entirely through a box painter, either its own or an assigned one.
 */
#include "controls/DUVBox.h"

#include <QPainter>

TGDEBox::TGDEBox(QWidget* parent)
    : QWidget(parent)
    , ownBorder_(new TGDEDrawBox(this))
{
    ownBorder_->setObjectName(QStringLiteral("Border"));
}

TGDEDrawBox* TGDEBox::Border() const
{
    // border_ is a QPointer, so an assigned painter that has been destroyed reads as null here.
    return border_ ? border_.data() : ownBorder_;
}

void TGDEBox::SetBorder(TGDEDrawBox* border)
{
    border_ = border;
    update();
}

void TGDEBox::paintEvent(QPaintEvent*)
{
    QPainter canvas(this);
    Border()->Draw(canvas, rect());
}
