/*
 * Converts between time_t and local calendar fields, and formats and parses the logger's number
 * and date tokens with to_chars and from_chars, so the locale's decimal point never applies.
 * Parsers return nullopt instead of partial values; ParseDate and IsZeroDate cut with SplitAt and
 * read each field with ParseInteger.
 */
#include "tellur-sim/WireText.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace tellursim {

DateFields LocalFields(time_t time)
{
    tm local{};
    localtime_r(&time, &local);
    // tm counts months from 0 and years from 1900; both are shifted back to calendar form.
    return {local.tm_mday, local.tm_mon + 1, local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec};
}

time_t LocalTime(const DateFields& fields)
{
    tm local{};
    local.tm_mday = fields.day;
    local.tm_mon = fields.month - 1;
    local.tm_year = fields.year - 1900;
    local.tm_hour = fields.hour;
    local.tm_min = fields.minute;
    local.tm_sec = fields.second;
    // -1 lets mktime pick daylight saving; mktime also normalises fields, so 31 April becomes 1
    // May.
    local.tm_isdst = -1;
    return mktime(&local);
}

std::string FormatFixed(double value, int decimals)
{
    std::array<char, 64> text{};
    const auto result =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, decimals);
    // Fails only when 64 characters are too few, for example 1e70 in fixed form, which then gives
    // "0".
    if (result.ec != std::errc())
        return "0";
    return std::string(text.data(), result.ptr);
}

std::string FormatDate(time_t time, bool withSeconds)
{
    const DateFields f = LocalFields(time);
    std::array<char, 64> text{};
    int n = std::snprintf(text.data(), text.size(), "%02d,%02d,%04d,%02d,%02d", f.day, f.month, f.year,
                          f.hour, f.minute);
    // Appended after the first part, at offset n; for example, 09:05:07 on 1 March 2024 gives
    // "01,03,2024,09,05,07".
    if (withSeconds)
        n += std::snprintf(text.data() + n, text.size() - static_cast<size_t>(n), ",%02d", f.second);
    return std::string(text.data(), static_cast<size_t>(n));
}

std::optional<double> ParseDecimal(std::string_view text)
{
    const std::string trimmed = TrimBlanks(text);
    // Only digits, '-' and '.' pass, so "+1" and "1e3" are rejected; "1-2" or "1.2.3" still fail
    // below because from_chars must consume the whole text.
    if (trimmed.empty() || trimmed.find_first_not_of("-.0123456789") != std::string::npos)
        return std::nullopt; // no "inf", "nan" or exponents
    double value = 0;
    const char* end = trimmed.data() + trimmed.size();
    const auto result = std::from_chars(trimmed.data(), end, value, std::chars_format::fixed);
    if (result.ec != std::errc() || result.ptr != end)
        return std::nullopt;
    return value;
}

std::optional<DateFields> ParseDate(std::string_view text, bool withSeconds)
{
    const std::vector<std::string> parts = SplitAt(text, ',');
    if (parts.size() != (withSeconds ? 6u : 5u))
        return std::nullopt;
    struct Range {
        long lo;
        long hi;
    };
    // The day is checked without its month, so "31,02,2024,00,00" passes here and only LocalTime
    // normalises it.
    static constexpr std::array<Range, 6> kRanges = {
        {{1, 31}, {1, 12}, {1970, 2200}, {0, 23}, {0, 59}, {0, 59}}};
    std::array<int, 6> values{};
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::optional<long> value = ParseInteger(parts[i]);
        if (!value || *value < kRanges[i].lo || *value > kRanges[i].hi)
            return std::nullopt;
        values[i] = static_cast<int>(*value);
    }
    return DateFields{values[0], values[1], values[2], values[3], values[4], values[5]};
}

bool IsZeroDate(std::string_view text)
{
    const std::vector<std::string> parts = SplitAt(text, ',');
    if (parts.size() != 5)
        return false;
    for (const std::string& part : parts) {
        const std::optional<long> value = ParseInteger(part);
        if (!value || *value != 0)
            return false;
    }
    return true;
}

std::vector<std::string> SplitOutsideQuotes(std::string_view text)
{
    // Starts with one empty part, so empty text gives one empty part and "a," gives two; the quote
    // characters stay in the parts.
    std::vector<std::string> parts(1);
    bool quoted = false;
    for (const char c : text) {
        if (c == '"')
            quoted = !quoted;
        if (c == ',' && !quoted)
            parts.emplace_back();
        else
            parts.back().push_back(c);
    }
    return parts;
}

std::string TrimBlanks(std::string_view text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(' ');
    // Only spaces are trimmed; tabs stay.
    return std::string(text.substr(first, last - first + 1));
}

bool StartsWithWord(std::string_view text, std::string_view word)
{
    if (text.substr(0, word.size()) != word)
        return false;
    if (text.size() == word.size())
        return true;
    const char next = text[word.size()];
    // "MARK,1" starts with the word MARK, but "MARKER" does not.
    return next == ' ' || next == ',' || next == ';';
}

} // namespace tellursim
