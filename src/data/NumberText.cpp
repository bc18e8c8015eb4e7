#include "data/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::size_t SkipDigits(std::string_view text, std::size_t i)
{
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    return i;
}

// A finite, non-zero magnitude as decimal digits without leading or trailing zeros and the position
// of the decimal point: value = 0.<digits> x 10^point. The digits are the shortest that read back
// as the same double.
struct Decimal {
    std::string digits;
    int point = 0;
};

Decimal ShortestDecimal(double magnitude)
{
    char buffer[64];
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e = text.find('e');
    Decimal d;
    for (char c : text.substr(0, e))
        if (IsDigit(c))
            d.digits.push_back(c);
    int exponent = 0;
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);
    d.point = exponent + 1;
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// Keeps the first `count` digits, rounding half away from zero; a carry out of the first digit
// moves the point. count <= 0 keeps nothing but a carry ("1" one place up).
void RoundTo(Decimal& d, int count)
{
    if (count >= static_cast<int>(d.digits.size()))
        return;
    const bool up = count >= 0 && d.digits[static_cast<std::size_t>(count)] >= '5';
    d.digits.resize(static_cast<std::size_t>(std::max(count, 0)));
    if (!up) {
        while (!d.digits.empty() && d.digits.back() == '0')
            d.digits.pop_back();
        return;
    }
    int i = static_cast<int>(d.digits.size()) - 1;
    while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9')
        d.digits[static_cast<std::size_t>(i--)] = '0';
    if (i >= 0) {
        ++d.digits[static_cast<std::size_t>(i)];
    } else {
        d.digits.insert(d.digits.begin(), '1');
        ++d.point;
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
}

char DigitAt(const Decimal& d, int index)
{
    if (index < 0 || index >= static_cast<int>(d.digits.size()))
        return '0';
    return d.digits[static_cast<std::size_t>(index)];
}

std::string GeneralText(bool negative, Decimal d, int precision, int digits, char separator)
{
    RoundTo(d, precision);
    std::string out = negative ? "-" : "";
    out.push_back(d.digits[0]);
    if (d.digits.size() > 1) {
        out.push_back(separator);
        out.append(d.digits, 1);
    }
    out.push_back('E');
    const int exponent = d.point - 1;
    if (exponent < 0)
        out.push_back('-');
    const std::string magnitude = std::to_string(std::abs(exponent));
    const std::size_t width = static_cast<std::size_t>(std::min(digits, 4));
    if (magnitude.size() < width)
        out.append(width - magnitude.size(), '0');
    return out + magnitude;
}

} // namespace

locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
    return c;
}

bool IsCSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::size_t ScanDecimal(std::string_view text, char separator)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    const std::size_t integerStart = i;
    i = SkipDigits(text, i);
    bool anyDigit = i > integerStart;
    if (i < text.size() && text[i] == separator) {
        const std::size_t fractionStart = i + 1;
        const std::size_t fractionEnd = SkipDigits(text, fractionStart);
        if (anyDigit || fractionEnd > fractionStart) {
            anyDigit = true;
            i = fractionEnd;
        }
    }
    if (!anyDigit)
        return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        const std::size_t exponentEnd = SkipDigits(text, j);
        if (exponentEnd > j)
            i = exponentEnd;
    }
    return i;
}

double DecimalValue(std::string_view number, char separator)
{
    std::string text(number);
    std::replace(text.begin(), text.end(), separator, '.');
    return strtod_l(text.c_str(), nullptr, CLocale());
}

std::string FixedText(double value, int precision, int digits, char separator)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    precision = std::clamp(precision, 2, 18);
    digits = std::clamp(digits, 0, 18);

    Decimal d;
    if (value != 0)
        d = ShortestDecimal(std::fabs(value));
    if (d.point > precision)
        return GeneralText(value < 0, d, precision, digits, separator);

    const int decimals = std::min(digits, precision - d.point);
    RoundTo(d, d.point + decimals);
    if (d.digits.empty())
        d.point = 0;
    if (d.point > precision)
        return GeneralText(value < 0, d, precision, digits, separator);

    std::string out = (value < 0 && !d.digits.empty()) ? "-" : "";
    if (d.point <= 0)
        out.push_back('0');
    for (int i = 0; i < d.point; ++i)
        out.push_back(DigitAt(d, i));
    if (digits > 0)
        out.push_back(separator);
    for (int i = 0; i < digits; ++i)
        out.push_back(DigitAt(d, d.point + i));
    return out;
}

namespace {

std::size_t SkipCSpace(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    return i;
}

} // namespace

double CTextToDouble(std::string_view text)
{
    text.remove_prefix(SkipCSpace(text));
    const std::size_t length = ScanDecimal(text, '.');
    return length == 0 ? 0.0 : DecimalValue(text.substr(0, length), '.');
}

int CTextToInt(std::string_view text)
{
    std::size_t i = SkipCSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    constexpr long long kMax = 2147483647LL;
    long long magnitude = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i)
        magnitude = std::min(magnitude * 10 + (text[i] - '0'), kMax + 1);
    if (negative)
        return static_cast<int>(-magnitude);
    return static_cast<int>(std::min(magnitude, kMax));
}

unsigned CTextToHex(std::string_view text)
{
    std::size_t i = SkipCSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        HexValue(text[i + 2]) >= 0)
        i += 2;
    constexpr unsigned long long kMax = 0xFFFFFFFFULL;
    unsigned long long magnitude = 0;
    bool overflow = false;
    for (; i < text.size() && HexValue(text[i]) >= 0; ++i) {
        magnitude = magnitude * 16 + static_cast<unsigned>(HexValue(text[i]));
        if (magnitude > kMax) {
            overflow = true;
            magnitude = kMax;
        }
    }
    if (overflow)
        return static_cast<unsigned>(kMax);
    const unsigned value = static_cast<unsigned>(magnitude);
    return negative ? 0u - value : value;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
