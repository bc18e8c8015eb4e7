// The class library's date-time: a double counting days since 1899-12-30 00:00, the time of day as
// its fraction (for a negative value the fraction still counts forward from midnight).
#pragma once

#include <ctime>
#include <optional>

using TDateTime = double;

struct sDateTimeFields {
    int Year = 0;
    int Month = 0; // 1-12
    int Day = 0;   // 1-31
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;
};

// The date-time of a calendar date and time of day (no checks beyond what the arithmetic needs).
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond = 0);

// The calendar fields of a date-time, milliseconds rounded; nothing for a NaN, an infinity or a
// date outside the years 1 to 9999.
std::optional<sDateTimeFields> DecodeDateTime(TDateTime value);

// The local time of the calendar date of `date` at the time of day of `time` (milliseconds
// dropped); -1 when that can't be represented or either argument is no date-time.
std::time_t DateTimeToTimeT(TDateTime date, TDateTime time);

// The local date and time of t; 0 when t has no local time.
TDateTime TimeTToDateTime(std::time_t t);
