/*
 * Chooses, for the box and for the text, between a named painter and the label's own, then draws
 * both in order, the text into what the box leaves inside its border.
 */
#include "controls/DUVDrawLabel.h"

TGDEDrawLabel::TGDEDrawLabel(QObject* owner)
    : TGDEPainter(owner)
    , ownBorder_(new TGDEDrawBox(this))
    , ownLabel_(new TGDEDrawText(this))
{
    ownBorder_->setObjectName(QStringLiteral("Border"));
    ownLabel_->setObjectName(QStringLiteral("Label"));
}

TGDEDrawBox* TGDEDrawLabel::Border() const
{
    return border_ ? border_.data() : ownBorder_;
}

void TGDEDrawLabel::SetBorder(TGDEDrawBox* border)
{
    Change(border_, border);
}

TGDEDrawText* TGDEDrawLabel::Label() const
{
    return label_ ? label_.data() : ownLabel_;
}

void TGDEDrawLabel::SetLabel(TGDEDrawText* label)
{
    Change(label_, label);
}

void TGDEDrawLabel::Draw(QPainter& canvas, const QRect& rect, const QString& text) const
{
    // Starts as rect, then the border writes its inner rectangle here.
    QRect inner = rect;
    Border()->Draw(canvas, rect, &inner);
    Label()->Draw(canvas, inner, text);
}
