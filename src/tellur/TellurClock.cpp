// The clock and run-time sequence commands.
#include "tellur/Tellur.h"

#include "tellur/ReplyText.h"

#include "data/LocalTime.h"
#include "data/NumberText.h"
#include "data/Stdsreallocale.h"

#include <algorithm>
#include <climits>

using namespace tellurtext;

namespace {

// A count of days, hours or minutes as the run-time reply gives it; INT_MAX is where a number too
// long for an int ends up (CTextToInt saturates).
bool IsIntervalCount(int count)
{
    return count >= 0 && count < INT_MAX;
}

} // namespace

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
    const int day = fields.size() == 5 ? CTextToInt(fields[0]) : 0;
    const int month = fields.size() == 5 ? CTextToInt(fields[1]) : 0;
    const int year = fields.size() == 5 ? CTextToInt(fields[2]) : 0;
    const int hour = fields.size() == 5 ? CTextToInt(fields[3]) : 0;
    const int minute = fields.size() == 5 ? CTextToInt(fields[4]) : 0;
    // Too few fields, or a field that no clock reads: the request again.
    if (!IsReadableLocalTime(year, month, day, hour, minute)) {
        resend = true;
        return 1;
    }
    // A clock that reads before 1970 UTC (early on 1 January 1970 east of Greenwich) counts as its
    // start.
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
    const int days = fields.size() == 4 ? CTextToInt(fields[0]) : -1;
    const int hours = fields.size() == 4 ? CTextToInt(fields[1]) : -1;
    const int minutes = fields.size() == 4 ? CTextToInt(fields[2]) : -1;
    // Too few fields, or a count that is negative or too long for a number: the request again.
    if (!IsIntervalCount(days) || !IsIntervalCount(hours) || !IsIntervalCount(minutes)) {
        resend = true;
        return 1;
    }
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
