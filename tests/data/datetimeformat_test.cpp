/*
 * Checks FormatDateTime under the German comma locale: format letters in either case, quoted
 * literals, and '/' and ':' taken from the separator arguments, as the cases show.
 */
#include "data/DateTimeFormat.h"

#include "Support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(FormatDateTime, ClassLibraryFormatsWithoutLocale)
{
    ScopedGermanCLocale german;
    // The 7 milliseconds appear as "007" under zzz.
    const TDateTime t = EncodeDateTime(2024, 1, 31, 13, 5, 9, 7);
    const struct {
        const char* Format;
        const char* Text;
    } cases[] = {
        {"yy'/'mm'/'dd,hh':'nn':'ss", "24/01/31,13:05:09"},
        {"yyyy'/'mm'/'dd", "2024/01/31"},
        {"d.m.yyyy h:n:s", "31.1.2024 13:5:9"},
        {"hh:mm", "13:05"},
        {"hh:nn dd.mm", "13:05 31.01"},
        {"yyyy/mm/dd", "2024-01-31"},
        {"hh:nn:ss.zzz", "13.05.09.007"},
        {"\"at\" hh 'o''clock'", "at 13 oclock"},
        {"YYYY-MM-DD", "2024-01-31"},
        {"ddd", "31"},
        {"'open", "open"},
        {"x#", "x#"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Format);
        const char dateSep = std::string(c.Format) == "yyyy/mm/dd" ? '-' : '/';
        const char timeSep = std::string(c.Format) == "hh:nn:ss.zzz" ? '.' : ':';
        EXPECT_EQ(FormatDateTime(c.Format, t, dateSep, timeSep), c.Text);
    }
    // A NaN time gives an empty text.
    EXPECT_EQ(FormatDateTime("yyyy", std::nan("")), "");
}

} // namespace
