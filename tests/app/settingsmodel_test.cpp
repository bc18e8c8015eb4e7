/*
 * Checks the settings model without a connection. It covers the 69 setting definitions with their
 * kinds, flags, addresses, lowest firmware and defaults, then name lookup and rebuilding. It also
 * checks how each value type writes its request text and takes a reply. Float limits send two
 * decimals and keep any reply text, phone settings keep what follows the first colon, and schedule
 * entries read and write a fixed 37-character hex text. Status, clock and phone replies fill their
 * records. Several tests run under a German C locale to show that number texts do not follow it.
 */
#include "app/SettingsModel.h"
#include "data/DateTime.h"
#include "data/Logger.h"

#include "data/Support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The 69 settings as the unit and the documents know them: name, class, flags, address, lowest
// firmware, default value text.
struct sExpectedSetting {
    const char* Name;
    sSettingDefinition::eKind Kind;
    int Flags;
    const char* Address;
    int MinFirmware;
    const char* Default;
};

// The order matters: the model must build its settings in exactly this order. The test compares by
// index, and MISC_PhoneNumber_OstraPhoneNumber at address 661 comes before MISC_PhoneNumber at 66.
const sExpectedSetting kSettings[] = {
    {"GSM_Pin", sSettingDefinition::Plain, 2, "00", 0, ""},
    {"GSM_ServiceCenter", sSettingDefinition::Plain, 3, "01", 0, ""},
    {"GSM_APN", sSettingDefinition::Plain, 3, "02", 0, ""},
    {"GSM_Username", sSettingDefinition::Plain, 3, "03", 0, ""},
    {"GSM_Password", sSettingDefinition::Plain, 3, "04", 0, ""},
    {"GSM_DNS1", sSettingDefinition::Plain, 3, "05", 0, ""},
    {"GSM_DNS2", sSettingDefinition::Plain, 3, "06", 0, ""},
    {"SMTP_Server", sSettingDefinition::Plain, 3, "07", 0, ""},
    {"SMTP_Port", sSettingDefinition::Plain, 3, "08", 0, "25"},
    {"SMTP_Username", sSettingDefinition::Plain, 3, "09", 0, ""},
    {"SMTP_Password", sSettingDefinition::Plain, 3, "10", 0, ""},
    {"SMTP_From", sSettingDefinition::Plain, 3, "11", 0, ""},
    {"SMTP_ReplyTo", sSettingDefinition::Plain, 3, "12", 0, ""},
    {"SMS_Enable1", sSettingDefinition::Plain, 3, "13", 0, ""},
    {"SMS_Number1", sSettingDefinition::Plain, 3, "14", 0, ""},
    {"SMS_StatusScheduled1", sSettingDefinition::Plain, 3, "15", 0, ""},
    {"SMS_StatusPowerUp1", sSettingDefinition::Plain, 3, "16", 0, ""},
    {"SMS_DataScheduled1", sSettingDefinition::Plain, 3, "17", 0, ""},
    {"SMS_DataPowerUp1", sSettingDefinition::Plain, 3, "18", 0, ""},
    {"SMS_Enable2", sSettingDefinition::Plain, 3, "19", 0, ""},
    {"SMS_Number2", sSettingDefinition::Plain, 3, "20", 0, ""},
    {"SMS_StatusScheduled2", sSettingDefinition::Plain, 3, "21", 0, ""},
    {"SMS_StatusPowerUp2", sSettingDefinition::Plain, 3, "22", 0, ""},
    {"SMS_DataScheduled2", sSettingDefinition::Plain, 3, "23", 0, ""},
    {"SMS_DataPowerUp2", sSettingDefinition::Plain, 3, "24", 0, ""},
    {"SMS_Enable3", sSettingDefinition::Plain, 3, "25", 0, ""},
    {"SMS_Number3", sSettingDefinition::Plain, 3, "26", 0, ""},
    {"SMS_StatusScheduled3", sSettingDefinition::Plain, 3, "27", 0, ""},
    {"SMS_StatusPowerUp3", sSettingDefinition::Plain, 3, "28", 0, ""},
    {"SMS_DataScheduled3", sSettingDefinition::Plain, 3, "29", 0, ""},
    {"SMS_DataPowerUp3", sSettingDefinition::Plain, 3, "30", 0, ""},
    {"SMS_Enable4", sSettingDefinition::Plain, 3, "31", 0, ""},
    {"SMS_Number4", sSettingDefinition::Plain, 3, "32", 0, ""},
    {"SMS_StatusScheduled4", sSettingDefinition::Plain, 3, "33", 0, ""},
    {"SMS_StatusPowerUp4", sSettingDefinition::Plain, 3, "34", 0, ""},
    {"SMS_DataScheduled4", sSettingDefinition::Plain, 3, "35", 0, ""},
    {"SMS_DataPowerUp4", sSettingDefinition::Plain, 3, "36", 0, ""},
    {"EMAIL_Enable1", sSettingDefinition::Plain, 3, "37", 0, ""},
    {"EMAIL_Number1", sSettingDefinition::Plain, 3, "38", 0, ""},
    {"EMAIL_StatusScheduled1", sSettingDefinition::Plain, 3, "39", 0, ""},
    {"EMAIL_StatusPowerUp1", sSettingDefinition::Plain, 3, "40", 0, ""},
    {"EMAIL_DataScheduled1", sSettingDefinition::Plain, 3, "41", 0, ""},
    {"EMAIL_DataPowerUp1", sSettingDefinition::Plain, 3, "42", 0, ""},
    {"EMAIL_Enable2", sSettingDefinition::Plain, 3, "43", 0, ""},
    {"EMAIL_Number2", sSettingDefinition::Plain, 3, "44", 0, ""},
    {"EMAIL_StatusScheduled2", sSettingDefinition::Plain, 3, "45", 0, ""},
    {"EMAIL_StatusPowerUp2", sSettingDefinition::Plain, 3, "46", 0, ""},
    {"EMAIL_DataScheduled2", sSettingDefinition::Plain, 3, "47", 0, ""},
    {"EMAIL_DataPowerUp2", sSettingDefinition::Plain, 3, "48", 0, ""},
    {"EMAIL_Enable3", sSettingDefinition::Plain, 3, "49", 0, ""},
    {"EMAIL_Number3", sSettingDefinition::Plain, 3, "50", 0, ""},
    {"EMAIL_StatusScheduled3", sSettingDefinition::Plain, 3, "51", 0, ""},
    {"EMAIL_StatusPowerUp3", sSettingDefinition::Plain, 3, "52", 0, ""},
    {"EMAIL_DataScheduled3", sSettingDefinition::Plain, 3, "53", 0, ""},
    {"EMAIL_DataPowerUp3", sSettingDefinition::Plain, 3, "54", 0, ""},
    {"EMAIL_Enable4", sSettingDefinition::Plain, 3, "55", 0, ""},
    {"EMAIL_Number4", sSettingDefinition::Plain, 3, "56", 0, ""},
    {"EMAIL_StatusScheduled4", sSettingDefinition::Plain, 3, "57", 0, ""},
    {"EMAIL_StatusPowerUp4", sSettingDefinition::Plain, 3, "58", 0, ""},
    {"EMAIL_DataScheduled4", sSettingDefinition::Plain, 3, "59", 0, ""},
    {"EMAIL_DataPowerUp4", sSettingDefinition::Plain, 3, "60", 0, ""},
    {"MISC_PhoneNumber_OstraPhoneNumber", sSettingDefinition::Phone, 1, "661", 1000005, ""},
    {"MISC_PhoneNumber", sSettingDefinition::Phone, 2, "66", 1000005, ""},
    {"POWER_Limits_VextNC", sSettingDefinition::Float, 3, "720", 1000007, "0.5"},
    {"POWER_Limits_VextClose", sSettingDefinition::Float, 3, "721", 1000007, "10.5"},
    {"POWER_Limits_VextWarn", sSettingDefinition::Float, 3, "722", 1000007, "11.0"},
    {"POWER_Limits_VintNC", sSettingDefinition::Float, 3, "723", 1000007, "0.5"},
    {"POWER_Limits_VintClose", sSettingDefinition::Float, 3, "724", 1000007, "6.0"},
    {"POWER_Limits_VintWarn", sSettingDefinition::Float, 3, "725", 1000007, "6.5"},
};

// The float and phone kinds are told apart by dynamic_cast, and anything else counts as Plain.
sSettingDefinition::eKind KindOf(const TSetting& setting)
{
    if (dynamic_cast<const TFloatSetting*>(&setting))
        return sSettingDefinition::Float;
    if (dynamic_cast<const TPhoneSetting*>(&setting))
        return sSettingDefinition::Phone;
    return sSettingDefinition::Plain;
}

TEST(SettingsModel, BuildsTheSixtyNineSettingsInOrderWithTheirDefaults)
{
    TSettingsModel model;
    // The count is asserted first so that the index loop below stays inside the list.
    ASSERT_EQ(model.SettingList.Count(), std::size(kSettings));
    for (std::size_t i = 0; i < std::size(kSettings); ++i) {
        const sExpectedSetting& e = kSettings[i];
        SCOPED_TRACE(e.Name);
        const TSetting& s = model.SettingList.At(i);
        EXPECT_EQ(model.SettingList.Name(i), e.Name);
        EXPECT_EQ(KindOf(s), e.Kind);
        EXPECT_EQ(s.Flags, e.Flags);
        EXPECT_EQ(s.GetAddressText(), e.Address);
        // Only the phone settings (1000005) and the power limits (1000007) need newer firmware;
        // every other setting has 0.
        EXPECT_EQ(s.GetMinFirmware(), e.MinFirmware);
        EXPECT_EQ(s.Value, e.Default);
        // The settings document's row id is the address read as a decimal number.
        EXPECT_EQ(std::stoi(s.GetAddressText()), s.GetId() * (s.GetSubIndex() < 0 ? 1 : 10) +
                                                     (s.GetSubIndex() < 0 ? 0 : s.GetSubIndex()));
    }
}

TEST(SettingsModel, PowerLimitsStartWithTheirNumbersAndSendTwoDecimals)
{
    TSettingsModel model;
    const struct {
        const char* Name;
        double Number;
        const char* Sent;
    } cases[] = {
        {"POWER_Limits_VextNC", 0.5, "0.50"},     {"POWER_Limits_VextClose", 10.5, "10.50"},
        {"POWER_Limits_VextWarn", 11.0, "11.00"}, {"POWER_Limits_VintNC", 0.5, "0.50"},
        {"POWER_Limits_VintClose", 6.0, "6.00"},  {"POWER_Limits_VintWarn", 6.5, "6.50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TFloatSetting* limit = model.SettingList.FindFloat(c.Name);
        ASSERT_NE(limit, nullptr);
        EXPECT_EQ(limit->Number, c.Number);
        // The sent text always has two decimals, so 11.0 goes out as "11.00".
        EXPECT_EQ(limit->GetValueText(), c.Sent);
    }
}

TEST(SettingsModel, LooksUpNamesIgnoringCaseAndRebuildsAfterEdits)
{
    TSettingsModel model;
    // Lookup ignores case, so "smtp_port" finds the setting at index 8.
    EXPECT_EQ(model.SettingList.Find("smtp_port"), &model.SettingList.At(8));
    // Index 60 is the last of the 61 settings whose addresses run from 00 to 60.
    EXPECT_EQ(model.SettingList.IndexOf("Email_DataPowerUp4"), 60);
    EXPECT_EQ(model.SettingList.Find("SMTP_Port2"), nullptr);
    // FindFloat gives nullptr for a setting that exists but is not a float.
    EXPECT_EQ(model.SettingList.FindFloat("SMTP_Port"), nullptr);

    model.SettingList.Find("SMTP_Port")->Value = "587";
    model.SettingList.FindFloat("POWER_Limits_VintWarn")->Number = 7.25;
    // BuildSettings rebuilds the list from the definitions, so both the edited text and the edited
    // Number return to their defaults.
    model.BuildSettings();
    EXPECT_EQ(model.SettingList.Count(), 69u);
    EXPECT_EQ(model.SettingList.Find("SMTP_Port")->Value, "25");
    EXPECT_EQ(model.SettingList.FindFloat("POWER_Limits_VintWarn")->Number, 6.5);
}

TEST(SettingsModel, AddressTextsOfTheOtherValues)
{
    TSettingsModel model;
    const struct {
        const TModemConnection::SourceObject* Value;
        const char* Address;
        int Id;
    } cases[] = {
        {&model.StatusSchedule, "610", 610}, {&model.DataSchedule, "611", 611}, {&model.TimeSyncSchedule, "612", 612},
        {&model.StatusRecord, "00", 0},      {&model.ClockRecord, "62", 62},    {&model.Phones[0], "66", 66},
        {&model.Phones[1], "660", 66},       {&model.Phones[2], "661", 66},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Address);
        EXPECT_EQ(c.Value->GetAddressText(), c.Address);
        EXPECT_EQ(c.Value->GetId(), c.Id);
        EXPECT_EQ(c.Value->GetSubIndex(), -1);
        EXPECT_EQ(c.Value->GetMinFirmware(), 0);
        // None of these values needs newer firmware or extra reply lines.
        EXPECT_EQ(c.Value->GetExtraLines(), 0);
    }
}

TEST(FloatSetting, ValueTextsRoundToFourDigitsAndIgnoreTheLocale)
{
    ScopedGermanCLocale german;
    // The arguments are flags 3, default "0.5", id 72, lowest firmware 1000007 and sub-index 0,
    // which is address 720.
    TFloatSetting limit(3, "0.5", 72, 1000007, 0);
    const struct {
        double Number;
        const char* Sent;
    } cases[] = {
        {0.5, "0.50"},      {6.0, "6.00"},     {10.5, "10.50"},  {11.0, "11.00"}, {12.3456, "12.35"},
        {123.456, "123.50"}, {10.125, "10.13"}, {-0.125, "-0.13"}, {0.0, "0.00"},  {9.9996, "10.00"},
    };
    // Numbers round to four significant digits and then print with two decimals. For example,
    // 12.3456 gives 12.35, and 123.456 gives 123.5, printed "123.50". 10.125 and -0.125 round away
    // from zero, and 9.9996 carries to 10.00.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Sent);
        limit.Number = c.Number;
        EXPECT_EQ(limit.GetValueText(), c.Sent);
    }
}

TEST(FloatSetting, RepliesKeepTheirTextAndANumberWhenThereIsOne)
{
    ScopedGermanCLocale german;
    const struct {
        const char* Reply;
        double Number;   // NaN: no number
    } cases[] = {
        {"10.50", 10.5}, {" 6.5 ", 6.5}, {"-1.25", -1.25}, {"1e1", 10.0}, {"abc", NotANumber()},
        {"10,5", NotANumber()}, {"", NotANumber()}, {"inf", NotANumber()}, {"0x10", NotANumber()},
        {"1e999", NotANumber()}, {"12 V", NotANumber()},
    };
    TFloatSetting limit(3, "0.5", 72, 1000007, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Reply);
        // SetFromReply returns 0 even when the reply holds no number.
        EXPECT_EQ(limit.SetFromReply(c.Reply), 0);
        // Value keeps the reply exactly, with any surrounding spaces.
        EXPECT_EQ(limit.Value, c.Reply);
        // The parse allows surrounding spaces and an exponent. A decimal comma, inf, hex, an
        // overflowing exponent or trailing text all give no number.
        if (std::isnan(c.Number))
            EXPECT_TRUE(IsNoValue(limit.Number));
        else
            EXPECT_EQ(limit.Number, c.Number);
    }
}

TEST(PhoneSetting, TakesTheTextAfterTheFirstColonTrimmed)
{
    const struct {
        const char* Reply;
        const char* Value;
    } cases[] = {
        {"SIM: 12345678", "12345678"}, {"SIM:  4711", "4711"},   {"+4912345", "+4912345"},
        {"SIM:\t+49 171\r", "+49 171"}, {"A:B:C", "B:C"},        {"SIM:", ""},
        {"  no colon  ", "  no colon  "},
    };
    // The arguments are flags 1, an empty default, id 66, firmware 1000005 and sub-index 1, which
    // is address 661.
    TPhoneSetting phone(1, "", 66, 1000005, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Reply);
        EXPECT_EQ(phone.SetFromReply(c.Reply), 0);
        // Only the text after the first colon is kept, so "A:B:C" gives "B:C". Spaces, tabs and CR
        // are trimmed from both ends, and a reply without a colon stays untrimmed.
        EXPECT_EQ(phone.Value, c.Value);
        EXPECT_EQ(phone.GetValueText(), c.Value);
    }
}

TEST(ScheduleEntry, DefaultScheduleTexts)
{
    TSettingsModel model;
    // The 37 characters are a power-up digit, an action digit, then hex masks: 3 digits of month,
    // 8 of day, 2 of weekday, 6 of hour and 16 of minute. Here the hour field is 000001 and the
    // minute field ends in 4, which is minute 2.
    EXPECT_EQ(model.StatusSchedule.GetValueText(), "00fff7fffffff7f0000010000000000000004");
    EXPECT_EQ(model.DataSchedule.GetValueText(), "01fff7fffffff7f0000010000000000000001");
    EXPECT_EQ(model.TimeSyncSchedule.GetValueText(), "02fff7fffffff7f0000010000000000000000");
    EXPECT_TRUE(model.StatusSchedule.IsActive());
    EXPECT_TRUE(model.DataSchedule.IsActive());
    // Time sync has minute mask 0 and reports itself inactive.
    EXPECT_FALSE(model.TimeSyncSchedule.IsActive());
    const std::array<TScheduleEntry*, 3> list = model.ScheduleList();
    EXPECT_EQ(list[0], &model.StatusSchedule);
    EXPECT_EQ(list[1], &model.DataSchedule);
    EXPECT_EQ(list[2], &model.TimeSyncSchedule);
}

TEST(ScheduleEntry, ConstructorsSetTheirMasks)
{
    // TScheduleEntry(0, 4) gives day mask 1, hour field 000010 (bit 4) and minute bit 0, with all
    // months and weekdays set.
    const TScheduleEntry atFour(0, 4);
    EXPECT_EQ(atFour.GetValueText(), "00fff000000017f0000100000000000000001");
    // With only an action given, the day, hour and minute masks are all 0.
    const TScheduleEntry off(2);
    EXPECT_EQ(off.GetValueText(), "02fff000000007f0000000000000000000000");
    EXPECT_FALSE(off.IsActive());
}

TEST(ScheduleEntry, TextsRoundTrip)
{
    const char* texts[] = {
        "10fff7fffffff020000400000000040000000",   // Mondays 06:30, also at power-up
        "00fff7fffffff7f0000010000000000000004",
        "01001000000017f0000010000000000000001",
        "00abc1234567802abcdef0123456789abcdef",
    };
    // Parsing and then writing must give each text back unchanged, including masks with arbitrary
    // hex digits.
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        SCOPED_TRACE(texts[i]);
        TScheduleEntry entry(0);
        ASSERT_EQ(ParseScheduleEntry(entry, texts[i]), 0);
        EXPECT_EQ(entry.GetValueText(), texts[i]);
    }
    TScheduleEntry monday(0);
    ASSERT_EQ(ParseScheduleEntry(monday, texts[0]), 0);
    EXPECT_TRUE(monday.OnPowerUp);
    EXPECT_EQ(monday.WeekdayMask, 0x02);
    // The hour field 000040 is bit 6, and the minute field 0000000040000000 is bit 30.
    EXPECT_EQ(monday.HourMask, 1u << 6);
    EXPECT_EQ(monday.MinuteMask, std::uint64_t{1} << 30);
    EXPECT_EQ(monday.DayMask, 0x7FFFFFFFu);
    EXPECT_EQ(monday.MonthMask, 0xFFF);
}

TEST(ScheduleEntry, WritesOnlyTheUsedBitsOfEachMask)
{
    TScheduleEntry entry(1);
    entry.MonthMask = 0xFFFF;
    entry.DayMask = 0xFFFFFFFF;
    entry.WeekdayMask = 0xFF;
    entry.HourMask = 0xFFFFFFFF;
    entry.MinuteMask = ~std::uint64_t{0};
    entry.OnPowerUp = true;
    // Each field keeps only its width: 12 month bits, 31 day bits, 7 weekday bits, 24 hour bits
    // and 60 minute bits. So 0xFFFF writes "fff" and the full minute mask writes
    // "0fffffffffffffff".
    EXPECT_EQ(entry.GetValueText(), "11fff7fffffff7fffffff0fffffffffffffff");
}

TEST(ScheduleEntry, ParseResultsAndWhatTheyChange)
{
    // This is the Monday text from the round-trip test. Its power-up flag and hour bit 6 show
    // whether the masks were read.
    const std::string valid = "10fff7fffffff020000400000000040000000";
    const struct {
        std::string Text;
        int Result;
        int Action;        // the entry's action afterwards (it starts at 1)
        bool Changed;      // the masks were read
    } cases[] = {
        {valid, 0, 0, true},
        {valid.substr(0, 36), -1, 1, false},
        {valid + "0", -1, 1, false},
        {"", -1, 1, false},
        {"2" + valid.substr(1), -2, 1, false},
        {"x" + valid.substr(1), -2, 1, false},
        {"13" + valid.substr(2), 0, 3, true},
        {"1f" + valid.substr(2), 0, 15, true},
        {"1g" + valid.substr(2), 0, 1, true},
        {valid.substr(0, 3) + "g" + valid.substr(4), -3, 1, false},       // month
        {valid.substr(0, 12) + " " + valid.substr(13), -3, 1, false},     // day
        {valid.substr(0, 14) + "-" + valid.substr(15), -3, 1, false},     // weekday
        {valid.substr(0, 20) + "x" + valid.substr(21), -3, 1, false},     // hour
        {valid.substr(0, 36) + "z", -3, 1, false},                        // minute
    };
    // A length other than 37 returns -1, a first character other than 0 or 1 returns -2, and a
    // non-hex mask digit returns -3. A non-hex action digit keeps the old Action, but the masks
    // are still read.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // Starting from action 1 and hour 3 makes any change visible.
        TScheduleEntry entry(1, 3);
        const std::string before = entry.GetValueText();
        EXPECT_EQ(entry.SetFromReply(c.Text), c.Result);
        EXPECT_EQ(entry.Action, c.Action);
        if (c.Changed) {
            EXPECT_TRUE(entry.OnPowerUp);
            EXPECT_EQ(entry.HourMask, 1u << 6);
        } else {
            // A failed parse changes nothing at all.
            EXPECT_EQ(entry.GetValueText(), before);
        }
    }
}

TEST(ScheduleEntry, ActionsComeBackAndDefaultScheduleKeepsPowerUp)
{
    TSettingsModel model;
    // Action digit 3 moves the address to 613.
    ASSERT_EQ(model.StatusSchedule.SetFromReply("13fff0000000102000001000000000000000f"), 0);
    EXPECT_EQ(model.StatusSchedule.GetAddressText(), "613");
    // ResetScheduleActions gives each entry back its own action, 0 for status, and keeps the
    // masks.
    model.ResetScheduleActions();
    EXPECT_EQ(model.StatusSchedule.GetAddressText(), "610");
    EXPECT_EQ(model.StatusSchedule.MinuteMask, 0xFu);

    ASSERT_EQ(model.DataSchedule.SetFromReply("12fff0000000102000001000000000000000f"), 0);
    // DefaultSchedule resets masks and actions but keeps the power-up flags that both replies set.
    model.DefaultSchedule();
    EXPECT_TRUE(model.StatusSchedule.OnPowerUp);
    EXPECT_TRUE(model.DataSchedule.OnPowerUp);
    EXPECT_EQ(model.StatusSchedule.GetValueText(), "10fff7fffffff7f0000010000000000000004");
    EXPECT_EQ(model.DataSchedule.GetValueText(), "11fff7fffffff7f0000010000000000000001");
}

TEST(ModemStatus, ParsesTheStatusReply)
{
    const struct {
        const char* Reply;
        int PinState;
        const char* SimId;
        const char* Imei;
        const char* Provider;   // nullptr: text 10085
        const char* Version;
        const char* Date;
        bool Activated;
    } cases[] = {
        {"1:SIM0001:IMEI0001:0,0,\"NET\":1.2.3:2024-01-31:true", 1, "SIM0001", "IMEI0001", "NET", "1.2.3",
         "2024-01-31", true},
        {"0:S:I:0,0:1.0.9:d:false", 0, "S", "I", nullptr, "1.0.9", "d", false},
        {"12:S:I:0,0,\"A B\":v:d:True", -1, "S", "I", "A B", "v", "d", false},
        {":S:I:0,0,\"\":v:d:true", -1, "S", "I", "", "v", "d", true},
        {"6:S:I:0,0,X:v:d:true:more", 6, "S", "I", "", "v", "d", false},
        {"A:S:I:0,0,\"x\":v:d:true", 'A' - '0', "S", "I", "x", "v", "d", true},
        {"3:S:I", 3, "S", "I", nullptr, "", "", false},
        {"", -1, "", "", nullptr, "", "", false},
    };
    // Fields split at colons: pin state, SIM id, IMEI, network, version, date, activated. PinState
    // is the single character minus '0' ('A' gives 17), or -1 when the field is not one character.
    // The provider is the quoted third comma part: empty when it is unquoted, the default name
    // when there is no third part.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Reply);
        TModemStatus status;
        // Activated starts true to show that every reply sets it again. Only a final field of
        // exactly "true" with nothing after it leaves it true.
        status.Activated = true;
        EXPECT_EQ(status.SetFromReply(c.Reply), 0);
        EXPECT_EQ(status.PinState, c.PinState);
        EXPECT_EQ(status.SimId, c.SimId);
        EXPECT_EQ(status.Imei, c.Imei);
        EXPECT_EQ(status.Provider, c.Provider ? std::string(c.Provider) : std::string("No Service Provider"));
        EXPECT_EQ(status.FirmwareVersion, c.Version);
        EXPECT_EQ(status.FirmwareDate, c.Date);
        EXPECT_EQ(status.Activated, c.Activated);
        // The status is read only, so its value text is empty.
        EXPECT_EQ(status.GetValueText(), "");
    }
}

TEST(ModemTime, ClockRepliesGiveTheOffsetFromThePcClock)
{
    const TDateTime pc = EncodeDateTime(2024, 2, 1, 12, 0, 0);
    const struct {
        const char* Reply;
        int Result;
        TDateTime UnitTime;   // when read
    } cases[] = {
        {"24/01/31,13:45:10", 0, EncodeDateTime(2024, 1, 31, 13, 45, 10)},
        {"00-01-01 00.00.00", 0, EncodeDateTime(2000, 1, 1, 0, 0, 0)},
        {"24/02/29,23:59:59", 0, EncodeDateTime(2024, 2, 29, 23, 59, 59)},
        {"24/02/30,13:45:10", -2, 0},
        {"23/02/29,13:45:10", -2, 0},
        {"24/13/01,13:45:10", -2, 0},
        {"24/00/01,13:45:10", -2, 0},
        {"24/01/31,24:00:00", -2, 0},
        {"24/01/31,13:60:00", -2, 0},
        {"24/01/31,13:45:60", -2, 0},
        {"24/01/3x,13:45:10", -2, 0},
        {"24/01/-1,13:45:10", -2, 0},
        {"24/01/31,13:45:1", -1, 0},
        {"24/01/31,13:45:100", -1, 0},
        {"", -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Reply);
        TModemTime clock;
        clock.Clock = [pc] { return pc; };
        // A preset of 0.25 shows that a refused reply leaves Offset alone.
        clock.Offset = 0.25;
        // A reply must be 17 characters, otherwise -1. The year is two digits counted from 2000,
        // and separators are not checked, so "00-01-01 00.00.00" reads. Impossible dates or times
        // and non-digits give -2.
        EXPECT_EQ(clock.SetFromReply(c.Reply), c.Result);
        if (c.Result == 0)
            EXPECT_NEAR(clock.Offset, pc - c.UnitTime, 1e-9);
        else
            EXPECT_EQ(clock.Offset, 0.25);
    }
}

TEST(ModemTime, SetTextIsThePcClockMinusTheChosenDistance)
{
    ScopedGermanCLocale german;
    TModemTime clock;
    TDateTime pc = EncodeDateTime(2024, 1, 31, 13, 45, 10);
    clock.Clock = [&pc] { return pc; };
    // With NewTime 0 the text is the PC time itself, in the form yy/mm/dd,hh:mm:ss.
    EXPECT_EQ(clock.GetValueText(), "24/01/31,13:45:10");
    clock.NewTime = 1.0 / 24;   // one hour behind the PC
    EXPECT_EQ(clock.GetValueText(), "24/01/31,12:45:10");
    // The text is taken when the request is made: the chosen time keeps running.
    pc += 90.0 / 86400;
    EXPECT_EQ(clock.GetValueText(), "24/01/31,12:46:40");
    clock.NewTime = -(1.0 / 86400);
    pc = EncodeDateTime(2099, 12, 31, 23, 59, 59);
    // Minus one second moves 2099-12-31 23:59:59 forward to 2100-01-01 00:00:00, shown with the
    // two-digit year 00.
    EXPECT_EQ(clock.GetValueText(), "00/01/01,00:00:00");
}

TEST(ModemPhone, KeepsTheReplyAsItCame)
{
    TSettingsModel model;
    // Unlike a phone setting, a modem phone keeps the prefix and the spaces.
    EXPECT_EQ(model.Phones[1].SetFromReply("SIM: +49 171 000"), 0);
    EXPECT_EQ(model.Phones[1].Number, "SIM: +49 171 000");
    EXPECT_EQ(model.Phones[1].GetValueText(), "SIM: +49 171 000");
    // With 66 and 7 as arguments, the address text is still 66.
    const TModemPhone other("", 66, 7);
    EXPECT_EQ(other.GetAddressText(), "66");
}

TEST(SettingsModel, MovesWithItsScheduleList)
{
    TSettingsModel scratch;
    scratch.SettingList.Find("GSM_APN")->Value = "internet";
    scratch.DataSchedule.MinuteMask = 8;
    TSettingsModel model;
    // After move assignment the schedule list must point at this model's own entries, as the read
    // through ScheduleList()[1] shows.
    model = std::move(scratch);
    EXPECT_EQ(model.SettingList.Find("GSM_APN")->Value, "internet");
    EXPECT_EQ(model.ScheduleList()[1]->MinuteMask, 8u);
}

} // namespace
