// What every report's tag handler shares: the PRINT tag and the class library's date-time formats.
#include "controls/HTMLViewer.h"
#include "controls/PageProducer.h"
#include "controls/ReportTags.h"
#include "data/Support.h"

#include <gtest/gtest.h>

namespace {

TTagParams Params(std::initializer_list<std::pair<const char*, const char*>> items)
{
    TTagParams params;
    for (const auto& [name, value] : items)
        params.Add(QString::fromUtf8(name), QString::fromUtf8(value));
    return params;
}

struct sScaleCase {
    const char* Value;
    double Expected;
};

TEST(ReportPrintTag, ScaleIsReadWithTheLocalesDecimalSeparator)
{
    const sScaleCase cases[] = {{"0.8", 0.8}, {"1.25", 1.25}, {"2", 2.0}, {"abc", 1.0}, {"", 1.0},
                                {"0", 1.0}, {"-0.5", 1.0}, {"0.8.1", 1.0}};
    ForEachUserLocale([&](const sUserLocale& locale) {
        for (const sScaleCase& c : cases) {
            THTMLViewer viewer;
            viewer.PrintScale = 3.0;
            QString format = QStringLiteral("old");
            ApplyPrintTag(Params({{"Scale", c.Value}}), viewer, format);
            EXPECT_DOUBLE_EQ(viewer.PrintScale, c.Expected) << locale.name << " SCALE=" << c.Value;
            EXPECT_EQ(format, QStringLiteral("old"));
        }
    });
}

TEST(ReportPrintTag, TimeReplacesTheFormatAndAbsentParametersChangeNothing)
{
    ScopedAppLocalization localization(1033);
    THTMLViewer viewer;
    viewer.PrintScale = 0.7;
    QString format = QStringLiteral("yyyy'/'mm'/'dd");

    ApplyPrintTag(Params({}), viewer, format);
    EXPECT_DOUBLE_EQ(viewer.PrintScale, 0.7);
    EXPECT_EQ(format, QStringLiteral("yyyy'/'mm'/'dd"));

    ApplyPrintTag(Params({{"time", "dd.mm.yyyy"}}), viewer, format);
    EXPECT_DOUBLE_EQ(viewer.PrintScale, 0.7);
    EXPECT_EQ(format, QStringLiteral("dd.mm.yyyy"));
}

struct sDateTimeCase {
    const char* Format;
    const char* Expected;
};

TEST(ReportDateTime, FormatsInTheClassLibrarySyntax)
{
    ScopedAppLocalization localization(1033);  // "/" date and ":" time separators
    const TDateTime value = EncodeDateTime(2024, 3, 7, 14, 5, 9, 42);
    const sDateTimeCase cases[] = {
        {"yyyy'/'mm'/'dd", "2024/03/07"},
        {"yy'/'mm'/'dd,hh':'nn':'ss", "24/03/07,14:05:09"},
        {"dd.mm.yyyy", "07.03.2024"},
        {"d.m.yy", "7.3.24"},
        {"hh:mm", "14:05"},          // mm right after hh counts minutes
        {"h:m:s", "14:5:9"},
        {"hh:nn am/pm", "02:05 pm"},
        {"yyyy-mm-dd hh:nn:ss.zzz", "2024-03-07 14:05:09.042"},
        {"mmm mmmm", "Mar March"},
        {"ddd dddd", "Thu Thursday"},
        {"\"at\" hh 'o''clock'", "at 14 oclock"},
        {"yyyy/mm/dd", "2024/03/07"},
        {"", ""},
    };
    for (const sDateTimeCase& c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.Format), value).toStdString(), c.Expected) << c.Format;
}

TEST(ReportDateTime, SeparatorsFollowTheLocale)
{
    ScopedAppLocalization localization(1031);  // "." date separator
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), EncodeDateTime(2024, 12, 31, 0, 0, 0)),
              QStringLiteral("31.12.2024 00:00"));
}

TEST(ReportDateTime, NoDateTimeGivesEmptyText)
{
    ScopedAppLocalization localization(1033);
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy"), std::nan("")), QString());
}

} // namespace
