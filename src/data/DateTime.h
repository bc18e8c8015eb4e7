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

// The fields of a broken-down time (milliseconds 0).
sDateTimeFields FieldsOfTm(const std::tm& t);

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm); a day beyond the
// month's last counts on into the next month.
constexpr long long DaysFromCivil(long long y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// The date of a day counted from 1970-01-01.
void CivilFromDays(long long days, int& year, int& month, int& day);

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
