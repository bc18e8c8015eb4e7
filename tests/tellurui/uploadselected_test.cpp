// The upload selection: what can be chosen for which firmware, the read each choice asks for, and
// the formats and counts the dialog shows.
#include "DialogTesting.h"

#include "data/Support.h"
#include "tellurui/UploadSelected.h"

#include "support/TextWhole.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The two values are next to each other, so the cases pin the boundary exactly: 4003000 gets the
// range and mark choices, and 4002999 does not.
constexpr int kOldFirmware = 4002999; // 4.2.999
constexpr int kNewFirmware = 4003000; // 4.3.0

// The time zone and localization members are declared before dialog_, so the dialog is built under
// UTC and the fixed locale, and they stay in force until after it is destroyed.
class UploadSelection : public testing::Test {
public:
    QRadioButton* Radio(const char* name) const { return Child<QRadioButton>(dialog_, name); }
    QCheckBox* Check(const char* name) const { return Child<QCheckBox>(dialog_, name); }
    QDateTimeEdit* Picker(const char* name) const { return Child<QDateTimeEdit>(dialog_, name); }

    // Shows the dialog for a logger with this firmware, lets user act and presses OK.
    int Choose(int firmware, const std::function<void()>& user)
    {
        // Execute receives the firmware, the total count and the unread count; the tests expect 1
        // from OK. Reading all expects the total (120), and reading new expects the unread count
        // (7).
        return RunModal(
            dialog_, [&] { return dialog_.Execute(firmware, 120, 7); },
            [&] {
                user();
                Child<QPushButton>(dialog_, "btnOk")->click();
            });
    }

    // The From pickers at 5 March 2014 08:30, the To pickers at 7 March 2014 16:00.
    void SetRange()
    {
        Picker("dtFromDate")->setDate(QDate(2014, 3, 5));
        Picker("dtFromTime")->setTime(QTime(8, 30));
        Picker("dtToDate")->setDate(QDate(2014, 3, 7));
        Picker("dtToTime")->setTime(QTime(16, 0));
    }

    // The names of the controls among names that are enabled.
    std::vector<std::string> Enabled(const std::vector<std::string>& names) const
    {
        std::vector<std::string> enabled;
        for (const std::string& name : names) {
            if (Child<QWidget>(dialog_, name.c_str())->isEnabled())
                enabled.push_back(name);
        }
        return enabled;
    }

    ScopedTimeZone timeZone_{"UTC0"};
    ScopedAppLocalization localization_{1033};
    TdlgUploadSelected dialog_;
};

// The order here sets the order that every expected Enabled list must follow.
const std::vector<std::string> kChoiceControls = {"rbAll",  "rbNew",    "rbFromTo",   "cbMarkAll",  "cbMarkNew",
                                                   "cbTo",   "dtFromDate", "dtFromTime", "rbMarkFrom", "dtToDate",
                                                   "dtToTime", "rbMarkTo", "rbDontMark"};

// Each case reads the enabled state while the dialog is open, before OK. Old firmware leaves only
// the all and new choices enabled, with no mark boxes. Clearing To disables the To pickers and the
// mark at To.
TEST_F(UploadSelection, EachChoiceEnablesOnlyWhatBelongsToIt)
{
    struct sCase {
        const char* Name;
        int Firmware;
        std::function<void(UploadSelection&)> User;
        std::vector<std::string> Enabled;
    };
    const sCase cases[] = {
        {"all, new firmware", kNewFirmware, [](UploadSelection& t) { t.Radio("rbAll")->click(); },
         {"rbAll", "rbNew", "rbFromTo", "cbMarkAll"}},
        {"new, new firmware", kNewFirmware, [](UploadSelection& t) { t.Radio("rbNew")->click(); },
         {"rbAll", "rbNew", "rbFromTo", "cbMarkNew"}},
        {"from, new firmware", kNewFirmware,
         [](UploadSelection& t) {
             t.Radio("rbFromTo")->click();
             t.Check("cbTo")->setChecked(false);
         },
         {"rbAll", "rbNew", "rbFromTo", "cbTo", "dtFromDate", "dtFromTime", "rbMarkFrom", "rbDontMark"}},
        {"from and to, new firmware", kNewFirmware,
         [](UploadSelection& t) {
             t.Radio("rbFromTo")->click();
             t.Check("cbTo")->setChecked(true);
         },
         {"rbAll", "rbNew", "rbFromTo", "cbTo", "dtFromDate", "dtFromTime", "rbMarkFrom", "dtToDate", "dtToTime",
          "rbMarkTo", "rbDontMark"}},
        {"all, old firmware", kOldFirmware, [](UploadSelection& t) { t.Radio("rbAll")->click(); },
         {"rbAll", "rbNew"}},
        {"new, old firmware", kOldFirmware, [](UploadSelection& t) { t.Radio("rbNew")->click(); },
         {"rbAll", "rbNew"}},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> enabled;
        Choose(c.Firmware, [&] {
            c.User(*this);
            enabled = Enabled(kChoiceControls);
        });
        EXPECT_EQ(enabled, c.Enabled);
    }
}

// In the UTC zone, the picker values turn into exactly these times. A mark at From is set one
// minute before it (from - 60), and a mark at To is set at To itself. Range reads expect a count
// of -1.
TEST_F(UploadSelection, EachChoiceAsksForItsRead)
{
    const std::time_t from = UtcTime(2014, 3, 5, 8, 30);
    const std::time_t to = UtcTime(2014, 3, 7, 16, 0);
    struct sCase {
        const char* Name;
        std::function<void(UploadSelection&)> User;
        sUploadRequest Read;
    };
    // The pickers are set before the range is chosen, and the mark radio is clicked last, after
    // cbTo has enabled or disabled the mark at To.
    const auto range = [](const char* mark, bool withTo) {
        return [mark, withTo](UploadSelection& t) {
            t.SetRange();
            t.Radio("rbFromTo")->click();
            t.Check("cbTo")->setChecked(withTo);
            t.Radio(mark)->click();
        };
    };
    const auto all = [](const char* choice, const char* mark, bool setMark) {
        return [choice, mark, setMark](UploadSelection& t) {
            t.Radio(choice)->click();
            t.Check(mark)->setChecked(setMark);
        };
    };
    const sCase cases[] = {
        {"all, mark", all("rbAll", "cbMarkAll", true), {rmAllSetMark, 120, 0, 0, 0}},
        {"all, no mark", all("rbAll", "cbMarkAll", false), {rmAllKeepMark, 120, 0, 0, 0}},
        {"new, mark", all("rbNew", "cbMarkNew", true), {rmNewSetMark, 7, 0, 0, 0}},
        {"new, no mark", all("rbNew", "cbMarkNew", false), {rmNewKeepMark, 7, 0, 0, 0}},
        {"from, mark at from", range("rbMarkFrom", false), {rmFromSetMark, -1, from, to, from - 60}},
        {"from, no mark", range("rbDontMark", false), {rmFromKeepMark, -1, from, to, 0}},
        {"from and to, mark at from", range("rbMarkFrom", true), {rmRangeSetMark, -1, from, to, from - 60}},
        {"from and to, mark at to", range("rbMarkTo", true), {rmRangeSetMark, -1, from, to, to}},
        {"from and to, no mark", range("rbDontMark", true), {rmRangeKeepMark, -1, from, to, 0}},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_EQ(Choose(kNewFirmware, [&] { c.User(*this); }), 1);
        const sUploadRequest read = dialog_.Request();
        EXPECT_EQ(read.Mode, c.Read.Mode);
        EXPECT_EQ(read.ExpectedCount, c.Read.ExpectedCount);
        // This check relies on the range modes coming after the all and new modes in the
        // enumeration's order. A From-only read still reports the To picker's time.
        if (read.Mode >= rmFromKeepMark) {
            EXPECT_EQ(read.From, c.Read.From);
            EXPECT_EQ(read.To, c.Read.To);
        }
        if (read.Mode == rmFromSetMark || read.Mode == rmRangeSetMark) {
            EXPECT_EQ(read.MarkTime, c.Read.MarkTime);
        }
    }
}

// The range choice and the cleared cbMarkAll from the first run are both dropped for old firmware.
// The dialog falls back to reading all, with both marks set and no mark at a time.
TEST_F(UploadSelection, OldFirmwareReadsAllOrNewWithTheMarkSetAndDropsARangeChosenBefore)
{
    // A range with the mark at To, chosen for a newer logger.
    Choose(kNewFirmware, [&] {
        SetRange();
        Radio("rbFromTo")->click();
        Check("cbTo")->setChecked(true);
        Radio("rbMarkTo")->click();
        Check("cbMarkAll")->setChecked(false);
    });
    ASSERT_EQ(dialog_.Request().Mode, rmRangeSetMark);

    ASSERT_EQ(Choose(kOldFirmware, [] {}), 1);
    EXPECT_TRUE(Radio("rbAll")->isChecked());
    EXPECT_TRUE(Check("cbMarkAll")->isChecked());
    EXPECT_TRUE(Check("cbMarkNew")->isChecked());
    EXPECT_TRUE(Radio("rbDontMark")->isChecked());
    EXPECT_EQ(dialog_.Request().Mode, rmAllSetMark);
    EXPECT_EQ(dialog_.Request().ExpectedCount, 120);

    // Clicking the disabled choices changes nothing.
    Choose(kOldFirmware, [&] {
        Radio("rbNew")->click();
        Radio("rbFromTo")->click();
        Check("cbMarkNew")->click();
    });
    EXPECT_EQ(dialog_.Request().Mode, rmNewSetMark);
    EXPECT_EQ(dialog_.Request().ExpectedCount, 7);

    // A newer logger again: its choices are back, the marks stay as the old logger left them.
    Choose(kNewFirmware, [&] { Radio("rbFromTo")->click(); });
    EXPECT_TRUE(Radio("rbFromTo")->isChecked());
    EXPECT_EQ(dialog_.Request().Mode, rmRangeKeepMark);
}

// Clicking the checked cbTo clears it. The mark at To then moves to no mark and is disabled, so
// the read becomes From-only with the mark kept.
TEST_F(UploadSelection, ClearingToMovesTheMarkAtToToNoMark)
{
    Choose(kNewFirmware, [&] {
        SetRange();
        Radio("rbFromTo")->click();
        Check("cbTo")->setChecked(true);
        Radio("rbMarkTo")->click();
        Check("cbTo")->click();
        EXPECT_TRUE(Radio("rbDontMark")->isChecked());
        EXPECT_FALSE(Radio("rbMarkTo")->isEnabled());
    });
    EXPECT_EQ(dialog_.Request().Mode, rmFromKeepMark);
}

// Both the Cancel button and reject return 2. The counts are shown as plain decimal text,
// including 0.
TEST_F(UploadSelection, ShowsTheCountsAndCancelMeansNoUpload)
{
    QString total, unread;
    const int result = RunModal(
        dialog_, [&] { return dialog_.Execute(kNewFirmware, 4711, 0); },
        [&] {
            total = Child<QLineEdit>(dialog_, "edTotal")->text();
            unread = Child<QLineEdit>(dialog_, "edUnread")->text();
            Child<QPushButton>(dialog_, "btnCancel")->click();
        });
    EXPECT_EQ(result, 2);
    EXPECT_EQ(total, "4711");
    EXPECT_EQ(unread, "0");
    EXPECT_EQ(RunModal(dialog_, [&] { return dialog_.Execute(kNewFirmware, 1, 1); }, [&] { dialog_.reject(); }), 2);
}

// Only the gap is checked: the date pickers start seven days apart, and the time pickers show the
// same hour.
TEST_F(UploadSelection, PickersStartAWeekBackAndToday)
{
    EXPECT_EQ(Picker("dtFromDate")->date().daysTo(Picker("dtToDate")->date()), 7);
    EXPECT_EQ(Picker("dtFromTime")->time().hour(), Picker("dtToTime")->time().hour());
}

// The part after the given separator that holds the seconds is cut out, and any suffix is kept:
// "h:mm:ss AP" with ':' gives "h:mm AP". An empty result means there was nothing to cut.
TEST(UploadSelectionFormat, TimePickersShowTheLocaleTimeWithoutSeconds)
{
    const struct {
        const char* Format;
        char Separator;
        const char* Shown;
    } cases[] = {
        {"HH:mm:ss", ':', "HH:mm"},
        {"h:mm:ss AP", ':', "h:mm AP"},
        {"HH.mm.ss", '.', "HH.mm"},
        {"HH:mm:ss", '.', ""}, // no seconds after this separator: the pickers' own format
        {"HH:mm", ':', ""},
        {"", ':', ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PickerTimeFormat(c.Format, QLatin1Char(c.Separator)), QString::fromLatin1(c.Shown)) << c.Format;
}

// A new dialog is built inside each scoped localization, so its pickers take that language's short
// date format and the cut-down long time format.
TEST(UploadSelectionFormat, PickersFollowTheLanguageInUse)
{
    for (const sUserLocale& locale : kUserLocales) {
        SCOPED_TRACE(locale.name);
        ScopedAppLocalization localization(locale.lcid);
        const sFormatSettings& format = appLocalization().ActiveFormat();
        TdlgUploadSelected dialog;
        RunModal(
            dialog, [&] { return dialog.Execute(kNewFirmware, 0, 0); },
            [&] {
                EXPECT_EQ(Child<QDateTimeEdit>(dialog, "dtFromDate")->displayFormat(), format.ShortDateFormat);
                EXPECT_EQ(Child<QDateTimeEdit>(dialog, "dtToTime")->displayFormat(),
                          PickerTimeFormat(format.LongTimeFormat, format.TimeSeparator));
                dialog.reject();
            });
    }
}

// "12/12/26" and the other dates and times of the English (United States) formats shown whole.
TEST_F(UploadSelection, PickersShowTheirDatesAndTimesWhole)
{
    // As in the example above, 12/12/26 and 12/28/26 have eight characters, while 1 January, with
    // a one-digit month and day, has six.
    for (const QDate date : {QDate(2026, 12, 12), QDate(2026, 12, 28), QDate(2026, 1, 1)}) {
        SCOPED_TRACE(date.toString().toStdString());
        Choose(kNewFirmware, [&] {
            for (const char* name : {"dtFromDate", "dtToDate"})
                Picker(name)->setDate(date);
            for (const char* name : {"dtFromTime", "dtToTime"})
                Picker(name)->setTime(QTime(12, 58));
            // Processing events lets the pickers update their text and layout before their text is
            // measured.
            QApplication::processEvents();
            EXPECT_EQ(Picker("dtFromDate")->text().size(), date == QDate(2026, 1, 1) ? 6 : 8);
            for (const char* name : {"dtFromDate", "dtFromTime", "dtToDate", "dtToTime"})
                ExpectPickerTextWhole(*Picker(name));
        });
    }
}

// The pickers take the widths of the language's formats before the dialog is placed: the dialog
// opens centred over its parent window, not moved or resized after it was placed.
TEST(UploadSelectionPlace, OpensCentredOverItsParentWithThePickersOfTheLanguage)
{
    ScopedAppLocalization localization{1033};
    QWidget parent;
    parent.setGeometry(100, 80, 800, 500);
    parent.show();
    TdlgUploadSelected dialog(&parent);
    QRect placed;
    RunModal(
        dialog, [&] { return dialog.Execute(kNewFirmware, 120, 7); },
        [&] {
            // Processing events lets the dialog be placed before its frame geometry is read.
            QApplication::processEvents();
            placed = dialog.frameGeometry();
            dialog.reject();
        });
    const QPoint offset = placed.center() - parent.frameGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 1) << placed.x() << "," << placed.y() << " " << placed.width() << "x"
                                           << placed.height();
}

} // namespace
