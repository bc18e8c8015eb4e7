// Settings > Ostra: the settings model copied into the Ostra settings dialog, its schedule frames
// and the power limits dialog, and back after OK; schedule entries in every form; flags; factory
// default; the document's modified state; the main window's action.
#include "app/SettingsOstra.h"

#include "app/MAIN.h"
#include "app/SettingsModel.h"
#include "controls/ModalResult.h"
#include "controls/Popupmsg.h"
#include "data/Logger.h"
#include "data/Support.h"
#include "ostra/OstraSettings.h"
#include "ostra/PowerProfile.h"
#include "ostra/ScheduleEditor.h"
#include "ostra/dialogs/Typing.h"

#include "MainFormTesting.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace {

using Showing = std::function<int(TdlgOstraSettings&)>;

// Gathers the five schedule bit masks of an entry so a case can compare a whole schedule with one
// ==. The field widths follow the entry's own fields.
struct sMasks {
    std::uint16_t Month;
    std::uint32_t Day;
    std::uint8_t Weekday;
    std::uint32_t Hour;
    std::uint64_t Minute;
    bool operator==(const sMasks&) const = default;
};

// gtest finds this through argument-dependent lookup and uses it to print a failing sMasks in hex.
// Weekday goes through int so the uint8_t prints as a number, not as a character.
void PrintTo(const sMasks& m, std::ostream* out)
{
    *out << std::hex << "{" << m.Month << ", " << m.Day << ", " << int(m.Weekday) << ", " << m.Hour << ", "
         << m.Minute << "}";
}

sMasks MasksOf(const TScheduleEntry& entry)
{
    return {entry.MonthMask, entry.DayMask, entry.WeekdayMask, entry.HourMask, entry.MinuteMask};
}

// Writes all five masks, so a case fully replaces an entry's schedule while Action and OnPowerUp
// stay as they were.
void SetMasks(TScheduleEntry& entry, const sMasks& masks)
{
    entry.MonthMask = masks.Month;
    entry.DayMask = masks.Day;
    entry.WeekdayMask = masks.Weekday;
    entry.HourMask = masks.Hour;
    entry.MinuteMask = masks.Minute;
}

// Sets bit h for each listed hour, so Hours({2, 8}) is 0x104. Order and duplicates do not matter,
// which is why Hours({14, 20, 2, 8}) equals Hours({2, 8, 14, 20}).
constexpr std::uint32_t Hours(std::initializer_list<int> hours)
{
    std::uint32_t mask = 0;
    for (int hour : hours)
        mask |= std::uint32_t{1} << hour;
    return mask;
}

// One bit per minute, e.g. Minute(30) is bit 30. Several minutes are made by OR-ing calls, as in
// Minute(10) | Minute(40).
constexpr std::uint64_t Minute(int minute)
{
    return std::uint64_t{1} << minute;
}

// What a frame shows: its kind and the values of that kind's panel.
QString Shown(const TframeScheduleEditor& frame)
{
    const QString kind = frame.cboxScheduleType()->currentText();
    // Kinds without a panel show only the kind text, which is "OFF" or empty in the cases below.
    switch (frame.SelectedKind()) {
    case TframeScheduleEditor::kindDaily:
    case TframeScheduleEditor::kindEvery6h:
        // The daily and six-hour kinds share the daily time picker, so both show one time.
        return kind + " " + frame.dtpDailyTime()->text();
    case TframeScheduleEditor::kindWeekly:
        return kind + " " + frame.cboxWeeklyDay()->currentText() + " " + frame.dtpWeeklyTime()->text();
    case TframeScheduleEditor::kindMonthly:
        return kind + " " + frame.dtpMonthlyDay()->text() + " " + frame.dtpMonthlyTime()->text();
    default:
        return kind;
    }
}

// Members are built in declaration order. The localization comes first so the dialogs are built
// under it, and `power` comes before `dialog`, which is given `&power`. `editing` is last because
// it holds the model and both dialogs.
struct OstraSettingsEditing : testing::Test {
    ScopedAppLocalization localization{1033};
    TSettingsModel model;
    TdlgPowerProfile power;
    TdlgOstraSettings dialog{&power};
    coOstraSettingsEditing editing{model, dialog, power};
    // Counts calls of the callback given to Execute. Most cases expect it to stay 0 unless an OK
    // follows a tracked change.
    int modifiedCalls = 0;

    // Runs the action; each showing acts on the shown dialog and returns the result it ends with.
    void Run(std::vector<Showing> showings, bool editablePowerLimits = false)
    {
        std::size_t next = 0;
        // Replaces the modal step. Each call shows the dialog, lets the next scripted showing act
        // on it, ends it with done(result) and hands result() back to Execute, as a modal run
        // would.
        editing.Show = [&](TdlgOstraSettings& shown) {
            shown.show();
            // A showing past the script cancels, so an unexpected extra showing writes nothing to
            // the model; the count check after Execute still reports it.
            const int result = next < showings.size() ? showings[next](shown) : mrCancel;
            ++next;
            shown.done(result);
            return shown.result();
        };
        editing.Execute(editablePowerLimits, [this] { ++modifiedCalls; });
        // Fewer showings than scripted also fails here, e.g. a factory default that never showed
        // the dialog again.
        EXPECT_EQ(next, showings.size());
    }
    // Value and Number return references into the model, so a test can set or read a setting in
    // place.
    std::string& Value(const char* name) { return model.SettingList.Find(name)->Value; }
    double& Number(const char* name) { return model.SettingList.FindFloat(name)->Number; }

    static int Ok(TdlgOstraSettings&) { return mrOk; }
    static int Cancel(TdlgOstraSettings&) { return mrCancel; }
    static int FactoryDefault(TdlgOstraSettings&) { return TdlgOstraSettings::mrFactoryDefault; }
};

TEST_F(OstraSettingsEditing, ScheduleEntriesLoadIntoTheirFramesAndComeBackAfterOk)
{
    using Action = TScheduleEntry::eAction;
    struct Case {
        const char* name;
        Action action;
        sMasks entry;
        const char* shown;
        sMasks stored;
    };
    // All zero is how OK stores an entry whose frame shows OFF or no kind at all.
    const sMasks off{0, 0, 0, 0, 0};
    // Worked through: "daily" has HourMask 1 and MinuteMask 4, bits 0 and 2, so it shows 00:02.
    // "several bits" shows the lowest hour and minute, 05:10, stores only those bits, and turns
    // month mask 0x0003 into 0x0FFF. Weekday 0x41 shows Sunday and stores 0x01, so bit 0 is Sunday
    // and bit 3 Wednesday. Day bit 31 shows 31 but stores bit 30, and weekday 0x80 shows no day
    // and stores 0.
    const Case cases[] = {
        {"daily", TScheduleEntry::saStatusReport, {0x0FFF, 0x7FFFFFFF, 0x7F, 1, 4}, "Daily 00:02",
         {0x0FFF, 0x7FFFFFFF, 0x7F, 1, 4}},
        {"every six hours made at 14:30", TScheduleEntry::saDataReport,
         {0x0FFF, 0x7FFFFFFF, 0x7F, Hours({14, 20, 2, 8}), Minute(30)}, "Every 6 Hour 02:30",
         {0x0FFF, 0x7FFFFFFF, 0x7F, Hours({2, 8, 14, 20}), Minute(30)}},
        {"weekly", TScheduleEntry::saStatusReport, {0x0FFF, 0x7FFFFFFF, 0x08, Hours({7}), Minute(15)},
         "Weekly Wednesday 07:15", {0x0FFF, 0x7FFFFFFF, 0x08, Hours({7}), Minute(15)}},
        {"monthly on the 31st", TScheduleEntry::saDataReport, {0x0FFF, 1U << 30, 0x7F, Hours({23}), Minute(59)},
         "Monthly 31 23:59", {0x0FFF, 1U << 30, 0x7F, Hours({23}), Minute(59)}},
        {"several bits keep the lowest; some months become every month", TScheduleEntry::saStatusReport,
         {0x0003, 0x7FFFFFFF, 0x7F, Hours({5, 9}), Minute(10) | Minute(40)}, "Daily 05:10",
         {0x0FFF, 0x7FFFFFFF, 0x7F, Hours({5}), Minute(10)}},
        {"several days", TScheduleEntry::saDataReport, {0x0030, (1U << 3) | (1U << 9), 0x7F, Hours({1}), 1},
         "Monthly 04 01:00", {0x0FFF, 1U << 3, 0x7F, Hours({1}), 1}},
        {"several weekdays", TScheduleEntry::saStatusReport, {0x0FFF, 0x7FFFFFFF, 0x41, Hours({12}), 1},
         "Weekly Sunday 12:00", {0x0FFF, 0x7FFFFFFF, 0x01, Hours({12}), 1}},
        {"a zero mask is off", TScheduleEntry::saStatusReport, {0x0FFF, 0x7FFFFFFF, 0x7F, 0, 1}, "OFF", off},
        {"time synchronisation daily", TScheduleEntry::saTimeSync, {0x0FFF, 0x7FFFFFFF, 0x7F, Hours({3}), 1},
         "Daily 03:00", {0x0FFF, 0x7FFFFFFF, 0x7F, Hours({3}), 1}},
        {"time synchronisation six hours apart shows no kind", TScheduleEntry::saTimeSync,
         {0x0FFF, 0x7FFFFFFF, 0x7F, Hours({3, 9, 15, 21}), 1}, "", off},
        {"no day of a month shows the last", TScheduleEntry::saDataReport, {0x0FFF, 1U << 31, 0x7F, 1, 1},
         "Monthly 31 00:00", {0x0FFF, 1U << 30, 0x7F, 1, 1}},
        {"no weekday selects none", TScheduleEntry::saStatusReport, {0x0FFF, 0x7FFFFFFF, 0x80, 1, 1}, "Weekly  00:00",
         {0x0FFF, 0x7FFFFFFF, 0, 1, 1}},
    };
    // The cases share the fixture's model and dialog, so each load has to overwrite what the
    // previous case left in its frame.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScheduleEntry& entry = *model.ScheduleList()[c.action];
        SetMasks(entry, c.entry);
        // The frames are listed in action order, so frames[c.action] is the frame the entry at
        // ScheduleList()[c.action] loads into.
        TframeScheduleEditor* frames[] = {dialog.frameScheduleEditorStatus(), dialog.frameScheduleEditorData(),
                                          dialog.frameScheduleEditorTimeSync()};
        QString shown;
        // The text is read inside the showing, while the frame still holds the loaded values and
        // before OK stores them back.
        Run({[&](TdlgOstraSettings&) {
            shown = Shown(*frames[c.action]);
            return mrOk;
        }});
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(MasksOf(entry), c.stored);
        EXPECT_EQ(entry.Action, c.action);
        // Normalising masks on OK, as in the "several bits" case, does not count as a change.
        EXPECT_EQ(modifiedCalls, 0);
    }
}

TEST_F(OstraSettingsEditing, LoadingOffKeepsTheFramesValues)
{
    TframeScheduleEditor& frame = *dialog.frameScheduleEditorStatus();
    TScheduleEntry entry(TScheduleEntry::saStatusReport);
    // The first load sets the daily time to 06:45.
    SetMasks(entry, {0x0FFF, 0x7FFFFFFF, 0x7F, Hours({6}), Minute(45)});
    LoadScheduleEntry(frame, entry);
    // With no minute bit the entry is off.
    SetMasks(entry, {0x0FFF, 0x7FFFFFFF, 0x7F, Hours({6}), 0});
    LoadScheduleEntry(frame, entry);
    EXPECT_EQ(frame.cboxScheduleType()->currentText(), "OFF");
    // Loading an off entry switches the kind to OFF but leaves the time picker at the previous
    // 06:45.
    EXPECT_EQ(frame.dtpDailyTime()->text(), "06:45");
    EXPECT_EQ(entry.MinuteMask, 0u) << "the entry is not changed";
}

TEST_F(OstraSettingsEditing, FlagsAreCheckedOnlyForOneAndComeBackAsOneOrZero)
{
    struct Case {
        const char* value;
        bool checked;
        const char* stored;
    };
    // Among these values only the exact "1" checks a box. "true", " 1" with a leading space and
    // the empty string are unchecked, and each is written back as "0".
    const Case cases[] = {{"1", true, "1"}, {"0", false, "0"}, {"true", false, "0"}, {" 1", false, "0"}, {"", false, "0"}};
    // Each flag setting with the check box that shows it.
    const std::pair<const char*, const char*> flags[] = {
        {"EMAIL_Enable2", "cbEMailReceiverEnable2"},     {"EMAIL_StatusPowerUp4", "cbEMailStatusPowerUp4"},
        {"EMAIL_DataScheduled1", "cbEMailDataScheduled1"}, {"SMS_StatusPowerUp3", "cbSMSNotify3"},
        {"SMS_DataPowerUp1", "cbSMSChange1"},             {"SMS_StatusScheduled4", "cbSMSStatusScheduled4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        for (const auto& flag : flags)
            Value(flag.first) = c.value;
        Run({[&](TdlgOstraSettings& shown) {
            for (const auto& flag : flags)
                EXPECT_EQ(shown.Check(flag.second)->isChecked(), c.checked) << flag.second;
            return mrOk;
        }});
        for (const auto& flag : flags)
            EXPECT_EQ(Value(flag.first), c.stored) << flag.first;
    }
    // The count is not reset between cases, so no rewrite such as "true" to "0" called the
    // modified callback.
    EXPECT_EQ(modifiedCalls, 0);
}

TEST_F(OstraSettingsEditing, TextsGoToTheirEditsAndComeBackUnchanged)
{
    const std::pair<const char*, const char*> texts[] = {
        {"GSM_Pin", "edGSMPincode"},         {"GSM_ServiceCenter", "edGSMServiceCenter"},
        {"GSM_APN", "edGPRSAccessPointName"}, {"GSM_Username", "edGPRSUsername"},
        {"GSM_Password", "edGPRSPassword"},   {"GSM_DNS1", "edGPRSDNSServer1"},
        {"GSM_DNS2", "edGPRSDNSServer2"},     {"SMTP_Server", "edSMTPServer"},
        {"SMTP_Port", "edSMTPPort"},          {"SMTP_Username", "edSMTPUsername"},
        {"SMTP_Password", "edSMTPPassword"},  {"SMTP_From", "edEmailFrom"},
        {"SMTP_ReplyTo", "edEmailReplyTo"},   {"EMAIL_Number3", "edEMailReceiver3"},
        {"SMS_Number2", "edSMSReceiver2"},    {"MISC_PhoneNumber_OstraPhoneNumber", "edPhoneNumber"},
    };
    int i = 0;
    // The running number makes each value distinct, so two settings mapped to each other's edits
    // would fail.
    for (const auto& text : texts)
        Value(text.first) = "M\xFCller " + std::to_string(++i);
    Value("MISC_PhoneNumber") = "old";
    Run({[&](TdlgOstraSettings& shown) {
        int n = 0;
        for (const auto& text : texts)
            EXPECT_EQ(shown.Edit(text.second)->text(), QString("Müller %1").arg(++n)) << text.second;
        return mrOk;
    }});
    i = 0;
    for (const auto& text : texts)
        EXPECT_EQ(Value(text.first), "M\xFCller " + std::to_string(++i)) << text.first;
    // OK writes edPhoneNumber into both phone settings, replacing "old".
    EXPECT_EQ(Value("MISC_PhoneNumber"), Value("MISC_PhoneNumber_OstraPhoneNumber"));
    EXPECT_EQ(modifiedCalls, 0);
}

TEST_F(OstraSettingsEditing, OnlyAnOkAfterAChangeMarksTheDocumentModified)
{
    struct Case {
        const char* name;
        Showing showing;
        const char* server;  // SMTP_Server afterwards
        const char* phone;   // both phone-number settings afterwards
        int modified;
    };
    // TypeText appends, so "x" turns "mail" into "mailx" and "2" turns "111" into "1112". A
    // phone-number-only change reaches both settings yet leaves the count at 0, while a box click
    // counts as a change.
    const Case cases[] = {
        {"OK without edits", Ok, "mail", "111", 0},
        {"OK after typing",
         [](TdlgOstraSettings& shown) {
             TypeText(shown.Edit("edSMTPServer"), "x");
             return mrOk;
         },
         "mailx", "111", 1},
        {"OK after checking a box",
         [](TdlgOstraSettings& shown) {
             shown.Check("cbSMSDataScheduled2")->click();
             return mrOk;
         },
         "mail", "111", 1},
        {"OK after only the phone number",
         [](TdlgOstraSettings& shown) {
             TypeText(shown.Edit("edPhoneNumber"), "2");
             return mrOk;
         },
         "mail", "1112", 0},
        {"Cancel after typing",
         [](TdlgOstraSettings& shown) {
             TypeText(shown.Edit("edSMTPServer"), "x");
             TypeText(shown.Edit("edPhoneNumber"), "2");
             // Cancel discards both typed texts, including the phone number.
             return mrCancel;
         },
         "mail", "111", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's OK may have changed these values, so each case starts from the same
        // values.
        modifiedCalls = 0;
        Value("SMTP_Server") = "mail";
        Value("MISC_PhoneNumber_OstraPhoneNumber") = "111";
        Value("MISC_PhoneNumber") = "111";
        Run({c.showing});
        EXPECT_EQ(Value("SMTP_Server"), c.server);
        EXPECT_EQ(Value("MISC_PhoneNumber_OstraPhoneNumber"), c.phone);
        EXPECT_EQ(Value("MISC_PhoneNumber"), c.phone);
        EXPECT_EQ(modifiedCalls, c.modified);
    }
}

TEST_F(OstraSettingsEditing, FactoryDefaultResetsTheModelAndShowsItAgain)
{
    // A freshly built model supplies the default values to compare with.
    const TSettingsModel defaults;
    struct Case {
        const char* name;
        Showing second;
        const char* smsEnable;  // the default is empty; OK writes the flag as "0"
        sMasks timeSync;        // the default is off; OK writes an off entry as zeros
    };
    // Cancel after the reset still leaves SMS_Enable1 at its default "" and the time sync at its
    // default masks, so the factory default writes the model before the dialog shows again. OK
    // then normalises both values.
    const Case cases[] = {
        {"then Cancel", Cancel, "", MasksOf(defaults.TimeSyncSchedule)},
        {"then OK", Ok, "0", {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        modifiedCalls = 0;
        Value("SMTP_Port") = "587";
        Value("SMS_Enable1") = "1";
        // Non-default values make the reset visible.
        SetMasks(model.TimeSyncSchedule, {0x0FFF, 0x7FFFFFFF, 0x7F, 1, 1});
        SetMasks(model.StatusSchedule, {0x0FFF, 0x7FFFFFFF, 0x7F, 1, 1});
        QString portShown;
        // The first showing asks for the factory default. Execute then shows the dialog a second
        // time, which reads the port and ends with the case's result.
        Run({FactoryDefault, [&](TdlgOstraSettings& shown) {
                 portShown = shown.Edit("edSMTPPort")->text();
                 return c.second(shown);
             }});
        // The second showing sees "25", so the dialog was reloaded from the reset model.
        EXPECT_EQ(portShown, "25");
        EXPECT_EQ(Value("SMTP_Port"), "25");
        EXPECT_EQ(Value("SMS_Enable1"), c.smsEnable);
        EXPECT_EQ(MasksOf(model.TimeSyncSchedule), c.timeSync);
        EXPECT_EQ(MasksOf(model.StatusSchedule), MasksOf(defaults.StatusSchedule));
        // The reset itself does not call the modified callback.
        EXPECT_EQ(modifiedCalls, 0);
    }
}

TEST_F(OstraSettingsEditing, PowerUpFlagsComeFromTheReceiversAndTheTimeSyncKind)
{
    // An enabled SMS receiver with status power-up set gives the status entry OnPowerUp.
    Value("SMS_Enable2") = "1";
    Value("SMS_StatusPowerUp2") = "1";
    // A time sync entry at minute 0 of hour 0 on every day is on, and its OnPowerUp follows from
    // that.
    SetMasks(model.TimeSyncSchedule, {0x0FFF, 0x7FFFFFFF, 0x7F, 1, 1});
    Run({Ok});
    EXPECT_TRUE(model.StatusSchedule.OnPowerUp);
    EXPECT_TRUE(model.DataSchedule.OnPowerUp);
    EXPECT_TRUE(model.TimeSyncSchedule.OnPowerUp);

    // The model keeps the first run's values, so receiver 2 stays enabled; clearing only its
    // status power-up turns the status entry's OnPowerUp off.
    Value("SMS_StatusPowerUp2") = "0";
    Value("EMAIL_Enable1") = "1";
    Value("EMAIL_DataPowerUp1") = "1";
    // An all-zero time sync entry is off, and its OnPowerUp goes false with it.
    SetMasks(model.TimeSyncSchedule, {0, 0, 0, 0, 0});
    Run({Ok});
    EXPECT_FALSE(model.StatusSchedule.OnPowerUp);
    EXPECT_TRUE(model.DataSchedule.OnPowerUp);
    EXPECT_FALSE(model.TimeSyncSchedule.OnPowerUp);
}

TEST(OstraSettingsPowerLimits, ShownInTheScreenFormatAndReadBack)
{
    struct Case {
        uint32_t lcid;
        double number;
        const char* shown;
        const char* typed;  // replaces the text when set
        double after;       // NaN: no value
    };
    // NaN never equals itself, so NaN cases are checked with isnan below.
    const double nan = NotANumber();
    // Values pass through two-decimal text, so 12.3456 shows "12.35" and reads back as 12.35 even
    // when nothing is typed. Under 1031 the separator is a comma ("10,50") and typed "12,5" reads
    // as 12.5. Typed "abc" reads as NaN, and NaN shows "NAN".
    const Case cases[] = {
        {1033, 10.5, "10.50", nullptr, 10.5},     {1031, 10.5, "10,50", nullptr, 10.5},
        {1033, 12.3456, "12.35", nullptr, 12.35}, {1033, 3.3, "3.30", "abc", nan},
        {1031, 3.3, "3,30", "12,5", 12.5},        {1033, nan, "NAN", nullptr, nan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lcid << " " << c.number);
        // The localization must be in place before this case's dialogs are built, which is why
        // each case builds its own objects instead of using the fixture.
        ScopedAppLocalization localization(c.lcid);
        TSettingsModel model;
        TdlgPowerProfile power;
        TdlgOstraSettings dialog(&power);
        coOstraSettingsEditing editing(model, dialog, power);
        // The recorder would answer a popup with OK; the final check expects no popup at all, not
        // even for "abc".
        PopupRecorder popups({mrOk});
        for (const char* name : {"POWER_Limits_VintNC", "POWER_Limits_VextWarn"})
            model.SettingList.FindFloat(name)->Number = c.number;
        // These checks run before shown.show(), so Execute has already filled the power limits
        // dialog before calling Show.
        editing.Show = [&](TdlgOstraSettings& shown) {
            // Editable follows the first argument given to Execute.
            EXPECT_TRUE(power.Editable);
            EXPECT_EQ(power.edVintOff()->text(), c.shown);
            EXPECT_EQ(power.edVextWarning()->text(), c.shown);
            // setText replaces the whole text, unlike TypeText, which appends.
            if (c.typed)
                power.edVextWarning()->setText(c.typed);
            shown.show();
            shown.done(mrOk);
            return mrOk;
        };
        int modified = 0;
        editing.Execute(true, [&] { ++modified; });
        const double vextWarn = model.SettingList.FindFloat("POWER_Limits_VextWarn")->Number;
        const double vintOff = model.SettingList.FindFloat("POWER_Limits_VintNC")->Number;
        if (std::isnan(c.after)) {
            EXPECT_TRUE(std::isnan(vextWarn));
        } else {
            EXPECT_DOUBLE_EQ(vextWarn, c.after);
        }
        // VintNC is checked only when nothing was typed and the value is a number, since typing
        // changes only VextWarn.
        if (!c.typed && !std::isnan(c.after)) {
            EXPECT_DOUBLE_EQ(vintOff, c.after);
        }
        EXPECT_EQ(modified, 0) << "the change test does not see the power limits";
        EXPECT_TRUE(popups.Requests().empty()) << "the power limits dialog was never shown";
    }
}

TEST_F(MainFormTest, SettingsOstraEditsTheOpenDocument)
{
    PopupRecorder popups;
    ScopedAppLocalization localization(1033);
    auto form = MakeForm();
    TdlgPowerProfile power(form.get());
    TdlgOstraSettings dialog(&power, form.get());
    // Points the globals at this test's dialogs.
    dlgPowerProfile = &power;
    dlgOstraSettings = &dialog;
    // Clears the globals when the scope ends, before the dialogs are destroyed, so no later test
    // sees pointers to them.
    struct sRestore {
        ~sRestore()
        {
            dlgPowerProfile = nullptr;
            dlgOstraSettings = nullptr;
        }
    } restore;

    QAction* action = Action(*form, "SettingsOstra");
    EXPECT_TRUE(action->isEnabled());
    EXPECT_EQ(action->shortcut(), QKeySequence(Qt::Key_F8));
    // Config.EditablePowerLimits is expected to reach power.Editable, which is checked after the
    // action.
    form->Config.EditablePowerLimits = true;
    form->Model.SettingList.Find("SMTP_Server")->Value = "mail";
    // With a zero delay the callback runs once the event loop turns, from within the dialog that
    // trigger() opens. It types and presses OK so the action can return.
    QTimer::singleShot(0, &dialog, [&] {
        TypeText(dialog.Edit("edSMTPServer"), ".example");
        dialog.findChild<QPushButton*>("btnOK")->click();
    });
    action->trigger();
    EXPECT_EQ(form->Model.SettingList.Find("SMTP_Server")->Value, "mail.example");
    EXPECT_TRUE(power.Editable);
    // The edited server text marks the main window's document as modified.
    EXPECT_TRUE(form->Document.Modified());
    EXPECT_TRUE(popups.Requests().empty());
}

} // namespace
