// The settings model: everything the program knows about one Ostra unit, as value objects that
// travel as text to and from the unit (TModemConnection::SourceObject). The 69 named settings, the
// three schedule entries, the unit's status, its clock and its phone numbers. Texts are
// Windows-1252 bytes, written and read without any locale. No widgets: the settings documents,
// the report and the Ostra actions use the model without the main window.
#pragma once

#include "data/DateTime.h"
#include "ostra/ModemConnection.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Bits of TSetting::Flags.
enum eSettingFlags {
    sfGet = 1,   // read from the unit by the get list
    sfSet = 2,   // written to the unit by the set list
};

// Firmware numbers (a.b.c as a*1000000 + b*1000 + c) that bring values of the model.
constexpr int kFirmwarePhoneNumbers = 1000005;   // the unit's own phone number, time synchronisation
constexpr int kFirmwarePowerLimits = 1000007;

// One named setting; Value is the text as received and as stored in the settings document.
class TSetting : public TModemConnection::SourceObject {
public:
    TSetting(int flags, std::string defaultValue, int id, int minFirmware, int subIndex);

    int SetFromReply(const std::string& reply) override;
    std::string GetValueText() const override;
    // The id in two digits, followed by the sub-index when there is one ("08", "721").
    std::string GetAddressText() const override;
    int GetId() const override { return Id; }
    int GetSubIndex() const override { return SubIndex; }
    int GetMinFirmware() const override { return MinFirmware; }

    int Flags;
    std::string Value;
    int Id;
    int SubIndex;
    int MinFirmware;
};

// A setting whose reply carries a label before a colon ("SIM: 12345678"): the text after the first
// colon, trimmed of blanks and control characters, is the value; a reply without a colon is kept
// whole.
class TPhoneSetting : public TSetting {
public:
    TPhoneSetting(int flags, std::string defaultValue, int id, int minFirmware, int subIndex);

    int SetFromReply(const std::string& reply) override;
};

// A real-number setting (a power limit). Number is what the unit receives and what the power-limit
// dialog edits; Value keeps the last text received.
class TFloatSetting : public TSetting {
public:
    TFloatSetting(int flags, std::string defaultValue, int id, int minFirmware, int subIndex);

    // Value := the reply; Number := the reply read as a number with '.' as decimal separator, or
    // no value (NaN) when it is none. Every reply is accepted (0).
    int SetFromReply(const std::string& reply) override;
    // Number rounded to four significant digits (half away from zero), written with exactly two
    // decimals and '.': 10.125 gives "10.13", 123.456 gives "123.50".
    std::string GetValueText() const override;

    double Number = 0;
};

// One schedule entry of the unit. An entry with any mask 0 counts as switched off.
class TScheduleEntry : public TModemConnection::SourceObject {
public:
    enum eAction { saStatusReport = 0, saDataReport = 1, saTimeSync = 2 };

    // All months and weekdays, day 1, the given hour, minute 0.
    TScheduleEntry(int action, int hour);
    // All months and weekdays; day, hour and minute masks 0.
    explicit TScheduleEntry(int action);

    // ParseScheduleEntry: 0 read, -1 wrong length, -2 bad power-up flag, -3 a mask field that is
    // not hexadecimal; a rejected text changes nothing.
    int SetFromReply(const std::string& reply) override;
    // The 37-character schedule text: power-up flag, action, then the month, day, weekday, hour and
    // minute masks in lower-case hexadecimal (3, 8, 2, 6 and 16 digits).
    std::string GetValueText() const override;
    // "61" and the action in hexadecimal: "610", "611", "612".
    std::string GetAddressText() const override;
    int GetId() const override { return 610 + Action; }

    bool IsActive() const;

    int Action;
    bool OnPowerUp = false;
    std::uint16_t MonthMask = 0xFFFF;    // bit m-1: month m (12 bits used)
    std::uint32_t DayMask = 0;           // bit d-1: day d (31 bits used)
    std::uint8_t WeekdayMask = 0xFF;     // bit 0 Sunday to bit 6 Saturday
    std::uint32_t HourMask = 0;          // bit h: hour h (24 bits used)
    std::uint64_t MinuteMask = 0;        // bit n: minute n (60 bits used)
};

// Reads a schedule text into entry: 0 read; -1 the text is not 37 characters long; -2 its first
// character is neither '0' nor '1'; -3 a mask field holds a character that is not a hexadecimal
// digit. Only a text that is read whole changes the entry. The action is taken from the second
// character when that is a hexadecimal digit, else kept.
int ParseScheduleEntry(TScheduleEntry& entry, const std::string& text);

// The PC clock that the clock texts read; tests put a fixed one in its place.
using TClock = std::function<TDateTime()>;

// The unit's status, read with address "00".
class TModemStatus : public TModemConnection::SourceObject {
public:
    // Splits the reply at its colons: PIN state, SIM id, IMEI, operator list, firmware version,
    // firmware date, activated ("true"). Never rejects a reply (0).
    int SetFromReply(const std::string& reply) override;
    std::string GetValueText() const override { return std::string(); }
    std::string GetAddressText() const override { return "00"; }
    int GetId() const override { return 0; }

    int PinState = 0;        // 0-6; -1 when not given
    std::string Provider;    // network operator, or text 10085 "No Service Provider"
    std::string Imei;
    std::string SimId;
    std::string FirmwareVersion;
    std::string FirmwareDate;
    bool Activated = false;
};

// The unit's clock, read and set with address "62".
class TModemTime : public TModemConnection::SourceObject {
public:
    TModemTime();

    // A reply "yy/mm/dd,hh:nn:ss" (17 characters; the separators are not looked at): Offset := PC
    // time minus the unit's time; 0. -1 for another length, -2 when a field is not two decimal
    // digits or the date or time does not exist; Offset is then unchanged.
    int SetFromReply(const std::string& reply) override;
    // The PC time at the moment of the call minus NewTime, written with text 10184.
    std::string GetValueText() const override;
    std::string GetAddressText() const override { return "62"; }
    int GetId() const override { return 62; }

    TDateTime Offset = 0;    // PC time minus the unit's time at the last clock read
    TDateTime NewTime = 0;   // PC time minus the time to set; 0 sends the PC clock
    TClock Clock;            // the PC clock (NowDateTime)
};

// One phone-number query of the unit: address "66" followed by "0" (kind 0), "1" (kind 1) or
// nothing (any other kind).
class TModemPhone : public TModemConnection::SourceObject {
public:
    TModemPhone(std::string number, int id, int kind) : Number(std::move(number)), Id(id), Kind(kind) {}

    int SetFromReply(const std::string& reply) override;
    std::string GetValueText() const override { return Number; }
    std::string GetAddressText() const override;
    int GetId() const override { return Id; }

    std::string Number;
    int Id;
    int Kind;
};

// The named settings in their fixed order (the order of the get and set lists and of the settings
// document); owns them. Looking up by name ignores case.
class TSettingList {
public:
    struct Entry {
        std::string Name;
        std::unique_ptr<TSetting> Setting;
    };

    void Add(std::string name, std::unique_ptr<TSetting> setting);
    void Clear() { Entries.clear(); }
    bool Empty() const { return Entries.empty(); }
    std::size_t Count() const { return Entries.size(); }
    const std::string& Name(std::size_t index) const { return Entries.at(index).Name; }
    TSetting& At(std::size_t index) const { return *Entries.at(index).Setting; }
    // The setting of that name, none when there is none.
    TSetting* Find(std::string_view name) const;
    // Its position, -1 when there is none.
    int IndexOf(std::string_view name) const;
    TFloatSetting* FindFloat(std::string_view name) const { return dynamic_cast<TFloatSetting*>(Find(name)); }

    std::vector<Entry>::const_iterator begin() const { return Entries.begin(); }
    std::vector<Entry>::const_iterator end() const { return Entries.end(); }

private:
    std::vector<Entry> Entries;
};

// The whole model of one unit. Movable (a document is read into a scratch model and moved in when
// it is complete), not copyable.
class TSettingsModel {
public:
    // The 69 settings with their defaults and the default schedule.
    TSettingsModel();
    TSettingsModel(TSettingsModel&&) = default;
    TSettingsModel& operator=(TSettingsModel&&) = default;

    // Deletes every setting and creates the 69 settings anew with their defaults. Pointers to
    // settings must be fetched again afterwards.
    void BuildSettings();
    // The three entries get their default masks (every month, day and weekday at 00:02 for the
    // status report, 00:00 for the data report, time synchronisation off); their actions are put
    // back; OnPowerUp is kept.
    void DefaultSchedule();
    // Actions 0, 1 and 2 for the status, data and time-synchronisation entries again (a schedule
    // text from the unit sets the action from its second character).
    void ResetScheduleActions();
    // The three entries in their fixed order: status, data, time synchronisation.
    std::array<TScheduleEntry*, 3> ScheduleList();

    TSettingList SettingList;
    TScheduleEntry StatusSchedule{TScheduleEntry::saStatusReport, 4};
    TScheduleEntry DataSchedule{TScheduleEntry::saDataReport, 0};
    TScheduleEntry TimeSyncSchedule{TScheduleEntry::saTimeSync};
    TModemStatus StatusRecord;
    TModemTime ClockRecord;
    // Addresses "66", "660" and "661".
    std::array<TModemPhone, 3> Phones{{{std::string(), 66, 2}, {std::string(), 66, 0}, {std::string(), 66, 1}}};
};

// The 69 settings in creation order with what BuildSettings gives each: the one table of them.
struct sSettingDefinition {
    std::string Name;
    enum eKind { Plain, Phone, Float } Kind;
    int Flags;
    std::string DefaultValue;
    int Id;
    int MinFirmware;
    int SubIndex;
};
const std::vector<sSettingDefinition>& SettingDefinitions();

// Gives the six power limits their fixed numbers (volts), unless editablePowerLimits: VextNC 0.5,
// VextClose 10.5, VextWarn 11.0, VintNC 0.5, VintClose 6.0, VintWarn 6.5. Only Number changes; the
// value texts stay as they are.
void ForcePowerLimits(TSettingsModel& model, bool editablePowerLimits);
