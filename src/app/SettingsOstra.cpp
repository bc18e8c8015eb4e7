/*
 * Moves one settings model into the Ostra settings dialog and back again. A single table pairs
 * each named setting with a check box or edit by control name. FillDialog walks that table, loads
 * the three schedule frames from the entries' bit masks and fills the six power-limit edits from
 * the float settings; after OK, CopyBack walks the same tables the other way. LoadScheduleEntry
 * and StoreScheduleEntry translate between an entry's five masks and a frame's kind and pickers.
 * Execute ties these together and, after each factory-default result, rebuilds the model and fills
 * and shows the dialog again.
 */
#include "app/SettingsOstra.h"

#include "app/SettingsModel.h"
#include "controls/ModalResult.h"
#include "data/Localization.h"
#include "ostra/OstraSettings.h"
#include "ostra/PowerProfile.h"
#include "platform/Cp1252.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// These masks hold only the bits that name real months, days and weekdays (12, 31 and 7), and
// LoadScheduleEntry compares against them for exact equality.
constexpr std::uint16_t kEveryMonth = 0x0FFF;
constexpr std::uint32_t kEveryDay = 0x7FFFFFFF;
constexpr std::uint8_t kEveryWeekday = 0x7F;
// The month the monthly day picker shows: it has 31 days.
constexpr int kPickerYear = 2008;
constexpr int kPickerMonth = 1;

// One setting and the control that shows it. A flag is a check box ("1" checked, "0" not); any
// other setting is the text of an edit. Fill is false for a setting that is only written back.
struct sControlCopy {
    std::string Setting;
    QString Control;
    bool Flag;
    // FillDialog skips a copy whose Fill is false, but CopyBack still writes it, so
    // MISC_PhoneNumber receives whatever the shared edPhoneNumber holds after OK.
    bool Fill;
};

// The lambda builds the table once, on the first call, and later calls return the same table. The
// receiver rows come after the fixed ones, grouped by setting: every numbered copy of
// EMAIL_Enable, then every copy of EMAIL_Number, and so on.
const std::vector<sControlCopy>& ControlCopies()
{
    static const std::vector<sControlCopy> copies = [] {
        std::vector<sControlCopy> table = {
            {"GSM_Pin", "edGSMPincode", false, true},
            {"GSM_ServiceCenter", "edGSMServiceCenter", false, true},
            {"MISC_PhoneNumber_OstraPhoneNumber", "edPhoneNumber", false, true},
            {"MISC_PhoneNumber", "edPhoneNumber", false, false},
            {"GSM_APN", "edGPRSAccessPointName", false, true},
            {"GSM_Username", "edGPRSUsername", false, true},
            {"GSM_Password", "edGPRSPassword", false, true},
            {"GSM_DNS1", "edGPRSDNSServer1", false, true},
            {"GSM_DNS2", "edGPRSDNSServer2", false, true},
            {"SMTP_Server", "edSMTPServer", false, true},
            {"SMTP_Port", "edSMTPPort", false, true},
            {"SMTP_Username", "edSMTPUsername", false, true},
            {"SMTP_Password", "edSMTPPassword", false, true},
            {"SMTP_From", "edEmailFrom", false, true},
            {"SMTP_ReplyTo", "edEmailReplyTo", false, true},
        };
        // The receivers' settings, rows 1 to 4 of each.
        const struct {
            const char* setting;
            const char* control;
            bool flag;
        } rows[] = {
            {"EMAIL_Enable", "cbEMailReceiverEnable", true},
            {"EMAIL_Number", "edEMailReceiver", false},
            {"EMAIL_StatusScheduled", "cbEMailStatusScheduled", true},
            {"EMAIL_StatusPowerUp", "cbEMailStatusPowerUp", true},
            {"EMAIL_DataScheduled", "cbEMailDataScheduled", true},
            {"EMAIL_DataPowerUp", "cbEMailDataPowerUp", true},
            {"SMS_Enable", "cbSMSReceiverEnable", true},
            {"SMS_Number", "edSMSReceiver", false},
            {"SMS_StatusScheduled", "cbSMSStatusScheduled", true},
            {"SMS_StatusPowerUp", "cbSMSNotify", true},
            {"SMS_DataScheduled", "cbSMSDataScheduled", true},
            {"SMS_DataPowerUp", "cbSMSChange", true},
        };
        for (const auto& row : rows) {
            for (int n = 1; n <= TdlgOstraSettings::kReceivers; ++n) {
                // The setting name and the control name both get the receiver number, so
                // EMAIL_Enable2 pairs with cbEMailReceiverEnable2; every receiver row is filled.
                table.push_back({row.setting + std::to_string(n), row.control + QString::number(n), row.flag, true});
            }
        }
        return table;
    }();
    return copies;
}

// The six power limits and their edits, in the order they are shown and read.
const struct {
    const char* setting;
    // This is a pointer to the TdlgPowerProfile member that returns the edit. It is called on
    // powerLimits_, so one table serves both showing and reading.
    QLineEdit* (TdlgPowerProfile::*edit)() const;
} kPowerLimits[] = {
    {"POWER_Limits_VintNC", &TdlgPowerProfile::edVintOff},
    {"POWER_Limits_VintClose", &TdlgPowerProfile::edVintClose},
    {"POWER_Limits_VintWarn", &TdlgPowerProfile::edVintWarning},
    {"POWER_Limits_VextNC", &TdlgPowerProfile::edVextOff},
    {"POWER_Limits_VextClose", &TdlgPowerProfile::edVextClose},
    {"POWER_Limits_VextWarn", &TdlgPowerProfile::edVextWarning},
};

// The number of the lowest set bit among bits 0 to bits-1; bits when none of them is set.
int LowestBit(std::uint64_t mask, int bits)
{
    // Bits at or above `bits` are ignored: LowestBit(0x1000000, 24) is 24, the same result as an
    // empty mask.
    for (int bit = 0; bit < bits; ++bit) {
        if ((mask >> bit) & 1U)
            return bit;
    }
    return bits;
}

bool HasBit(std::uint64_t mask, int bit)
{
    return ((mask >> bit) & 1U) != 0;
}

// The hour and minute masks of a picker's time of day.
void StoreTime(const QDateTimeEdit* picker, TScheduleEntry& entry)
{
    const QTime time = picker->time();
    // Each mask is replaced by a single bit, so any earlier hours or minutes are dropped; 07:45
    // gives HourMask bit 7 and MinuteMask bit 45.
    entry.HourMask = std::uint32_t{1} << time.hour();
    entry.MinuteMask = std::uint64_t{1} << time.minute();
}

} // namespace

void LoadScheduleEntry(TframeScheduleEditor& frame, const TScheduleEntry& entry)
{
    // This matches TScheduleEntry's rule that any zero mask means off. Apart from this zero check,
    // the month mask is never read.
    if (!entry.MonthMask || !entry.DayMask || !entry.WeekdayMask || !entry.HourMask || !entry.MinuteMask) {
        frame.SelectKind(frame.KindOff);
        return;
    }
    // LowestBit gives 24 or 60 when no bit is in range; for example, hour 24 with minute 0 gives
    // 1440 % 1440 = 0, which shows as 00:00.
    const int hour = LowestBit(entry.HourMask, 24);
    const int minute = LowestBit(entry.MinuteMask, 60);
    // A time of day past midnight (no hour or minute bit in range) wraps, as a day fraction would.
    const QTime time = QTime(0, 0).addSecs(((hour * 60 + minute) % (24 * 60)) * 60);

    // The branches run in this order, so a mask that limits both days and weekdays is shown as
    // weekly, and its day mask is ignored.
    if (entry.DayMask == kEveryDay && entry.WeekdayMask == kEveryWeekday) {
        // One extra bit, six hours after the lowest, marks every six hours: hours 2, 8, 14 and 20
        // give lowest 2 with bit 8 set, and so does a mask holding only bits 2 and 8.
        frame.SelectKind(HasBit(entry.HourMask, (hour + 6) % 24) ? frame.KindEvery6h : frame.KindDaily);
        TframeScheduleEditor::SetTimeOfDay(frame.dtpDailyTime(), time);
    } else if (entry.WeekdayMask == kEveryWeekday) {
        frame.SelectKind(frame.KindMonthly);
        TframeScheduleEditor::SetTimeOfDay(frame.dtpMonthlyTime(), time);
        // Only bit 31 set names no day of a month: the last day is shown.
        const int day = std::min(LowestBit(entry.DayMask, 31) + 1, 31);
        // The picker only carries the day number; StoreScheduleEntry reads back just date().day().
        frame.dtpMonthlyDay()->setDate(QDate(kPickerYear, kPickerMonth, day));
    } else {
        frame.SelectKind(frame.KindWeekly);
        TframeScheduleEditor::SetTimeOfDay(frame.dtpWeeklyTime(), time);
        // A mask with no weekday bit selects no weekday (stored back as off).
        const int weekday = LowestBit(entry.WeekdayMask, 7);
        // Index -1 clears the combo box selection.
        frame.cboxWeeklyDay()->setCurrentIndex(weekday < 7 ? weekday : -1);
    }
}

void StoreScheduleEntry(const TframeScheduleEditor& frame, TScheduleEntry& entry)
{
    const int kind = frame.SelectedKind();
    const bool on = kind == TframeScheduleEditor::kindMonthly || kind == TframeScheduleEditor::kindWeekly
                    || kind == TframeScheduleEditor::kindDaily || kind == TframeScheduleEditor::kindEvery6h;
    // Any kind other than the four scheduled ones, off included, clears all five masks, which
    // TScheduleEntry counts as off.
    if (!on) {
        entry.MonthMask = 0;
        entry.DayMask = 0;
        entry.WeekdayMask = 0;
        entry.HourMask = 0;
        entry.MinuteMask = 0;
        return;
    }
    // Every kind starts from all months, days and weekdays; each case then narrows one mask and
    // sets the hour and minute.
    entry.MonthMask = kEveryMonth;
    entry.DayMask = kEveryDay;
    entry.WeekdayMask = kEveryWeekday;
    switch (kind) {
    case TframeScheduleEditor::kindMonthly:
        // Day d sets bit d-1, so day 15 gives 0x4000.
        entry.DayMask = std::uint32_t{1} << (frame.dtpMonthlyDay()->date().day() - 1);
        StoreTime(frame.dtpMonthlyTime(), entry);
        break;
    case TframeScheduleEditor::kindWeekly: {
        const int weekday = frame.cboxWeeklyDay()->currentIndex();
        // Combo index n sets bit n, so index 0 is Sunday. With no weekday selected the mask
        // becomes 0, which stores the entry as off.
        entry.WeekdayMask = weekday < 0 ? 0 : static_cast<std::uint8_t>(1U << weekday);
        StoreTime(frame.dtpWeeklyTime(), entry);
        break;
    }
    case TframeScheduleEditor::kindDaily:
        StoreTime(frame.dtpDailyTime(), entry);
        break;
    // Only kindEvery6h reaches this case. It sets the picked hour and the hours six, twelve and
    // eighteen later: 21:30 gives hours 21, 3, 9 and 15 at minute 30.
    default: {
        StoreTime(frame.dtpDailyTime(), entry);
        const int hour = frame.dtpDailyTime()->time().hour();
        for (int later = 6; later < 24; later += 6)
            entry.HourMask |= std::uint32_t{1} << ((hour + later) % 24);
        break;
    }
    }
}

// Nothing is owned here: the model and both dialogs are held by reference and must outlive this
// object.
coOstraSettingsEditing::coOstraSettingsEditing(TSettingsModel& model, TdlgOstraSettings& dialog,
                                               TdlgPowerProfile& powerLimits)
    : Show([](TdlgOstraSettings& shown) { return shown.exec(); })
    , model_(model)
    , dialog_(dialog)
    , powerLimits_(powerLimits)
{
}

void coOstraSettingsEditing::Execute(bool editablePowerLimits, const std::function<void()>& setModified)
{
    powerLimits_.Editable = editablePowerLimits;
    for (;;) {
        FillDialog();
        const int result = Show(dialog_);
        // A factory-default result deletes and recreates the settings and resets the schedule
        // masks. The loop then refills the dialog from these defaults; the reset stays in the
        // model even if the next showing is cancelled.
        if (result == TdlgOstraSettings::mrFactoryDefault) {
            model_.BuildSettings();
            model_.DefaultSchedule();
            continue;
        }
        // Any other result leaves the model as it is at this point, with nothing copied back and
        // the document not marked.
        if (result != mrOk)
            return;
        CopyBack();
        // setModified may be empty and is then skipped.
        if (dialog_.Modified && setModified)
            setModified();
        return;
    }
}

void coOstraSettingsEditing::FillDialog()
{
    // Settings are looked up by name on every fill, so no pointer invalidated by BuildSettings is
    // ever kept. A missing setting or a write-only copy leaves its control unchanged.
    for (const sControlCopy& copy : ControlCopies()) {
        const TSetting* setting = model_.SettingList.Find(copy.Setting);
        if (!setting || !copy.Fill)
            continue;
        // A box is checked only for the exact text "1"; any other value shows unchecked.
        if (copy.Flag)
            dialog_.Check(copy.Control)->setChecked(setting->Value == "1");
        else
            dialog_.Edit(copy.Control)->setText(FromCp1252(setting->Value));
    }
    // A frame is chosen by the entry's Action, not by which entry it is. An entry whose action is
    // not 0, 1 or 2 has no frame and is skipped.
    for (const TScheduleEntry* entry : model_.ScheduleList()) {
        if (TframeScheduleEditor* frame = FrameOf(entry->Action))
            LoadScheduleEntry(*frame, *entry);
    }
    ShowPowerLimits();
}

void coOstraSettingsEditing::CopyBack()
{
    // Unlike FillDialog, this writes the write-only copies too. Flags are stored as "1" or "0",
    // replacing any other text they held.
    for (const sControlCopy& copy : ControlCopies()) {
        TSetting* setting = model_.SettingList.Find(copy.Setting);
        if (!setting)
            continue;
        if (copy.Flag)
            setting->Value = dialog_.Check(copy.Control)->isChecked() ? "1" : "0";
        else
            setting->Value = ToCp1252(dialog_.Edit(copy.Control)->text());
    }
    for (TScheduleEntry* entry : model_.ScheduleList()) {
        const TframeScheduleEditor* frame = FrameOf(entry->Action);
        if (!frame)
            continue;
        StoreScheduleEntry(*frame, *entry);
        // OnPowerUp comes from the dialog check box that belongs to the entry's action. The
        // default case is reached only for time synchronisation, because FrameOf gives no frame to
        // other actions.
        switch (entry->Action) {
        case TScheduleEntry::saStatusReport:
            entry->OnPowerUp = dialog_.StatusOnPowerUp();
            break;
        case TScheduleEntry::saDataReport:
            entry->OnPowerUp = dialog_.DataOnPowerUp();
            break;
        default:
            entry->OnPowerUp = dialog_.TimeSyncOnPowerUp();
            break;
        }
    }
    ReadPowerLimits();
}

void coOstraSettingsEditing::ShowPowerLimits()
{
    for (const auto& limit : kPowerLimits) {
        // FindFloat gives null for a missing name or a setting that is not a TFloatSetting. The
        // number is written through the application's localization, not in the fixed '.' format of
        // GetValueText.
        if (const TFloatSetting* setting = model_.SettingList.FindFloat(limit.setting))
            (powerLimits_.*limit.edit)()->setText(appLocalization().FloatToText(setting->Number, 4, 2));
    }
}

void coOstraSettingsEditing::ReadPowerLimits()
{
    for (const auto& limit : kPowerLimits) {
        if (TFloatSetting* setting = model_.SettingList.FindFloat(limit.setting))
            setting->Number = appLocalization().TextToFloat((powerLimits_.*limit.edit)()->text());
    }
}

TframeScheduleEditor* coOstraSettingsEditing::FrameOf(int action) const
{
    // Any other action gets null, which FillDialog and CopyBack both skip.
    switch (action) {
    case TScheduleEntry::saStatusReport:
        return dialog_.frameScheduleEditorStatus();
    case TScheduleEntry::saDataReport:
        return dialog_.frameScheduleEditorData();
    case TScheduleEntry::saTimeSync:
        return dialog_.frameScheduleEditorTimeSync();
    default:
        return nullptr;
    }
}
