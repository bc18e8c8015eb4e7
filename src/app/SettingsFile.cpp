/*
 * Turns a settings model into an SQLite document and back. WriteTables creates the schedule,
 * settings and modem tables in the database handed over by ReplaceDatabaseFile and fills them row
 * by row. ReadSettingsDocument selects the same columns into a plain sSettingsDocument, checking
 * each value's type before taking it. ApplySettingsDocument later moves those rows into the model
 * and the unit record. Masks that use bit 31 go through Stored32 and Bits32 to keep their bits in
 * signed integer columns, and settings are keyed by SettingRowId.
 */
#include "app/SettingsFile.h"

#include "app/DatabaseFile.h"
#include "data/DateTimeFormat.h"
#include "platform/Cp1252.h"
#include "platform/Db.h"
#include "platform/FileText.h"
#include "platform/Strings.h"

#include <algorithm>
#include <cmath>

namespace {

// The statements, line for line as the document format has them, each line ended by a line break.
constexpr SqlText kCreateSchedule = "CREATE TABLE schedule (\n"
                                    "   ActionID INTEGER PRIMARY KEY,\n"
                                    "   Action VARCHAR(32),\n"
                                    "   Description VARCHAR(96),\n"
                                    "   Month INTEGER,\n"
                                    "   DayOfMonth INTEGER,\n"
                                    "   DayOfWeek INTEGER,\n"
                                    "   Hour INTEGER,\n"
                                    "   Minut1 INTEGER,\n"
                                    "   Minut2 INTEGER,\n"
                                    "   OnPowerUp INTEGER\n"
                                    ")\n";
constexpr SqlText kCreateSettings = "CREATE TABLE settings (\n"
                                    "   Id INTEGER PRIMARY KEY,\n"
                                    "   Name VARCHAR(128),\n"
                                    "   Value VARCHAR(256)\n"
                                    ");\n";
constexpr SqlText kCreateModem = "CREATE TABLE modem (\n"
                                 "   Id INTEGER PRIMARY KEY,\n"
                                 "   IMEI VARCHAR(128),\n"
                                 "   SIMID VARCHAR(128),\n"
                                 "  Downloaded TIMESTAMP\n"
                                 ");\n"
                                 "\n";
constexpr SqlText kInsertSchedule = "INSERT INTO schedule (\n"
                                    "    ActionID,\n"
                                    "    Action,\n"
                                    "    Description,\n"
                                    "    Month,\n"
                                    "    DayOfMonth,\n"
                                    "    DayOfWeek,\n"
                                    "    Hour,\n"
                                    "    Minut1,\n"
                                    "    Minut2,\n"
                                    "    OnPowerUp\n"
                                    ")\n"
                                    "  VALUES (\n"
                                    "    :ActionID,\n"
                                    "    :Action,\n"
                                    "    :Description,\n"
                                    "    :Month,\n"
                                    "    :DayOfMonth,\n"
                                    "    :DayOfWeek,\n"
                                    "    :Hour,\n"
                                    "    :Minut1,\n"
                                    "    :Minut2,\n"
                                    "    :OnPowerUp\n"
                                    ")\n";
constexpr SqlText kInsertSetting = "INSERT INTO settings (Id, Name, Value) VALUES (:Id, :Name, :Value);\n";
constexpr SqlText kInsertModem =
    "INSERT INTO modem (IMEI, SIMID, Downloaded) VALUES (:IMEI, :SIMID, :Downloaded);\n";

// Reading names the columns it takes, so that a document without one of them is refused.
constexpr SqlText kSelectSchedule =
    "SELECT ActionID, Month, DayOfMonth, DayOfWeek, Hour, Minut1, Minut2, OnPowerUp FROM schedule";
constexpr SqlText kSelectSettings = "SELECT Id, Name, Value FROM settings";
constexpr SqlText kSelectModem = "SELECT IMEI, SIMID, Downloaded FROM modem";

// Every integer column holds a signed 32-bit value: a mask with bit 31 set is stored negative.
int64_t Stored32(std::uint32_t bits)
{
    // Reinterprets the bits as signed: 0x80000001 is stored as -2147483647, which Bits32 turns
    // back into 0x80000001.
    return static_cast<int32_t>(bits);
}

std::uint32_t Bits32(int64_t stored)
{
    // Keeps the low 32 bits of the stored value, undoing Stored32; any bits above 32 in a stored
    // value are dropped.
    return static_cast<std::uint32_t>(stored);
}

std::string Cp1252Text(const Stmt& row, int column)
{
    // NULL becomes an empty text; any other value is read as text and converted to Windows-1252,
    // the encoding of the model's texts.
    return row.IsNull(column) ? std::string() : ToCp1252(row.Text(column));
}

// The types in which the format reads its columns.
enum class eColumn { Integer, Text };

// Refuses the document when a value of row is not of its column's type (types, in the order of
// the columns): an integer column holds only integers (no text, real number or binary data), a text
// column anything but binary data. NULL passes: it reads as 0 or as an empty text.
void CheckColumnTypes(const Stmt& row, std::initializer_list<eColumn> types, const char* table,
                      const QString& path)
{
    // Column indexes follow the order of types, so the first type checks column 0.
    int column = 0;
    for (const eColumn type : types) {
        const bool fits =
            row.IsNull(column) || (type == eColumn::Integer ? row.IsInteger(column) : !row.IsBlob(column));
        if (!fits) {
            const QString typeName =
                type == eColumn::Integer ? QStringLiteral("INTEGER") : QStringLiteral("TEXT");
            // Text 10260 is filled with the table, the column's name and the expected type; the
            // path is appended so the message tells which document was refused.
            const QString text = FormatIndexed(LoadStr(10260), {table, row.ColumnName(column), typeName});
            throw cxDatabaseError(text.toStdString() + " (" + path.toStdString() + ")");
        }
        ++column;
    }
}

TScheduleEntry* EntryOf(TSettingsModel& model, int64_t actionId)
{
    // Maps an action id read from table schedule to the model's entry; any other id gives nullptr,
    // and ApplySettingsDocument skips that row.
    switch (actionId) {
    case 0:
        return &model.StatusSchedule;
    case 1:
        return &model.DataSchedule;
    case 2:
        return &model.TimeSyncSchedule;
    default:
        return nullptr;
    }
}

// The id and sub-index a row id stands for: up to 99 the id itself without sub-index, above that
// the id in all but the last digit and the sub-index in the last.
bool RowIdNames(int64_t rowId, const TSetting& setting)
{
    // Example: row 8 names only a setting with Id 8 and no sub-index; row 723 names Id 72 with
    // sub-index 3, the split SettingRowId uses when writing.
    if (rowId <= 99)
        return setting.Id == rowId && setting.SubIndex < 0;
    return setting.Id == rowId / 10 && setting.SubIndex == rowId % 10;
}

// Reads count decimal digits starting at at; false when the text ends early or a character is no
// digit.
bool ReadDigits(const std::string& text, std::size_t at, std::size_t count, int& value)
{
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

int DaysInMonth(int year, int month)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian leap rule: 2000 is a leap year, 1900 is not; month must be 1 to 12 because it
    // indexes kDays.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

void WriteTables(Db& db, const TSettingsModel& model, const sUnitRecord& unit)
{
    // The tables are created before any row is inserted, since each insert needs its table.
    db.Exec(kCreateSchedule);
    db.Exec(kCreateSettings);
    db.Exec(kCreateModem);
    // ActionID is the entry's own Action, which EntryOf uses on reading to pick the entry it goes
    // back to.
    for (const TScheduleEntry* entry : {&model.StatusSchedule, &model.DataSchedule, &model.TimeSyncSchedule}) {
        Stmt row = db.Prepare(kInsertSchedule);
        row.Bind("ActionID", int64_t(entry->Action));
        row.Bind("Action", ScheduleActionName(entry->Action));
        row.Bind("Description", QString(""));
        row.Bind("Month", Stored32(entry->MonthMask));
        row.Bind("DayOfMonth", Stored32(entry->DayMask));
        row.Bind("DayOfWeek", Stored32(entry->WeekdayMask));
        row.Bind("Hour", Stored32(entry->HourMask));
        // The 64-bit minute mask is split: its high 32 bits go to Minut1 and its low 32 bits to
        // Minut2; ReadSettingsDocument joins them in the same order.
        row.Bind("Minut1", Stored32(std::uint32_t(entry->MinuteMask >> 32)));
        row.Bind("Minut2", Stored32(std::uint32_t(entry->MinuteMask)));
        row.Bind("OnPowerUp", int64_t(entry->OnPowerUp ? 1 : 0));
        row.Run();
    }
    for (const TSettingList::Entry& setting : model.SettingList) {
        Stmt row = db.Prepare(kInsertSetting);
        // Each setting is stored under its row id, so the power limits, Id 72 with sub-indexes 0
        // to 5, become rows 720 to 725.
        row.Bind("Id", SettingRowId(*setting.Setting));
        row.Bind("Name", FromCp1252(setting.Name));
        row.Bind("Value", FromCp1252(setting.Setting->Value));
        row.Run();
    }
    // One modem row is written; reading takes only the first row.
    Stmt row = db.Prepare(kInsertModem);
    row.Bind("IMEI", FromCp1252(unit.Imei));
    row.Bind("SIMID", FromCp1252(unit.SimId));
    row.Bind("Downloaded", QString::fromStdString(DownloadedText(unit.Downloaded)));
    row.Run();
}

} // namespace

int64_t SettingRowId(const TSetting& setting)
{
    // Example: Id 72 with sub-index 4 gives 724; Id 8 without a sub-index stays 8.
    return setting.SubIndex < 0 ? setting.Id : int64_t(setting.Id) * 10 + setting.SubIndex;
}

sSettingsDocument ReadSettingsDocument(const QString& path)
{
    // Read-only, so reading never changes or creates the document; a failure throws before any
    // model is touched, because reading only fills document.
    Db db(path, Db::eOpen::ReadOnly);
    sSettingsDocument document;

    Stmt schedule = db.Prepare(kSelectSchedule);
    while (schedule.Step()) {
        // All eight schedule columns must hold integers or NULL; a NULL mask reads as 0.
        CheckColumnTypes(schedule,
                         {eColumn::Integer, eColumn::Integer, eColumn::Integer, eColumn::Integer,
                          eColumn::Integer, eColumn::Integer, eColumn::Integer, eColumn::Integer},
                         "schedule", path);
        sSettingsDocument::sScheduleRow row;
        row.ActionId = schedule.Int(0);
        // The narrowing casts keep only the low bits: the month mask keeps 16 and the weekday mask
        // 8.
        row.MonthMask = std::uint16_t(schedule.Int(1));
        row.DayMask = Bits32(schedule.Int(2));
        row.WeekdayMask = std::uint8_t(schedule.Int(3));
        row.HourMask = Bits32(schedule.Int(4));
        // Minut1 becomes the high half and Minut2 the low half, joining the mask that WriteTables
        // split.
        row.MinuteMask = (std::uint64_t(Bits32(schedule.Int(5))) << 32) | Bits32(schedule.Int(6));
        // Only the value 1 sets OnPowerUp; any other integer reads as false.
        row.OnPowerUp = schedule.Int(7) == 1;
        document.Schedule.push_back(row);
    }

    Stmt settings = db.Prepare(kSelectSettings);
    while (settings.Step()) {
        CheckColumnTypes(settings, {eColumn::Integer, eColumn::Text, eColumn::Text}, "settings", path);
        document.Settings.push_back({settings.Int(0), Cp1252Text(settings, 1), Cp1252Text(settings, 2)});
    }

    Stmt modem = db.Prepare(kSelectModem);
    // Only the first modem row is read; an empty table leaves Unit empty, so applying keeps the
    // current unit record.
    if (modem.Step()) {
        CheckColumnTypes(modem, {eColumn::Text, eColumn::Text, eColumn::Text}, "modem", path);
        sUnitRecord unit{Cp1252Text(modem, 0), Cp1252Text(modem, 1), 0};
        // A NULL Downloaded leaves 0; a value that is not NULL must parse, or the whole document
        // is refused.
        if (!modem.IsNull(2)) {
            const std::string text = modem.Text(2).toStdString();
            const std::optional<TDateTime> downloaded = ParseDownloadedText(text);
            if (!downloaded)
                throw cxDatabaseError("'" + text + "' is not a valid date and time (" + path.toStdString() + ")");
            unit.Downloaded = *downloaded;
        }
        document.Unit = std::move(unit);
    }
    return document;
}

void ApplySettingsDocument(const sSettingsDocument& document, TSettingsModel& model, sUnitRecord& unit,
                           bool editablePowerLimits)
{
    // The defaults are restored only when the document has schedule rows, so entries without a row
    // get default masks; an empty table leaves the current schedule as it is.
    if (!document.Schedule.empty())
        model.DefaultSchedule();
    for (const sSettingsDocument::sScheduleRow& row : document.Schedule) {
        TScheduleEntry* entry = EntryOf(model, row.ActionId);
        if (!entry)
            continue;
        entry->MonthMask = row.MonthMask;
        entry->DayMask = row.DayMask;
        entry->WeekdayMask = row.WeekdayMask;
        entry->HourMask = row.HourMask;
        entry->MinuteMask = row.MinuteMask;
        entry->OnPowerUp = row.OnPowerUp;
    }

    // Rebuilding gives settings the document lacks their defaults; it replaces every setting
    // object, so earlier pointers into SettingList no longer refer to the list's settings.
    if (!document.Settings.empty())
        model.BuildSettings();
    for (const sSettingsDocument::sSettingRow& row : document.Settings) {
        // Find matches the name in any letter case.
        TSetting* setting = model.SettingList.Find(row.Name);
        // A row id that is not the setting's own is not taken: the value would go to another address.
        if (!setting || !RowIdNames(row.Id, *setting))
            continue;
        // The value goes through the setting's own SetFromReply: a phone setting keeps the text
        // after a colon, and a float setting also parses its number.
        setting->SetFromReply(row.Value);
    }
    // Runs after the settings so that, unless the power limits are editable, their numbers from
    // the document are replaced by the fixed ones.
    ForcePowerLimits(model, editablePowerLimits);

    if (document.Unit)
        unit = *document.Unit;
}

void WriteSettingsDocument(const QString& path, const TSettingsModel& model, const sUnitRecord& unit)
{
    // The document holds the SIM PIN and passwords: a new one is for its owner alone.
    ReplaceDatabaseFile(path, 0600, [&](Db& db) { WriteTables(db, model, unit); });
}

QString ScheduleActionName(int action)
{
    switch (action) {
    case 0:
        return LoadStr(10124);
    case 1:
        return LoadStr(10175);
    case 2:
        return LoadStr(10168);
    case 3:
        return LoadStr(10121);
    default:
        // Any action other than 0 to 3 gets this same text.
        return LoadStr(10172);
    }
}

std::string DownloadedText(TDateTime value)
{
    // In this pattern nn is the minutes, which gives the form yyyy-mm-dd hh:mm:ss that
    // ParseDownloadedText reads.
    return FormatDateTime("yyyy-mm-dd hh:nn:ss", value);
}

std::optional<TDateTime> ParseDownloadedText(const std::string& text)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The size check comes first because the separators are read at fixed positions 4, 7, 10, 13
    // and 16.
    if (text.size() < 19 || !ReadDigits(text, 0, 4, year) || text[4] != '-' || !ReadDigits(text, 5, 2, month)
        || text[7] != '-' || !ReadDigits(text, 8, 2, day) || text[10] != ' ' || !ReadDigits(text, 11, 2, hour)
        || text[13] != ':' || !ReadDigits(text, 14, 2, minute) || text[16] != ':'
        || !ReadDigits(text, 17, 2, second))
        return std::nullopt;
    int millisecond = 0;
    if (text.size() > 19) {
        // A fraction of a second: a dot and at least one digit, to the end of the text.
        if (text[19] != '.' || text.size() == 20)
            return std::nullopt;
        double fraction = 0;
        double scale = 0.1;
        for (std::size_t i = 20; i < text.size(); ++i, scale /= 10) {
            if (text[i] < '0' || text[i] > '9')
                return std::nullopt;
            fraction += (text[i] - '0') * scale;
        }
        millisecond = std::min(999, int(std::lround(fraction * 1000)));
    }
    // ReadDigits checks only that digits are present, so ranges are checked here; month is tested
    // before DaysInMonth indexes its table, and 29 February passes only in leap years.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23
        || minute > 59 || second > 59)
        return std::nullopt;
    return EncodeDateTime(year, month, day, hour, minute, second, millisecond);
}
