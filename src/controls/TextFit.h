// Controls as wide as their texts: date and time pickers that show every date or time of their
// format whole, and windows whose title a window manager shows whole.
#pragma once

class QDateTimeEdit;
class QWidget;

// The width a picker needs to show the longest text of its display format (any month, weekday and
// time of day) whole, beside its drop-down arrow or its up-down buttons.
int PickerTextWidth(const QDateTimeEdit& picker);

// Makes the picker at least that wide; again after each change of its display format.
void FitPickerToText(QDateTimeEdit& picker);

// The width at which a window manager shows the window's whole title: the title in a bold face,
// beside the window's icon and up to five title bar buttons.
int TitleBarWidth(const QWidget& window);
