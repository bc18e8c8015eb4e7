/*
 * Builds the command lists that the Ostra actions post from the settings model's records. The
 * constructor fills the fixed lists once, then builds the get and set lists for firmware 0. Once
 * ParseFirmware has set Firmware from the unit's version text, BuildCmdLists can rebuild those two
 * lists for it.
 */
#include "app/OstraLists.h"

#include "app/SettingsModel.h"

#include <algorithm>
#include <cctype>
#include <climits>

namespace {

// The decimal digits at the front of text (none: 0), at most what an int holds.
long long LeadingNumber(const std::string& text, std::size_t from)
{
    // Each step is clamped to INT_MAX, so value * 10 never overflows a long long. For example,
    // "12x" read from 0 gives 12, and "x" gives 0.
    long long value = 0;
    for (std::size_t i = from; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = std::min<long long>(value * 10 + (text[i] - '0'), INT_MAX);
    return value;
}

} // namespace

TOstraLists::TOstraLists(TSettingsModel& model) : Model(model)
{
    LoadList.Items.push_back(Load.Cmd);
    SaveList.Items.push_back(Save.Cmd);
    StartList.Items.push_back(On.Cmd);
    StartList.Items.push_back(Save.Cmd);
    StopList.Items.push_back(Off.Cmd);
    StopList.Items.push_back(Save.Cmd);
    StatusList.Add('G', &Model.StatusRecord);
    StatusList.Add('G', &Model.ClockRecord);
    SetTimeList.Add('S', &Model.ClockRecord);
    for (TModemPhone& phone : Model.Phones)
        PhoneGetList.Add('G', &phone);
    // Only the first phone is in the set list, while the get list reads every phone.
    PhoneSetList.Add('S', &Model.Phones[0]);
    BuildCmdLists(0);
}

void TOstraLists::BuildCmdLists(int firmware)
{
    GetList.Clear();
    SetList.Clear();
    GetList.Add('G', &Model.StatusRecord);
    const TSettingList& settings = Model.SettingList;
    for (std::size_t i = 0; i < settings.Count(); ++i) {
        TSetting& setting = settings.At(i);
        // Index 0 goes into the set list only, whatever its flags or minimum firmware say, and
        // never into the get list.
        if (i == 0) {
            SetList.Add('S', &setting);   // the SIM PIN, for every firmware
            continue;
        }
        // Settings whose minimum firmware is above firmware are left out, so the constructor's
        // build for 0 keeps only those needing 0 or less.
        if (firmware < setting.GetMinFirmware())
            continue;
        if (setting.Flags & sfGet)
            GetList.Add('G', &setting);
        if (setting.Flags & sfSet)
            SetList.Add('S', &setting);
    }
    for (TScheduleEntry* entry : {&Model.StatusSchedule, &Model.DataSchedule}) {
        GetList.Add('G', entry);
        SetList.Add('S', entry);
    }
    if (firmware >= kFirmwareTimeSync) {
        GetList.Add('G', &Model.TimeSyncSchedule);
        SetList.Add('S', &Model.TimeSyncSchedule);
    }
    Model.ResetScheduleActions();
}

void TOstraLists::ParseFirmware(const std::string& version)
{
    const std::size_t p = version.find('.');
    // With fewer than two dots, Firmware keeps its earlier value.
    if (p == std::string::npos)
        return;
    const std::size_t q = version.find('.', p + 1);
    if (q == std::string::npos)
        return;
    // For example, "1.0.5" gives 1*1000000 + 0*1000 + 5 = 1000005, which is kFirmwareTimeSync. A
    // part above 999 spills into the next one. Each part is at most INT_MAX, so the sum fits a
    // long long before the final clamp.
    const long long number = LeadingNumber(version, 0) * 1000000 + LeadingNumber(version, p + 1) * 1000 +
                             LeadingNumber(version, q + 1);
    Firmware = static_cast<int>(std::min<long long>(number, INT_MAX));
}
