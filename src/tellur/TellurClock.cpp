// The clock and run-time sequence commands.
#include "tellur/Tellur.h"

#include "tellur/ReplyText.h"

#include "data/LocalTime.h"
#include "data/NumberText.h"
#include "data/Stdsreallocale.h"

#include <algorithm>
#include <climits>

using namespace tellurtext;

// ---------------------------------------------------------------------------------------------
// cmdRTC

coTellur::cmdRTC::cmdRTC() : cmdBusy(DefaultTimeout) {}

int coTellur::cmdRTC::BuildRequest(std::string& request, bool& resend)
{
    if (Waiting)
        return cmdBusy::BuildRequest(request, resend);
    if (SetMode) {
        // Built anew on every resend, so that a time relative to the PC clock follows it. A time
        // without local time (before 1970) is an impossible request.
        const std::optional<std::tm> local = LocalTime(AbsoluteTime ? Time : Now() - Time);
        if (!local)
            throw InvalidSetting();
        FormatTm(request, "CLOCK %d,%m,%Y,%H,%M,%S\r", &*local);
    } else {
        request = "CLOCK\r";
    }
    if (Active)
        ShowEntry(SetMode ? peClockSet : peClockGet);
    return 1;
}

int coTellur::cmdRTC::ParseReply(std::string& line, int length, bool& resend)
{
    // The logger announces a clock change and answers when it is done; a time-out meanwhile
    // (which hands this line on again) only waits on.
    if (Contains(line, "// Changing")) {
        resend = false;
        return 1;
    }
    if (CheckBusyReply(line, length, resend, false))
        return 1;
    if (SetMode) {
        resend = !Contains(line, "OK");
        return resend ? 1 : 0;
    }
    const std::vector<std::string> fields = SplitAtCommas(line, 5);
    if (fields.size() < 5) {
        resend = true;
        return 1;
    }
    const int day = CTextToInt(fields[0]);
    const int month = CTextToInt(fields[1]);
    const int year = CTextToInt(fields[2]);
    const int hour = CTextToInt(fields[3]);
    const int minute = CTextToInt(fields[4]);
    // A clock that reads before 1970 counts as its start.
    const std::time_t logger = std::max<std::time_t>(MakeLocalTime(year, month, day, hour, minute, 0), 0);
    Offset = static_cast<int>(std::clamp<std::time_t>(Now() - logger, INT_MIN, INT_MAX));
    resend = false;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// cmdSequence

coTellur::cmdSequence::cmdSequence() : cmdBusy(DefaultTimeout) {}

int coTellur::cmdSequence::BuildRequest(std::string& request, bool& resend)
{
    if (Waiting)
        return cmdBusy::BuildRequest(request, resend);
    if (SetMode) {
        const std::string n = IntToString(Interval);
        const std::string memoryFull = Overwrite ? "L\r" : "H\r";
        switch (Range) {
        case 0: request = "SETUP_RUNTIME 0,0," + n + "," + memoryFull; break;
        case 1: request = "SETUP_RUNTIME 0," + n + ",0," + memoryFull; break;
        case 2: request = "SETUP_RUNTIME " + n + ",0,0," + memoryFull; break;
        default: throw InvalidSetting();
        }
    } else {
        request = "SETUP_RUNTIME\r";
    }
    if (Active)
        ShowEntry(SetMode ? peSequenceSet : peSequenceGet);
    return 1;
}

int coTellur::cmdSequence::ParseReply(std::string& line, int length, bool& resend)
{
    if (CheckBusyReply(line, length, resend, false))
        return 1;
    if (SetMode) {
        resend = !Contains(line, "OK");
        return resend ? 1 : 0;
    }
    const std::vector<std::string> fields = SplitAtCommas(line, 4);
    if (fields.size() < 4) {
        resend = true;
        return 1;
    }
    const int days = CTextToInt(fields[0]);
    const int hours = CTextToInt(fields[1]);
    const int minutes = CTextToInt(fields[2]);
    if (minutes >= 1) {
        Range = 0;
        Interval = minutes;
    } else if (hours >= 1) {
        Range = 1;
        Interval = hours;
    } else {
        Range = 2;
        Interval = days;
    }
    Overwrite = fields[3] == "L";
    resend = false;
    return 0;
}
