/*
 * Converts between date-time doubles and calendar fields. Days are counted from 1970-01-01 and
 * shifted by the day count of 1899-12-30, with the time of day handled as milliseconds. The time_t
 * conversions go through these two functions and the local-time functions, so a value outside the
 * years 1 to 9999, or a time with no local time, gives -1 or 0.
 */
#include "data/DateTime.h"

#include "data/LocalTime.h"

#include <cmath>

void CivilFromDays(long long z, int& year, int& month, int& day)
{
    z += 719468;
    // Floors the division for negative day counts, so that each era starts on a multiple of 146097
    // days.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // Months are counted from March, which puts January and February in the next year; that is why
    // one is added here.
    year = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (month <= 2));
}

namespace {

constexpr double kMillisecondsPerDay = 86400000.0;

// Known when the program is built, so that date-times made while globals are set up are right too.
constexpr long long kEpochDays = DaysFromCivil(1899, 12, 30);

} // namespace

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond)
{
    const double days = static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month),
                                                          static_cast<unsigned>(day)) - kEpochDays);
    const double time = ((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond;
    const double fraction = time / kMillisecondsPerDay;
    // For a negative day the fraction is subtracted, so that it still counts forward from
    // midnight: 1899-12-29 06:00 gives days -1 and fraction 0.25, so -1.25.
    return days >= 0 ? days + fraction : days - fraction;
}

std::optional<sDateTimeFields> DecodeDateTime(TDateTime value)
{
    // Years 1 to 9999.
    if (!std::isfinite(value) || value < -693594.0 || value >= 2958466.0)
        return std::nullopt;
    long long days = static_cast<long long>(std::trunc(value));
    long long ms = std::llround(std::fabs(value - std::trunc(value)) * kMillisecondsPerDay);
    // Rounding can make a whole day, as 0.9999999999 rounds to 86400000 ms; that carries into the
    // next day.
    if (ms >= static_cast<long long>(kMillisecondsPerDay)) {
        ms -= static_cast<long long>(kMillisecondsPerDay);
        ++days;
    }
    sDateTimeFields f;
    CivilFromDays(days + kEpochDays, f.Year, f.Month, f.Day);
    // Checked again because that carry can push 9999-12-31 23:59:59.9995 into the year 10000.
    if (f.Year < 1 || f.Year > 9999)
        return std::nullopt;
    f.Millisecond = static_cast<int>(ms % 1000);
    ms /= 1000;
    f.Second = static_cast<int>(ms % 60);
    ms /= 60;
    f.Minute = static_cast<int>(ms % 60);
    f.Hour = static_cast<int>(ms / 60);
    return f;
}

std::time_t DateTimeToTimeT(TDateTime date, TDateTime time)
{
    const std::optional<sDateTimeFields> d = DecodeDateTime(date);
    const std::optional<sDateTimeFields> t = DecodeDateTime(time);
    if (!d || !t)
        return -1;
    // Seconds only: the time of day in date and the date in time are ignored.
    return MakeLocalTime(d->Year, d->Month, d->Day, t->Hour, t->Minute, t->Second);
}

TDateTime TimeTToDateTime(std::time_t t)
{
    const std::optional<std::tm> local = LocalTime(t);
    if (!local)
        return 0;
    return EncodeDateTime(local->tm_year + 1900, local->tm_mon + 1, local->tm_mday, local->tm_hour,
                          local->tm_min, local->tm_sec);
}

sDateTimeFields FieldsOfTm(const std::tm& t)
{
    sDateTimeFields fields;
    fields.Year = t.tm_year + 1900;
    fields.Month = t.tm_mon + 1;
    fields.Day = t.tm_mday;
    fields.Hour = t.tm_hour;
    fields.Minute = t.tm_min;
    fields.Second = t.tm_sec;
    return fields;
}
