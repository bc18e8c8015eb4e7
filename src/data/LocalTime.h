// The one conversion between time_t and local calendar time. A negative time and a time before
// 1970-01-01 00:00 in local time have no local time (every reader and formatter relies on that);
// time_t is 64-bit.
#pragma once

#include <ctime>
#include <optional>

// The local calendar time of t, or nothing when t is negative or lies before 1970 in local time.
std::optional<std::tm> LocalTime(std::time_t t);

// The time_t of a local calendar time (seconds given, daylight saving decided by the C library),
// day or month beyond their range normalised as mktime does. -1 when it can't be represented or
// lies before 1970-01-01 00:00 UTC (negative times mean "no time" in this program).
std::time_t MakeLocalTime(int year, int month, int day, int hour, int minute, int second);
