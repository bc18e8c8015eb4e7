// The texts of every quantity of the logger data: the screen text in the active language, the
// fixed export text of files and logger commands, the label and the unit. Windows-1252 bytes
// ("A/m\xB2", "\xB5m").
#pragma once

#include "data/Logger.h"

#include <string>
#include <string_view>

class coLocalTimes;

enum eTextKind {
    tkDisplay = 0, // screen text: "---" for no value, "OL" for overload
    tkExport = 1,  // fixed text, "." as decimal point; empty for no value and overload
    tkLabel = 2,
    tkUnit = 3,
};

std::string FormatUac(const rsProbeMeasurement& m, eTextKind kind);
std::string FormatIac(const rsProbeMeasurement& m, eTextKind kind);
std::string FormatJac(const rsProbeMeasurement& m, eTextKind kind);
std::string FormatRs(const rsProbeMeasurement& m, eTextKind kind);
std::string FormatIdc(const rsProbeMeasurement& m, eTextKind kind);
std::string FormatEdc(const rsProbeMeasurement& m, eTextKind kind);
std::string FormatJdc(const rsProbeMeasurement& m, eTextKind kind);
std::string FormatThickness(const rsProbeMeasurement& m, eTextKind kind);
// Rr and Rc in mOhm; at or above maxResistance (Ohm) they have no value.
std::string FormatRr(const rsProbeMeasurement& m, eTextKind kind, double maxResistance);
std::string FormatRc(const rsProbeMeasurement& m, eTextKind kind, double maxResistance);

std::string FormatMeasurementTime(const rsMeasurementInfo& info, eTextKind kind);
// The export text of the time with the conversions of one file (the same text).
std::string FormatMeasurementTime(const rsMeasurementInfo& info, coLocalTimes& times);
std::string FormatPower(const rsMeasurementInfo& info, eTextKind kind);
// "logger ok", or "LOGGER FAULT:" and the keyword of each set bit 0 to 7, each after a blank.
std::string FormatLoggerStatus(const rsMeasurementInfo& info, eTextKind kind);

std::string FormatProbeNumber(const rsProbe& probe, eTextKind kind);
std::string FormatProbeArea(const rsProbe& probe, eTextKind kind);
std::string FormatInitialThickness(const rsProbe& probe, eTextKind kind);
std::string FormatCertificateRr(const rsProbe& probe, eTextKind kind);
std::string FormatCertificateRc(const rsProbe& probe, eTextKind kind);

// Reads the fault bits of a status text as FormatLoggerStatus writes it into info.Status; text is
// consumed. False only when text holds neither "logger ok" nor "LOGGER FAULT:".
bool ParseLoggerStatus(rsMeasurementInfo& info, std::string& text);
bool ParseLoggerStatus(rsMeasurementInfo& info, std::string_view& text);
