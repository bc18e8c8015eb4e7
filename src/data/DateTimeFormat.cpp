/*
 * Writes a date-time through a format string of letter runs, quoted literals and separators, and
 * reads the local clock now. FormatDateTime decodes the value once. It then walks the format one
 * run of a single letter at a time, using RunLength, and pads each field with AppendNumber. A flag
 * carried between runs decides whether m means month or minute.
 */
#include "data/DateTimeFormat.h"

#include "data/LocalTime.h"

#include <cctype>
#include <chrono>

namespace {

void AppendNumber(std::string& out, int value, int width)
{
    std::string digits = std::to_string(value);
    // Pads with zeros but never cuts: width 2 turns 5 into 05 and leaves 123 as it is.
    if (static_cast<int>(digits.size()) < width)
        out.append(static_cast<std::size_t>(width) - digits.size(), '0');
    out += digits;
}

// How many times c repeats from position i (case-insensitive).
std::size_t RunLength(std::string_view format, std::size_t i)
{
    const int c = std::tolower(static_cast<unsigned char>(format[i]));
    std::size_t n = 1;
    while (i + n < format.size() && std::tolower(static_cast<unsigned char>(format[i + n])) == c)
        ++n;
    return n;
}

} // namespace

std::string FormatDateTime(std::string_view format, TDateTime value, char dateSeparator, char timeSeparator)
{
    const std::optional<sDateTimeFields> fields = DecodeDateTime(value);
    if (!fields)
        return std::string();
    const sDateTimeFields& f = *fields;
    std::string out;
    bool afterHour = false;
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        // A quote with no closing match takes the rest of the format as text.
        if (c == '\'' || c == '"') {
            const std::size_t end = format.find(c, i + 1);
            const std::size_t stop = end == std::string_view::npos ? format.size() : end;
            out.append(format.substr(i + 1, stop - i - 1));
            i = stop == format.size() ? stop : stop + 1;
            continue;
        }
        const std::size_t n = RunLength(format, i);
        switch (std::tolower(static_cast<unsigned char>(c))) {
        case 'd':
            AppendNumber(out, f.Day, n >= 2 ? 2 : 1);
            afterHour = false;
            break;
        case 'm':
            // Only h sets the flag and only letter runs clear it, so separators and other text in
            // between keep it: hh:mm at 14:05 gives 14:05, while mm/dd gives the month.
            AppendNumber(out, afterHour ? f.Minute : f.Month, n >= 2 ? 2 : 1);
            afterHour = false;
            break;
        case 'y':
            if (n >= 3)
                AppendNumber(out, f.Year, 4);
            else
                AppendNumber(out, f.Year % 100, 2);
            afterHour = false;
            break;
        case 'h':
            AppendNumber(out, f.Hour, n >= 2 ? 2 : 1);
            afterHour = true;
            i += n;
            continue;
        case 'n':
            AppendNumber(out, f.Minute, n >= 2 ? 2 : 1);
            afterHour = false;
            break;
        case 's':
            AppendNumber(out, f.Second, n >= 2 ? 2 : 1);
            afterHour = false;
            break;
        case 'z':
            // Only three or more z give three digits, so zz writes 7 milliseconds as 7.
            AppendNumber(out, f.Millisecond, n >= 3 ? 3 : 1);
            afterHour = false;
            break;
        case '/':
            out.append(n, dateSeparator);
            break;
        case ':':
            out.append(n, timeSeparator);
            break;
        default:
            out.append(format.substr(i, n));
            i += n;
            continue;
        }
        i += n;
    }
    return out;
}

TDateTime NowDateTime()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const std::optional<std::tm> local = LocalTime(seconds);
    if (!local)
        return 0;
    // The remainder keeps the dividend's sign, so a clock before 1970 could give a negative count,
    // which is taken as 0.
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    return EncodeDateTime(local->tm_year + 1900, local->tm_mon + 1, local->tm_mday, local->tm_hour,
                          local->tm_min, local->tm_sec, static_cast<int>(ms < 0 ? 0 : ms));
}
