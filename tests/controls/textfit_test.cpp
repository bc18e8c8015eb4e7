// Pickers as wide as the longest text of their format, and windows as wide as their title.
#include "controls/TextFit.h"

#include "support/TextWhole.h"

#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The longest weekday and month fall on dates that are no limit of the picker's range, where the
// picker's own size looks for the longest text.
TEST(TextFit, APickerShowsTheLongestTextOfItsFormatWhole)
{
    for (const bool popup : {true, false}) {
        SCOPED_TRACE(popup ? "drop-down calendar" : "up-down buttons");
        QDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        auto* picker = new QDateEdit;
        picker->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        picker->setCalendarPopup(popup);
        picker->setDisplayFormat(QStringLiteral("dddd d MMMM yyyy"));
        layout->addWidget(picker);
        FitPickerToText(*picker);
        dialog.show();
        for (const QDate date : {QDate(2026, 9, 30), QDate(2026, 12, 30), QDate(2000, 1, 1)}) {
            picker->setDate(date);
            QApplication::processEvents();
            ExpectPickerTextWhole(*picker);
        }
    }
}

TEST(TextFit, TheTitleBarWidthHoldsTheTitle)
{
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Set Modem Time"));
    dialog.resize(TitleBarWidth(dialog), 100);
    ExpectTitleWhole(dialog);
    dialog.setWindowTitle(QStringLiteral("A much longer title of a window than that"));
    EXPECT_GT(TitleBarWidth(dialog), dialog.width());
}

} // namespace
