// The one conversion between time_t and local calendar time. A negative time and a time before
// 1970-01-01 00:00 in local time have no local time (every reader and formatter relies on that);
// time_t is 64-bit.
#pragma once

#include <cstddef>
#include <ctime>
#include <optional>

// The local calendar time of t, or nothing when t is negative or lies before 1970 in local time.
std::optional<std::tm> LocalTime(std::time_t t);

// The time_t of a local calendar time (seconds given, daylight saving decided by the C library),
// day or month beyond their range normalised as mktime does. -1 when it can't be represented (any
// int field is taken) or lies before 1970-01-01 00:00 UTC (negative times mean "no time" in this
// program).
std::time_t MakeLocalTime(int year, int month, int day, int hour, int minute, int second);

// Whether day, month, year, hour and minute name a local time as the program reads them from files
// and from the logger: 1-31, 1-12, 1970-2200, 0-23, 0-59.
bool IsReadableLocalTime(int year, int month, int day, int hour, int minute);

// Leaves the C library's guess of the offset (see coLocalTimes::LastMadeByGuess) where a conversion
// of t leaves it: at t's offset (a negative t counts as 0).
void SetLocalTimeGuess(std::time_t t);

// The same conversions for the many readings of one file, with the same results: a time that lies
// in the stretch of a day on either side of the last one the C library converted, without a change
// of the clock in it, is converted by arithmetic with that stretch's offset. Only the last stretch
// is kept, and each conversion the library makes starts a new one, so the library's guess of the
// offset (its last conversion's) is the same as without the short cut. For one file at a time; the
// time zone must not change meanwhile.
class coLocalTimes {
public:
    coLocalTimes();

    // MakeLocalTime(year, month, day, hour, minute, 0).
    std::time_t Make(int year, int month, int day, int hour, int minute);
    // LocalTime(t).
    std::optional<std::tm> Local(std::time_t t);

    // Whether the last time Make converted named two moments or none (at a change of the clock) or
    // lay before 1970. The C library then chose by its guess of the offset, which is its last
    // conversion's in the whole process, so that such a result depends on the conversion before it.
    bool LastMadeByGuess() const { return lastMadeByGuess_; }
    // The local time that conversion was given.
    struct sLocalMinute {
        int year = 0;
        int month = 0;
        int day = 0;
        int hour = 0;
        int minute = 0;
    };
    const sLocalMinute& LastMade() const { return lastMade_; }
    // What it gave, and how many times Make has converted.
    std::time_t LastResult() const { return lastResult_; }
    std::size_t Conversions() const { return conversions_; }

private:
    // [from, to]: times with one offset from UTC; local, the local time of one of them.
    struct sStretch {
        bool valid = false;
        std::time_t from = 0;
        std::time_t to = 0;
        std::tm local{};
    };
    static sStretch StretchAround(std::time_t t);
    // Notes a conversion that gave t; t.
    std::time_t Note(int year, int month, int day, int hour, int minute, std::time_t t, bool byGuess);
    // True when the local time names exactly one moment.
    static bool NamesOneMoment(int year, int month, int day, int hour, int minute, std::time_t made);

    sStretch made_;  // around the last time mktime gave
    sStretch local_; // around the last time localtime took
    bool lastMadeByGuess_ = false;
    sLocalMinute lastMade_;
    std::time_t lastResult_ = -1;
    std::size_t conversions_ = 0;
};
