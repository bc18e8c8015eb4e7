#include "data/Logger.h"

#include "data/NumberText.h"
#include "data/Tokenizer.h"

#include <string_view>

namespace {

// The smallest area, current and certificate resistance a quotient is formed with.
constexpr double kMinimum = 1e-6;
// The current at and above which the logger reports an overload, mA.
constexpr double kCurrentLimit = 999.999;

} // namespace

bool ComputeDerivedValues(rsProbeMeasurement& m, const rsProbe& probe, double maxResistance)
{
    // Comparisons with a NaN are false, so a missing operand leaves the quantity without value.
    const double area = probe.Area;

    // 1 mA/cm2 = 10 A/m2.
    m.Jac = (area >= kMinimum && !IsNoValue(m.Iac) && m.Iac < kCurrentLimit) ? (m.Iac / area) * 10 : NotANumber();
    m.Jdc = (area >= kMinimum && !IsNoValue(m.Idc) && m.Idc < kCurrentLimit) ? (10 * m.Idc) / area : NotANumber();

    // 1 V/mA x 1 cm2 = 0.1 Ohm m2. The area is not tested here.
    m.Rs = (!IsNoValue(m.Uac) && !IsNoValue(m.Iac) && m.Uac >= 0 && m.Iac >= kMinimum)
               ? ((m.Uac / m.Iac) * area) * 0.1
               : NotANumber();

    m.Thickness = (!IsNoValue(probe.CertRr) && !IsNoValue(probe.CertRc) && probe.CertRr >= kMinimum &&
                   m.Rc >= kMinimum && m.Rr < maxResistance && m.Rc < maxResistance)
                      ? ((probe.CertRc / probe.CertRr) * (m.Rr / m.Rc)) * probe.InitialThickness
                      : NotANumber();
    return true;
}

bool CheckLoggerModel(const std::string& typeText, double& maxResistance)
{
    // The type as an ACD file holds it, so that the file gives the same limit when read back.
    const std::string loggerType = QuotedText(typeText);
    maxResistance = kDefaultMaxResistance;
    const std::size_t model = loggerType.find("TEL-57");
    if (model == std::string::npos)
        return loggerType.find("Tellur") != std::string::npos;
    // Seven, not six: a "/" right after the model name is not the limit's.
    const std::size_t slash = loggerType.find('/', model + 7);
    if (slash != std::string::npos) {
        const double limit = CTextToDouble(std::string_view(loggerType).substr(slash + 1)) * 0.001;
        if (limit > 0 && limit <= kDefaultMaxResistance)
            maxResistance = limit;
    }
    return true;
}
