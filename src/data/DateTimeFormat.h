// Date-time texts in the class library's format syntax, written without any locale: the unit's
// clock text ("yy'/'mm'/'dd,hh':'nn':'ss") and the print-time texts of reports.
#pragma once

#include "data/DateTime.h"

#include <string>
#include <string_view>

// The date-time value written by format:
//   d dd        day of the month, without or with a leading zero
//   m mm        month, without or with a leading zero; minutes when they follow h or hh
//   yy yyyy     year in two or four digits (y and yyy count as yy and yyyy)
//   h hh        hour (0-23), n nn minute, s ss second, z zzz millisecond
//   / :         the date and the time separator given
//   '...' "..." literal text
// Letters are case-insensitive; every other character is copied. Empty for no date-time.
std::string FormatDateTime(std::string_view format, TDateTime value, char dateSeparator = '/',
                           char timeSeparator = ':');

// The PC's local date and time now, with milliseconds; 0 when it has no local time.
TDateTime NowDateTime();
