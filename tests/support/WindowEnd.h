// Checks that a window ends with a row of its controls, measured on what the user sees.
#pragma once

#include <QLayout>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

// The window ends with row (its buttons, say): below the row there is only the bottom margin of the
// window's layout, and every other control the user sees ends above the row.
inline void ExpectWindowEndsWithRow(const QWidget& window, std::initializer_list<const QWidget*> row)
{
    ASSERT_NE(window.layout(), nullptr);
    int top = window.height();
    int bottom = 0;
    for (const QWidget* control : row) {
        const QRect place(control->mapTo(&window, QPoint(0, 0)), control->size());
        top = std::min(top, place.top());
        bottom = std::max(bottom, place.bottom() + 1);
    }
    EXPECT_EQ(window.height(), bottom + window.layout()->contentsMargins().bottom());
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        const bool inRow = std::find(row.begin(), row.end(), control) != row.end();
        if (inRow || !control->isVisible() || control->window() != &window)
            continue;
        EXPECT_LE(control->mapTo(&window, QPoint(0, control->height())).y(), top)
            << control->metaObject()->className() << " " << control->objectName().toStdString() << " below the row";
    }
}
