// The probe set-up command.
#include "tellur/Tellur.h"

#include "tellur/ProbeSetup.h"
#include "tellur/ReplyText.h"

#include "data/NumberText.h"
#include "data/QuantityText.h"
#include "data/Stdsreallocale.h"
#include "platform/Strings.h"

using namespace tellurtext;

namespace {

// Refuses a probe set-up whose texts would break the request (or that logs no probe), before
// anything of it is written.
void ThrowOnFault(const sProbeSetupFault& fault)
{
    if (fault)
        throw coSerialLineDriver::cxCommandFailed(ProbeSetupFaultText(fault));
}

} // namespace

coTellur::cmdProbe::cmdProbe() : cmdBusy(DefaultTimeout) {}

int coTellur::cmdProbe::Prepare(coSerialLineDriver* driver, bool starting)
{
    cmdBusy::Prepare(driver, starting);
    // Every run begins at Step 0, the SETUP_LOGPROBE request. Steps 1 and 2 address probe 1 and
    // probe 2.
    Step = 0;
    return 0;
}

int coTellur::cmdProbe::BuildRequest(std::string& request, bool& resend)
{
    if (Waiting)
        return cmdBusy::BuildRequest(request, resend);
    if (SetMode) {
        BuildSetRequest(request);
    } else {
        static const char* const requests[] = {"SETUP_LOGPROBE\r", "SETUP_PROBE 1\r", "SETUP_PROBE 2\r"};
        // Any Step other than 1 or 2 falls back to the log-probe query.
        request = requests[Step == 1 || Step == 2 ? Step : 0];
    }
    // The entry is shown only at Step 0, once per run rather than once per probe.
    if (Active && Step == 0)
        ShowEntry(SetMode ? peProbeSet : peProbeGet);
    return 1;
}

void coTellur::cmdProbe::BuildSetRequest(std::string& request)
{
    // In set mode, Step 0 sends the log-probe choice and Steps 1 and 2 send each probe's
    // certificate.
    if (Step == 1 || Step == 2) {
        const rsProbe& probe = Step == 1 ? Probe1 : Probe2;
        ThrowOnFault(CheckProbeTexts(probe, Step));
        FormatString(request, "SETUP_PROBE %d,\"%s\",%s,%s,%s,%s,\"%s\",\"%s\",\"%s\"\r", Step,
                     probe.ProbeType.c_str(), FormatCertificateRr(probe, tkExport).c_str(),
                     FormatCertificateRc(probe, tkExport).c_str(), FormatInitialThickness(probe, tkExport).c_str(),
                     FormatProbeArea(probe, tkExport).c_str(), probe.SerialNo.c_str(), probe.TagNo.c_str(),
                     probe.Description.c_str());
        return;
    }
    // Both certificates go out in every set run, so both are checked before the first request.
    ThrowOnFault(CheckProbeSetup(Probe1, Probe1Logged, Probe2, Probe2Logged));
    // A probe whose certificate can't be complete is not logged.
    Probe1Logged = IsLoggedProbe(Probe1, Probe1Logged);
    Probe2Logged = IsLoggedProbe(Probe2, Probe2Logged);
    // Both flags give "1,2", probe 1 alone gives "1", and every other case names probe 2.
    request = Probe1Logged && Probe2Logged ? "SETUP_LOGPROBE 1,2\r" : Probe1Logged ? "SETUP_LOGPROBE 1\r" : "SETUP_LOGPROBE 2\r";
}

int coTellur::cmdProbe::ParseReply(std::string& line, int length, bool& resend)
{
    // A probe text may hold a busy marker or ERROR; only the line outside its quotes counts.
    if (CheckBusyReplyOutsideQuotes(line, length, resend))
        return 1;
    resend = false;
    if (SetMode)
        return ParseSetReply(line, resend);
    if (Step == 1 || Step == 2)
        return ParseCertificate(line, resend);
    return ParseLogProbeReply(line, resend);
}

int coTellur::cmdProbe::ParseSetReply(const std::string& line, bool& resend)
{
    // Each OK advances one step: 0 to 1, 1 to 2, and past 2 the run ends with Step reset to 0. A
    // reply without OK sends the same step's request again.
    if (Contains(line, "OK")) {
        ++Step;
        if (Step > 2) {
            Step = 0;
            return 0;
        }
    }
    resend = true;
    return 1;
}

int coTellur::cmdProbe::ParseLogProbeReply(const std::string& line, bool& resend)
{
    // A three-character reply logs both probes, and a one-character reply names one probe. Any
    // other length leaves Step unchanged, so the same request goes out again.
    if (line.size() == 3) {
        Step = 1;
        Probe1Logged = Probe2Logged = true;
    } else if (line.size() == 1) {
        if (line != "1" && line != "2")
            throw cxCommandFailed(LoadStrA(10016) + line);
        Step = 1;
        Probe1Logged = line == "1";
        Probe2Logged = line == "2";
    }
    // resend is true on every path here. From Step 1 the next request asks for probe 1's
    // certificate, even when only probe 2 is logged.
    resend = true;
    return 1;
}

// "type",Rr,Rc,d0,area,"serial","tag","description", split at commas outside the quotes; fields
// missing from a short line are empty.
int coTellur::cmdProbe::ParseCertificate(const std::string& line, bool& resend)
{
    // A reply with ERROR outside the quotes, or shorter than 19 characters, asks again for the
    // same probe.
    if (Contains(OutsideQuotes(line), "ERROR") || line.size() < 19) {
        resend = true;
        return 1;
    }
    std::string fields[8];
    size_t start = 0;
    for (std::string& field : fields) {
        // After a last field with no comma, start becomes line.size() + 1. The loop then stops and
        // the fields after it stay empty.
        if (start > line.size())
            break;
        const unsigned comma = FindNextComma(line, static_cast<unsigned>(start));
        // FindNextComma returns -1 as unsigned when no comma lies outside the quotes, so the field
        // runs to the end of the line.
        const size_t end = comma == static_cast<unsigned>(-1) ? line.size() : comma;
        field = line.substr(start, end - start);
        start = end + 1;
    }
    rsProbe& probe = Step == 1 ? Probe1 : Probe2;
    probe.Number = Step;
    probe.ProbeType = Unquoted(fields[0]);
    probe.CertRr = CTextToDouble(fields[1]);
    probe.CertRc = CTextToDouble(fields[2]);
    probe.InitialThickness = CTextToDouble(fields[3]);
    probe.Area = CTextToDouble(fields[4]);
    probe.SerialNo = Unquoted(fields[5]);
    probe.TagNo = Unquoted(fields[6]);
    probe.Description = Unquoted(fields[7]);
    // Probe 1's certificate leads to the request for probe 2. Probe 2's certificate ends the
    // command with Step back at 0.
    if (Step == 1) {
        Step = 2;
        resend = true;
        return 1;
    }
    Step = 0;
    return 0;
}
