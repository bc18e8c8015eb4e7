/*
 * Checks the date, number and text formatting helpers against exact expected texts, each under a
 * time zone or locale set just for the test. FormatTm fills a string from a std::tm by its own
 * conversion table. FormatTime and the locale helpers first turn a time_t into local time, and
 * give empty text when that fails. FormatString must write printf output with a decimal point even
 * under a comma locale. The TDateTime conversions, MakeLocalTime and the date-field readers are
 * fed int extremes and impossible dates, which must come back as -1 or be refused.
 */
#include "Support.h"

#include "data/DateTime.h"
#include "data/LocalTime.h"
#include "data/Logger.h"
#include "data/Stdsreallocale.h"
#include "data/Stdstimelocale.h"
#include "data/Tokenizer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <ctime>
#include <string>

namespace {

// Thursday 5 March 2009, 07:04:09.
std::tm March5(int hour = 7, int minute = 4, int second = 9)
{
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, so 109 and 2 mean March 2009; tm_yday 63 is 31 +
    // 28 + 5 - 1, the zero-based day of the year.
    t.tm_year = 109;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_wday = 4;
    t.tm_yday = 63;
    return t;
}

// Only the three day fields change and nothing is recomputed, so callers pass a matching set: 15
// March 2009 is ten days after Thursday the 5th, a Sunday (0), and day 59 + 15 - 1 = 73.
std::tm WithDay(std::tm t, int mday, int wday, int yday)
{
    t.tm_mday = mday;
    t.tm_wday = wday;
    t.tm_yday = yday;
    return t;
}

struct sTmCase {
    const char* format;
    std::tm time;
    const char* text;
};

// Each case is a format, a time and the exact text expected. As the texts show, '+' and a
// character pad with that character instead of leading zeros, '#' picks long date forms, an
// unknown conversion such as %g writes nothing, and a format ending inside a conversion ends the
// output there.
const sTmCase kTmCases[] = {
    {"%d-%m-%Y %H:%M", March5(), "05-03-2009 07:04"},
    {"%Y-%m-%d-%H%M", March5(), "2009-03-05-0704"},
    {"%+ d", March5(), " 5"},
    {"%+ d", WithDay(March5(), 15, 0, 73), "15"},
    {"%+*H%M", March5(), "*704"},
    {"%j", WithDay(March5(), 1, 4, 0), "001"},
    {"%+ j", WithDay(March5(), 1, 4, 0), "  1"},
    {"%j", March5(), "064"},
    {"%j", WithDay(March5(), 5, 4, 99), "100"},
    {"%w", WithDay(March5(), 8, 0, 66), "0"},
    {"%I%p", March5(0, 30), "12AM"},
    {"%I%p", March5(12, 30), "12PM"},
    {"%I%p", March5(13, 5), "01PM"},
    {"Start %c", March5(), "Start 03/05/09 07:04:09"},
    {"%#x", March5(), "Thursday, March 05, 2009"},
    {"%#c", March5(), "Thursday, March 05, 2009 07:04:09"},
    {"[%+-#c]", March5(), "[Thursday, March 05, 2009 07:04:09]"}, // a composite keeps its own fill
    {"%e", March5(), "00"},
    {"%+*e", March5(), "**"},
    {"%#d", March5(), "00"},
    {"%+ #d", March5(), "  "},
    {"%a %A %b %h %B", March5(), "Thu Thursday Mar Mar March"},
    {"%C %y %Y", March5(), "20 09 2009"},
    {"%U %W", March5(), "09 09"},
    {"%U %W", WithDay(March5(), 1, 4, 0), "00 00"},
    {"%D|%x|%X|%T|%r|%R", March5(), "03/05/09|03/05/09|07:04:09|07:04:09|07:04:09 AM|07:04"},
    {"100%%", March5(), "100%"},
    {"[%g]", March5(), "[]"},
    {"x%", March5(), "x"},     // the format ends inside a conversion: formatting stops
    {"x%+", March5(), "x"},
    {"x%+ ", March5(), "x"},
    {"x%#", March5(), "x"},
    {"x%+ #", March5(), "x"},
};

TEST(FormatTm, ConvertsByItsOwnTable)
{
    for (const sTmCase& c : kTmCases) {
        // out starts non-empty, so the checks show the result replaces the old text and the
        // returned length counts only the new characters.
        std::string out = "old text";
        const std::size_t length = FormatTm(out, c.format, &c.time);
        EXPECT_EQ(out, c.text) << c.format;
        EXPECT_EQ(length, out.size());
    }
}

TEST(FormatTm, OutOfRangeFieldsGiveNoName)
{
    std::tm t = March5();
    // Weekday 9 and month 12, then -1 for both, lie outside the name tables, and empty names are
    // expected in their places.
    t.tm_wday = 9;
    t.tm_mon = 12;
    std::string out;
    FormatTm(out, "[%a|%A|%b|%B]", &t);
    EXPECT_EQ(out, "[|||]");
    t.tm_wday = -1;
    t.tm_mon = -1;
    FormatTm(out, "[%a|%B]", &t);
    EXPECT_EQ(out, "[|]");
}

TEST(FormatTm, TimeZoneNamesFollowTheDaylightSavingFlag)
{
    ScopedTimeZone tz("CET-1CEST,M3.5.0,M10.5.0/3");
    std::tm t = March5();
    std::string out;
    t.tm_isdst = 0;
    FormatTm(out, "%Z", &t);
    EXPECT_EQ(out, "CET");
    // %z is expected to give the zone name picked by tm_isdst, as %Z does, not a numeric offset.
    t.tm_isdst = 1;
    FormatTm(out, "%z", &t);
    EXPECT_EQ(out, "CEST");
}

TEST(FormatTime, UsesLocalTimeAndEmptiesWithoutOne)
{
    ScopedTimeZone tz("CET-1CEST,M3.5.0,M10.5.0/3");
    std::string out = "old";
    // 1236233049 is 06:04:09 UTC on 5 March 2009, one hour later under CET; 1246770000 falls in
    // summer time, two hours ahead of UTC.
    EXPECT_EQ(FormatTime(out, "%d-%m-%Y %H:%M", 1236233049), 16u);
    EXPECT_EQ(out, "05-03-2009 07:04");
    EXPECT_EQ(FormatTime(out, "%H:%M", 1246770000), 5u); // summer time
    EXPECT_EQ(out, "07:00");
    out = "old";
    EXPECT_EQ(FormatTime(out, "%d-%m-%Y", -1), 0u);
    EXPECT_EQ(out, "");
    {
        ScopedTimeZone west("EST5");
        out = "old";
        // 3600 is 01:00 UTC on 1 January 1970, still 1969 five hours west; the test expects such a
        // time before 1970 to give no text.
        FormatTime(out, "%Y", 3600); // 1969-12-31 20:00 local
        EXPECT_EQ(out, "");
    }
}

TEST(FormatString, ReplacesTheTextWithPrintfOutput)
{
    std::string out = "previous text";
    EXPECT_EQ(FormatString(out, "%#8.5f", 1.5), 8);
    EXPECT_EQ(out, " 1.50000");
    EXPECT_EQ(FormatString(out, "%d|%s|%5.1f|%x", -42, "ab", 25.44, 255), 15);
    EXPECT_EQ(out, "-42|ab| 25.4|ff");
    EXPECT_EQ(FormatString(out, "%s", ""), 0);
    EXPECT_EQ(out, "");
    const std::string long_(1000, 'x');
    EXPECT_EQ(FormatString(out, "<%s>", long_.c_str()), 1002);
    EXPECT_EQ(out, "<" + long_ + ">");
}

TEST(FormatString, KeepsTheDecimalPointUnderACommaLocaleAndRestoresIt)
{
    // The German locale may be missing on the system, so the test is skipped rather than failed.
    ScopedGermanCLocale german;
    if (!german.Active())
        GTEST_SKIP() << "no German C library locale could be set";
    char before[16];
    std::snprintf(before, sizeof before, "%.1f", 1.5);
    ASSERT_STREQ(before, "1,5"); // the locale is really in force

    std::string out;
    FormatString(out, "%#8.5f|%g|%.2e", 1.5, 0.25, 1234.5);
    EXPECT_EQ(out, " 1.50000|0.25|1.23e+03");

    // A comma here shows FormatString left the caller's locale in force after writing with a
    // point.
    char after[16];
    std::snprintf(after, sizeof after, "%.1f", 1.5);
    EXPECT_STREQ(after, "1,5");
}

TEST(AppendChars, AppendsAlsoFromTheStringItself)
{
    std::string out = "abc";
    // The source is out's own buffer, which the append may reallocate; the test expects all three
    // characters copied and the count returned.
    EXPECT_EQ(AppendChars(out.data(), 3, out), 3u);
    EXPECT_EQ(out, "abcabc");
    EXPECT_EQ(AppendChars("xyz", 2, out), 2u);
    EXPECT_EQ(out, "abcabcxy");
}

TEST(LocaleTexts, AppendLocaleRealAndAssignLocaleTime)
{
    ScopedTimeZone tz("CET-1CEST,M3.5.0,M10.5.0/3");
    {
        ScopedAppLocalization localization(1031);
        std::string out = "abc";
        EXPECT_EQ(AppendLocaleReal(out, 1.5, 6, 2), 4u);
        EXPECT_EQ(out, "abc1,50");
        out = "a much longer text than the time";
        // AssignLocaleTime returns the new length minus the old: 14 - 32 here, 0 - 14 when -1
        // empties the text, and 14 - 4 below, where out holds 1.50.
        EXPECT_EQ(AssignLocaleTime(out, 1236233049), 14 - 32);
        EXPECT_EQ(out, "05.03.09 07:04");
        EXPECT_EQ(AssignLocaleTime(out, -1), -14);
        EXPECT_EQ(out, "");
    }
    {
        ScopedAppLocalization localization(1033);
        std::string out;
        EXPECT_EQ(AppendLocaleReal(out, 1.5, 6, 2), 4u);
        EXPECT_EQ(out, "1.50");
        EXPECT_EQ(AssignLocaleTime(out, 1236233049), 10);
        EXPECT_EQ(out, "3/5/09 7:04 AM");
    }
}

// Days since the TDateTime origin are the whole part and the time of day the fraction: 5 March
// 2009 is day 39877 and 07:04:09 is 25449 / 86400.
TEST(DateTimeConversions, TimeTToDateTimeAndBack)
{
    ScopedTimeZone tz("CET-1CEST,M3.5.0,M10.5.0/3");
    const TDateTime march5 = EncodeDateTime(2009, 3, 5, 7, 4, 9);
    EXPECT_DOUBLE_EQ(march5, 39877.0 + (7 * 3600 + 4 * 60 + 9) / 86400.0);
    EXPECT_DOUBLE_EQ(TimeTToDateTime(1236233049), march5);
    EXPECT_EQ(TimeTToDateTime(-1), 0.0);
    EXPECT_EQ(DateTimeToTimeT(march5, march5), 1236233049);

    // The date of the first argument at the time of day of the second.
    const TDateTime lateEvening = EncodeDateTime(2009, 3, 5, 23, 59, 0);
    const TDateTime otherMorning = EncodeDateTime(2011, 7, 1, 6, 30, 0);
    // 1236231000 is 2049 seconds before 1236233049, exactly 07:04:09 minus 06:30:00.
    EXPECT_EQ(DateTimeToTimeT(lateEvening, otherMorning), 1236231000); // 2009-03-05 06:30 CET
    EXPECT_EQ(DateTimeToTimeT(lateEvening, otherMorning + 0.0004 / 86400), 1236231000); // milliseconds dropped
    EXPECT_EQ(DateTimeToTimeT(EncodeDateTime(1969, 12, 31, 0, 0, 0), 0.5), -1);
    EXPECT_EQ(DateTimeToTimeT(NotANumber(), 0.5), -1);
}

// Device replies and files can bring any int into a field of a local time: each field at the ends
// of int (the others ordinary) gives a time or no time (-1), never an overflow, through the helper,
// the conversions of one file and the readers' date fields.
TEST(LocalTimeFields, EveryFieldAtTheEndsOfIntGivesATimeOrNone)
{
    ScopedTimeZone tz("CET-1CEST,M3.5.0,M10.5.0/3");
    const int ordinary[6] = {2009, 3, 5, 7, 4, 9};
    // INT_MIN + 1899 and INT_MIN + 1900 straddle the smallest value from which 1900 can be
    // subtracted without leaving int's range.
    const int extremes[] = {INT_MIN, INT_MIN + 1, INT_MIN + 1899, INT_MIN + 1900, -1, 0, INT_MAX - 1, INT_MAX};
    coLocalTimes times;
    for (int field = 0; field < 6; ++field) {
        for (const int value : extremes) {
            int f[6] = {ordinary[0], ordinary[1], ordinary[2], ordinary[3], ordinary[4], ordinary[5]};
            f[field] = value;
            SCOPED_TRACE(testing::Message() << "field " << field << " = " << value);
            const std::time_t made = MakeLocalTime(f[0], f[1], f[2], f[3], f[4], f[5]);
            EXPECT_GE(made, -1);
            // Make takes no seconds, so field 5 is skipped here and the reference uses 0 seconds.
            if (field < 5) {
                const std::time_t fast = times.Make(f[0], f[1], f[2], f[3], f[4]);
                EXPECT_EQ(fast, MakeLocalTime(f[0], f[1], f[2], f[3], f[4], 0));
            }
        }
    }
    EXPECT_EQ(MakeLocalTime(INT_MIN, 3, 5, 7, 4, 9), -1);
    EXPECT_EQ(MakeLocalTime(INT_MIN + 1899, 3, 5, 7, 4, 9), -1);
    EXPECT_EQ(MakeLocalTime(2009, INT_MIN, 5, 7, 4, 9), -1);
    EXPECT_EQ(MakeLocalTime(2009, 3, 5, 7, 4, 9), 1236233049);

    // The readers refuse such fields.
    for (const char* line : {"1,1,-9999999999,1,1", "1,-9999999999,2009,1,1", "-2147483648,1,2009,1,1",
                             "1,1,2009,2147483647,1", "1,1,2009,1,-1", "32,1,2009,1,1", "1,1,2201,1,1"}) {
        // Each line has one field out of range, such as a day of 32, a year of 2201 or a minute of
        // -1. All three reader forms must refuse it and leave value at 77.
        SCOPED_TRACE(line);
        std::time_t value = 77;
        std::string text = line;
        EXPECT_FALSE(ParseDateFields(value, text));
        text = line;
        EXPECT_FALSE(ParseOptionalDateFields(value, text));
        std::string_view view = line;
        EXPECT_FALSE(ParseDateFields(value, view, times));
        EXPECT_EQ(value, 77);
    }
}

} // namespace
