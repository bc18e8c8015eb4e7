/*
 * Keeps the caption apart from the text shown: SetCaption and the data link's two callbacks set
 * text_, and paintEvent hands text_ to the label painter. A missing painter is looked up by name
 * among the parents.
 */
#include "controls/DUVLabel.h"

#include "controls/DUVDrawLabel.h"
#include "controls/DUVDrawText.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>

namespace {

const QString defaultLabelName = QStringLiteral("TGDELabelDefault");

TGDEDrawLabel* DefaultLabelOf(const QObject* owner)
{
    // Only direct children of owner are searched, by object name and type.
    return owner->findChild<TGDEDrawLabel*>(defaultLabelName, Qt::FindDirectChildrenOnly);
}

} // namespace

TGDELabel::TGDELabel(QWidget* parent)
    : QWidget(parent)
    , link_(new TGDEFieldDataLink(this, [this] { ActiveChanged(); }, [this] { DataChange(); }))
{
}

void TGDELabel::SetCaption(const QString& caption)
{
    caption_ = caption;
    // While active, the field's value stays shown; the caption comes back when ActiveChanged sees
    // the link go inactive.
    if (link_->IsActive())
        return;
    text_ = caption;
    update();
}

void TGDELabel::SetLabel(TGDEDrawLabel* label)
{
    label_ = label ? label : GetDefaultLabel();
}

int TGDELabel::CaptionWidth() const
{
    const QFont font = label_ ? label_->Label()->Font() : this->font();
    // Four pixels on each side: a caption 50 pixels wide needs 58.
    const int frame = 4;
    return QFontMetrics(font).horizontalAdvance(caption_) + 2 * frame;
}

TGDEDrawLabel* TGDELabel::GetDefaultLabel() const
{
    // Nearest parent first, so a closer parent's default wins over one further up or on the
    // application.
    for (const QObject* owner = parent(); owner; owner = owner->parent()) {
        if (TGDEDrawLabel* found = DefaultLabelOf(owner))
            return found;
    }
    if (const QCoreApplication* application = QCoreApplication::instance())
        return DefaultLabelOf(application);
    return nullptr;
}

void TGDELabel::SetDataSource(TGDEDataSource* source)
{
    link_->SetDataSource(source);
    update();
}

void TGDELabel::SetFieldName(const QString& name)
{
    link_->SetFieldName(name);
}

void TGDELabel::paintEvent(QPaintEvent*)
{
    if (!label_)
        return;
    QPainter canvas(this);
    label_->Draw(canvas, rect(), text_);
}

void TGDELabel::ActiveChanged()
{
    text_ = link_->IsActive() ? link_->FieldText() : caption_;
    update();
}

void TGDELabel::DataChange()
{
    text_ = link_->FieldText();
    update();
}
