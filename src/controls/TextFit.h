// Controls as wide as their texts: date and time pickers that show every date or time of their
// format whole, line edits that show their text whole, and windows whose title a window manager
// shows whole.
#pragma once

class QDateTimeEdit;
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
