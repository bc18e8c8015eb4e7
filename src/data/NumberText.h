// Locale-free number texts: scanning and writing decimal numbers without the C library's or Qt's
// current locale, so that file, command and screen texts never change with LC_NUMERIC.
#pragma once

#include <locale.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The C library's "C" locale, made once; for the *_l functions and uselocale.
locale_t CLocale();

// C-locale white space: blank, tab, line feed, vertical tab, form feed, carriage return.
inline bool IsCSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Length of the decimal number at the front of text:
//   [+|-] digits [separator digits] [(e|E) [+|-] digits]
// with at least one digit before or after the separator; an exponent counts only when it has a
// digit. No "inf", "nan" or hexadecimal forms. 0 when text starts with no number.
std::size_t ScanDecimal(std::string_view text, char separator);

// The powers of ten that a double holds exactly.
inline constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The usual number at the very front of text, in one tight pass for the readers' inner loops:
// [-] digits [. digits], 1 to 15 digits in all, no exponent after it. Its length (value set as
// CTextToDouble reads it: one exact division), or 0 for any other text, which CTextToDouble takes.
inline std::size_t PlainDecimal(std::string_view text, double& value)
{
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    i += negative ? 1 : 0;
    std::uint64_t digits = 0;
    const std::size_t first = i;
    while (i < text.size() && static_cast<unsigned char>(text[i] - '0') < 10)
        digits = digits * 10 + static_cast<std::uint64_t>(text[i++] - '0');
    std::size_t count = i - first;
    std::size_t decimals = 0;
    if (i < text.size() && text[i] == '.') {
        const std::size_t fraction = ++i;
        while (i < text.size() && static_cast<unsigned char>(text[i] - '0') < 10)
            digits = digits * 10 + static_cast<std::uint64_t>(text[i++] - '0');
        decimals = i - fraction;
        count += decimals;
    }
    if (count == 0 || count > 15 || (i < text.size() && (text[i] == 'e' || text[i] == 'E')))
        return 0;
    const double magnitude = static_cast<double>(digits) / kExactPowersOfTen[decimals];
    value = negative ? -magnitude : magnitude;
    return i;
}

// The value of a number that ScanDecimal accepted whole. Overflow gives an infinity of the number's
// sign, underflow 0 or a subnormal value.
double DecimalValue(std::string_view number, char separator);

// Fixed notation: the value rounded once, half away from zero, to `precision` significant digits
// (taken between 2 and 18) and to `digits` decimals (0 to 18); a leading "-" when the rounded value
// is negative, at least one digit before the separator, exactly `digits` decimals, no grouping.
// When the integer part needs more digits than `precision`, the general scientific form is used:
// mantissa without trailing zeros, "E", "-" for a negative exponent, at least min(digits, 4)
// exponent digits ("1.5E10"). NaN gives "NAN", infinities "INF" and "-INF".
std::string FixedText(double value, int precision, int digits, char separator);

// printf's "%#<width>.<precision>f" of a finite value in the C locale (precision 1 to 9), appended:
// the value rounded once, exactly, half to even; "-" for a negative value (also when it rounds to
// 0); blanks in front up to width. Returns the number the text reads back as (CTextToDouble).
double AppendFixed(std::string& out, double value, int width, int precision);

// The value of a hexadecimal digit (0-9, a-f, A-F), -1 for any other character.
int HexValue(char c);

// The C library's conversions in the C locale, strict and bounded:
// atof: leading white space skipped, the decimal number at the front (ScanDecimal with "."), 0 when
// there is none ("inf", "nan" and "0x.." read as 0 or as their leading "0"); overflow gives an
// infinity.
double CTextToDouble(std::string_view text);
// The same; length becomes how much of text that took (white space and number), 0 for no number.
double CTextToDouble(std::string_view text, std::size_t& length);
// atol: leading white space, [+|-] decimal digits, 0 when there are none; saturates to the int range.
int CTextToInt(std::string_view text);
// strtoul base 16: leading white space, [+|-], an optional "0x", hexadecimal digits, 0 when there
// are none; a magnitude above 32 bits saturates to 0xFFFFFFFF, a "-" negates modulo 2^32.
unsigned CTextToHex(std::string_view text);
