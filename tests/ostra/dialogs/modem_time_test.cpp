// "Set Modem Time": the PC clock or a fixed time, the offset handed back, the values kept between
// showings, the running pickers and the dates the unit can hold.
#include "ostra/ModemTime.h"

#include "controls/ModalResult.h"
#include "controls/TextFit.h"

#include "support/TextWhole.h"
#include "support/WindowEnd.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace {

constexpr double kSecond = 1.0 / 86400;

struct ModemTimeDialog : testing::Test {
    TDateTime pc = EncodeDateTime(2009, 5, 5, 9, 0, 0);
    TdlgModemTime dialog{nullptr, [this] { return pc; }};
    // The dialog's controls, by their names in the form.
    struct {
        QRadioButton* rbSyncPC;
        QRadioButton* rbFixed;
        QDateEdit* dtpNewDate;
        QTimeEdit* dtpNewTime;
        QCheckBox* cbReboot;
    } ui{dialog.findChild<QRadioButton*>("rbSyncPC"), dialog.findChild<QRadioButton*>("rbFixed"),
         dialog.findChild<QDateEdit*>("dtpNewDate"), dialog.findChild<QTimeEdit*>("dtpNewTime"),
         dialog.findChild<QCheckBox*>("cbReboot")};

    QString Shown() const
    {
        return ui.dtpNewDate->date().toString("yyyy/MM/dd") + " " + ui.dtpNewTime->time().toString("HH:mm:ss");
    }
    void Close(int result) { dialog.done(result); }
};

TEST_F(ModemTimeDialog, PcClockRunsInThePickersAndGivesNoOffset)
{
    dialog.show();
    EXPECT_EQ(Shown(), "2009/05/05 09:00:00");
    EXPECT_FALSE(ui.dtpNewDate->isEnabled());
    EXPECT_FALSE(ui.dtpNewTime->isEnabled());
    EXPECT_TRUE(dialog.IsTimerRunning());
    dialog.TimerTimer();
    EXPECT_EQ(Shown(), "2009/05/05 09:00:01");
    pc += 3600 * kSecond;
    Close(mrOk);
    EXPECT_EQ(dialog.TimeOffset, 0);
    EXPECT_FALSE(dialog.IsTimerRunning());
    EXPECT_TRUE(ui.cbReboot->isChecked());
}

TEST_F(ModemTimeDialog, AFixedTimeGivesItsDistanceFromThePcClockAndIsKept)
{
    dialog.show();
    ui.rbFixed->setChecked(true);
    EXPECT_FALSE(dialog.IsTimerRunning());
    EXPECT_TRUE(ui.dtpNewDate->isEnabled());
    EXPECT_TRUE(ui.dtpNewTime->isEnabled());
    ui.dtpNewTime->setTime(QTime(8, 0, 0));
    Close(mrOk);
    EXPECT_NEAR(dialog.TimeOffset, 1.0 / 24, 1e-9);

    // Reopened later: the fixed date and time of the last closing, not advanced; the offset starts
    // at 0 again.
    pc += 600 * kSecond;
    dialog.show();
    EXPECT_EQ(dialog.TimeOffset, 0);
    EXPECT_EQ(Shown(), "2009/05/05 08:00:00");
    EXPECT_TRUE(ui.dtpNewTime->isEnabled());
    // Cancel records as well.
    ui.dtpNewTime->setTime(QTime(7, 0, 0));
    ui.dtpNewDate->setDate(QDate(2009, 5, 4));
    Close(mrCancel);
    EXPECT_NEAR(dialog.TimeOffset, 1 + (2 * 3600 + 600) * kSecond, 1e-9);
    EXPECT_NEAR(dialog.FixedTime, 7.0 / 24, 1e-9);
    EXPECT_EQ(dialog.FixedDate, EncodeDateTime(2009, 5, 4, 0, 0, 0));
}

TEST_F(ModemTimeDialog, SwitchingModesStopsOrRestartsThePickers)
{
    dialog.show();
    dialog.TimerTimer();
    ui.rbFixed->setChecked(true);
    EXPECT_EQ(Shown(), "2009/05/05 09:00:01");
    pc += 30 * kSecond;
    ui.rbSyncPC->setChecked(true);
    EXPECT_EQ(Shown(), "2009/05/05 09:00:30");
    EXPECT_TRUE(dialog.IsTimerRunning());
    EXPECT_FALSE(ui.dtpNewTime->isEnabled());
    Close(mrOk);
    EXPECT_EQ(dialog.TimeOffset, 0);
}

TEST_F(ModemTimeDialog, MidnightWrapsTheTimeAndKeepsTheDate)
{
    pc = EncodeDateTime(2009, 12, 31, 23, 59, 59);
    dialog.show();
    dialog.TimerTimer();
    EXPECT_EQ(Shown(), "2009/12/31 00:00:00");
    Close(mrOk);
    EXPECT_EQ(dialog.TimeOffset, 0);
}

TEST_F(ModemTimeDialog, OnlyDatesWithATwoDigitYearOfThisCentury)
{
    dialog.show();
    ui.rbFixed->setChecked(true);
    ui.dtpNewDate->setDate(QDate(1999, 12, 31));
    EXPECT_EQ(ui.dtpNewDate->date(), QDate(2000, 1, 1));
    ui.dtpNewDate->setDate(QDate(2100, 1, 1));
    EXPECT_EQ(ui.dtpNewDate->date(), QDate(2099, 12, 31));
    dialog.reject();
    EXPECT_EQ(dialog.result(), mrCancel);
}

// The title and the date and time shown whole, the date beside its drop-down arrow.
TEST_F(ModemTimeDialog, TitleDateAndTimeAreShownWhole)
{
    pc = EncodeDateTime(2026, 12, 28, 23, 58, 58);
    dialog.show();
    QApplication::processEvents();
    ExpectTitleWhole(dialog);
    ExpectPickerTextWhole(*ui.dtpNewDate);
    ExpectPickerTextWhole(*ui.dtpNewTime);
}

// The dialog keeps the size of its controls, in the program's font and in a large one: a window
// manager gives a window that can be resized a frame with a handle, a strip of empty panels below
// the buttons. It ends with its OK and Cancel buttons.
TEST_F(ModemTimeDialog, KeepsItsSizeAndEndsWithItsButtons)
{
    // The program's font again afterwards, whatever the checks found.
    const struct sFontBack {
        QFont Font = QApplication::font();
        ~sFontBack() { QApplication::setFont(Font); }
    } program;
    QFont large = program.Font;
    large.setPointSizeF(program.Font.pointSizeF() * 2);
    for (const QFont& font : {program.Font, large}) {
        SCOPED_TRACE(font.toString().toStdString());
        QApplication::setFont(font);
        TdlgModemTime shown(nullptr, [this] { return pc; });
        shown.show();
        QApplication::processEvents();
        EXPECT_EQ(shown.minimumSize(), shown.maximumSize());
        EXPECT_EQ(shown.size(), shown.maximumSize());
        EXPECT_GE(shown.width(), TitleBarWidth(shown));
        ExpectWindowEndsWithRow(shown,
                                {shown.findChild<QPushButton*>("btnOK"), shown.findChild<QPushButton*>("btnCancel")});
    }
}

} // namespace
