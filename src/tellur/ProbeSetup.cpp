/*
 * Checks a probe set-up before it reaches the logger and builds the message for a failed check.
 * CheckProbeSetup checks the certificate texts of probe 1, then of probe 2, and only then whether
 * any probe is logged; it returns the first fault it finds. ProbeTextFaultText and
 * ProbeSetupFaultText turn that fault into the texts the user sees.
 */
#include "tellur/ProbeSetup.h"

#include "platform/Cp1252.h"
#include "platform/FileText.h"
#include "platform/Strings.h"

namespace {

constexpr int kTextUnsendable = 10240;
constexpr int kTextNoProbe = 10017;
// The names of the texts, in eProbeText order.
constexpr int kTextNames[4] = {10241, 10242, 10243, 10244};

bool IsUnsendable(unsigned char byte)
{
    // The bytes refused are those below 0x20, DEL (0x7F), the double quote, and the bytes that
    // Windows-1252 leaves undefined.
    return byte < 0x20 || byte == 0x7F || byte == '"' || IsUndefinedCp1252(byte);
}

} // namespace

std::size_t FirstUnsendableByte(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsUnsendable(static_cast<unsigned char>(text[i])))
            return i;
    }
    return std::string_view::npos;
}

bool IsLoggedProbe(const rsProbe& probe, bool chosen)
{
    return chosen && probe.CertRr != 0.0 && probe.CertRc != 0.0 && probe.InitialThickness != 0.0 &&
           probe.Area != 0.0;
}

sProbeSetupFault CheckProbeTexts(const rsProbe& probe, int number)
{
    const std::pair<eProbeText, const std::string*> texts[] = {
        {eProbeText::ProbeType, &probe.ProbeType},
        {eProbeText::SerialNo, &probe.SerialNo},
        {eProbeText::TagNo, &probe.TagNo},
        {eProbeText::Description, &probe.Description},
    };
    // The texts are checked in the order ProbeType, SerialNo, TagNo, Description, and the first
    // text with an unsendable byte is the one reported.
    for (const auto& [kind, text] : texts) {
        if (FirstUnsendableByte(*text) != std::string_view::npos)
            return {sProbeSetupFault::eKind::Text, number, kind};
    }
    return {};
}

sProbeSetupFault CheckProbeSetup(const rsProbe& probe1, bool chosen1, const rsProbe& probe2, bool chosen2)
{
    if (const sProbeSetupFault fault = CheckProbeTexts(probe1, 1))
        return fault;
    if (const sProbeSetupFault fault = CheckProbeTexts(probe2, 2))
        return fault;
    // This check runs only after both probes' texts have passed, so a text fault is reported even
    // when no probe is logged.
    if (!IsLoggedProbe(probe1, chosen1) && !IsLoggedProbe(probe2, chosen2))
        return {sProbeSetupFault::eKind::NoProbeLogged};
    return {};
}

QString ProbeTextFaultText(const sProbeSetupFault& fault)
{
    // kTextNames is indexed by the value of eProbeText, so the two lists must keep the same order.
    const QString name = LoadStr(kTextNames[static_cast<int>(fault.Text)]);
    // "%0:s" receives the probe number and "%1:s" receives the text's name.
    return FormatIndexed(LoadStr(kTextUnsendable), {QString::number(fault.Probe), name});
}

std::string ProbeSetupFaultText(const sProbeSetupFault& fault)
{
    const std::string failure = LoadStrA(kTextNoProbe);
    // Any fault kind other than Text gives text 10017 in full.
    if (fault.Kind != sProbeSetupFault::eKind::Text)
        return failure;
    // The heading is the text up to its first CRLF, or the whole text when it has none.
    const std::string heading = failure.substr(0, failure.find("\r\n"));
    return heading + "\r\n\r\n" + ToCp1252(ProbeTextFaultText(fault));
}
