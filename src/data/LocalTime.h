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

// The same conversions for the many readings of one file, with the same results: the readings of
// an hour that lies a day or more from any change of the clock are converted by arithmetic from the
// last one the C library converted. Only the last hour is kept, so the C library sees the same
// sequence of hours as without it (its guess of the offset follows the last conversion). For one
// file at a time; the time zone must not change meanwhile.
class coLocalTimes {
public:
    coLocalTimes();

    // MakeLocalTime(year, month, day, hour, minute, 0).
    std::time_t Make(int year, int month, int day, int hour, int minute);
    // LocalTime(t).
    std::optional<std::tm> Local(std::time_t t);

private:
    // [start, start + 3600) is one local hour without a change of the clock within a day of it;
    // its local time at start.
    struct sHour {
        bool valid = false;
        std::time_t start = 0;
        std::tm local{};
    };
    // The hour that begins at start (a whole local hour), when no change of the clock lies near.
    static sHour RegularHour(std::time_t start);

    int madeKey_[4] = {};   // year, month, day, hour of the last Make
    sHour made_;            // its hour, when regular
    bool madeKeyValid_ = false;
    sHour local_;           // the hour of the last Local
};
