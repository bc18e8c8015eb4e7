// The main window's Ostra command objects and command lists, the firmware number of the connected
// unit and the rule that picks the settings and schedule entries a firmware knows.
#pragma once

#include "ostra/ModemConnection.h"

#include <string>

class TSettingsModel;

// Firmware numbers (a.b.c as a*1000000 + b*1000 + c) that the Ostra actions test.
constexpr int kFirmwareTimeSync = 1000005;      // the time-synchronisation entry
constexpr int kFirmwarePowerProfile = 1000007;  // the power limits
constexpr int kFirmwareStatusPhones = 1000009;  // phone numbers and the status dialog's queries
constexpr int kFirmwareClockAtOnce = 1001000;   // a new clock takes effect without a reboot

class TOstraLists {
public:
    explicit TOstraLists(TSettingsModel& model);
    TOstraLists(const TOstraLists&) = delete;
    TOstraLists& operator=(const TOstraLists&) = delete;

    // Empties GetList and SetList and fills them for firmware: the status first in the get list,
    // GSM_Pin first in the set list without any test, then every further setting the firmware
    // knows (get when its flags say get, set when they say set), the status and data schedule
    // entries, and from 1.0.5 the time-synchronisation entry; the schedule actions are put back.
    void BuildCmdLists(int firmware);
    // Firmware from a version text "a.b.c" (leading digits of each part, 0 when none); a text with
    // fewer than two dots leaves it as it was.
    void ParseFirmware(const std::string& version);

    int Firmware = 0;

    TModemConnection::ModemCmd Quit{"00QUIT", 0};
    TModemConnection::ModemCmd Reset{"00RESET", 0};
    TModemConnection::ModemCmd Load{"02LOAD", 2};
    TModemConnection::ModemCmd Save{"02SAVE", 2};
    TModemConnection::ModemCmd On{"01ON", 1};
    TModemConnection::ModemCmd Off{"01OFF", 1};

    TModemConnection::CmdList LoadList;
    TModemConnection::CmdList SaveList;
    TModemConnection::CmdList StartList;
    TModemConnection::CmdList StopList;
    TModemConnection::CmdList StatusList;
    TModemConnection::CmdList SetTimeList;
    TModemConnection::CmdList PhoneGetList;
    TModemConnection::CmdList PhoneSetList;
    TModemConnection::CmdList GetList;
    TModemConnection::CmdList SetList;

private:
    TSettingsModel& Model;
};
