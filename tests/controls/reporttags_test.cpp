// What every report's tag handler shares: the PRINT tag and the class library's date-time formats.
#include "controls/HTMLViewer.h"
#include "controls/PageProducer.h"
#include "controls/ReportTags.h"
#include "data/Support.h"

#include <gtest/gtest.h>

#include <QDate>

namespace {

// Builds tag parameters from UTF-8 name and value pairs, in the order given.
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

// In each locale ForEachUserLocale sets up, "0.8" reads as 0.8; unreadable, empty, zero, negative
// and doubly dotted values give 1.0, and SCALE leaves the format alone.
TEST(ReportPrintTag, ScaleIsReadWithTheLocalesDecimalSeparator)
{
    const sScaleCase cases[] = {{"0.8", 0.8}, {"1.25", 1.25}, {"2", 2.0}, {"abc", 1.0}, {"", 1.0},
                                {"0", 1.0}, {"-0.5", 1.0}, {"0.8.1", 1.0}};
    ForEachUserLocale([&](const sUserLocale& locale) {
        for (const sScaleCase& c : cases) {
            THTMLViewer viewer;
            // A value unlike every expected one, so a tag that left PrintScale untouched would
            // fail.
            viewer.PrintScale = 3.0;
            QString format = QStringLiteral("old");
            ApplyPrintTag(Params({{"Scale", c.Value}}), viewer, format);
            EXPECT_DOUBLE_EQ(viewer.PrintScale, c.Expected) << locale.name << " SCALE=" << c.Value;
            EXPECT_EQ(format, QStringLiteral("old"));
        }
    });
}

// An empty tag changes neither scale nor format; a time parameter replaces the format as given and
// leaves the scale.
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

// Quoted text stays literal and yyyy becomes the current year.
TEST(ReportPrintTime, UsesTheFormatWithTheLocalesSeparators)
{
    ScopedAppLocalization localization(1031);  // "." between the parts of a date
    const QString year = QString::number(QDate::currentDate().year());
    EXPECT_EQ(PrintTimeText(QStringLiteral("'printed' yyyy")), QStringLiteral("printed ") + year);
    // Only the end is checked, since day and month change with the date; the slash becomes the
    // locale's separator.
    EXPECT_TRUE(PrintTimeText(QStringLiteral("dd/mm/yyyy")).endsWith(QStringLiteral(".") + year));
}

} // namespace
