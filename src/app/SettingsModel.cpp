/*
 * Defines the settings the unit knows, the types of their values, the three schedule entries and
 * the parsers for the unit's replies. MakeDefinitions builds a fixed table once through
 * SettingDefinitions. BuildSettings turns each definition into a TSetting, TPhoneSetting or
 * TFloatSetting, held by name in TSettingList, where Find matches names in any letter case.
 * Settings and schedule entries take a reply through SetFromReply, give their value through
 * GetValueText and give their address through GetAddressText. ForcePowerLimits overwrites the
 * power-limit numbers unless editing them is allowed.
 */
#include "app/SettingsModel.h"

#include "data/DateTimeFormat.h"
#include "data/Logger.h"
#include "data/NumberText.h"
#include "platform/Strings.h"

#include <cctype>
#include <cmath>
#include <cinttypes>
#include <cstdio>
#include <strings.h>

namespace {

constexpr int kTextNoServiceProvider = 10085;
constexpr int kTextClockFormat = 10184;

// 2 characters for the flag and the action, then 3 + 8 + 2 + 6 + 16 hexadecimal digits: 37 in all.
constexpr std::size_t kScheduleTextLength = 37;
// Six two-digit fields with one separator between each: 6 * 2 + 5 = 17, with the fields at
// positions 0, 3, 6, 9, 12 and 15.
constexpr std::size_t kClockTextLength = 17;

std::string TwoDigits(int value)
{
    char text[16];
    // %02d pads to two digits: 8 becomes "08", and 72 stays "72".
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

std::vector<sSettingDefinition> MakeDefinitions()
{
    using D = sSettingDefinition;
    std::vector<D> list;
    // Settings with the ids 0 to 60: get and set, no sub-index, every firmware.
    static const char* const kFirst[] = {
        "GSM_Pin",      "GSM_ServiceCenter", "GSM_APN",       "GSM_Username", "GSM_Password",
        "GSM_DNS1",     "GSM_DNS2",          "SMTP_Server",   "SMTP_Port",    "SMTP_Username",
        "SMTP_Password", "SMTP_From",        "SMTP_ReplyTo",
    };
    for (const char* name : kFirst)
        list.push_back({name, D::Plain, sfGet | sfSet, "", static_cast<int>(list.size()), 0, -1});
    list[0].Flags = sfSet;           // the SIM PIN is sent, never read back
    // Indexes 0 and 8 are GSM_Pin and SMTP_Port in kFirst's order; reordering kFirst would move
    // these flags and defaults as well as the ids.
    list[8].DefaultValue = "25";     // SMTP port
    // Four SMS and four e-mail receivers of six fields each: SMS_<field><n> has the id
    // 13 + 6(n-1) + k, EMAIL_<field><n> the id 37 + 6(n-1) + k.
    static const char* const kReceiverFields[] = {"Enable",       "Number",          "StatusScheduled",
                                                  "StatusPowerUp", "DataScheduled", "DataPowerUp"};
    // Example: SMS_Number2 gets the id 13 + 6 + 1 = 20, and EMAIL_DataPowerUp4 ends the block at
    // 37 + 18 + 5 = 60.
    for (const char* prefix : {"SMS_", "EMAIL_"})
        for (int n = 1; n <= 4; ++n)
            for (const char* field : kReceiverFields)
                list.push_back({std::string(prefix) + field + std::to_string(n), D::Plain, sfGet | sfSet, "",
                                static_cast<int>(list.size()), 0, -1});
    // The unit's own phone number: read through the first, written through the second.
    list.push_back({"MISC_PhoneNumber_OstraPhoneNumber", D::Phone, sfGet, "", 66, kFirmwarePhoneNumbers, 1});
    list.push_back({"MISC_PhoneNumber", D::Phone, sfSet, "", 66, kFirmwarePhoneNumbers, -1});
    // Power limits in volts, id 72 with the sub-indexes 0 to 5.
    static const struct {
        const char* Name;
        const char* Default;
    } kLimits[] = {
        {"POWER_Limits_VextNC", "0.5"},   {"POWER_Limits_VextClose", "10.5"}, {"POWER_Limits_VextWarn", "11.0"},
        {"POWER_Limits_VintNC", "0.5"},   {"POWER_Limits_VintClose", "6.0"},  {"POWER_Limits_VintWarn", "6.5"},
    };
    int subIndex = 0;
    for (const auto& limit : kLimits)
        list.push_back({limit.Name, D::Float, sfGet | sfSet, limit.Default, 72, kFirmwarePowerLimits, subIndex++});
    return list;
}

std::unique_ptr<TSetting> MakeSetting(const sSettingDefinition& d)
{
    switch (d.Kind) {
    case sSettingDefinition::Phone:
        // Kind chooses the class; Plain and any kind not listed fall through to the base TSetting.
        return std::make_unique<TPhoneSetting>(d.Flags, d.DefaultValue, d.Id, d.MinFirmware, d.SubIndex);
    case sSettingDefinition::Float:
        return std::make_unique<TFloatSetting>(d.Flags, d.DefaultValue, d.Id, d.MinFirmware, d.SubIndex);
    case sSettingDefinition::Plain:
        break;
    }
    return std::make_unique<TSetting>(d.Flags, d.DefaultValue, d.Id, d.MinFirmware, d.SubIndex);
}

bool IsTrimmed(unsigned char c)
{
    // Spaces and control characters are trimmed; because bytes are compared unsigned, bytes above
    // 127 stay.
    return c <= ' ';
}

std::string Trim(const std::string& text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsTrimmed(static_cast<unsigned char>(text[first])))
        ++first;
    while (last > first && IsTrimmed(static_cast<unsigned char>(text[last - 1])))
        --last;
    return text.substr(first, last - first);
}

// The value of the hexadecimal digits of field; false when one is no hexadecimal digit.
bool HexField(std::string_view field, std::uint64_t& value)
{
    value = 0;
    for (char c : field) {
        const int digit = HexValue(c);
        if (digit < 0)
            return false;
        // Each digit shifts the value four bits left: "1f" gives 31; the callers pass at most 16
        // digits, which fill 64 bits.
        value = value << 4 | static_cast<std::uint64_t>(digit);
    }
    return true;
}

// Two decimal digits at position of text.
bool TwoDecimalDigits(const std::string& text, std::size_t position, int& value)
{
    // The caller must make sure position + 1 lies inside text; TModemTime checks the reply's
    // length first.
    const auto high = static_cast<unsigned char>(text[position]);
    const auto low = static_cast<unsigned char>(text[position + 1]);
    if (!std::isdigit(high) || !std::isdigit(low))
        return false;
    value = (high - '0') * 10 + (low - '0');
    return true;
}

int DaysInMonth(int year, int month)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

} // namespace

// --- settings ---------------------------------------------------------------------------------

TSetting::TSetting(int flags, std::string defaultValue, int id, int minFirmware, int subIndex)
    : Flags(flags), Value(std::move(defaultValue)), Id(id), SubIndex(subIndex), MinFirmware(minFirmware)
{
}

int TSetting::SetFromReply(const std::string& reply)
{
    // The base setting stores the reply unchanged and always reports success with 0.
    Value = reply;
    return 0;
}

std::string TSetting::GetValueText() const
{
    return Value;
}

std::string TSetting::GetAddressText() const
{
    // Example: Id 8 gives "08", and Id 72 with sub-index 3 gives "723".
    if (SubIndex < 0)
        return TwoDigits(Id);
    return TwoDigits(Id) + std::to_string(SubIndex);
}

TPhoneSetting::TPhoneSetting(int flags, std::string defaultValue, int id, int minFirmware, int subIndex)
    : TSetting(flags, defaultValue, id, minFirmware, subIndex)
{
    // Passes the default through this class's parsing, so Value starts out in the parsed form.
    TPhoneSetting::SetFromReply(defaultValue);
}

int TPhoneSetting::SetFromReply(const std::string& reply)
{
    const std::size_t colon = reply.find(':');
    // Only the text after the first colon is kept, trimmed: "name: 123" gives "123"; without a
    // colon the reply is kept as it is.
    Value = colon == std::string::npos ? reply : Trim(reply.substr(colon + 1));
    return 0;
}

TFloatSetting::TFloatSetting(int flags, std::string defaultValue, int id, int minFirmware, int subIndex)
    : TSetting(flags, defaultValue, id, minFirmware, subIndex)
{
    TFloatSetting::SetFromReply(defaultValue);
}

int TFloatSetting::SetFromReply(const std::string& reply)
{
    // Value keeps the raw reply, while Number stays NaN unless the text between the outer spaces
    // is exactly one finite decimal number with a dot: " 10.5 " gives 10.5.
    Value = reply;
    const std::size_t first = reply.find_first_not_of(' ');
    const std::size_t last = reply.find_last_not_of(' ');
    Number = NotANumber();
    if (first == std::string::npos)
        return 0;
    const std::string_view number = std::string_view(reply).substr(first, last + 1 - first);
    if (ScanDecimal(number, '.') == number.size()) {
        const double value = DecimalValue(number, '.');
        if (!std::isinf(value))
            Number = value;
    }
    return 0;
}

std::string TFloatSetting::GetValueText() const
{
    // The text is built from Number, not Value, so after ForcePowerLimits it shows the forced
    // volts while Value still holds the earlier text.
    return FixedText(Number, 4, 2, '.');
}

// --- schedule entries -------------------------------------------------------------------------

TScheduleEntry::TScheduleEntry(int action, int hour)
    : Action(action), DayMask(1), HourMask(std::uint32_t{1} << hour), MinuteMask(1)
{
}

TScheduleEntry::TScheduleEntry(int action) : Action(action)
{
}

int TScheduleEntry::SetFromReply(const std::string& reply)
{
    // Returns ParseScheduleEntry's code: 0 when the text was taken, a negative code when it was
    // refused.
    return ParseScheduleEntry(*this, reply);
}

std::string TScheduleEntry::GetValueText() const
{
    char text[64];
    // Produces the layout ParseScheduleEntry reads: flag, action, then month (3 hex digits), day
    // (8), weekday (2), hour (6) and minute (16); the masks are cut to 12, 31, 7, 24 and 60 bits.
    std::snprintf(text, sizeof text, "%d%d%03x%08x%02x%06x%016" PRIx64, OnPowerUp ? 1 : 0, Action,
                  static_cast<unsigned>(MonthMask & 0xFFFu), static_cast<unsigned>(DayMask & 0x7FFFFFFFu),
                  static_cast<unsigned>(WeekdayMask & 0x7Fu), static_cast<unsigned>(HourMask & 0xFFFFFFu),
                  static_cast<std::uint64_t>(MinuteMask & 0x0FFFFFFFFFFFFFFFull));
    return text;
}

std::string TScheduleEntry::GetAddressText() const
{
    char text[32];
    // Address 61 followed by the action in hexadecimal: action 2 gives "612".
    std::snprintf(text, sizeof text, "61%x", static_cast<unsigned>(Action));
    return text;
}

bool TScheduleEntry::IsActive() const
{
    // Active requires at least one bit in each of the five masks.
    return MonthMask != 0 && DayMask != 0 && WeekdayMask != 0 && HourMask != 0 && MinuteMask != 0;
}

int ParseScheduleEntry(TScheduleEntry& entry, const std::string& text)
{
    // The codes are -1 for a wrong length, -2 for a bad power-up flag and -3 for a field that is
    // not hexadecimal; the entry is changed only when all fields pass.
    if (text.size() != kScheduleTextLength)
        return -1;
    if (text[0] != '0' && text[0] != '1')
        return -2;
    const std::string_view t(text);
    std::uint64_t month = 0, day = 0, weekday = 0, hour = 0, minute = 0;
    if (!HexField(t.substr(2, 3), month) || !HexField(t.substr(5, 8), day) || !HexField(t.substr(13, 2), weekday) ||
        !HexField(t.substr(15, 6), hour) || !HexField(t.substr(21, 16), minute))
        return -3;
    entry.OnPowerUp = text[0] == '1';
    const int action = HexValue(text[1]);
    // An action character that is not a hexadecimal digit leaves the entry's action unchanged
    // instead of refusing the text.
    if (action >= 0)
        entry.Action = action;
    entry.MonthMask = static_cast<std::uint16_t>(month);
    entry.DayMask = static_cast<std::uint32_t>(day);
    entry.WeekdayMask = static_cast<std::uint8_t>(weekday);
    entry.HourMask = static_cast<std::uint32_t>(hour);
    entry.MinuteMask = minute;
    return 0;
}

// --- status, clock, phones --------------------------------------------------------------------

int TModemStatus::SetFromReply(const std::string& reply)
{
    // f0 to f5 end at a colon, f6 runs to the end of the reply; missing fields are empty.
    std::array<std::string, 7> f;
    std::size_t start = 0;
    // Example: "a:b" gives f0 "a", f1 "b" and empty f2 to f6; any colons after the sixth stay in
    // f6.
    for (std::size_t i = 0; i < f.size() && start != std::string::npos; ++i) {
        const std::size_t colon = i + 1 < f.size() ? reply.find(':', start) : std::string::npos;
        if (colon == std::string::npos) {
            f[i] = reply.substr(start);
            start = std::string::npos;
        } else {
            f[i] = reply.substr(start, colon - start);
            start = colon + 1;
        }
    }
    // A one-character pin field gives its digit minus '0', so '3' gives 3; any other length gives
    // -1.
    PinState = f[0].size() == 1 ? static_cast<unsigned char>(f[0][0]) - '0' : -1;
    SimId = f[1];
    Imei = f[2];
    // The operator list: mode, format and the name in double quotes.
    const std::size_t comma1 = f[3].find(',');
    const std::size_t comma2 = comma1 == std::string::npos ? std::string::npos : f[3].find(',', comma1 + 1);
    if (comma2 == std::string::npos) {
        Provider = LoadStrA(kTextNoServiceProvider);
    } else {
        // The name starts two characters after the second comma, past the comma and the opening
        // quote, and ends before the last character: 0,0,"Op" gives Op.
        const std::size_t first = comma2 + 2;
        const std::size_t last = f[3].size() - 1;
        Provider = first < last ? f[3].substr(first, last - first) : std::string();
    }
    FirmwareVersion = f[4];
    FirmwareDate = f[5];
    // Only the exact text "true" counts as activated.
    Activated = f[6] == "true";
    return 0;
}

TModemTime::TModemTime() : Clock(NowDateTime)
{
}

int TModemTime::SetFromReply(const std::string& reply)
{
    if (reply.size() != kClockTextLength)
        return -1;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!TwoDecimalDigits(reply, 0, year) || !TwoDecimalDigits(reply, 3, month) || !TwoDecimalDigits(reply, 6, day) ||
        !TwoDecimalDigits(reply, 9, hour) || !TwoDecimalDigits(reply, 12, minute) ||
        !TwoDecimalDigits(reply, 15, second))
        return -2;
    // The unit sends a two-digit year, which is read as 2000 to 2099.
    year += 2000;
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 || minute > 59 ||
        second > 59)
        return -2;
    // Offset is the local clock minus the unit's clock at the time of the reply: a unit 30 seconds
    // behind gives an offset of 30 seconds.
    Offset = Clock() - EncodeDateTime(year, month, day, hour, minute, second);
    return 0;
}

std::string TModemTime::GetValueText() const
{
    // Shows the local clock minus NewTime in the format of text 10184.
    return FormatDateTime(LoadStrA(kTextClockFormat), Clock() - NewTime);
}

int TModemPhone::SetFromReply(const std::string& reply)
{
    Number = reply;
    return 0;
}

std::string TModemPhone::GetAddressText() const
{
    // Kinds 0 and 1 append a digit to the two-digit id; any other kind gives the id alone.
    const char* suffix = Kind == 0 ? "0" : Kind == 1 ? "1" : "";
    return TwoDigits(Id) + suffix;
}

// --- the list and the model -------------------------------------------------------------------

void TSettingList::Add(std::string name, std::unique_ptr<TSetting> setting)
{
    Entries.push_back({std::move(name), std::move(setting)});
}

TSetting* TSettingList::Find(std::string_view name) const
{
    const int index = IndexOf(name);
    return index < 0 ? nullptr : Entries[static_cast<std::size_t>(index)].Setting.get();
}

int TSettingList::IndexOf(std::string_view name) const
{
    for (std::size_t i = 0; i < Entries.size(); ++i) {
        const std::string& candidate = Entries[i].Name;
        // Names of equal length whose letters match in any case are equal, so "gsm_pin" finds
        // GSM_Pin; the first match wins.
        if (candidate.size() == name.size() && strncasecmp(candidate.data(), name.data(), name.size()) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

const std::vector<sSettingDefinition>& SettingDefinitions()
{
    // Built once on the first call, with thread-safe static initialization, then shared by every
    // BuildSettings.
    static const std::vector<sSettingDefinition> definitions = MakeDefinitions();
    return definitions;
}

TSettingsModel::TSettingsModel()
{
    BuildSettings();
    DefaultSchedule();
}

void TSettingsModel::BuildSettings()
{
    // Clearing drops every setting object, so pointers that Find returned earlier no longer refer
    // to the list's settings.
    SettingList.Clear();
    for (const sSettingDefinition& d : SettingDefinitions())
        SettingList.Add(d.Name, MakeSetting(d));
}

void TSettingsModel::DefaultSchedule()
{
    // Every entry gets all 12 months, all 31 days, all 7 weekdays and only hour 0; the minute
    // masks are set separately below.
    for (TScheduleEntry* entry : ScheduleList()) {
        entry->MonthMask = 0x0FFF;
        entry->DayMask = 0x7FFFFFFF;
        entry->WeekdayMask = 0x7F;
        entry->HourMask = 1;
    }
    // Status is set to minute 2 and data to minute 0 of hour 0; time sync gets no minute, so
    // IsActive is false for it.
    StatusSchedule.MinuteMask = std::uint64_t{1} << 2;
    DataSchedule.MinuteMask = 1;
    TimeSyncSchedule.MinuteMask = 0;
    // Also restores each entry's action, because parsing a schedule text can change it.
    ResetScheduleActions();
}

void TSettingsModel::ResetScheduleActions()
{
    StatusSchedule.Action = TScheduleEntry::saStatusReport;
    DataSchedule.Action = TScheduleEntry::saDataReport;
    TimeSyncSchedule.Action = TScheduleEntry::saTimeSync;
}

std::array<TScheduleEntry*, 3> TSettingsModel::ScheduleList()
{
    return {&StatusSchedule, &DataSchedule, &TimeSyncSchedule};
}

void ForcePowerLimits(TSettingsModel& model, bool editablePowerLimits)
{
    if (editablePowerLimits)
        return;
    static const struct {
        const char* Name;
        double Volts;
    } kFixed[] = {
        {"POWER_Limits_VintNC", 0.5},   {"POWER_Limits_VintClose", 6.0},  {"POWER_Limits_VintWarn", 6.5},
        {"POWER_Limits_VextNC", 0.5},   {"POWER_Limits_VextClose", 10.5}, {"POWER_Limits_VextWarn", 11.0},
    };
    for (const auto& limit : kFixed) {
        // Only Number is set and Value keeps its text; a name that FindFloat does not find is
        // skipped.
        if (TFloatSetting* setting = model.SettingList.FindFloat(limit.Name))
            setting->Number = limit.Volts;
    }
}
