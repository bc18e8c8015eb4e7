// TGDEButton: a button drawn by a button painter in one of twelve looks, one-shot or toggle.
//
// A press (any mouse button) inverts State at once and shows the held look; the release ends the
// press: a one-shot button's State goes back to false, and stateChanged() reports the final State
// unless the release rule undoes the press (a release outside with AcceptMouseUp other than
// amuAlways). Only the button that started a press ends it: a second mouse button pressed or
// released meanwhile is ignored. Disabling or hiding the button during a press undoes the press.
//
// The looks that mouse and focus events draw are drawn at once and not remembered: the next
// ordinary paint draws the disabled, normal or focused look again.
#pragma once

#include "controls/DUVDrawButton.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class TGDEButton : public QWidget {
    Q_OBJECT

public:
    enum TButtonType { btOneShot, btToggle };
    enum TAcceptMouseUp { amuAlways, amuInsideOnly, amuInsideControl };

    explicit TGDEButton(QWidget* parent = nullptr);

    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);

    // The painter in use, never none; none means the button's own painter.
    TGDEDrawButton* Button() const;
    void SetButton(TGDEDrawButton* button);

    bool State() const { return state_; }
    void SetState(bool state) { state_ = state; }
    TButtonType ButtonType() const { return buttonType_; }
    void SetButtonType(TButtonType type) { buttonType_ = type; }
    TAcceptMouseUp AcceptMouseUp() const { return acceptMouseUp_; }
    void SetAcceptMouseUp(TAcceptMouseUp accept) { acceptMouseUp_ = accept; }

signals:
    // OnStateChanged: a press ended and was accepted; State() is the final state.
    void stateChanged();

protected:
    // Draws one look with the painter in use.
    virtual void DrawButton(QPainter& canvas, const QRect& rect, TGDEDrawButton::TDrawState state);
    virtual void DoStateChanged();

    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // base: a look of State false; the State of the button picks the Off or On look.
    void ShowLook(TGDEDrawButton::TDrawState base);
    bool Inside(const QPoint& point) const;
    void EndPress();
    void UndoPress();

    QString caption_;
    TGDEDrawButton* ownButton_;
    QPointer<TGDEDrawButton> button_;
    bool state_ = false;
    TButtonType buttonType_ = btOneShot;
    TAcceptMouseUp acceptMouseUp_ = amuAlways;
    bool pointerInside_ = false;
    bool pressed_ = false;
    Qt::MouseButton pressButton_ = Qt::NoButton;
    std::optional<TGDEDrawButton::TDrawState> look_;
};
