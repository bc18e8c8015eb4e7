// Checks that a control shows its text whole, measured on what the user sees.
#pragma once

#include <QDateTimeEdit>
#include <QFont>
#include <QFontMetrics>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

// The picker's text field (beside its drop-down arrow or up-down buttons) holds its text and the
// line edit's margins of two pixels on either side.
inline void ExpectPickerTextWhole(const QDateTimeEdit& picker)
{
    const auto* field = picker.findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    EXPECT_LE(QFontMetrics(field->font()).horizontalAdvance(field->text()) + 4, field->width())
        << picker.objectName().toStdString() << " \"" << field->text().toStdString() << "\"";
}

// The window is wide enough for a window manager to show its whole title: the title in bold and
// room for the icon and the buttons of a title bar (100 pixels).
inline void ExpectTitleWhole(const QWidget& window)
{
    QFont bold = window.font();
    bold.setBold(true);
    EXPECT_GE(window.width(), QFontMetrics(bold).horizontalAdvance(window.windowTitle()) + 100)
        << window.windowTitle().toStdString();
}
