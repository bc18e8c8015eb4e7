/*
 * Restates how reply lines are cut and converted, for the simulator's tests. Measurement lines go
 * through the tokenizer's ParseDouble, ParseDateFields and ParseHex, token by token in the order
 * the line holds them, all working on one copy of the line. The command replies are cut at commas
 * by CommaFields or CertificateFields and unwrapped by QuotedText and QuotedField. FirmwareNumber
 * and MaxResistance turn text into numbers through Atol and Atof. These wrap the C library's atol
 * and atof, so they read only a leading number and give 0 when there is none.
 */
#include "ProgramParsing.h"

#include "data/Tokenizer.h"

#include <cstdlib>

namespace programparsing {

namespace {

// Only space characters are stripped, not tabs. A text of nothing but blanks comes back as one
// space, which keeps it apart from the empty text, and the empty text comes back empty.
std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return text.empty() ? text : " ";
    // Example: for "  ab  " first is 2 and the last non-blank is at 3, so the substring from 2 of
    // length 2 gives "ab".
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

// Every token is tried even after one fails, because the call stands before && ok, so ok reports
// any failure while out is filled as far as the line allows. The values fill probe 0 and then
// probe 1, six each, followed by the time, the power and the hexadecimal status.
bool ParseMeasurementLine(const std::string& text, MeasurementLine& out)
{
    std::string line = text;
    bool ok = true;
    for (auto& probe : out.values) {
        for (double& value : probe)
            ok = ParseDouble(value, line, nullptr) && ok;
    }
    ok = ParseDateFields(out.time, line) && ok;
    ok = ParseDouble(out.power, line, nullptr) && ok;
    return ParseHex(out.status, line, nullptr) && ok;
}

// With max 0 the result is empty, and an empty line gives one empty field. Once max fields are
// taken, the text after the last comma cut is dropped. Example: "a,b,c" with max 2 gives "a" and
// "b", and "a," gives "a" and "".
std::vector<std::string> CommaFields(const std::string& line, size_t max)
{
    std::vector<std::string> fields;
    size_t start = 0;
    while (fields.size() < max) {
        const size_t comma = line.find(',', start);
        fields.push_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return fields;
}

// Double quotes flip quoted and stay part of their field. i runs one past the end so that the last
// field is pushed there. At most eight fields are taken. Example: 2,"a, b" gives 2 and "a, b" with
// its quotes.
std::vector<std::string> CertificateFields(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    bool quoted = false;
    for (size_t i = 0; i <= line.size() && fields.size() < 8; ++i) {
        if (i < line.size() && line[i] == '"')
            quoted = !quoted;
        if (i == line.size() || (line[i] == ',' && !quoted)) {
            fields.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    return fields;
}

std::string QuotedText(const std::string& line)
{
    // The two ends are dropped whatever characters they are, and Trim then turns an inside of only
    // blanks into a single space.
    return Trim(line.size() < 2 ? std::string() : line.substr(1, line.size() - 2));
}

std::string QuotedField(const std::string& field)
{
    return field.size() < 2 ? std::string() : field.substr(1, field.size() - 2);
}

int FirmwareNumber(const std::string& text)
{
    const size_t p1 = text.find('.');
    // No dot, or a text of ten characters or fewer, gives 0.
    if (p1 == std::string::npos || text.size() <= 10)
        return 0;
    // a is read from position 10 up to the first dot, and atol skips leading blanks. Example: in
    // "SW VERSION 4.2" position 10 is the blank before 4, so number is 4000000.
    int number = static_cast<int>(Atol(text.substr(10, p1 - 10))) * 1000000;
    const size_t p2 = text.find('.', p1 + 1);
    // With only one dot the result is a*1000000, as in 4000000 above.
    if (p2 == std::string::npos)
        return number;
    // atol stops at the second dot, so only b is read here and multiplied by 1000.
    number += static_cast<int>(Atol(text.substr(p1 + 1))) * 1000;
    const size_t p3 = text.find_first_not_of("0123456789-", p2 + 1);
    if (p3 == std::string::npos)
        return number;
    return number + static_cast<int>(Atol(text.substr(p2 + 1)));
}

double MaxResistance(const std::string& type)
{
    const size_t p = type.find("TEL-57");
    if (p == std::string::npos)
        return 0.64;
    // The slash is searched for from seven characters past the start of "TEL-57", so one
    // character, such as the blank in "TEL-57 /500", must come between. That text gives 500*0.001
    // = 0.5, while "TEL-57/500" finds no slash and gives 0.64.
    const size_t slash = type.find('/', p + 7);
    if (slash == std::string::npos)
        return 0.64;
    const double limit = Atof(type.substr(slash + 1)) * 0.001;
    // Zero, a negative or unreadable number (atof gives 0), or anything above 0.64 falls back to
    // 0.64. Example: "/900" gives 0.9 and so 0.64.
    return limit > 0 && limit <= 0.64 ? limit : 0.64;
}

long Atol(const std::string& text)
{
    return std::atol(text.c_str());
}

double Atof(const std::string& text)
{
    // atof takes its decimal point from the process's current locale.
    return std::atof(text.c_str());
}

} // namespace programparsing
