#include "data/LocalTime.h"

#include "data/DateTime.h"
#include "data/Tokenizer.h"

#include <algorithm>
#include <climits>
#include <iterator>

std::optional<std::tm> LocalTime(std::time_t t)
{
    if (t < 0)
        return std::nullopt;
    tzset();
    std::tm result{};
    if (!localtime_r(&t, &result))
        return std::nullopt;
    if (result.tm_year < 70)
        return std::nullopt;
    return result;
}

bool IsReadableLocalTime(int year, int month, int day, int hour, int minute)
{
    struct sField {
        int value, lo, hi;
    };
    const sField fields[] = {{day, 1, 31}, {month, 1, 12}, {year, 1970, 2200}, {hour, 0, 23}, {minute, 0, 59}};
    // Each field is checked on a copy: a field out of range leaves the caller's value as it was.
    return std::all_of(std::begin(fields), std::end(fields),
                       [](sField field) { return ClampToRange(field.value, field.lo, field.hi); });
}

std::time_t MakeLocalTime(int year, int month, int day, int hour, int minute, int second)
{
    // The broken-down time counts years from 1900 and months from 0: a year or month at the lower
    // end of int has no such field.
    if (year < INT_MIN + 1900 || month == INT_MIN)
        return -1;
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_isdst = -1;
    const std::time_t t = std::mktime(&fields);
    return t < 0 ? -1 : t;
}

void SetLocalTimeGuess(std::time_t t)
{
    const std::time_t at = std::max<std::time_t>(t, 0);
    std::tm fields{};
    if (!localtime_r(&at, &fields))
        return;
    // With the daylight-saving flag given, the conversion finds t itself whatever the guess was.
    std::mktime(&fields);
}

// ---------------------------------------------------------------------------------------------
// coLocalTimes

namespace {

constexpr std::time_t kHour = 3600;
constexpr std::time_t kDay = 86400;

} // namespace

coLocalTimes::coLocalTimes()
{
    tzset();
}

// The offset at t, and the same a day before and a day after: no change of the clock in between.
// The stretch keeps three hours from either end, so that no time in it also names a time beyond.
coLocalTimes::sStretch coLocalTimes::StretchAround(std::time_t t)
{
    sStretch stretch;
    std::tm before{};
    std::tm after{};
    const std::time_t earlier = t - kDay;
    const std::time_t later = t + kDay;
    if (t < kDay || !localtime_r(&t, &stretch.local) || !localtime_r(&earlier, &before) ||
        !localtime_r(&later, &after))
        return stretch;
    stretch.valid = before.tm_gmtoff == stretch.local.tm_gmtoff && after.tm_gmtoff == stretch.local.tm_gmtoff &&
                    before.tm_isdst == stretch.local.tm_isdst && after.tm_isdst == stretch.local.tm_isdst;
    stretch.from = std::max<std::time_t>(t - kDay + 3 * kHour, 0);
    stretch.to = t + kDay - 3 * kHour;
    return stretch;
}

std::time_t coLocalTimes::Make(int year, int month, int day, int hour, int minute)
{
    const bool inRange = month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour >= 0 && hour < 24 &&
                         minute >= 0 && minute < 60;
    if (made_.valid && inRange) {
        const long long days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
        const std::time_t t = days * kDay + hour * kHour + minute * 60 - made_.local.tm_gmtoff;
        if (t >= made_.from && t <= made_.to)
            return Note(year, month, day, hour, minute, t, false);
    }
    const std::time_t t = MakeLocalTime(year, month, day, hour, minute, 0);
    made_ = t >= 0 ? StretchAround(t) : sStretch{};
    return Note(year, month, day, hour, minute, t, !made_.valid && !NamesOneMoment(year, month, day, hour, minute, t));
}

std::time_t coLocalTimes::Note(int year, int month, int day, int hour, int minute, std::time_t t, bool byGuess)
{
    lastMadeByGuess_ = byGuess;
    lastMade_ = {year, month, day, hour, minute};
    lastResult_ = t;
    ++conversions_;
    return t;
}

// Near a change of the clock: each offset found within a day of the result is tried; the local
// time names a moment for each offset that holds at the moment it gives.
bool coLocalTimes::NamesOneMoment(int year, int month, int day, int hour, int minute, std::time_t made)
{
    if (made < kDay)
        return false;
    const long long local = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * kDay +
                            hour * kHour + minute * 60;
    long offsets[3] = {};
    for (int k = 0; k < 3; ++k) {
        const std::time_t at = made + (k - 1) * kDay;
        std::tm fields{};
        if (!localtime_r(&at, &fields))
            return false;
        offsets[k] = fields.tm_gmtoff;
    }
    int moments = 0;
    for (int k = 0; k < 3; ++k) {
        if ((k == 1 && offsets[1] == offsets[0]) || (k == 2 && (offsets[2] == offsets[0] || offsets[2] == offsets[1])))
            continue;
        const std::time_t moment = local - offsets[k];
        std::tm fields{};
        if (localtime_r(&moment, &fields) && fields.tm_gmtoff == offsets[k])
            ++moments;
    }
    return moments == 1;
}

std::optional<std::tm> coLocalTimes::Local(std::time_t t)
{
    const std::time_t seconds = t + local_.local.tm_gmtoff;
    if (local_.valid && t >= local_.from && t <= local_.to && seconds >= 0) {
        const long long days = seconds / kDay;
        std::tm local = local_.local;
        int year = 0, month = 0, day = 0;
        CivilFromDays(days, year, month, day);
        if (year >= 1970) {
            const int second = static_cast<int>(seconds - days * kDay);
            local.tm_year = year - 1900;
            local.tm_mon = month - 1;
            local.tm_mday = day;
            local.tm_hour = second / 3600;
            local.tm_min = second / 60 % 60;
            local.tm_sec = second % 60;
            local.tm_wday = static_cast<int>((days + 4) % 7); // 1970-01-01 was a Thursday
            local.tm_yday = static_cast<int>(days - DaysFromCivil(year, 1, 1));
            return local;
        }
    }
    const std::optional<std::tm> local = LocalTime(t);
    local_ = local ? StretchAround(t) : sStretch{};
    return local;
}
