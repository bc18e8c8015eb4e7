// The readers' and the writer's short cuts give the C library's results: numbers read as strtod reads
// them in the C locale, numbers written as printf writes them, and local times converted as mktime and
// localtime convert them, across the changes of the clock of a zone with a one-hour and of one with a
// thirty-minute shift, in any order of the readings.
#include "Support.h"

#include "data/LocalTime.h"
#include "data/NumberText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// strtod in the C locale on the number at the front of text (white space skipped), 0 when none.
double LibraryValue(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    const std::size_t length = ScanDecimal(std::string_view(text).substr(i), '.');
    return length == 0 ? 0.0 : strtod_l(text.substr(i, length).c_str(), nullptr, CLocale());
}

TEST(FastPaths, NumbersAreReadAsStrtodReadsThem)
{
    std::vector<std::string> texts = {
        "0",      "-0",       "+0.0",    "  12.5",  "0.1",     "1.7976931348623157e308", "1.7976931348623159e308",
        "1e999",  "-1e999",   "4.9e-324", "2e-324", "1e-400",  "2.2250738585072011e-308", "9007199254740993",
        "9007199254740992.5", "123456789012345678901234567890", "0.1000000000000000055511151231257827",
        "5.",     ".5",       "-.5e1",   "1e",      "1e+",     "12,5",    "0x10",    "inf",    "nan",   "--1",
        "00000000000000000000001.5", "99999.99999999999999", "999.99900", "210.00000", "-0.45000"};
    std::mt19937_64 random(20240331);
    char text[80];
    for (int i = 0; i < 20000; ++i) {
        const double value = std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 120) - 100);
        std::snprintf(text, sizeof text, "%.*f", static_cast<int>(random() % 12), value);
        texts.emplace_back(text);
        std::snprintf(text, sizeof text, "%.*e", static_cast<int>(random() % 20), value);
        texts.emplace_back(text);
        std::snprintf(text, sizeof text, "-%.17g", value);
        texts.emplace_back(text);
    }
    for (const std::string& t : texts) {
        const double expected = LibraryValue(t);
        EXPECT_TRUE(SameBits(CTextToDouble(t), expected)) << t << ": " << CTextToDouble(t) << " / " << expected;
        const std::size_t length = ScanDecimal(t, '.');
        if (length > 0) {
            EXPECT_TRUE(SameBits(DecimalValue(std::string_view(t).substr(0, length), '.'), expected)) << t;
        }
    }
}

TEST(FastPaths, NumbersAreWrittenAsPrintfWritesThem)
{
    std::vector<double> values = {0.0,     -0.0,   0.125,  0.375, -0.125,     2.5,       1e-9,  -1e-9,
                                  5e-324,  1e300,  -1e300, 1e19,  1.8446744073709552e19, 999.9985, 25.45,
                                  25.449999999999999, 0.000005, 0.0000049999999999999996, 12345678.123456789};
    std::mt19937_64 random(20091027);
    for (int i = 0; i < 50000; ++i) {
        values.push_back(std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 90) - 80) *
                         (random() % 2 ? 1 : -1));
        // Exact ties of the last decimal: k / 2^n with few bits.
        values.push_back(static_cast<double>(random() % 100000) / static_cast<double>(1 << (random() % 8 + 1)));
    }
    char format[16];
    char expected[400];
    for (const double value : values) {
        for (const auto& [width, precision] : {std::pair{8, 5}, {8, 4}, {9, 3}, {9, 4}, {6, 1}}) {
            std::snprintf(format, sizeof format, "%%#%d.%df", width, precision);
            std::snprintf(expected, sizeof expected, format, value);
            std::string written;
            AppendFixed(written, value, width, precision);
            EXPECT_EQ(written, expected) << format << " of " << value;
        }
    }
}

// Local calendar fields of a minute.
struct sMinute {
    int year, month, day, hour, minute;
};

// Every minute of the three days around each change of the clock in 2024 in the zone, then all of
// them again shuffled, then the changes' hours read backwards.
std::vector<sMinute> MinutesAroundTheChanges(const std::vector<sMinute>& changes)
{
    std::vector<sMinute> minutes;
    minutes.push_back({2024, 6, 15, 12, 0}); // the same start for the library's guess of the offset
    for (const sMinute& change : changes) {
        for (int day = change.day - 1; day <= change.day + 1; ++day)
            for (int hour = 0; hour < 24; ++hour)
                for (int minute = 0; minute < 60; ++minute)
                    minutes.push_back({change.year, change.month, day, hour, minute});
    }
    std::vector<sMinute> shuffled(minutes.begin() + 1, minutes.end());
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    minutes.insert(minutes.end(), shuffled.begin(), shuffled.end());
    for (const sMinute& change : changes)
        for (int minute = 59; minute >= 0; --minute)
            for (int hour = change.hour + 1; hour >= change.hour - 1; --hour)
                minutes.push_back({change.year, change.month, change.day, hour, minute});
    return minutes;
}

struct sZone {
    const char* tz;
    std::vector<sMinute> changes;
    // The first local minute that comes twice or not at all at each change, and how many do.
    std::vector<sMinute> guessed;
    int shift;
};

bool IsGuessed(const sZone& zone, const sMinute& m)
{
    for (const sMinute& g : zone.guessed) {
        const int from = g.hour * 60 + g.minute;
        const int at = m.hour * 60 + m.minute;
        if (m.year == g.year && m.month == g.month && m.day == g.day && at >= from && at < from + zone.shift)
            return true;
    }
    return false;
}

class LocalTimes : public testing::TestWithParam<sZone> {};

TEST_P(LocalTimes, ConvertAsTheLibraryDoesAcrossTheChangesOfTheClock)
{
    ScopedTimeZone zone(GetParam().tz);
    const std::vector<sMinute> minutes = MinutesAroundTheChanges(GetParam().changes);
    // The library alone first, then the conversions of a file, on the same sequence.
    std::vector<std::time_t> expected;
    for (const sMinute& m : minutes)
        expected.push_back(MakeLocalTime(m.year, m.month, m.day, m.hour, m.minute, 0));
    coLocalTimes times;
    for (std::size_t i = 0; i < minutes.size(); ++i) {
        const sMinute& m = minutes[i];
        ASSERT_EQ(times.Make(m.year, m.month, m.day, m.hour, m.minute), expected[i])
            << i << ": " << m.day << '.' << m.month << '.' << m.year << ' ' << m.hour << ':' << m.minute;
        // Whether the library had to choose by its guess.
        const coLocalTimes::sLocalMinute& made = times.LastMade();
        ASSERT_TRUE(made.year == m.year && made.month == m.month && made.day == m.day && made.hour == m.hour &&
                    made.minute == m.minute);
        ASSERT_EQ(times.LastMadeByGuess(), IsGuessed(GetParam(), m))
            << i << ": " << m.day << '.' << m.month << '.' << m.year << ' ' << m.hour << ':' << m.minute;
    }
    coLocalTimes back;
    for (const std::time_t t : expected) {
        for (const std::time_t at : {t, t + 59, t - 1}) {
            const std::optional<std::tm> want = LocalTime(at);
            const std::optional<std::tm> got = back.Local(at);
            ASSERT_EQ(got.has_value(), want.has_value()) << at;
            if (!want)
                continue;
            EXPECT_TRUE(got->tm_year == want->tm_year && got->tm_mon == want->tm_mon && got->tm_mday == want->tm_mday &&
                        got->tm_hour == want->tm_hour && got->tm_min == want->tm_min && got->tm_sec == want->tm_sec &&
                        got->tm_isdst == want->tm_isdst && got->tm_gmtoff == want->tm_gmtoff &&
                        got->tm_wday == want->tm_wday && got->tm_yday == want->tm_yday)
                << at;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Zones, LocalTimes,
    testing::Values(sZone{"CET-1CEST,M3.5.0,M10.5.0/3",
                          {{2024, 3, 31, 2, 0}, {2024, 10, 27, 2, 0}},
                          {{2024, 3, 31, 2, 0}, {2024, 10, 27, 2, 0}},
                          60},
                    sZone{"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0",
                          {{2024, 4, 7, 1, 0}, {2024, 10, 6, 2, 0}},
                          {{2024, 4, 7, 1, 30}, {2024, 10, 6, 2, 0}},
                          30},
                    sZone{"Europe/Berlin",
                          {{2024, 3, 31, 2, 0}, {2024, 10, 27, 2, 0}},
                          {{2024, 3, 31, 2, 0}, {2024, 10, 27, 2, 0}},
                          60},
                    sZone{"Australia/Lord_Howe",
                          {{2024, 4, 7, 1, 0}, {2024, 10, 6, 2, 0}},
                          {{2024, 4, 7, 1, 30}, {2024, 10, 6, 2, 0}},
                          30}),
    [](const auto& info) { return std::to_string(info.index); });

} // namespace
