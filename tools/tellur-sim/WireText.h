// Locale-free text helpers of the simulated logger's line protocol: numbers and local dates in the
// forms the logger sends, strict parsers of request arguments, and a printable form for logs.
#pragma once

#include "simcore/PseudoTerminal.h"

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tellursim {

// Local calendar fields of a time (month 1-12, full year).
struct DateFields {
    int day = 0;
    int month = 0;
    int year = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

DateFields LocalFields(time_t time);
// The time of local calendar fields; daylight saving as the C library decides.
time_t LocalTime(const DateFields& fields);

// value with the given number of decimals and '.' as the decimal point, whatever the locale.
std::string FormatFixed(double value, int decimals);
// "dd,mm,yyyy,hh,mm" of the local time, with ",ss" appended when withSeconds.
std::string FormatDate(time_t time, bool withSeconds = false);

using simcore::ParseInteger;
// A decimal number such as "12.5", "-0.25" or "   1.0000"; blanks around it are allowed.
std::optional<double> ParseDecimal(std::string_view text);
// Five (or, withSeconds, six) comma-separated integer fields, day, month, year, hour, minute
// [, second], each within its calendar range (years 1970-2200).
std::optional<DateFields> ParseDate(std::string_view text, bool withSeconds = false);
// The same fields when all of them are 0.
bool IsZeroDate(std::string_view text);

// Plain cut at every separator (no quoting).
using simcore::SplitAt;
// Cut at every comma that is not between double quotes.
std::vector<std::string> SplitOutsideQuotes(std::string_view text);
std::string TrimBlanks(std::string_view text);

// text starts with word, followed by its end, a blank, a comma or a semicolon.
bool StartsWithWord(std::string_view text, std::string_view word);

using simcore::Escape;

} // namespace tellursim
