/*
 * Turns mouse, focus, enable and visibility events into press-state changes and painter looks for
 * TGDEButton. A press records pressed_, pointerInside_ and pressButton_ and flips state_; moves
 * change only the look; the release ends the press through EndPress() or UndoPress(). ShowLook()
 * stores a one-time look in look_ and repaints at once, and paintEvent() consumes it.
 */
#include "controls/DUVButton.h"

#include <QMouseEvent>
#include <QPainter>

using TDrawState = TGDEDrawButton::TDrawState;

TGDEButton::TGDEButton(QWidget* parent)
    : QWidget(parent)
    , ownButton_(new TGDEDrawButton(this))
{
    ownButton_->setObjectName(QStringLiteral("Button"));
    setFocusPolicy(Qt::ClickFocus);
}

void TGDEButton::SetCaption(const QString& caption)
{
    caption_ = caption;
    update();
}

TGDEDrawButton* TGDEButton::Button() const
{
    return button_ ? button_.data() : ownButton_;
}

void TGDEButton::SetButton(TGDEDrawButton* button)
{
    button_ = button;
    update();
}

void TGDEButton::DrawButton(QPainter& canvas, const QRect& rect, TDrawState state)
{
    Button()->Draw(canvas, rect, caption_, state);
}

void TGDEButton::DoStateChanged()
{
    emit stateChanged();
}

void TGDEButton::paintEvent(QPaintEvent*)
{
    TDrawState base = TGDEDrawButton::dsNormalOff;
    if (!isEnabled())
        base = TGDEDrawButton::dsDisabledOff;
    else if (hasFocus())
        base = TGDEDrawButton::dsFocusedOff;
    // A look from ShowLook() wins for one paint; otherwise the look follows enabled and focus.
    // Example: an enabled, unfocused button with state_ true gives dsNormalOff plus OnOffset.
    const TDrawState state = look_.value_or(TDrawState(base + (state_ ? TGDEDrawButton::OnOffset : 0)));
    look_.reset();
    QPainter canvas(this);
    DrawButton(canvas, rect(), state);
}

void TGDEButton::ShowLook(TDrawState base)
{
    look_ = TDrawState(base + (state_ ? TGDEDrawButton::OnOffset : 0));
    repaint();
    look_.reset(); // not shown (hidden control): the next paint draws the ordinary look
}

bool TGDEButton::Inside(const QPoint& point) const
{
    // The comparisons are strict: on a 20-pixel-wide button only x from 1 to 19 is inside, so the
    // left column and top row count as outside.
    return 0 < point.x() && point.x() < width() && 0 < point.y() && point.y() < height();
}

void TGDEButton::focusInEvent(QFocusEvent*)
{
    ShowLook(TGDEDrawButton::dsFocusedOff);
}

void TGDEButton::focusOutEvent(QFocusEvent*)
{
    ShowLook(TGDEDrawButton::dsNormalOff);
}

void TGDEButton::enterEvent(QEnterEvent*)
{
    if (!pressed_ && !hasFocus())
        ShowLook(TGDEDrawButton::dsMouseOverOff);
}

void TGDEButton::leaveEvent(QEvent*)
{
    if (!pressed_ && !hasFocus())
        ShowLook(TGDEDrawButton::dsNormalOff);
}

void TGDEButton::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (pressed_)
        return; // a second mouse button during a press
    pressed_ = true;
    pointerInside_ = true;
    pressButton_ = event->button();
    setFocus(Qt::MouseFocusReason);
    // State flips at the press, before the release decides whether the press counts.
    state_ = !state_;
    ShowLook(TGDEDrawButton::dsMouseDownInOff);
}

void TGDEButton::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!pressed_)
        return;
    const bool inside = Inside(event->position().toPoint());
    // Repaints only when the pointer crosses the edge.
    if (inside == pointerInside_)
        return;
    pointerInside_ = inside;
    ShowLook(inside ? TGDEDrawButton::dsMouseDownInOff : TGDEDrawButton::dsMouseDownOutOff);
}

void TGDEButton::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (!pressed_ || event->button() != pressButton_)
        return;
    // With amuAlways the release counts wherever the pointer is, and the focused look follows
    // because the press took focus.
    if (acceptMouseUp_ == amuAlways) {
        EndPress();
        DoStateChanged();
        ShowLook(TGDEDrawButton::dsFocusedOff);
        return;
    }
    // amuInsideOnly and amuInsideControl are handled alike here: the release counts only inside.
    if (Inside(event->position().toPoint())) {
        EndPress();
        DoStateChanged();
    } else {
        UndoPress();
    }
    ShowLook(hasFocus() ? TGDEDrawButton::dsFocusedOff : TGDEDrawButton::dsNormalOff);
}

void TGDEButton::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A press still held when the button is disabled is undone, so a later release returns early
    // and reports nothing.
    if (event->type() == QEvent::EnabledChange && !isEnabled() && pressed_)
        UndoPress();
}

void TGDEButton::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (pressed_)
        UndoPress();
}

void TGDEButton::EndPress()
{
    pressed_ = false;
    pressButton_ = Qt::NoButton;
    // A one-shot button's State is true only while it is held, so stateChanged() then reports
    // false.
    if (buttonType_ == btOneShot)
        state_ = false;
}

// A press that does not count: a one-shot button's State goes back to false, a toggle button's
// State is inverted back; nobody is told.
void TGDEButton::UndoPress()
{
    pressed_ = false;
    pressButton_ = Qt::NoButton;
    state_ = buttonType_ == btOneShot ? false : !state_;
}
