#include "data/LocalTime.h"

#include <algorithm>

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

std::time_t MakeLocalTime(int year, int month, int day, int hour, int minute, int second)
{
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

// ---------------------------------------------------------------------------------------------
// coLocalTimes

namespace {

constexpr std::time_t kHour = 3600;
constexpr std::time_t kDay = 86400;

// The offset from UTC and the daylight-saving flag at t.
bool OffsetAt(std::time_t t, long& offset, int& dst)
{
    std::tm local{};
    if (!localtime_r(&t, &local))
        return false;
    offset = local.tm_gmtoff;
    dst = local.tm_isdst;
    return true;
}

} // namespace

coLocalTimes::coLocalTimes()
{
    tzset();
}

coLocalTimes::sHour coLocalTimes::RegularHour(std::time_t start)
{
    sHour hour;
    if (start < kDay || !localtime_r(&start, &hour.local) || hour.local.tm_year < 70 || hour.local.tm_min != 0 ||
        hour.local.tm_sec != 0)
        return hour;
    // The same offset a day before and a day after: no change of the clock in between.
    long offset = 0, before = 0, after = 0;
    int dst = 0, dstBefore = 0, dstAfter = 0;
    if (!OffsetAt(start, offset, dst) || !OffsetAt(start - kDay, before, dstBefore) ||
        !OffsetAt(start + kHour + kDay, after, dstAfter))
        return hour;
    hour.valid = before == offset && after == offset && dstBefore == dst && dstAfter == dst;
    hour.start = start;
    return hour;
}

std::time_t coLocalTimes::Make(int year, int month, int day, int hour, int minute)
{
    const int key[4] = {year, month, day, hour};
    const bool sameHour = madeKeyValid_ && key[0] == madeKey_[0] && key[1] == madeKey_[1] &&
                          key[2] == madeKey_[2] && key[3] == madeKey_[3];
    if (sameHour && made_.valid && minute >= 0 && minute < 60)
        return made_.start + 60 * static_cast<std::time_t>(minute);
    const std::time_t t = MakeLocalTime(year, month, day, hour, minute, 0);
    std::copy(key, key + 4, madeKey_);
    madeKeyValid_ = true;
    made_ = t >= 0 && minute >= 0 && minute < 60 ? RegularHour(t - 60 * static_cast<std::time_t>(minute)) : sHour{};
    return t;
}

std::optional<std::tm> coLocalTimes::Local(std::time_t t)
{
    if (!(local_.valid && t >= local_.start && t < local_.start + kHour)) {
        const std::optional<std::tm> local = LocalTime(t);
        if (!local)
            return local;
        local_ = RegularHour(t - local->tm_min * 60 - local->tm_sec);
        if (!local_.valid)
            return local;
    }
    std::tm local = local_.local;
    const int seconds = static_cast<int>(t - local_.start);
    local.tm_min = seconds / 60;
    local.tm_sec = seconds % 60;
    return local;
}
