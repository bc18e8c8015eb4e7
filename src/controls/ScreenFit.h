// Windows on small screens: every window the program opens lies, frame and title bar included, on
// the free area of the screen it opens on, and every control of it can be reached by the mouse. A
// window keeps its own size wherever the screen has room; where it has not, the window is made
// smaller and the part of it that can scroll (a TFittingScrollArea) shows scroll bars.
#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QScrollArea>

class QWidget;

// The client rectangle for a window whose client rectangle is wanted and whose frame adds margins,
// on a screen whose free area is available: a window that fits keeps its place and size; a larger
// one is made as large as the area allows (never below minimum), and one that reaches past the area
// is moved into it (centred when it had to shrink).
QRect FitOnScreen(const QRect& wanted, const QMargins& margins, const QRect& available,
                  const QSize& minimum = QSize());

// The frame the window system puts around a top-level window; before it has framed the window, a
// title bar and a thin border are assumed.
QMargins FrameMarginsOf(const QWidget& window);

// A scroll area exactly as large as its content, which it keeps whole (never squeezed): it scrolls
// only when its window had to give it less room to fit the screen (SetRoom).
class TFittingScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit TFittingScrollArea(QWidget* parent = nullptr);

    // The largest size the area may take, scroll bars included; an invalid size: no limit.
    void SetRoom(const QSize& room);
    // The content's own size with the frame: the area's size where nothing limits it.
    QSize ContentSize() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    QSize room_;
};

// Puts widget into a fitting scroll area that takes its place in the parent's layout.
TFittingScrollArea* ScrollWhenShort(QWidget& widget);

// Puts the controls of a form placed at fixed positions (no layout) into a fitting scroll area that
// fills the form; the form keeps its size and its tab order.
TFittingScrollArea* ScrollFormWhenShort(QWidget& form);

// Sizes the top-level window, before it is shown, for the free area of its screen: a window with a
// layout of fixed size through the fitting scroll areas in it, any other window by its size (the
// size it had before it was made smaller for a screen, when it has not been resized since). Then
// places it, frame included, on that area: centred over its parent window at each showing, as a
// dialog is, unless the program put it somewhere itself.
class coScreenFit : public QObject {
    Q_OBJECT
public:
    explicit coScreenFit(QWidget& window);

    void Fit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FitFixedLayout(const QSize& room);

    void Place(const QRect& available, const QMargins& margins);

    QWidget& window_;
    QSize wanted_;        // the size the window asks for where the screen has room
    QSize fitted_;        // the size it was given at its last showing
    bool placed_ = false; // placed at this showing by this object, not by the program
};

// Fits window (a dialog, before QDialog places it over its parent) at each of its showings; the
// fitting object belongs to the window.
void KeepOnScreen(QWidget& window);
