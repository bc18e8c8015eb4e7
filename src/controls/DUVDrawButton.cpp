/*
 * Keeps one box painter and one text painter per look in two arrays indexed by the look's number.
 * Draw picks the pair for a look and paints the box, then the text into the rectangle the box
 * leaves inside its border.
 */
#include "controls/DUVDrawButton.h"

namespace {

bool Valid(int state)
{
    // Guards both arrays: a number outside 0 to 11 gets no painter and sets nothing.
    return state >= 0 && state < TGDEDrawButton::StateCount;
}

} // namespace

TGDEDrawButton::TGDEDrawButton(QObject* owner)
    : TGDEPainter(owner)
{
    for (int state = 0; state < StateCount; ++state) {
        borders_[state] = new TGDEDrawBox(this);
        labels_[state] = new TGDEDrawText(this);
    }
}

TGDEDrawBox* TGDEDrawButton::GetBorder(TDrawState state) const
{
    return Valid(state) ? borders_[state].data() : nullptr;
}

void TGDEDrawButton::SetBorder(TDrawState state, TGDEDrawBox* border)
{
    if (!Valid(state))
        return;
    borders_[state] = border;
    propertyChanged();
}

TGDEDrawText* TGDEDrawButton::GetLabel(TDrawState state) const
{
    return Valid(state) ? labels_[state].data() : nullptr;
}

void TGDEDrawButton::SetLabel(TDrawState state, TGDEDrawText* label)
{
    if (!Valid(state))
        return;
    labels_[state] = label;
    propertyChanged();
}

void TGDEDrawButton::Draw(QPainter& canvas, const QRect& rect, const QString& caption, TDrawState state) const
{
    const TGDEDrawBox* border = GetBorder(state);
    const TGDEDrawText* label = GetLabel(state);
    QRect inner;
    // Without a border, inner stays an empty QRect, so the label's Draw returns at once.
    if (border)
        border->Draw(canvas, rect, &inner);
    if (label)
        label->Draw(canvas, inner, caption);
}
