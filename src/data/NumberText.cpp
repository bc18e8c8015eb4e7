#include "data/NumberText.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>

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

namespace {


constexpr std::uint64_t kPowersOfTen[] = {1,      10,      100,      1000,      10000,
                                          100000, 1000000, 10000000, 100000000, 1000000000};

// round(|value| x 10^precision), half to even, computed exactly from the bits of value; false when
// it does not fit in 64 bits.
bool ScaledMagnitude(double value, int precision, std::uint64_t& scaled)
{
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    int exponent = biased - 1075;
    if (biased == 0)
        exponent = -1074;
    else
        mantissa |= std::uint64_t{1} << 52;
    // |value| = mantissa x 2^exponent; times 10^precision stays below 2^(53 + 30).
    using u128 = unsigned __int128;
    const u128 product = static_cast<u128>(mantissa) * kPowersOfTen[precision];
    u128 result;
    if (exponent >= 0) {
        if (exponent > 40)
            return false;
        result = product << exponent;
    } else if (exponent < -120) {
        result = 0; // below half a unit of the last place
    } else {
        const int shift = -exponent;
        const u128 quotient = product >> shift;
        const u128 remainder = product & ((u128{1} << shift) - 1);
        const u128 half = u128{1} << (shift - 1);
        result = quotient + ((remainder > half || (remainder == half && (quotient & 1) != 0)) ? 1 : 0);
    }
    if (result > static_cast<u128>(UINT64_MAX))
        return false;
    scaled = static_cast<std::uint64_t>(result);
    return true;
}

} // namespace

double AppendFixed(std::string& out, double value, int width, int precision)
{
    precision = std::clamp(precision, 1, 9);
    char text[400];
    char* end = text + sizeof text;
    char* begin = end;
    std::uint64_t scaled = 0;
    double readBack = 0;
    bool exact = false;
    if (std::isfinite(value) && ScaledMagnitude(value, precision, scaled)) {
        // The text's digits make the integer scaled: CTextToDouble reads it back in one division.
        exact = scaled <= (std::uint64_t{1} << 53);
        if (exact) {
            const double magnitude = static_cast<double>(scaled) / kExactPowersOfTen[precision];
            readBack = std::signbit(value) ? -magnitude : magnitude;
        }
        // The digits of scaled, with zeros in front up to one before the point, and the point
        // before the last precision of them.
        char digits[32];
        const int leading = 1 + precision; // at most this many zeros are needed in front
        std::memset(digits, '0', static_cast<std::size_t>(leading));
        const char* digitsEnd = std::to_chars(digits + leading, digits + sizeof digits, scaled).ptr;
        const auto count = static_cast<int>(digitsEnd - (digits + leading));
        const int total = std::max(count, precision + 1);
        const char* first = digitsEnd - total;
        char* cursor = text;
        if (std::signbit(value))
            *cursor++ = '-';
        std::memcpy(cursor, first, static_cast<std::size_t>(total - precision));
        cursor += total - precision;
        *cursor++ = '.';
        std::memcpy(cursor, digitsEnd - precision, static_cast<std::size_t>(precision));
        cursor += precision;
        begin = text;
        end = cursor;
    } else {
        // Huge values (and, never asked for, the infinities and NaN): the library's own digits.
        const std::to_chars_result result =
            std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, precision);
        begin = text;
        end = result.ptr;
    }
    const auto length = static_cast<int>(end - begin);
    if (length < width)
        out.append(static_cast<std::size_t>(width - length), ' ');
    out.append(begin, end);
    return exact ? readBack : CTextToDouble(std::string_view(begin, static_cast<std::size_t>(length)));
}

locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
    return c;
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

namespace {

// The value of [sign] digits [separator digits] without exponent when its digits, read as one
// integer, are at most 2^53 and it has at most 22 decimals: that integer and the power of ten are
// then exact, so one division gives the correctly rounded value, as strtod does. False otherwise.
bool ExactDecimalValue(std::string_view number, char separator, double& value)
{
    std::size_t i = 0;
    const bool negative = i < number.size() && number[i] == '-';
    if (i < number.size() && (number[i] == '-' || number[i] == '+'))
        ++i;
    std::uint64_t digits = 0;
    int decimals = 0;
    int count = 0;
    bool fraction = false;
    for (; i < number.size(); ++i) {
        const char c = number[i];
        if (c == separator && !fraction) {
            fraction = true;
            continue;
        }
        if (!IsDigit(c) || ++count > 19)
            return false;
        digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
        decimals += fraction ? 1 : 0;
    }
    if (digits > (std::uint64_t{1} << 53) || decimals >= static_cast<int>(std::size(kExactPowersOfTen)))
        return false;
    const double magnitude = static_cast<double>(digits) / kExactPowersOfTen[decimals];
    value = negative ? -magnitude : magnitude;
    return true;
}

} // namespace

double DecimalValue(std::string_view number, char separator)
{
    double value = 0;
    if (ExactDecimalValue(number, separator, value))
        return value;
    if (separator == '.') {
        // from_chars reads the same grammar without a leading "+"; overflow and underflow it leaves
        // to strtod below.
        const std::string_view unsigned_ = !number.empty() && number[0] == '+' ? number.substr(1) : number;
        const std::from_chars_result result =
            std::from_chars(unsigned_.data(), unsigned_.data() + unsigned_.size(), value);
        if (result.ec == std::errc() && result.ptr == unsigned_.data() + unsigned_.size())
            return value;
    }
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
    std::size_t length = 0;
    return CTextToDouble(text, length);
}

double CTextToDouble(std::string_view text, std::size_t& length)
{
    const std::size_t blanks = SkipCSpace(text);
    text.remove_prefix(blanks);
    length = 0;
    // The common number first, in one pass: [sign] digits [. digits], no exponent, whose digits make
    // an integer of at most 2^53 with at most 22 decimals (see ExactDecimalValue).
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+'))
        ++i;
    std::uint64_t digits = 0;
    int count = 0;
    int decimals = 0;
    const std::size_t integerStart = i;
    // More than 19 digits may wrap digits around; such a number takes the long way below.
    for (; i < text.size() && IsDigit(text[i]); ++i, ++count)
        digits = digits * 10 + static_cast<std::uint64_t>(text[i] - '0');
    bool anyDigit = i > integerStart;
    if (i < text.size() && text[i] == '.') {
        std::size_t j = i + 1;
        for (; j < text.size() && IsDigit(text[j]); ++j, ++count, ++decimals)
            digits = digits * 10 + static_cast<std::uint64_t>(text[j] - '0');
        if (anyDigit || j > i + 1) {
            anyDigit = true;
            i = j;
        }
    }
    if (!anyDigit)
        return 0.0;
    const bool exponent = i < text.size() && (text[i] == 'e' || text[i] == 'E');
    if (!exponent && count <= 19 && digits <= (std::uint64_t{1} << 53) &&
        decimals < static_cast<int>(std::size(kExactPowersOfTen))) {
        length = blanks + i;
        const double magnitude = static_cast<double>(digits) / kExactPowersOfTen[decimals];
        return negative ? -magnitude : magnitude;
    }
    const std::size_t number = ScanDecimal(text, '.');
    length = blanks + number;
    return DecimalValue(text.substr(0, number), '.');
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
