// How the Tarvos program reads the logger's reply lines, for the simulator's tests: a reply format is
// right when these rules take it the way the program needs. Measurement lines and the read mark go
// through the program's own tokenizer (data/Tokenizer.h); the rules of the logger commands, which
// live beside the protocol, are restated here with the C library's conversions in the C locale.
#pragma once

#include <array>
#include <ctime>
#include <string>
#include <vector>

namespace programparsing {

struct MeasurementLine {
    std::array<std::array<double, 6>, 2> values{};
    time_t time = 0;
    double power = 0;
    unsigned status = 0;
};
// The 19 tokens of a measurement line, read as the read command reads them (ParseDouble,
// ParseDateFields, ParseHex); false when any is missing or out of range.
bool ParseMeasurementLine(const std::string& line, MeasurementLine& out);

// A plain cut at commas into at most max fields; the last runs to the next comma or the end.
std::vector<std::string> CommaFields(const std::string& line, size_t max);
// The eight fields of a probe certificate line, cut at commas outside double quotes.
std::vector<std::string> CertificateFields(const std::string& line);
// A quoted reply text: first and last character dropped, then blanks at both ends.
std::string QuotedText(const std::string& line);
// A quoted field of a certificate line: first and last character dropped (empty below two).
std::string QuotedField(const std::string& field);
// The firmware number a*1000000 + b*1000 + c of a VERSION_DATE text.
int FirmwareNumber(const std::string& text);
// The resistance limit of a TYPE text: 0.64 unless "TEL-57" ... "/n" gives 0 < n/1000 <= 0.64.
double MaxResistance(const std::string& type);

long Atol(const std::string& text);
double Atof(const std::string& text);

} // namespace programparsing
