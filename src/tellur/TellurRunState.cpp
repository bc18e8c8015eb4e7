// The start, stop, clear and mark commands.
#include "tellur/Tellur.h"

#include "tellur/ReplyText.h"

#include "data/LocalTime.h"
#include "data/Stdsreallocale.h"
#include "data/Tokenizer.h"

using namespace tellurtext;

namespace {

// The reply of start, stop and clear: OK ends the command, anything else repeats the request.
int ParseOkReply(const std::string& line, bool& resend)
{
    resend = !Contains(line, "OK");
    return resend ? 1 : 0;
}

// "d,m,Y,H,M" of a time to the minute, local; a time without local time gives the PC's time.
std::string MinuteText(const char* format, std::time_t t, std::time_t now)
{
    const std::tm local = LocalTimeOr(t, now);
    std::string text;
    FormatTm(text, format, &local);
    return text;
}

// "d,m,Y,H,M" of a time to the minute, local; a time without local time is an impossible request.
std::string StartTimeText(const char* format, std::time_t t)
{
    const std::optional<std::tm> local = LocalTime(t);
    if (!local)
        throw InvalidSetting();
    std::string text;
    FormatTm(text, format, &*local);
    return text;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// cmdStart

coTellur::cmdStart::cmdStart() : cmdBusy(DefaultTimeout) {}

int coTellur::cmdStart::BuildRequest(std::string& request, bool& resend)
{
    if (Waiting)
        return cmdBusy::BuildRequest(request, resend);
    switch (Mode) {
    case 0: request = "START\r"; break;
    case 1: request = "START_NOW\r"; break;
    case 2: request = "START_FAST\r"; break;
    case 3:
        request = StartTimeText("START %d,%m,%Y,%H,%M\r", AbsoluteTime ? Time : Now() - Time);
        break;
    default: throw InvalidSetting();
    }
    if (Active)
        ShowEntry(peStarting);
    return 1;
}

int coTellur::cmdStart::ParseReply(std::string& line, int length, bool& resend)
{
    if (CheckBusyReply(line, length, resend, false))
        return 1;
    const int more = ParseOkReply(line, resend);
    // The fast check has begun; the next command follows a moment later.
    if (more == 0 && Mode == 2)
        Pause(100);
    return more;
}

// ---------------------------------------------------------------------------------------------
// cmdStop

coTellur::cmdStop::cmdStop() : cmdBusy(DefaultTimeout) {}

int coTellur::cmdStop::BuildRequest(std::string& request, bool& resend)
{
    if (Waiting)
        return cmdBusy::BuildRequest(request, resend);
    switch (Mode) {
    case 0: request = "STOP\r"; break;
    case 1: request = "STOP_NOW\r"; break;
    default: throw InvalidSetting();
    }
    if (Active)
        ShowEntry(peStopping);
    return 1;
}

int coTellur::cmdStop::ParseReply(std::string& line, int length, bool& resend)
{
    if (CheckBusyReply(line, length, resend, false))
        return 1;
    return ParseOkReply(line, resend);
}

// ---------------------------------------------------------------------------------------------
// cmdClear

coTellur::cmdClear::cmdClear() : cmdBusy(DefaultTimeout) {}

int coTellur::cmdClear::BuildRequest(std::string& request, bool& resend)
{
    if (Waiting)
        return cmdBusy::BuildRequest(request, resend);
    request = All ? "CLEAR_ALL\r" : "CLEAR_FIRST\r";
    if (Active)
        ShowEntry(All ? peClearAll : peClearFirst);
    return 1;
}

int coTellur::cmdClear::ParseReply(std::string& line, int length, bool& resend)
{
    if (CheckBusyReply(line, length, resend, false))
        return 1;
    return ParseOkReply(line, resend);
}

// ---------------------------------------------------------------------------------------------
// cmdMark

coTellur::cmdMark::cmdMark(cmdVersion* version) : cmdBusy(DefaultTimeout), Version(version) {}

int coTellur::cmdMark::BuildRequest(std::string& request, bool& resend)
{
    if (Waiting)
        return cmdBusy::BuildRequest(request, resend);
    constexpr int firstWithMark = 4003000;
    if (!Version || Version->FirmwareNumber < firstWithMark) {
        // Older firmware knows no mark: a plain OK keeps the list's shape.
        request = "OK\r";
        ExpectOk = 1;
        return 1;
    }
    if (MarkTime == 0) {
        request = "MARK\r";
        ExpectOk = 0;
    } else {
        request = MinuteText("MARK %d,%m,%Y,%H,%M\r", MarkTime, Now());
        ExpectOk = 1;
    }
    if (Active)
        ShowEntry(MarkTime == 0 ? peMarkGet : peMarkSet);
    return 1;
}

int coTellur::cmdMark::ParseReply(std::string& line, int length, bool& resend)
{
    if (CheckBusyReply(line, length, resend, false))
        return 1;
    if (ExpectOk == 1 && Contains(line, "OK")) {
        resend = false;
        return 0;
    }
    std::string fields = line;
    if (ExpectOk == 0 && ParseOptionalDateFields(MarkTime, fields)) {
        resend = false;
        return 0;
    }
    ShowNextRotatingText(ReplyCount);
    resend = true;
    return 1;
}
