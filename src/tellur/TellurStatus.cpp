// The status and version commands.
#include "tellur/Tellur.h"

#include "tellur/CheckedFormat.h"
#include "tellur/ReplyText.h"

#include "data/NumberText.h"
#include "platform/Strings.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

using namespace tellurtext;

namespace {

int Saturated(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

// A logger text: the reply without the quotes around it, blanks trimmed.
std::string LoggerText(const std::string& line)
{
    std::string text = Unquoted(line);
    coTellur::Trim(text);
    return text;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// cmdStatus

coTellur::cmdStatus::cmdStatus() : cmdBusy(DefaultTimeout) {}

int coTellur::cmdStatus::Prepare(coSerialLineDriver* driver, bool starting)
{
    cmdBusy::Prepare(driver, starting);
    LeavingTestMode = starting && TestModeOn;
    Step = LeavingTestMode ? 3 : 0;
    return 0;
}

int coTellur::cmdStatus::BuildRequest(std::string& request, bool& resend)
{
    if (Waiting)
        return cmdBusy::BuildRequest(request, resend);
    static const char* const requests[] = {"STATUS\r", "SET_TESTMODE_ON\r", "TEST DCIN\r", "SET_TESTMODE_OFF\r"};
    request = requests[std::clamp(Step, 0, 3)];
    if (Step == 1)
        TestModeOn = true;
    if (Active)
        ShowEntry(peStatus);
    return 1;
}

int coTellur::cmdStatus::ParseReply(std::string& line, int length, bool& resend)
{
    if (CheckBusyReply(line, length, resend, false))
        return 1;
    switch (Step) {
    case 0: {
        if (Contains(line, "ERROR"))
            break;
        const std::vector<std::string> fields = SplitAtCommas(line, 8);
        auto field = [&](size_t i) { return i < fields.size() ? CTextToInt(fields[i]) : 0; };
        TotalCount = field(0);
        NewCount = field(1);
        FreeCount = Saturated(std::int64_t{field(2)} - TotalCount);
        Step = 1;
        break;
    }
    case 1:
        if (Contains(line, "OK"))
            Step = 2;
        break;
    case 2:
        SupplyVoltage = CTextToDouble(line);
        Step = 3;
        break;
    default:
        if (Contains(line, "OK")) {
            TestModeOn = false;
            Step = 0;
            if (std::exchange(LeavingTestMode, false))
                break; // now the status read itself
            resend = false;
            return 0;
        }
        break;
    }
    resend = true;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// cmdVersion

coTellur::cmdVersion::cmdVersion() : cmdBusy(DefaultTimeout) {}

int coTellur::cmdVersion::Prepare(coSerialLineDriver* driver, bool starting)
{
    cmdBusy::Prepare(driver, starting);
    Step = 0;
    return 0;
}

int coTellur::cmdVersion::BuildRequest(std::string& request, bool& resend)
{
    if (Waiting)
        return cmdBusy::BuildRequest(request, resend);
    static const char* const requests[] = {"TYPE\r", "VERSION\r", "VERSION_DATE\r"};
    request = requests[std::clamp(Step, 0, 2)];
    if (Active)
        ShowEntry(peVersion);
    return 1;
}

int coTellur::cmdVersion::ParseReply(std::string& line, int length, bool& resend)
{
    if (CheckBusyReply(line, length, resend, false))
        return 1;
    resend = false;
    if (Contains(line, "ERROR")) {
        resend = true;
        return 1;
    }
    if (Step == 0 || Step == 1) {
        if (line.size() < 3) {
            resend = true;
            return 1;
        }
        if (Step == 0)
            return ParseType(LoggerText(line), resend);
        Logger.SerialNo = LoggerText(line);
        Step = 2;
        resend = true;
        return 1;
    }
    if (line.size() >= 3) {
        Logger.Firmware = LoggerText(line);
        FirmwareNumber = FirmwareNumberOf(Logger.Firmware);
    }
    Step = 0;
    return 0;
}

// The model check and the resistance limit of the type text: "TEL-57", then after a gap of at
// least one character "/" and the limit in mOhm; or "Tellur" with the default limit.
int coTellur::cmdVersion::ParseType(const std::string& text, bool& resend)
{
    Logger.LoggerType = text;
    if (!CheckLoggerModel(text, Logger.MaxResistance))
        throw cxCommandFailed(FormatChecked(LoadStrA(10065), {text}));
    Step = 1;
    resend = true;
    return 1;
}

// a.b.c of a version text whose first ten characters are a prefix such as "SW VERSION": a is
// read from the eleventh character on, b after the first ".", and c after the second only when
// something other than digits and "-" follows it. A text too short for the prefix holds no
// version.
int coTellur::cmdVersion::FirmwareNumberOf(const std::string& text)
{
    constexpr size_t prefix = 10;
    const size_t p1 = text.find('.');
    if (p1 == std::string::npos || text.size() <= prefix)
        return 0;
    const std::string_view view(text);
    std::int64_t number = std::int64_t{CTextToInt(view.substr(prefix, p1))} * 1000000;
    const size_t p2 = text.find('.', p1 + 1);
    if (p2 != std::string::npos) {
        number += std::int64_t{CTextToInt(view.substr(p1 + 1, p2 - p1 - 1))} * 1000;
        const size_t p3 = text.find_first_not_of("0123456789-", p2 + 1);
        if (p3 != std::string::npos)
            number += CTextToInt(view.substr(p2 + 1));
    }
    return Saturated(number);
}
