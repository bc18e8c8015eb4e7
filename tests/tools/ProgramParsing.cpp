#include "ProgramParsing.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace programparsing {

namespace {

bool IsSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool InRange(long value, long lo, long hi)
{
    return value >= lo && value <= hi;
}

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return text.empty() ? text : " ";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

bool NextToken(std::string& token, std::string& line)
{
    if (line.empty())
        return false;
    size_t start = 0;
    while (start < line.size() && IsSpace(line[start]))
        ++start;
    line.erase(0, start);
    if (line.empty()) {
        token.clear();
        return true;
    }
    size_t end = 1;
    while (end < line.size() && line[end] != ',' && line[end] != '}' && !IsSpace(line[end]))
        ++end;
    token = line.substr(0, end);
    const bool dropComma = end < line.size() && line[end] == ',' && end + 1 < line.size();
    line.erase(0, dropComma ? end + 1 : end);
    return true;
}

bool ParseDouble(double& value, std::string& line)
{
    std::string token;
    if (!NextToken(token, line))
        return false;
    value = Atof(token);
    if (value == 0 && (token.empty() || token.find("OL") != std::string::npos ||
                       token.find("-.-") != std::string::npos || token.find("No Data") != std::string::npos))
        value = std::numeric_limits<double>::quiet_NaN();
    return true;
}

namespace {

bool ParseFiveInts(std::array<long, 5>& fields, std::string& line)
{
    bool ok = true;
    for (long& field : fields) {
        std::string token;
        if (NextToken(token, line))
            field = Atol(token);
        else
            ok = false;
    }
    return ok;
}

time_t LocalTimeOf(const std::array<long, 5>& f)
{
    tm local{};
    local.tm_mday = static_cast<int>(f[0]);
    local.tm_mon = static_cast<int>(f[1]) - 1;
    local.tm_year = static_cast<int>(f[2]) - 1900;
    local.tm_hour = static_cast<int>(f[3]);
    local.tm_min = static_cast<int>(f[4]);
    local.tm_isdst = -1;
    return mktime(&local);
}

} // namespace

bool ParseDateFields(time_t& value, std::string& line)
{
    std::array<long, 5> f{};
    if (!ParseFiveInts(f, line))
        return false;
    if (!InRange(f[0], 1, 31) || !InRange(f[1], 1, 12) || !InRange(f[2], 1970, 2200) ||
        !InRange(f[3], 0, 23) || !InRange(f[4], 0, 59))
        return false;
    value = LocalTimeOf(f);
    return true;
}

bool ParseOptionalDateFields(time_t& value, std::string& line)
{
    std::string copy = line;
    std::array<long, 5> f{};
    if (ParseFiveInts(f, copy) && f == std::array<long, 5>{}) {
        line = copy;
        value = 0;
        return true;
    }
    return ParseDateFields(value, line);
}

bool ParseMeasurementLine(const std::string& text, MeasurementLine& out)
{
    std::string line = text;
    bool ok = true;
    for (auto& probe : out.values) {
        for (double& value : probe)
            ok = ParseDouble(value, line) && ok;
    }
    ok = ParseDateFields(out.time, line) && ok;
    ok = ParseDouble(out.power, line) && ok;
    std::string token;
    if (NextToken(token, line))
        out.status = static_cast<unsigned>(std::strtoul(token.c_str(), nullptr, 16));
    else
        ok = false;
    return ok;
}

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
    return Trim(line.size() < 2 ? std::string() : line.substr(1, line.size() - 2));
}

std::string QuotedField(const std::string& field)
{
    return field.size() < 2 ? std::string() : field.substr(1, field.size() - 2);
}

int FirmwareNumber(const std::string& text)
{
    const size_t p1 = text.find('.');
    if (p1 == std::string::npos || text.size() <= 10)
        return 0;
    int number = static_cast<int>(Atol(text.substr(10, p1 - 10))) * 1000000;
    const size_t p2 = text.find('.', p1 + 1);
    if (p2 == std::string::npos)
        return number;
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
    const size_t slash = type.find('/', p + 7);
    if (slash == std::string::npos)
        return 0.64;
    const double limit = Atof(type.substr(slash + 1)) * 0.001;
    return limit > 0 && limit <= 0.64 ? limit : 0.64;
}

long Atol(const std::string& text)
{
    return std::atol(text.c_str());
}

double Atof(const std::string& text)
{
    return std::atof(text.c_str());
}

} // namespace programparsing
