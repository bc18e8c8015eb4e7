#include "data/QuantityText.h"

#include "data/LocalTime.h"
#include "data/NumberText.h"
#include "data/Stdsreallocale.h"
#include "data/Stdstimelocale.h"

#include <cmath>

namespace {

const char kNoValue[] = "---";
const char kOverload[] = "OL";
const char kNoTime[] = "..-..-.. --:--";
const char kExportTimeFormat[] = "%d-%m-%Y %H:%M";
const char kLoggerOk[] = "logger ok";
const char kLoggerFault[] = "LOGGER FAULT:";
const char* const kStatusKeywords[] = {"AD0", "AD1", "AD2", "Power Weak", "EI2C", "EEPROM", "WI2C", "WATCH"};

// Limits of the logger's values.
constexpr double kCurrentLimit = 999.999;    // mA
constexpr double kDensityLimit = 99999.9;    // Jac A/m2, Rs Ohm m2
constexpr double kDcDensityLimit = 9999.9;   // Jdc A/m2
constexpr double kPotentialLimit = 100;      // Edc V
constexpr double kThicknessLimit = 9999.99;  // um
constexpr double kPowerLimit = 25.5;         // V

// How one measured quantity is shown and exported. The tests run in this order: no value, overload,
// number; `limit` is the resistance limit for the quantities that have one. Each test holds for the
// value or for the value as its export text gives it back (a value just below a limit may be
// written rounded to it), so that a file read back gives the same text.
struct sQuantity {
    const char* label;
    const char* unit;
    bool (*noValue)(double value, double limit);
    bool (*overload)(double value);
    int exportWidth;    // the export text is printf's "%#<exportWidth>.<exportDecimals>f"
    int exportDecimals;
    int precision;
    int digits;
    double scale;
    const char* exportedNoValue = ""; // what an export cell holds for no value
    double readBack = 1;              // the factor the readers apply to the exported number
};

bool NoValueOrNegative(double v, double)
{
    return IsNoValue(v) || v < 0;
}

bool NoValueOnly(double v, double)
{
    return IsNoValue(v);
}

bool NoValueNegativeOrAtLimit(double v, double limit)
{
    return IsNoValue(v) || v < 0 || v >= limit;
}

bool NoValueNegativeOrPowerLimit(double v, double)
{
    return IsNoValue(v) || v < 0 || v >= kPowerLimit;
}

// A constant holds a value only as a finite number above 0.
bool NotPositive(double v, double)
{
    return !(v > 0) || std::isinf(v);
}

bool Never(double)
{
    return false;
}

const sQuantity kUac = {"Uac", "V", NoValueOrNegative, [](double v) { return v >= kCurrentLimit; },
                        8, 5, 6, 2, 1};
const sQuantity kIac = {"Iac", "mA", NoValueOrNegative, [](double v) { return v >= kCurrentLimit; },
                        8, 5, 6, 2, 1};
const sQuantity kJac = {"Jac", "A/m\xB2", NoValueOrNegative, [](double v) { return v >= kDensityLimit; },
                        8, 4, 6, 0, 1};
const sQuantity kRs = {"Rs", "Ohm m\xB2", NoValueOrNegative, [](double v) { return v >= kDensityLimit; },
                       8, 4, 6, 3, 1};
const sQuantity kIdc = {"Idc", "mA", NoValueOnly,
                        [](double v) { return v >= kCurrentLimit || v <= -kCurrentLimit; }, 8, 5, 6, 3, 1};
const sQuantity kEdc = {"Edc", "V", NoValueOnly,
                        [](double v) { return v > kPotentialLimit || v < -kPotentialLimit; }, 8, 5, 6, 3, 1};
const sQuantity kJdc = {"Jdc", "A/m\xB2", NoValueOnly,
                        [](double v) { return v >= kDcDensityLimit || v < -kDcDensityLimit; }, 8, 5, 6, 3, 1};
const sQuantity kRr = {"Rr", "mOhm", NoValueNegativeOrAtLimit, Never, 8, 5, 6, 2, 1000, "", 0.001};
const sQuantity kRc = {"Rc", "mOhm", NoValueNegativeOrAtLimit, Never, 8, 5, 6, 2, 1000, "", 0.001};
const sQuantity kThickness = {"d", "\xB5m", NoValueOrNegative, [](double v) { return v >= kThicknessLimit; },
                              8, 5, 6, 2, 1};
const sQuantity kPower = {"Power", "V", NoValueNegativeOrPowerLimit, Never, 6, 1, 6, 1, 1};

// The probe constants: a value not greater than 0 is "---" in every text.
const sQuantity kArea = {"Area", "cm\xB2", NotPositive, Never, 9, 3, 7, 1, 1, kNoValue};
const sQuantity kInitialThickness = {"Initial Thickness d", "um", NotPositive, Never, 9, 3, 7, 0, 1, kNoValue};
const sQuantity kCertificateRr = {"Certificate Rr", "mOhm", NotPositive, Never, 9, 4, 7, 2, 1, kNoValue};
const sQuantity kCertificateRc = {"Certificate Rc", "mOhm", NotPositive, Never, 9, 4, 7, 2, 1, kNoValue};



std::string FormatQuantity(const sQuantity& q, double value, eTextKind kind, double limit = 0)
{
    if (kind == tkLabel)
        return q.label;
    if (kind == tkUnit)
        return q.unit;
    if (q.noValue(value, limit))
        return kind == tkExport ? q.exportedNoValue : kNoValue;
    // The infinities are caught by the tests on the value itself.
    std::string exported;
    double written = value;
    if (std::isfinite(value))
        written = AppendFixed(exported, value * q.scale, q.exportWidth, q.exportDecimals) * q.readBack;
    const double asWritten = written;
    if (q.noValue(asWritten, limit))
        return kind == tkExport ? q.exportedNoValue : kNoValue;
    if (q.overload(value) || q.overload(asWritten))
        return kind == tkExport ? "" : kOverload;
    if (kind == tkExport)
        return exported;
    std::string text;
    AppendLocaleReal(text, value * q.scale, q.precision, q.digits);
    return text;
}

// The export text of a time whose local time is local. A cell that can't be formatted keeps its
// place as "no time" (an empty cell would shift every later cell of the line when read back).
std::string ExportTimeText(const std::optional<std::tm>& local)
{
    std::string text;
    if (!local || FormatTm(text, kExportTimeFormat, &*local) == 0)
        text = kNoTime;
    return text;
}

// text becomes what follows the first occurrence of what; false (text unchanged) when there is none.
bool CutAfter(std::string_view& text, std::string_view what)
{
    const std::size_t at = text.find(what);
    if (at == std::string_view::npos)
        return false;
    text.remove_prefix(at + what.size());
    return true;
}

} // namespace

std::string FormatUac(const rsProbeMeasurement& m, eTextKind kind)
{
    return FormatQuantity(kUac, m.Uac, kind);
}

std::string FormatIac(const rsProbeMeasurement& m, eTextKind kind)
{
    return FormatQuantity(kIac, m.Iac, kind);
}

std::string FormatJac(const rsProbeMeasurement& m, eTextKind kind)
{
    return FormatQuantity(kJac, m.Jac, kind);
}

std::string FormatRs(const rsProbeMeasurement& m, eTextKind kind)
{
    return FormatQuantity(kRs, m.Rs, kind);
}

std::string FormatIdc(const rsProbeMeasurement& m, eTextKind kind)
{
    return FormatQuantity(kIdc, m.Idc, kind);
}

std::string FormatEdc(const rsProbeMeasurement& m, eTextKind kind)
{
    return FormatQuantity(kEdc, m.Edc, kind);
}

std::string FormatJdc(const rsProbeMeasurement& m, eTextKind kind)
{
    return FormatQuantity(kJdc, m.Jdc, kind);
}

std::string FormatThickness(const rsProbeMeasurement& m, eTextKind kind)
{
    return FormatQuantity(kThickness, m.Thickness, kind);
}

std::string FormatRr(const rsProbeMeasurement& m, eTextKind kind, double maxResistance)
{
    return FormatQuantity(kRr, m.Rr, kind, maxResistance);
}

std::string FormatRc(const rsProbeMeasurement& m, eTextKind kind, double maxResistance)
{
    return FormatQuantity(kRc, m.Rc, kind, maxResistance);
}

std::string FormatPower(const rsMeasurementInfo& info, eTextKind kind)
{
    return FormatQuantity(kPower, info.Power, kind);
}

std::string FormatMeasurementTime(const rsMeasurementInfo& info, eTextKind kind)
{
    if (kind == tkLabel)
        return "Date time";
    if (kind == tkUnit)
        return "";
    if (info.Time < 0)
        return kind == tkExport ? kNoTime : kNoValue;
    if (kind == tkExport)
        return ExportTimeText(LocalTime(info.Time));
    std::string text;
    AssignLocaleTime(text, info.Time);
    return text;
}

std::string FormatMeasurementTime(const rsMeasurementInfo& info, coLocalTimes& times)
{
    return info.Time < 0 ? kNoTime : ExportTimeText(times.Local(info.Time));
}

std::string FormatLoggerStatus(const rsMeasurementInfo& info, eTextKind kind)
{
    if (kind == tkLabel)
        return "Warning(s)";
    if (kind == tkUnit)
        return "";
    if (info.Status == 0)
        return kLoggerOk;
    std::string text = kLoggerFault;
    for (unsigned bit = 0; bit < 8; ++bit) {
        if (info.Status & (1u << bit)) {
            text.push_back(' ');
            text += kStatusKeywords[bit];
        }
    }
    return text;
}

std::string FormatProbeNumber(const rsProbe& probe, eTextKind kind)
{
    if (kind == tkLabel)
        return "Probe";
    if (kind == tkUnit)
        return "";
    if (probe.Number <= 0)
        return kNoValue;
    std::string text;
    FormatString(text, "%d", probe.Number);
    return text;
}

std::string FormatProbeArea(const rsProbe& probe, eTextKind kind)
{
    return FormatQuantity(kArea, probe.Area, kind);
}

std::string FormatInitialThickness(const rsProbe& probe, eTextKind kind)
{
    return FormatQuantity(kInitialThickness, probe.InitialThickness, kind);
}

std::string FormatCertificateRr(const rsProbe& probe, eTextKind kind)
{
    return FormatQuantity(kCertificateRr, probe.CertRr, kind);
}

std::string FormatCertificateRc(const rsProbe& probe, eTextKind kind)
{
    return FormatQuantity(kCertificateRc, probe.CertRc, kind);
}

bool ParseLoggerStatus(rsMeasurementInfo& info, std::string_view& text)
{
    info.Status = 0;
    if (text.find(kLoggerOk) != std::string_view::npos)
        return true;
    if (!CutAfter(text, kLoggerFault))
        return false;
    // The blank the formatter writes after the marker.
    text.remove_prefix(text.empty() ? 0 : 1);
    for (unsigned bit = 0; bit < 8; ++bit)
        if (CutAfter(text, kStatusKeywords[bit]))
            info.Status |= 1u << bit;
    return true;
}

bool ParseLoggerStatus(rsMeasurementInfo& info, std::string& text)
{
    std::string_view rest(text);
    const bool read = ParseLoggerStatus(info, rest);
    text.erase(0, text.size() - rest.size());
    return read;
}
