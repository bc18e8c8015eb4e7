/*
 * Checks how TOstraLists turns a TSettingsModel into the command lists sent to the modem. Each
 * list item pairs a one-letter kind with a target whose address text names the setting, and
 * Requests() flattens a list into strings like "G01" so that they can be compared. BuildCmdLists
 * picks its get and set items by the firmware number, which ParseFirmware derives from a version
 * text. The fixed lists (load, save, start, stop, status, time and phones) are checked as they
 * stand right after construction.
 */
#include "app/OstraLists.h"
#include "app/SettingsModel.h"

#include <gtest/gtest.h>

namespace {

// The request of every item of a list (kind and address), in order.
std::vector<std::string> Requests(TModemConnection::CmdList& list)
{
    // Walks Size() items through Items, so the strings keep the order in which the list sends
    // them.
    std::vector<std::string> requests;
    for (std::size_t i = 0; i < list.Size(); ++i) {
        const TModemConnection::Command& item = list.Items[i];
        requests.push_back(std::string(1, item.Kind) + item.Target->GetAddressText());
    }
    return requests;
}

bool Holds(const std::vector<std::string>& requests, const std::string& request)
{
    return std::find(requests.begin(), requests.end(), request) != requests.end();
}

TEST(OstraLists, BuildCmdListsPicksWhatTheFirmwareKnows)
{
    // Each firmware adds to the 63 items of the oldest lists: 1000005 adds G661/S66 and G612/S612
    // (63 + 2 = 65), and 1000007 adds the six items 720 to 725 (65 + 6 = 71).
    const struct {
        int Firmware;
        std::size_t Gets;
        std::size_t Sets;
        bool Phones;        // G661, S66
        bool PowerLimits;   // G720 ... S725
        bool TimeSync;      // G612, S612
    } cases[] = {
        {0, 63, 63, false, false, false},
        {1000004, 63, 63, false, false, false},
        {1000005, 65, 65, true, false, true},
        {1000007, 71, 71, true, true, true},
        {1000009, 71, 71, true, true, true},
    };
    TSettingsModel model;
    TOstraLists lists(model);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Firmware);
        // Set to a nonzero value before every build, so the check at the end shows that
        // BuildCmdLists put it back to 0 each time.
        model.StatusSchedule.Action = 7;
        lists.BuildCmdLists(c.Firmware);
        const std::vector<std::string> gets = Requests(lists.GetList);
        const std::vector<std::string> sets = Requests(lists.SetList);
        ASSERT_EQ(gets.size(), c.Gets);
        ASSERT_EQ(sets.size(), c.Sets);
        EXPECT_EQ(gets.front(), "G00");   // the status
        EXPECT_EQ(sets.front(), "S00");   // the SIM PIN, for every firmware
        EXPECT_EQ(gets[1], "G01");
        EXPECT_EQ(sets[1], "S01");
        EXPECT_EQ(gets[60], "G60");
        // The status request comes only at the front of the get list, never again further on.
        EXPECT_FALSE(Holds(std::vector<std::string>(gets.begin() + 1, gets.end()), "G00"));
        EXPECT_EQ(Holds(gets, "G661"), c.Phones);
        EXPECT_EQ(Holds(sets, "S66"), c.Phones);
        EXPECT_FALSE(Holds(gets, "G66"));
        EXPECT_FALSE(Holds(sets, "S661"));
        EXPECT_EQ(Holds(gets, "G720") && Holds(gets, "G725"), c.PowerLimits);
        EXPECT_EQ(Holds(sets, "S720") && Holds(sets, "S725"), c.PowerLimits);
        // The schedule requests close the get list: two of them without time sync and three with
        // it.
        const std::vector<std::string> scheduleGets(gets.end() - (c.TimeSync ? 3 : 2), gets.end());
        const std::vector<std::string> expected =
            c.TimeSync ? std::vector<std::string>{"G610", "G611", "G612"} : std::vector<std::string>{"G610", "G611"};
        EXPECT_EQ(scheduleGets, expected);
        EXPECT_EQ(sets.back(), c.TimeSync ? "S612" : "S611");
        // The schedule actions are back.
        EXPECT_EQ(model.StatusSchedule.Action, 0);
    }
}

TEST(OstraLists, ListsFollowARebuiltModel)
{
    TSettingsModel model;
    TOstraLists lists(model);
    // The lists are built after the model is rebuilt, so their targets must be the settings that
    // the rebuilt model's SettingList finds by name.
    model.BuildSettings();
    lists.BuildCmdLists(1000009);
    EXPECT_EQ(lists.SetList.Items[0].Target, model.SettingList.Find("GSM_Pin"));
    EXPECT_EQ(lists.GetList.Items[1].Target, model.SettingList.Find("GSM_ServiceCenter"));
}

TEST(OstraLists, FixedListsSendTheirCommands)
{
    TSettingsModel model;
    TOstraLists lists(model);
    const struct {
        TModemConnection::CmdList* List;
        std::vector<std::string> Requests;
    } cases[] = {
        {&lists.LoadList, {"C02LOAD"}},
        {&lists.SaveList, {"C02SAVE"}},
        {&lists.StartList, {"C01ON", "C02SAVE"}},
        {&lists.StopList, {"C01OFF", "C02SAVE"}},
        {&lists.StatusList, {"G00", "G62"}},
        {&lists.SetTimeList, {"S62"}},
        {&lists.PhoneGetList, {"G66", "G660", "G661"}},
        {&lists.PhoneSetList, {"S66"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Requests(*c.List), c.Requests);
    // The start list's save step uses the lists' own Save command, not a copy of it.
    EXPECT_EQ(lists.StartList.Items[1].Target, &lists.Save);
}

TEST(OstraLists, ParseFirmware)
{
    const struct {
        const char* Version;
        // Firmware is set to 77 before each parse, so a case that expects 77 shows that
        // ParseFirmware left the value unchanged.
        int Firmware;   // starting from 77
    } cases[] = {
        {"1.0.9", 1000009}, {"1.0.4", 1000004}, {"1.1.0", 1001000}, {"1.0", 77},       {"109", 77},
        {"", 77},           {"a.1.2", 1002},    {"1.2.3x", 1002003}, {"1..3", 1000003}, {"2.x.y", 2000000},
        {"99999.0.0", 2147483647},
    };
    TSettingsModel model;
    TOstraLists lists(model);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Version);
        lists.Firmware = 77;
        lists.ParseFirmware(c.Version);
        EXPECT_EQ(lists.Firmware, c.Firmware);
    }
}

} // namespace
