// The read command: read requests and measurement lines.
#include "tellur/Tellur.h"

#include "tellur/CheckedFormat.h"
#include "tellur/ReplyText.h"

#include "data/Tokenizer.h"
#include "platform/Strings.h"

using namespace tellurtext;

namespace {

// The failure of a line that is neither a reply word nor a measurement line.
coSerialLineDriver::cxCommandFailed ParseFailure(const std::string& line)
{
    return coSerialLineDriver::cxCommandFailed(LoadStrA(10013) + line);
}

// A reply word of the read: OK, WAIT or ERROR anywhere in the line.
bool IsReplyWord(const std::string& line)
{
    return Contains(line, "OK") || Contains(line, "WAIT") || Contains(line, "ERROR");
}

// The six measured values of one probe, in their order on the line.
bool ParseProbeValues(rsProbeMeasurement& m, std::string& line)
{
    bool parsed = true;
    for (double* value : {&m.Uac, &m.Iac, &m.Rr, &m.Rc, &m.Idc, &m.Edc})
        parsed = ParseDouble(*value, line, nullptr) && parsed;
    return parsed;
}

} // namespace

coTellur::cmdRead::cmdRead(unsigned mode, coTellur* owner) : cmdBusy(DefaultTimeout), Mode(mode), Owner(owner) {}

int coTellur::cmdRead::Prepare(coSerialLineDriver* driver, bool starting)
{
    cmdBusy::Prepare(driver, starting);
    CancelKeptOn = false;
    StoredLines.clear();
    RepeatsToDrop.clear();
    RequestDue = false;
    return 0;
}

int coTellur::cmdRead::BuildRequest(std::string& request, bool& resend)
{
    if (Waiting)
        return cmdBusy::BuildRequest(request, resend);
    PendingOks = 0;
    WaitSeen = false;
    RequestDue = false;
    RepeatsToDrop = StoredLines;
    BuildReadRequest(request);
    if (Active)
        ShowReadText(0);
    if (!CancelKeptOn)
        EnableCancel(false);
    return 1;
}

void coTellur::cmdRead::BuildReadRequest(std::string& request)
{
    switch (Mode) {
    case 0: request = "READ\r"; break;
    case 1:
        request = "READ_FIRST\r";
        ExpectedCount = 1;
        break;
    case 2: request = "READ_ALL\r"; break;
    case 3:
        request = "READ_LAST\r";
        ExpectedCount = 1;
        break;
    case 4: request = "READ_U\r"; break;
    case 5: request = "READ_U " + ReadTimeText(0) + "\r"; break;
    case 6: request = "READ_U " + ReadTimeText(From) + "\r"; break;
    case 7:
        request = "@READ_U " + ReadTimeText(From) + ";MARK " + ReadTimeText(MarkTime) + "\r";
        PendingOks = 1;
        break;
    case 8: request = "READ_U " + ReadTimeText(From) + " " + ReadTimeText(To) + "\r"; break;
    case 9:
        request = "@READ_U " + ReadTimeText(From) + " " + ReadTimeText(To) + ";MARK " + ReadTimeText(MarkTime) + "\r";
        PendingOks = 1;
        break;
    default: throw InvalidSetting();
    }
}

int coTellur::cmdRead::ParseReply(std::string& line, int length, bool& resend)
{
    if (length <= 0) {
        // A silent link stays cancellable, also while the request goes out again.
        EnableCancel(true);
        CancelKeptOn = true;
        if (RequestDue && !Waiting) {
            // Nothing more is on its way: the read is asked for again.
            resend = true;
            return 1;
        }
        if (WaitSeen) {
            // The logger said WAIT: a time-out only means it is still busy.
            resend = false;
            return 1;
        }
    } else {
        CancelKeptOn = false;
    }
    // While the handshake has a counting read, the logger may still be sending the read's
    // measurements: they are stored all the same.
    if (Waiting && length > 0 && IsCounting()) {
        StripLineFeed(line);
        if (!IsReplyWord(line) && TakeMeasurementLine(line)) {
            resend = false;
            return 1;
        }
    }
    const bool handshakeHadIt = Waiting;
    if (CheckBusyReply(line, length, resend, WaitSeen)) {
        // A busy marker, also after WAIT: the logger may have dropped the read. The handshake
        // gets its replies, and the request goes out again afterwards.
        if (IsCounting() && (handshakeHadIt || Waiting))
            RequestDue = true;
        if (Waiting)
            WaitSeen = false;
        return 1;
    }
    if (Mode == 1 || Mode == 3) {
        const int more = ParseSingle(line);
        resend = more == 1;
        return more;
    }
    return ParseCounted(line, resend);
}

// READ_FIRST and READ_LAST: one measurement line, or ERROR (EMPTY) and nothing. 0 done; 1 the
// request again.
int coTellur::cmdRead::ParseSingle(const std::string& line)
{
    if (Contains(line, "ERROR"))
        return Contains(line, "EMPTY") ? 0 : 1;
    if (ParseMeasurementLine(line))
        return 0;
    throw ParseFailure(line);
}

int coTellur::cmdRead::ParseCounted(const std::string& line, bool& resend)
{
    resend = false;
    if (Contains(line, "OK")) {
        EnableCancel(true);
        // An OK after the handshake had the read may be the handshake's own: the read has not
        // ended until its request went out again and was answered.
        if (RequestDue)
            return 1;
        if (PendingOks > 0) {
            --PendingOks;
            return 1;
        }
        return 0;
    }
    if (Contains(line, "WAIT")) {
        WaitSeen = true;
        if (Active)
            ShowEntry(peMeasuring);
        return 1;
    }
    if (Contains(line, "ERROR")) {
        EnableCancel(true);
        if (Contains(line, "EMPTY"))
            return 0;
        resend = !WaitSeen;
        return 1;
    }
    if (!TakeMeasurementLine(line)) {
        EnableCancel(true);
        throw ParseFailure(line);
    }
    return 1;
}

bool coTellur::cmdRead::TakeMeasurementLine(const std::string& line)
{
    if (const auto repeat = RepeatsToDrop.find(line); repeat != RepeatsToDrop.end() && repeat->second > 0) {
        --repeat->second;
        return true;
    }
    if (!ParseMeasurementLine(line))
        return false;
    ++StoredLines[line];
    if (Active && Driver) {
        Driver->Step(-1, -1);
        ++ReadCount;
        ShowReadText(ReadCount);
    }
    return true;
}

bool coTellur::cmdRead::ParseMeasurementLine(std::string line)
{
    bool parsed = true;
    // The data sets of an upload stay here until taken: only a counting read stores into them.
    coTellurACDFile* const data[2] = {IsCounting() ? Data1.get() : nullptr, IsCounting() ? Data2.get() : nullptr};
    const rsProbe* const refs[2] = {ProbeRef1, ProbeRef2};
    for (int p = 0; p < 2; ++p) {
        rsProbeMeasurement& values = LastValues[p];
        parsed = ParseProbeValues(values, line) && parsed;
        if (data[p])
            ComputeDerivedValues(values, data[p]->Probe, data[p]->Logger.MaxResistance);
        else if (refs[p])
            ComputeDerivedValues(values, *refs[p], OwnerMaxResistance());
    }
    parsed = ParseDateFields(LastInfo.Time, line) && parsed;
    parsed = ParseDouble(LastInfo.Power, line, nullptr) && parsed;
    parsed = ParseHex(LastInfo.Status, line, nullptr) && parsed;
    if (!parsed)
        return false;
    for (int p = 0; p < 2; ++p) {
        if (data[p])
            data[p]->Append(LastValues[p], LastInfo);
    }
    return true;
}

void coTellur::cmdRead::ShowReadText(int count) const
{
    const std::array<std::string, ProgressTextCount>& texts = ProgressTexts();
    if (ExpectedCount < 0)
        Show(FormatChecked(texts[peReading], {count}));
    else
        Show(FormatChecked(texts[peReadingOf], {count, ExpectedCount}));
}

void coTellur::cmdRead::EnableCancel(bool enable) const
{
    if (Owner)
        Owner->NotifyEnableCancel(enable);
}

double coTellur::cmdRead::OwnerMaxResistance() const
{
    return Owner ? Owner->Version.Logger.MaxResistance : kDefaultMaxResistance;
}
