// Controls as wide as their texts: date and time pickers that show every date or time of their
// format whole, line edits that show their text whole, labels and status bar panes as wide as the
// longest text they show, and windows whose title a window manager shows whole.
#pragma once

#include <QLabel>
#include <QSize>
#include <QString>
#include <QStringList>

class QDateTimeEdit;
class QFont;
class QLineEdit;
class QWidget;

// The width a picker needs to show the longest text of its display format (any month, weekday and
// time of day) whole, beside its drop-down arrow or its up-down buttons.
int PickerTextWidth(const QDateTimeEdit& picker);

// Makes the picker at least that wide; again after each change of its display format.
void FitPickerToText(QDateTimeEdit& picker);

// Makes the edit as wide as its text needs, never narrower than `least` nor wider than `most`, and
// shows the text from its start (where it is wider, its start is what tells most).
void FitLineEditToText(QLineEdit& edit, int least, int most);

// The width at which a window manager shows the window's whole title: the title in a bold face,
// beside the window's icon and up to five title bar buttons.
int TitleBarWidth(const QWidget& window);

// The width at which label shows the longest of texts whole in its font: the text, the room its
// frame, margin and indent take, and a few pixels either side so that no character touches the
// frame.
int LabelWidthForTexts(const QLabel& label, const QStringList& texts);

// count times the widest decimal digit of font: the widest number of count digits.
QString WidestDigits(const QFont& font, int count);

// A pane of a status bar: as wide as SetPanelWidth says where the bar has room, narrower only when
// the bar is too narrow for all its panes (on a small screen).
class TStatusPanel : public QLabel {
public:
    TStatusPanel(const QString& text, QWidget* parent) : QLabel(text, parent) {}
    void SetPanelWidth(int width);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int width_ = 0;
};
