// The settings model's values through the real Ostra connection against the simulated unit.
#include "app/SettingsModel.h"
#include "data/DateTime.h"

#include "data/Support.h"
#include "ostra/SimLink.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Link = TModemConnection;

TEST(SettingsLink, SetRequestsCarryTheModelsTexts)
{
    // The German locale gives C formatting a decimal comma, so "10.50" in the requests shows the
    // model ignores it.
    ScopedGermanCLocale german;
    SimLink link;
    ASSERT_TRUE(link.Connect());
    TSettingsModel model;
    // A fixed PC clock makes the clock request text exact.
    model.ClockRecord.Clock = [] { return EncodeDateTime(2024, 1, 31, 13, 45, 10); };
    model.SettingList.Find("GSM_Pin")->Value = "4711";
    Link::CmdList list;
    // Set items are sent in the order they are added.
    for (const char* name : {"SMTP_Port", "POWER_Limits_VextClose", "GSM_Pin"})
        list.Add('S', model.SettingList.Find(name));
    list.Add('S', &model.StatusSchedule);
    list.Add('S', &model.ClockRecord);
    EXPECT_EQ(link.Run(list), "completed");
    // Each request is 'S', the address and the value text: SMTP_Port 08 with 25, limit 721 with
    // 10.50, PIN 00 masked as ****, schedule 610 with its 37 characters and clock 62. "*PC*" comes
    // before them.
    EXPECT_EQ(link.Requests(), (std::vector<std::string>{"*PC*", "S0825", "S72110.50", "S00****",
                                                         "S61000fff7fffffff7f0000010000000000000004",
                                                         "S6224/01/31,13:45:10"}));
    // The PIN reached the unit; only the log masks it.
    EXPECT_EQ(link.Sim().Unit().Working("00"), "4711");
    EXPECT_EQ(link.Sim().Unit().PendingClock(), "24/01/31,13:45:10");
    // Set items hand no reply to their values.
    EXPECT_EQ(list.ParseReplies(), 5);
    EXPECT_EQ(model.SettingList.Find("SMTP_Port")->Value, "25");
}

TEST(SettingsLink, GetRepliesFillTheModel)
{
    ScopedGermanCLocale german;
    ostrasim::SimulatorConfig config = SimLink::Config();
    // Firmware 1000009 shows as version "1.0.9" in the status reply.
    config.unit.firmware = 1000009;
    config.unit.activated = true;
    config.unit.pinState = 1;
    config.unit.clockOffset = 3600;   // the unit's clock is an hour ahead
    SimLink link(config);
    ASSERT_TRUE(link.Connect());
    link.Sim().ChangeUnit([](ostrasim::UnitModel& unit) {
        // 722 is VextWarn; its reply text also sets the Number.
        unit.SetWorking("722", "11.75");
        // A data schedule with the power-up flag set and weekday mask 02.
        unit.SetWorking("611", "11fff00000001020000010000000000000001");
    });
    TSettingsModel model;
    Link::CmdList list;
    list.Add('G', &model.StatusRecord);
    list.Add('G', &model.ClockRecord);
    for (const char* name : {"GSM_APN", "SMTP_Port", "SMS_Number1", "MISC_PhoneNumber_OstraPhoneNumber",
                             "POWER_Limits_VextWarn"})
        list.Add('G', model.SettingList.Find(name));
    list.Add('G', &model.DataSchedule);
    for (TModemPhone& phone : model.Phones)
        list.Add('G', &phone);
    EXPECT_EQ(link.Run(list), "completed");
    // With every reply accepted, the result equals the number of items.
    EXPECT_EQ(list.ParseReplies(), static_cast<int>(list.Size()));

    EXPECT_EQ(model.StatusRecord.PinState, 1);
    EXPECT_EQ(model.StatusRecord.Imei, "356938035643809");
    EXPECT_EQ(model.StatusRecord.Provider, "Simnet");
    EXPECT_EQ(model.StatusRecord.FirmwareVersion, "1.0.9");
    EXPECT_TRUE(model.StatusRecord.Activated);
    // Offset is the PC time minus the unit time, in days, so a unit an hour ahead gives about
    // -3600 seconds. The tolerance of 5 allows for the run.
    EXPECT_NEAR(model.ClockRecord.Offset * 86400, -3600, 5);
    EXPECT_EQ(model.SettingList.Find("GSM_APN")->Value, "internet");
    EXPECT_EQ(model.SettingList.Find("SMTP_Port")->Value, "25");
    EXPECT_EQ(model.SettingList.Find("SMS_Number1")->Value, "+4917100000002");
    EXPECT_EQ(model.SettingList.Find("MISC_PhoneNumber_OstraPhoneNumber")->Value, "+4917100000001");
    const TFloatSetting* warn = model.SettingList.FindFloat("POWER_Limits_VextWarn");
    EXPECT_EQ(warn->Value, "11.75");
    EXPECT_EQ(warn->Number, 11.75);
    EXPECT_TRUE(model.DataSchedule.OnPowerUp);
    EXPECT_EQ(model.DataSchedule.WeekdayMask, 0x02);
    // The phones read addresses 66, 660 and 661, and each keeps its reply as sent, with or without
    // the SIM prefix.
    EXPECT_EQ(model.Phones[0].Number, "+4917100000001");
    EXPECT_EQ(model.Phones[1].Number, "SIM:+4917100000001");
    EXPECT_EQ(model.Phones[2].Number, "SIM: +4917100000001");
}

TEST(SettingsLink, RejectedAndMalformedRepliesAsTheModelTakesThem)
{
    ostrasim::SimulatorConfig config = SimLink::Config();
    // The fault rules replace replies: a schedule text one character too long, 30 February, a
    // short status reply and a limit that is no number.
    for (const char* written : {"G610=reply:OK 00fff7fffffff7f00000100000000000000040", "G62=reply:OK 24/02/30,13:45:10",
                                "G00=reply:OK 9:S:I:0:v", "G720=reply:OK abc"}) {
        std::string error;
        config.faults.push_back(*ostrasim::ParseFaultRule(written, error));
    }
    SimLink link(config);
    ASSERT_TRUE(link.Connect());
    TSettingsModel model;
    const std::string before = model.StatusSchedule.GetValueText();
    Link::CmdList list;
    list.Add('G', &model.StatusRecord);
    list.Add('G', &model.ClockRecord);
    list.Add('G', &model.StatusSchedule);
    list.Add('G', model.SettingList.Find("POWER_Limits_VextNC"));
    EXPECT_EQ(link.Run(list), "completed");
    // The clock reply is the first one rejected; every value still gets its reply.
    EXPECT_EQ(list.ParseReplies(), -1);
    // The refused clock reply leaves Offset at 0.
    EXPECT_EQ(model.ClockRecord.Offset, 0);
    // The over-long schedule text changes nothing.
    EXPECT_EQ(model.StatusSchedule.GetValueText(), before);
    EXPECT_EQ(model.StatusRecord.PinState, 9);
    // The reply has no quoted provider, so the default name is set.
    EXPECT_EQ(model.StatusRecord.Provider, "No Service Provider");
    EXPECT_EQ(model.StatusRecord.FirmwareVersion, "v");
    const TFloatSetting* limit = model.SettingList.FindFloat("POWER_Limits_VextNC");
    EXPECT_EQ(limit->Value, "abc");
    // The text is kept and the Number is NaN.
    EXPECT_TRUE(std::isnan(limit->Number));
}

TEST(SettingsLink, AUnitOfOlderFirmwareRefusesWhatItDoesNotKnow)
{
    const struct {
        const char* Firmware;
        const char* Request;
        bool Known;
    } cases[] = {
        {"1.0.4", "G612", false}, {"1.0.4", "G661", false}, {"1.0.4", "G720", false}, {"1.0.4", "G611", true},
        {"1.0.5", "G612", true},  {"1.0.5", "G661", true},  {"1.0.5", "G725", false}, {"1.0.7", "G725", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Firmware) + " " + c.Request);
        ostrasim::SimulatorConfig config = SimLink::Config();
        // FirmwareNumber turns "1.0.4" into the number form that each value's lowest firmware is
        // compared with.
        config.unit.firmware = ostrasim::FirmwareNumber(c.Firmware);
        SimLink link(config);
        ASSERT_TRUE(link.Connect());
        // TestValue takes the address without the leading 'G'.
        TestValue value(std::string(c.Request).substr(1));
        Link::CmdList list;
        list.Add('G', &value);
        // A single refused request makes the whole run fail.
        EXPECT_EQ(link.Run(list), c.Known ? "completed" : "failed");
    }
}

} // namespace
