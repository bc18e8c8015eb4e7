// The settings document file (.wtkf): an SQLite 3 database with the tables schedule, settings and
// modem. A document is read whole into plain rows before anything of the model changes, and
// written whole into a new file that replaces the old one only when it is complete.
#pragma once

#include "app/SettingsModel.h"
#include "data/DateTime.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The unit to which the document's settings were last sent (Send Settings), stored in table modem.
struct sUnitRecord {
    std::string Imei;      // Windows-1252, as the model's texts
    std::string SimId;
    TDateTime Downloaded = 0;
};

// A document's rows as read, before they are applied.
struct sSettingsDocument {
    struct sScheduleRow {
        int64_t ActionId = 0;
        std::uint16_t MonthMask = 0;
        std::uint32_t DayMask = 0;
        std::uint8_t WeekdayMask = 0;
        std::uint32_t HourMask = 0;
        std::uint64_t MinuteMask = 0;
        bool OnPowerUp = false;
    };
    struct sSettingRow {
        int64_t Id = 0;
        std::string Name;    // Windows-1252
        std::string Value;   // Windows-1252
    };
    std::vector<sScheduleRow> Schedule;
    std::vector<sSettingRow> Settings;
    std::optional<sUnitRecord> Unit;   // the first row of table modem
};

// Reads the document at path without changing it (a missing file is not created). Throws
// cxDatabaseError when the file is no database, a table or column is missing, a value is not of
// its column's type (text 10260 names table and column: an integer column holding text, a real
// number or binary data, a text column holding binary data; NULL reads as 0 or an empty text), or a
// Downloaded value is not a date-time "yyyy-mm-dd hh:mm:ss" (optionally with a fraction of a second).
sSettingsDocument ReadSettingsDocument(const QString& path);

// Applies what was read: a schedule table with rows first resets the schedule to its defaults, then
// each row with action id 0, 1 or 2 sets the masks and the power-up flag of its entry; a settings
// table with rows first rebuilds the settings with their defaults, then each row whose name is
// known (any letter case) and whose row id is that setting's sets its value; the power limits get
// their fixed numbers (ForcePowerLimits); a modem row replaces unit. Never fails.
void ApplySettingsDocument(const sSettingsDocument& document, TSettingsModel& model, sUnitRecord& unit,
                           bool editablePowerLimits);

// The row id under which a setting is stored: Id when it has no sub-index, else Id * 10 + SubIndex.
int64_t SettingRowId(const TSetting& setting);

// Writes the document to path: a new file beside it (owner-only permissions when path is new, the
// old file's otherwise) filled in one transaction, then renamed over path. On any failure path is
// unchanged and cxDatabaseError tells why.
void WriteSettingsDocument(const QString& path, const TSettingsModel& model, const sUnitRecord& unit);

// The name of a schedule action in the language in use: "Status", "Upload", "TimeSync",
// "SMSOnline", or "Unknown" for any other action.
QString ScheduleActionName(int action);

// "yyyy-mm-dd hh:mm:ss" of a date-time, and back (an optional fraction of a second after the
// seconds); nothing for a text of another form or a date or time that does not exist.
std::string DownloadedText(TDateTime value);
std::optional<TDateTime> ParseDownloadedText(const std::string& text);
