#include "data/LocalTime.h"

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
