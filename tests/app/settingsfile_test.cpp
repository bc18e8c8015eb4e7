// The settings document file: its tables read back with plain SQL, round trips through the model,
// documents made by hand (other versions, crafted rows, old encodings) and every way reading or
// writing fails.
#include "app/SettingsFile.h"
#include "app/SettingsModel.h"
#include "data/DateTime.h"
#include "platform/Db.h"
#include "platform/FileText.h"
#include "platform/Strings.h"

#include "RawSql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sys/stat.h>

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Everything a document holds of a model, as comparable text.
std::vector<std::string> Describe(const TSettingsModel& model)
{
    // Each setting becomes "Name=Value" in list order, so two models match only when every name
    // and value text match.
    std::vector<std::string> lines;
    for (const TSettingList::Entry& entry : model.SettingList) {
        std::string line = entry.Name + "=" + entry.Setting->Value;
        // Float settings also show their Number through std::to_string, with six decimals; for
        // example, 12.5 adds " (12.500000)". This is needed because opening a document can leave
        // the Number apart from the value text.
        if (auto* number = dynamic_cast<const TFloatSetting*>(entry.Setting.get()))
            line += " (" + std::to_string(number->Number) + ")";
        lines.push_back(line);
    }
    // The three schedules follow the settings in fixed order: status, data, time sync.
    for (const TScheduleEntry* entry : {&model.StatusSchedule, &model.DataSchedule, &model.TimeSyncSchedule}) {
        char line[160];
        // Masks print in hex so that a bit lost in the document's signed columns shows as a
        // changed digit. The minute mask is cast so that %llx gets the type it expects.
        std::snprintf(line, sizeof line, "action %d power-up %d month %x day %x weekday %x hour %x minute %llx",
                      entry->Action, entry->OnPowerUp, entry->MonthMask, entry->DayMask, entry->WeekdayMask,
                      entry->HourMask, static_cast<unsigned long long>(entry->MinuteMask));
        lines.push_back(line);
    }
    return lines;
}

// A model whose every part differs from the defaults.
void ChangeEverything(TSettingsModel& model)
{
    // Each change goes through SetFromReply, the path a unit reply takes, so float settings get
    // their Number as well as their text.
    model.SettingList.Find("GSM_Pin")->SetFromReply("1234");
    // A byte above 0x7F checks the text conversion done when the document is written and read.
    model.SettingList.Find("GSM_APN")->SetFromReply("internet.caf\xE9"); // e acute in Windows-1252
    model.SettingList.Find("SMTP_Port")->SetFromReply("587");
    model.SettingList.Find("EMAIL_Number4")->SetFromReply("eng@example.com");
    // A phone setting keeps only the trimmed text after the colon, so the model holds
    // "+4712345678".
    model.SettingList.Find("MISC_PhoneNumber_OstraPhoneNumber")->SetFromReply("SIM: +4712345678");
    // 12.5 differs from this limit's default of 10.5, so both its text and its Number change.
    model.SettingList.Find("POWER_Limits_VextClose")->SetFromReply("12.5");
    model.StatusSchedule.OnPowerUp = true;
    // Sets bits 59, 31 and 0. Bit 59 lands in the high column, and bit 31 turns the low column's
    // stored integer negative.
    model.StatusSchedule.MinuteMask = 0x0800000000000001ull | (1ull << 31);
    // Bits 31 and 0 of the day mask, again reaching the sign bit of a 32-bit column.
    model.DataSchedule.DayMask = 0x80000001u;
    model.DataSchedule.HourMask = 0x80800000u;
    // Month bits 0 and 11; the weekday mask below sets bits 0 and 6.
    model.TimeSyncSchedule.MonthMask = 0x0801;
    model.TimeSyncSchedule.WeekdayMask = 0x41;
}

// A unit record as Send Settings leaves it.
sUnitRecord SentUnit()
{
    // The IMEI, the SIM id and the download time, which the modem table stores as "2024-01-31
    // 13:45:10".
    return {"351234567890123", "8947080037110", EncodeDateTime(2024, 1, 31, 13, 45, 10)};
}

// The permission bits of a file.
unsigned Mode(const QString& path)
{
    struct stat info {};
    // Only the permission bits (07777) are kept, so the file-type bits never enter a comparison. A
    // failed stat gives 0.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class SettingsFile : public testing::Test {
protected:
    // Every path below lies in this temporary folder, so the tests cannot run without it.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QString Path(const char* name = "unit.wtkf") const { return folder.filePath(name); }

    // A document made with plain SQL: the three tables of the format, then the given statements.
    QString MakeDocument(const std::string& statements) const
    {
        // The name is always the same. Removing the file first makes each call start from an empty
        // database rather than from tables left by an earlier call in the same test.
        const QString path = Path("made.wtkf");
        QFile::remove(path);
        RawSql db(path);
        // The same tables, columns and types as the format, but in SQL text of their own. The
        // statements that follow may drop, recreate or fill them.
        db.Exec("CREATE TABLE schedule (ActionID INTEGER PRIMARY KEY, Action VARCHAR(32), Description VARCHAR(96), "
                "Month INTEGER, DayOfMonth INTEGER, DayOfWeek INTEGER, Hour INTEGER, Minut1 INTEGER, Minut2 "
                "INTEGER, OnPowerUp INTEGER);"
                "CREATE TABLE settings (Id INTEGER PRIMARY KEY, Name VARCHAR(128), Value VARCHAR(256));"
                "CREATE TABLE modem (Id INTEGER PRIMARY KEY, IMEI VARCHAR(128), SIMID VARCHAR(128), "
                "Downloaded TIMESTAMP);");
        db.Exec(statements);
        return path;
    }

    // Reads path into model and unit as opening does.
    static void Open(const QString& path, TSettingsModel& model, sUnitRecord& unit, bool editable = false)
    {
        // Reading and applying are separate steps, so tests can also call ReadSettingsDocument
        // alone. editable decides whether the power-limit Numbers follow the document's texts.
        ApplySettingsDocument(ReadSettingsDocument(path), model, unit, editable);
    }

    static QByteArray Bytes(const QString& path)
    {
        QFile file(path);
        // Empty when the file cannot be opened, so a vanished file never matches earlier non-empty
        // bytes.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Removed with its contents when the fixture ends.
    QTemporaryDir folder;
};

TEST_F(SettingsFile, TablesRowsAndColumnTypesAreThoseOfTheFormat)
{
    TSettingsModel model;
    WriteSettingsDocument(Path(), model, SentUnit());
    RawSql db(Path());

    // Compares the stored CREATE statements exactly, whitespace included, and the table order
    // through rowid.
    EXPECT_EQ(db.Rows("SELECT name, sql FROM sqlite_master ORDER BY rowid"),
              (Rows{{"schedule", "CREATE TABLE schedule (\n   ActionID INTEGER PRIMARY KEY,\n   Action VARCHAR(32),\n"
                                 "   Description VARCHAR(96),\n   Month INTEGER,\n   DayOfMonth INTEGER,\n"
                                 "   DayOfWeek INTEGER,\n   Hour INTEGER,\n   Minut1 INTEGER,\n   Minut2 INTEGER,\n"
                                 "   OnPowerUp INTEGER\n)"},
                    {"settings", "CREATE TABLE settings (\n   Id INTEGER PRIMARY KEY,\n   Name VARCHAR(128),\n"
                                 "   Value VARCHAR(256)\n)"},
                    {"modem", "CREATE TABLE modem (\n   Id INTEGER PRIMARY KEY,\n   IMEI VARCHAR(128),\n"
                              "   SIMID VARCHAR(128),\n  Downloaded TIMESTAMP\n)"}}));

    // The default schedule: every month, day and weekday at hour 0; minute 2, minute 0, none.
    EXPECT_EQ(db.Rows("SELECT * FROM schedule ORDER BY rowid"),
              (Rows{{"0", "Status", "", "4095", "2147483647", "127", "1", "0", "4", "0"},
                    {"1", "Upload", "", "4095", "2147483647", "127", "1", "0", "1", "0"},
                    {"2", "TimeSync", "", "4095", "2147483647", "127", "1", "0", "0", "0"}}));
    // Checks storage classes: the empty Description is stored as text rather than NULL, and every
    // mask as an integer.
    EXPECT_EQ(db.Rows("SELECT DISTINCT typeof(ActionID), typeof(Action), typeof(Description), typeof(Month), "
                      "typeof(DayOfMonth), typeof(DayOfWeek), typeof(Hour), typeof(Minut1), typeof(Minut2), "
                      "typeof(OnPowerUp) FROM schedule"),
              (Rows{{"integer", "text", "text", "integer", "integer", "integer", "integer", "integer", "integer",
                     "integer"}}));

    // The 69 settings under the row ids of their addresses: 0-60, 66, 661, 720-725.
    Rows expected;
    for (const TSettingList::Entry& entry : model.SettingList) {
        // The row id is the address read as a decimal number. VextClose has Id 72 and sub-index 1,
        // giving 721, while a setting without a sub-index keeps its Id, such as 66.
        const int64_t id = entry.Setting->SubIndex < 0 ? entry.Setting->Id : entry.Setting->Id * 10 + entry.Setting->SubIndex;
        expected.push_back({std::to_string(id), entry.Name, entry.Setting->Value});
    }
    // The sort is numeric because the list puts 661 before 66, and a text sort would put "10"
    // before "2".
    std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return std::stoi(a[0]) < std::stoi(b[0]); });
    EXPECT_EQ(db.Rows("SELECT Id, Name, Value FROM settings ORDER BY Id"), expected);
    std::vector<std::string> ids;
    // Builds 0-60 plus 66, 661 and 720-725, which is 61 + 2 + 6 = 69 ids.
    for (int id = 0; id <= 60; ++id)
        ids.push_back(std::to_string(id));
    for (const char* id : {"66", "661", "720", "721", "722", "723", "724", "725"})
        ids.push_back(id);
    EXPECT_EQ(db.Column("SELECT Id FROM settings ORDER BY Id"), ids);
    EXPECT_EQ(db.Rows("SELECT DISTINCT typeof(Id), typeof(Name), typeof(Value) FROM settings"),
              (Rows{{"integer", "text", "text"}}));

    // A single modem row with Id 1. Downloaded is stored as text in the form YYYY-MM-DD HH:MM:SS,
    // not as a number.
    EXPECT_EQ(db.Rows("SELECT Id, IMEI, SIMID, Downloaded, typeof(IMEI), typeof(SIMID), typeof(Downloaded) FROM modem"),
              (Rows{{"1", "351234567890123", "8947080037110", "2024-01-31 13:45:10", "text", "text", "text"}}));
}

TEST_F(SettingsFile, MasksKeepEveryBitThroughTheSignedColumns)
{
    TSettingsModel model;
    ChangeEverything(model);
    WriteSettingsDocument(Path(), model, SentUnit());
    RawSql db(Path());
    // Minut1 holds bits 32-63, Minut2 bits 0-31; bit 31 makes a column negative.
    EXPECT_EQ(db.Rows("SELECT Minut1, Minut2 FROM schedule WHERE ActionID = 0"),
              (Rows{{"134217728", "-2147483647"}}));
    // The same sign rule applies: day mask 0x80000001 reads -2147483647 and hour mask 0x80800000
    // reads -2139095040, each being the unsigned value minus 2^32.
    EXPECT_EQ(db.Rows("SELECT DayOfMonth, Hour FROM schedule WHERE ActionID = 1"),
              (Rows{{"-2147483647", "-2139095040"}}));
    // Masks below bit 31 store as plain positive numbers: 0x0801 is 2049 and 0x41 is 65.
    EXPECT_EQ(db.Rows("SELECT Month, DayOfWeek FROM schedule WHERE ActionID = 2"), (Rows{{"2049", "65"}}));

    TSettingsModel read;
    sUnitRecord unit;
    // Opened as editable, so nothing is forced. The reads show the negative columns turning back
    // into the unsigned masks.
    Open(Path(), read, unit, true);
    EXPECT_EQ(read.StatusSchedule.MinuteMask, 0x0800000080000001ull);
    EXPECT_EQ(read.DataSchedule.DayMask, 0x80000001u);
    EXPECT_EQ(read.DataSchedule.HourMask, 0x80800000u);
    EXPECT_EQ(read.TimeSyncSchedule.MonthMask, 0x0801);
    EXPECT_EQ(read.TimeSyncSchedule.WeekdayMask, 0x41);
}

TEST_F(SettingsFile, SaveOpenRoundTripKeepsTheModelAndTheUnitRecord)
{
    TSettingsModel model;
    ChangeEverything(model);
    // The IMEI and SIM id hold bytes above 0x7F as well, to show the modem table's texts go
    // through the same conversion as setting values.
    const sUnitRecord sent{"35\xE9", "SIM-\x80", EncodeDateTime(2025, 12, 31, 23, 59, 58)};
    WriteSettingsDocument(Path(), model, sent);
    // Texts are stored as UTF-8.
    RawSql db(Path());
    // The single byte of the model text becomes a two-byte UTF-8 sequence in the file.
    EXPECT_EQ(db.Column("SELECT Value FROM settings WHERE Name = 'GSM_APN'"),
              std::vector<std::string>{"internet.caf\xC3\xA9"});
    EXPECT_EQ(db.Column("SELECT SIMID FROM modem"), std::vector<std::string>{"SIM-\xE2\x82\xAC"});

    TSettingsModel read;
    sUnitRecord unit;
    Open(Path(), read, unit, true);
    // Comparing the Describe output covers all 69 settings, their float Numbers and the three
    // schedules at once.
    EXPECT_EQ(Describe(read), Describe(model));
    EXPECT_EQ(unit.Imei, sent.Imei);
    EXPECT_EQ(unit.SimId, sent.SimId);
    // Compared exactly, because the text form keeps whole seconds.
    EXPECT_EQ(unit.Downloaded, sent.Downloaded);
}

TEST_F(SettingsFile, OpeningForcesThePowerLimitNumbersUnlessTheyAreEditable)
{
    TSettingsModel model;
    ChangeEverything(model);
    // Only the Number changes; the value text stays "6.5", and that text is what gets saved.
    model.SettingList.FindFloat("POWER_Limits_VintWarn")->Number = 7.25;   // changed in the dialog only
    WriteSettingsDocument(Path(), model, SentUnit());
    RawSql db(Path());
    // The document stores the value text, not the number.
    EXPECT_EQ(db.Column("SELECT Value FROM settings WHERE Id IN (721, 725) ORDER BY Id"),
              (std::vector<std::string>{"12.5", "6.5"}));

    // Both modes read the same file; the only difference is the Number of a float setting.
    for (bool editable : {false, true}) {
        TSettingsModel read;
        sUnitRecord unit;
        Open(Path(), read, unit, editable);
        const TFloatSetting* close = read.SettingList.FindFloat("POWER_Limits_VextClose");
        EXPECT_EQ(close->Value, "12.5");
        // When not editable, the Number goes back to the limit's default of 10.5 while the text
        // keeps the document's 12.5. When editable, the Number is taken from the text.
        EXPECT_EQ(close->Number, editable ? 12.5 : 10.5);
        // The saved text "6.5" gives 6.5 either way, so the dialog-only 7.25 does not survive
        // saving.
        EXPECT_EQ(read.SettingList.FindFloat("POWER_Limits_VintWarn")->Number, 6.5);
    }
}

TEST_F(SettingsFile, EmptyTablesLeaveTheModelAsItWasButForThePowerLimitNumbers)
{
    TSettingsModel model;
    ChangeEverything(model);
    // 13 differs from this limit's default of 11.0, so the forced reset shows.
    model.SettingList.FindFloat("POWER_Limits_VextWarn")->Number = 13;
    const std::vector<std::string> before = Describe(model);
    sUnitRecord unit = SentUnit();
    // With empty tables nothing from the file applies. The unit record stays as preset because the
    // modem table has no row.
    Open(MakeDocument(""), model, unit);

    std::vector<std::string> after = Describe(model);
    // The Numbers are forced to the defaults 11.0 and 10.5 even though no row was read.
    EXPECT_EQ(model.SettingList.FindFloat("POWER_Limits_VextWarn")->Number, 11.0);
    EXPECT_EQ(model.SettingList.FindFloat("POWER_Limits_VextClose")->Number, 10.5);
    // Putting the Numbers back lets the next check prove that everything else, texts and schedules
    // included, was untouched.
    model.SettingList.FindFloat("POWER_Limits_VextWarn")->Number = 13;
    model.SettingList.FindFloat("POWER_Limits_VextClose")->Number = 12.5;
    EXPECT_EQ(Describe(model), before);
    EXPECT_EQ(unit.Imei, SentUnit().Imei);
    EXPECT_EQ(unit.Downloaded, SentUnit().Downloaded);
}

TEST_F(SettingsFile, SettingRowsApplyByNameInAnyCaseAndOnlyUnderTheirOwnRowId)
{
    TSettingsModel model;
    ChangeEverything(model);
    sUnitRecord unit;
    // Each row checks one rule: name case, an unknown name, a name under another setting's id, a
    // NULL value, a NULL name, a text that is not UTF-8, a phone reply and a power limit.
    Open(MakeDocument("INSERT INTO settings VALUES (2, 'gsm_apn', 'apn.example');"
                      "INSERT INTO settings VALUES (99, 'NoSuchSetting', 'x');"
                      // A crafted row: the PIN under the address of the SMTP server.
                      "INSERT INTO settings VALUES (7, 'GSM_Pin', '9999');"
                      "INSERT INTO settings VALUES (4, 'GSM_Password', NULL);"
                      "INSERT INTO settings VALUES (5, NULL, 'dns');"
                      "INSERT INTO settings VALUES (14, 'SMS_Number1', CAST(X'2B34372045E9' AS TEXT));"
                      "INSERT INTO settings VALUES (661, 'MISC_PhoneNumber_OstraPhoneNumber', 'SIM: 4711 ');"
                      "INSERT INTO settings VALUES (723, 'POWER_Limits_VintNC', '0.7');"),
         model, unit);
    const TSettingList& list = model.SettingList;
    EXPECT_EQ(list.Find("GSM_APN")->Value, "apn.example");
    // The PIN row sits under id 7, and a row applies only under its setting's own id.
    EXPECT_EQ(list.Find("GSM_Pin")->Value, "") << "rebuilt with its default; the crafted row is not taken";
    // Id 7 belongs to SMTP_Server, but the row's name does not match, so it is not applied there
    // either.
    EXPECT_EQ(list.Find("SMTP_Server")->Value, "");
    // A NULL value reads as an empty text.
    EXPECT_EQ(list.Find("GSM_Password")->Value, "");
    // A row without a name matches no setting, so id 5 keeps its default.
    EXPECT_EQ(list.Find("GSM_DNS1")->Value, "");
    EXPECT_EQ(list.Find("SMS_Number1")->Value, "+47 E\xE9") << "an old document's Windows-1252 byte";
    // The row goes through the phone setting's reply handling: the trimmed text after the colon.
    EXPECT_EQ(list.Find("MISC_PhoneNumber_OstraPhoneNumber")->Value, "4711");
    EXPECT_EQ(list.Find("POWER_Limits_VintNC")->Value, "0.7");
    // Not editable, so the Number is the default 0.5 even though the text is "0.7".
    EXPECT_EQ(list.FindFloat("POWER_Limits_VintNC")->Number, 0.5);
    // Settings the document does not name have their defaults again.
    EXPECT_EQ(list.Find("SMTP_Port")->Value, "25");
    EXPECT_EQ(list.Find("EMAIL_Number4")->Value, "");
    // Unknown ids and names add no setting, so the list still holds 69.
    EXPECT_EQ(list.Count(), 69u);
}

TEST_F(SettingsFile, ScheduleRowsApplyByActionIdOverTheDefaultSchedule)
{
    TSettingsModel model;
    ChangeEverything(model);
    sUnitRecord unit;
    // The ActionID 5 row names no entry; the status and time-sync checks below show it changed
    // neither.
    Open(MakeDocument("INSERT INTO schedule VALUES (5, 'SMSOnline', '', 1, 1, 1, 1, 0, 1, 1);"
                      "INSERT INTO schedule VALUES (1, 'Upload', 'x', 65536 + 4, -1, 256 + 2, 8, -2147483648, "
                      "16, 1);"),
         model, unit);
    // 65536 + 4 is 0x10004, and keeping 16 bits leaves 4.
    EXPECT_EQ(model.DataSchedule.MonthMask, 4) << "the low 16 bits";
    // -1 in DayOfMonth becomes all 32 bits set.
    EXPECT_EQ(model.DataSchedule.DayMask, 0xFFFFFFFFu);
    // 256 + 2 is 0x102, and keeping 8 bits leaves 2.
    EXPECT_EQ(model.DataSchedule.WeekdayMask, 2) << "the low 8 bits";
    EXPECT_EQ(model.DataSchedule.HourMask, 8u);
    // Minut1 -2147483648 is 0x80000000 as the high word and Minut2 16 is the low word, giving
    // 0x8000000000000010.
    EXPECT_EQ(model.DataSchedule.MinuteMask, 0x8000000000000010ull);
    EXPECT_TRUE(model.DataSchedule.OnPowerUp);
    EXPECT_EQ(model.DataSchedule.Action, 1);
    // The entries without a row are back at their defaults; the power-up flag is kept.
    EXPECT_EQ(model.StatusSchedule.MinuteMask, 4u);
    EXPECT_TRUE(model.StatusSchedule.OnPowerUp);
    // Month mask 0x0FFF covers all 12 months, and minute mask 0 is the time-sync default.
    EXPECT_EQ(model.TimeSyncSchedule.MonthMask, 0x0FFF);
    EXPECT_EQ(model.TimeSyncSchedule.MinuteMask, 0u);
}

TEST_F(SettingsFile, OnlyTheFirstModemRowCountsAndItsNullsReadEmpty)
{
    const struct {
        const char* rows;
        const char* imei;
        const char* simId;
        TDateTime downloaded;
    } cases[] = {
        {"INSERT INTO modem VALUES (1, 'A', 'S', '2024-03-01 08:00:00');"
         "INSERT INTO modem VALUES (2, 'B', 'T', '2024-03-02 08:00:00');",
         "A", "S", EncodeDateTime(2024, 3, 1, 8, 0, 0)},
        {"INSERT INTO modem VALUES (1, NULL, NULL, NULL);", "", "", 0},
        {"INSERT INTO modem VALUES (1, 'A', 'S', '2024-03-01 08:00:00.5');", "A", "S",
         EncodeDateTime(2024, 3, 1, 8, 0, 0, 500)},
    };
    // Each case gets a fresh document and a unit record preset to SentUnit, so any value seen
    // comes from the file.
    for (const auto& c : cases) {
        TSettingsModel model;
        sUnitRecord unit = SentUnit();
        Open(MakeDocument(c.rows), model, unit);
        EXPECT_EQ(unit.Imei, c.imei) << c.rows;
        EXPECT_EQ(unit.SimId, c.simId) << c.rows;
        // EXPECT_NEAR is used because half a second is a fraction of a day in the date value. A
        // NULL Downloaded reads as 0.
        EXPECT_NEAR(unit.Downloaded, c.downloaded, 1e-9) << c.rows;
    }
}

TEST_F(SettingsFile, BrokenDocumentsAreRefusedWithAReason)
{
    const struct {
        const char* why;
        std::function<QString()> make;
    } cases[] = {
        {"not a database",
         [&] {
             // The header text differs from an SQLite 3 file's header, so opening or the first
             // query fails.
             QFile file(Path("text.wtkf"));
             EXPECT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("SQLite format 2\nthis is not a database at all, just some text\n");
             return Path("text.wtkf");
         }},
        {"a missing table", [&] { return MakeDocument("DROP TABLE modem;"); }},
        {"a missing column",
         [&] {
             // Settings without its Value column.
             return MakeDocument("DROP TABLE settings; CREATE TABLE settings (Id INTEGER PRIMARY KEY, Name TEXT);");
         }},
        {"a Downloaded that is no date",
         [&] { return MakeDocument("INSERT INTO modem VALUES (1, 'A', 'S', 'yesterday');"); }},
        {"a Downloaded on a day that does not exist",
         [&] { return MakeDocument("INSERT INTO modem VALUES (1, 'A', 'S', '2024-02-30 10:00:00');"); }},
    };
    // The bytes are taken before reading so the check below catches any write by the reader.
    for (const auto& c : cases) {
        const QString path = c.make();
        const QByteArray bytes = Bytes(path);
        try {
            ReadSettingsDocument(path);
            ADD_FAILURE() << c.why << ": read";
        } catch (const cxDatabaseError& error) {
            // The error text must name the file path.
            EXPECT_NE(std::string(error.what()).find(path.toStdString()), std::string::npos) << error.what();
        }
        EXPECT_EQ(Bytes(path), bytes) << c.why << ": reading changed the file";
    }

    // A file that is not there is not made.
    EXPECT_THROW(ReadSettingsDocument(Path("missing.wtkf")), cxDatabaseError);
    // Opening must not create an empty database at a missing path.
    EXPECT_FALSE(QFileInfo::exists(Path("missing.wtkf")));
}

// Each column is read as the type the format gives it: a value of another type refuses the
// document with the table and column named, where it would otherwise read as 0 (a schedule switched
// off) or as the bytes of binary data. NULL reads as 0 or an empty text, as before.
TEST_F(SettingsFile, AValueOfAnotherTypeThanItsColumnsRefusesTheDocument)
{
    // Every refused case starts from this valid Upload row, so only the changed column can cause
    // the refusal.
    const std::string scheduleRow = "INSERT INTO schedule VALUES (1, 'Upload', '', 1, 2, 3, 4, 5, 6, 0);";
    const struct {
        const char* statements;
        const char* table;
        const char* column;
        const char* type;
    } refused[] = {
        {"UPDATE schedule SET DayOfMonth = 'abc';", "schedule", "DayOfMonth", "INTEGER"},
        {"UPDATE schedule SET Month = '';", "schedule", "Month", "INTEGER"},
        {"UPDATE schedule SET Minut2 = 1.5;", "schedule", "Minut2", "INTEGER"},
        {"UPDATE schedule SET OnPowerUp = x'01';", "schedule", "OnPowerUp", "INTEGER"},
        {"INSERT INTO settings VALUES (2, 'GSM_APN', x'41504e');", "settings", "Value", "TEXT"},
        {"INSERT INTO settings VALUES (2, x'47534d5f41504e', 'apn');", "settings", "Name", "TEXT"},
        {"INSERT INTO modem VALUES (1, x'3335', 'S', NULL);", "modem", "IMEI", "TEXT"},
        {"INSERT INTO modem VALUES (1, 'A', 'S', x'323032342d30312d33312031333a34353a3130');", "modem",
         "Downloaded", "TEXT"},
    };
    // Under SQLite's column affinity, 'abc', '' and 1.5 stay text or real in an INTEGER column,
    // and blobs are never converted. Each value therefore reaches the reader with a storage class
    // other than its column's.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.statements);
        const QString path = MakeDocument(scheduleRow + c.statements);
        try {
            ReadSettingsDocument(path);
            ADD_FAILURE() << "read";
        } catch (const cxDatabaseError& error) {
            // The expected message is loaded text 10260 with the table, column and type filled in,
            // followed by the path in parentheses.
            const QString told = FormatIndexed(LoadStr(10260), {c.table, c.column, c.type});
            EXPECT_EQ(std::string(error.what()), told.toStdString() + " (" + path.toStdString() + ")");
        }
    }

    // What fits its column reads, NULLs as 0 and empty texts.
    const sSettingsDocument read = ReadSettingsDocument(
        MakeDocument("INSERT INTO schedule VALUES (0, 7, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);"
                     "INSERT INTO schedule VALUES (1, 'Upload', '', 1, 2, 3, 4, 5, 6, 1);"
                     "INSERT INTO settings VALUES (2, 'GSM_APN', NULL);"
                     "INSERT INTO modem VALUES (1, NULL, NULL, NULL);"));
    // Row 0's Action is the integer 7, which the Action column's text affinity stores as '7', so
    // the row reads. Its NULL masks read as 0.
    ASSERT_EQ(read.Schedule.size(), 2u);
    EXPECT_EQ(read.Schedule[0].DayMask, 0u);
    EXPECT_FALSE(read.Schedule[0].OnPowerUp);
    EXPECT_EQ(read.Schedule[1].DayMask, 2u);
    // Minut1 5 and Minut2 6 join as (5 << 32) | 6.
    EXPECT_EQ(read.Schedule[1].MinuteMask, (5ull << 32) | 6u);
    ASSERT_EQ(read.Settings.size(), 1u);
    EXPECT_EQ(read.Settings[0].Value, "");
    // A modem row of NULLs still yields a unit record, with empty texts.
    ASSERT_TRUE(read.Unit);
    EXPECT_EQ(read.Unit->Imei, "");
}

TEST_F(SettingsFile, AFailedSaveLeavesTheOldFileAndNothingElse)
{
    TSettingsModel model;
    WriteSettingsDocument(Path(), model, SentUnit());
    const QByteArray old = Bytes(Path());

    // Two entries under one action id break the table's key halfway through the rows.
    TSettingsModel clash;
    ChangeEverything(clash);
    // The status entry already uses action 0, so writing the second schedule row violates the
    // ActionID primary key.
    clash.DataSchedule.Action = 0;
    EXPECT_THROW(WriteSettingsDocument(Path(), clash, SentUnit()), cxDatabaseError);
    // The original file is left byte for byte.
    EXPECT_EQ(Bytes(Path()), old);
    // Only the original file may remain: no temporary or journal file is left beside it.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"unit.wtkf"});

    // A file nobody may write, a folder in its place, a folder no file can be made in.
    QFile::setPermissions(Path(), QFile::ReadOwner | QFile::ReadGroup);
    // The file is now read-only for everyone; the save must throw and leave the old bytes.
    EXPECT_THROW(WriteSettingsDocument(Path(), clash, SentUnit()), cxDatabaseError);
    EXPECT_EQ(Bytes(Path()), old);
    QDir(folder.path()).mkdir("folder.wtkf");
    // A folder stands where the document would go, so no file can take its name.
    EXPECT_THROW(WriteSettingsDocument(Path("folder.wtkf"), model, SentUnit()), cxDatabaseError);
    // /proc accepts no new files.
    EXPECT_THROW(WriteSettingsDocument("/proc/unit.wtkf", model, SentUnit()), cxDatabaseError);
    // The missing parent folder is not created.
    EXPECT_THROW(WriteSettingsDocument(Path("no-such-folder/unit.wtkf"), model, SentUnit()), cxDatabaseError);
}

TEST_F(SettingsFile, ANewDocumentIsTheOwnersAloneAReplacedOneKeepsItsPermissions)
{
    TSettingsModel model;
    WriteSettingsDocument(Path(), model, SentUnit());
    // A newly made document is readable and writable by its owner only.
    EXPECT_EQ(Mode(Path()), 0600u);

    ::chmod(QFile::encodeName(Path()).constData(), 0640);
    // Writing over an existing document keeps the mode it had, here the 0640 set just before.
    WriteSettingsDocument(Path(), model, SentUnit());
    EXPECT_EQ(Mode(Path()), 0640u);
}

TEST(SettingsFileTexts, ScheduleActionNames)
{
    const struct {
        int action;
        int text;
    } cases[] = {{0, 10124}, {1, 10175}, {2, 10168}, {3, 10121}, {4, 10172}, {-1, 10172}};
    // Actions 0 to 4 each have a text, and -1 gives the same text as 4.
    for (const auto& c : cases)
        EXPECT_EQ(ScheduleActionName(c.action), LoadStr(c.text)) << c.action;
    // The text for action 2 is "TimeSync", the word the schedule table's Action column holds for
    // that entry.
    EXPECT_EQ(ScheduleActionName(2), "TimeSync");
}

TEST(SettingsFileTexts, DownloadedTimes)
{
    // Seconds are whole and every field is zero-padded.
    EXPECT_EQ(DownloadedText(EncodeDateTime(2024, 1, 31, 13, 45, 10)), "2024-01-31 13:45:10");
    EXPECT_EQ(ParseDownloadedText("2024-02-29 00:00:00"), EncodeDateTime(2024, 2, 29, 0, 0, 0));
    // Fractional seconds may follow a dot, so .999 gives 999 ms. EXPECT_NEAR is used because the
    // value is a fraction of a day.
    EXPECT_NEAR(*ParseDownloadedText("1999-12-31 23:59:59.999"), EncodeDateTime(1999, 12, 31, 23, 59, 59, 999), 1e-9);
    // Refused texts: an empty text, a date alone, a T separator, an unpadded month, 29 February
    // 2023, month 13, hour 24, minute 60, a dot without digits, a trailing space and a non-digit
    // after the fraction.
    for (const char* bad : {"", "2024-01-31", "2024-01-31T13:45:10", "2024-1-31 13:45:10", "2023-02-29 00:00:00",
                            "2024-13-01 00:00:00", "2024-01-31 24:00:00", "2024-01-31 13:60:00",
                            "2024-01-31 13:45:10.", "2024-01-31 13:45:10 ", "2024-01-31 13:45:10.5x"})
        EXPECT_EQ(ParseDownloadedText(bad), std::nullopt) << bad;
}

} // namespace
