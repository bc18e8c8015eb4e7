/*
 * Builds std::string texts in three ways: printf-style text under CLocale()'s locale, time text
 * from a fixed English conversion table, and a real number from appLocalization. For time,
 * FormatTime converts a time_t with LocalTime and hands the result to FormatTm. FormatTm calls
 * AppendTm, which walks the format and passes each conversion to AppendConversion.
 * AppendConversion expands composite conversions by calling AppendTm again. FormatString swaps the
 * calling thread's locale only for the length of the call.
 */
#include "data/Stdsreallocale.h"

#include "data/LocalTime.h"
#include "data/Localization.h"
#include "data/NumberText.h"
#include "platform/Cp1252.h"

#include <cstdarg>
#include <cstdio>

namespace {

// The time formatter's fixed locale table.
const char* const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kDayAbbreviations[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
const char* const kMonthAbbreviations[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char kShortDateFormat[] = "%m/%d/%y";
const char kLongDateFormat[] = "%A, %B %d, %Y";
const char kTimeFormat[] = "%H:%M:%S";

template <std::size_t N>
const char* Entry(const char* const (&table)[N], int index)
{
    // An index outside the table, such as a tm_wday of 7 or -1, gives empty text instead of
    // reading past the array.
    return index >= 0 && static_cast<std::size_t>(index) < N ? table[index] : "";
}

// Makes the C locale the calling thread's locale for the lifetime of the object.
class CLocaleScope {
public:
    // uselocale returns the thread's previous locale, which is kept so that the destructor
    // restores it on every way out of the scope.
    CLocaleScope() : previous_(uselocale(CLocale())) {}
    ~CLocaleScope() { uselocale(previous_); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t previous_;
};

void AppendNumber(std::string& out, int value)
{
    out += std::to_string(value);
}

// A two-digit field: one fill character before a single digit.
void AppendTwoDigits(std::string& out, int value, char fill)
{
    // With fill '0', 5 gives "05" and 12 gives "12". A negative value gets no fill.
    if (value >= 0 && value < 10)
        out.push_back(fill);
    AppendNumber(out, value);
}

// A three-digit field: fill characters up to three digits.
void AppendThreeDigits(std::string& out, int value, char fill)
{
    // With fill '0', a tm_yday of 4 gives 5 and so "005", and 44 gives "045".
    if (value >= 0 && value < 10)
        out.push_back(fill);
    if (value >= 0 && value < 100)
        out.push_back(fill);
    AppendNumber(out, value);
}

void AppendTm(std::string& out, const char* format, const std::tm& t);

// One conversion letter (after "%" and an optional "+<fill>"); "#" has been handled.
void AppendConversion(std::string& out, char conversion, char fill, const std::tm& t)
{
    const int year = t.tm_year + 1900;
    switch (conversion) {
    case 'a': out += Entry(kDayAbbreviations, t.tm_wday); break;
    case 'A': out += Entry(kDayNames, t.tm_wday); break;
    case 'b':
    case 'h': out += Entry(kMonthAbbreviations, t.tm_mon); break;
    case 'B': out += Entry(kMonthNames, t.tm_mon); break;
    // tm_year counts from 1900, so a tm_year of 124 gives 1 + 19 = 20.
    case 'C': AppendNumber(out, t.tm_year / 100 + 19); break;
    case 'd': AppendTwoDigits(out, t.tm_mday, fill); break;
    case 'H': AppendTwoDigits(out, t.tm_hour, fill); break;
    // Hour 0 gives 12 and hour 13 gives "01".
    case 'I': AppendTwoDigits(out, t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12, fill); break;
    case 'j': AppendThreeDigits(out, t.tm_yday + 1, fill); break;
    case 'm': AppendTwoDigits(out, t.tm_mon + 1, fill); break;
    case 'M': AppendTwoDigits(out, t.tm_min, fill); break;
    case 'p': out += t.tm_hour < 12 ? "AM" : "PM"; break;
    case 'S': AppendTwoDigits(out, t.tm_sec, fill); break;
    // Weeks start on Sunday: for yday 0 on a Wednesday (wday 3), (0 + 7 - 3) / 7 = 0. For %W,
    // (wday + 6) % 7 shifts the start to Monday, so yday 0 on a Monday gives 1.
    case 'U': AppendTwoDigits(out, (t.tm_yday + 7 - t.tm_wday) / 7, fill); break;
    case 'W': AppendTwoDigits(out, (t.tm_yday + 7 - (t.tm_wday + 6) % 7) / 7, fill); break;
    case 'w': AppendNumber(out, t.tm_wday); break;
    // The double modulo keeps the result in 0-99 for negative years: year -5 gives 95.
    case 'y': AppendTwoDigits(out, (year % 100 + 100) % 100, fill); break;
    case 'Y': AppendNumber(out, year); break;
    case 'Z':
    case 'z':
        // tzset reloads tzname from the environment. A positive tm_isdst selects the daylight
        // name, and zero or negative selects the standard name. %z gives the same name.
        tzset();
        out += tzname[t.tm_isdst > 0 ? 1 : 0];
        break;
    case 'g': break; // no era names here
    case '%': out.push_back('%'); break;
    case 'c': AppendTm(out, "%x %X", t); break;
    case 'D':
    case 'x': AppendTm(out, kShortDateFormat, t); break;
    case 'X':
    case 'T': AppendTm(out, kTimeFormat, t); break;
    case 'r': AppendTm(out, "%I:%M:%S %p", t); break;
    case 'R': AppendTm(out, "%H:%M", t); break;
    // An unknown conversion writes the fill twice, so "%+*Q" gives "**".
    default: out.append(2, fill); break;
    }
}

void AppendTm(std::string& out, const char* format, const std::tm& t)
{
    const char* p = format;
    while (*p) {
        if (*p != '%') {
            out.push_back(*p++);
            continue;
        }
        ++p;
        // "%+<c>" takes <c> as the fill. A format that ends after "%" or "%+" stops the output
        // there.
        char fill = '0';
        if (*p == '+') {
            if (!*++p)
                return;
            fill = *p++;
        }
        if (!*p)
            return;
        const char conversion = *p++;
        // "#" reads one more letter as the variant.
        if (conversion != '#') {
            AppendConversion(out, conversion, fill, t);
            continue;
        }
        if (!*p)
            return;
        const char variant = *p++;
        if (variant == 'c') {
            AppendTm(out, kLongDateFormat, t);
            // "%#c" gives the long date, a blank and the time.
            AppendTm(out, " %X", t);
        } else if (variant == 'x') {
            AppendTm(out, kLongDateFormat, t);
        } else {
            out.append(2, fill);
        }
    }
}

} // namespace

int FormatString(std::string& out, const char* format, ...)
{
    out.clear();
    CLocaleScope cLocale;
    va_list args;
    va_start(args, format);
    va_list retry;
    // The first vsnprintf consumes args, so retry keeps an untouched copy for the second pass with
    // a larger buffer.
    va_copy(retry, args);
    char buffer[256];
    const int produced = std::vsnprintf(buffer, sizeof buffer, format, args);
    // Output that fits in the 256-byte buffer is appended directly. With 300 characters, a
    // 301-byte string holds the text and its terminating null, and 300 characters are appended. A
    // negative result leaves out empty and returns 0.
    if (produced >= 0 && static_cast<std::size_t>(produced) < sizeof buffer) {
        AppendChars(buffer, static_cast<std::size_t>(produced), out);
    } else if (produced > 0) {
        std::string large(static_cast<std::size_t>(produced) + 1, '\0');
        std::vsnprintf(large.data(), large.size(), format, retry);
        AppendChars(large.data(), static_cast<std::size_t>(produced), out);
    }
    va_end(retry);
    va_end(args);
    return produced < 0 ? 0 : produced;
}

std::size_t AppendChars(const char* data, std::size_t count, std::string& out)
{
    out.append(data, count);
    return count;
}

std::size_t FormatTime(std::string& out, const char* format, std::time_t t)
{
    const std::optional<std::tm> local = LocalTime(t);
    if (!local) {
        out.clear();
        return 0;
    }
    return FormatTm(out, format, &*local);
}

std::size_t FormatTm(std::string& out, const char* format, const std::tm* time)
{
    out.clear();
    // A null format or time leaves out empty and returns 0.
    if (format && time)
        AppendTm(out, format, *time);
    return out.size();
}

std::size_t AppendLocaleReal(std::string& out, double value, int precision, int digits)
{
    // ToCp1252 turns the localized text into Windows-1252 bytes before they are appended.
    const std::string text = ToCp1252(appLocalization().FloatToText(value, precision, digits));
    return AppendChars(text.data(), text.size(), out);
}
