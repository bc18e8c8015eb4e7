// The widest texts of the grid's columns against every text of every reading measured one by one,
// over the fixtures and over varied readings (values around every rounding step and limit, no values,
// every status, times around the changes of the clock of one-hour and half-hour zones, before 1970
// and none), in several locales and fonts: the same widths where the font's digits are all of one
// width, never narrower and only a little wider where they are not.
#include "DataWindowTesting.h"

#include "data/PNQFile.h"
#include "data/QuantityText.h"
#include "platform/Cp1252.h"
#include "tellurui/MeasurementGrid.h"
#include "tellurui/WidestTexts.h"

#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using Widths = std::array<int, coWidestTexts::kColumns>;

// The widest text of each column and the most digits of a text in it, every text of every reading
// measured one by one.
struct sOneByOne {
    Widths Widest{};
    Widths Digits{};
};

sOneByOne MeasuredOneByOne(const QFont& font, const coTellurACDFile& data)
{
    const QFontMetrics metrics(font);
    sOneByOne measured;
    const std::size_t readings = std::min(data.Measurements.size(), data.MeasurementInfos.size());
    for (std::size_t k = 0; k < readings; ++k) {
        for (int column = 0; column < coWidestTexts::kColumns; ++column) {
            const std::string text = MeasurementCellText(data, k, column);
            const auto digits =
                std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
            const int width = metrics.horizontalAdvance(FromCp1252(text));
            measured.Widest[column] = std::max(measured.Widest[column], width);
            measured.Digits[column] = std::max(measured.Digits[column], int(digits));
        }
    }
    return measured;
}

// Measured in pieces of `piece` readings, as the window's idle steps do.
Widths MeasuredByShapes(const QFont& font, const coTellurACDFile& data, std::size_t piece)
{
    coWidestTexts texts(font, data);
    while (!texts.Done())
        texts.Measure(piece);
    Widths widest{};
    for (int column = 0; column < coWidestTexts::kColumns; ++column)
        widest[column] = texts.Widest(column);
    return widest;
}

// A value near each step of the texts: rounding steps, limits, signs, no value, infinities, and
// plain numbers of every size.
double VariedValue(std::mt19937& random)
{
    static const double kSteps[] = {0, 0.001, 0.005, 0.01, 0.05, 0.1, 0.5, 1, 9.995, 10, 99.995, 100, 999.995, 999.999,
                                    1000, 9999.9, 9999.99, 10000, 25.5, 0.5, 0.64, 99999.9, 100000, 1e6, 1e7};
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_real_distribution<double> unit(0, 1);
    switch (kind(random)) {
    case 0: return NotANumber();
    case 1: return -kSteps[random() % std::size(kSteps)] * (1 + (unit(random) - 0.5) * 1e-6);
    case 2: return kSteps[random() % std::size(kSteps)] * (1 + (unit(random) - 0.5) * 1e-6);
    case 3: return kSteps[random() % std::size(kSteps)];
    case 4: return std::pow(10.0, unit(random) * 10 - 5) * (unit(random) < 0.2 ? -1 : 1);
    case 5: return random() % 8 == 0 ? -0.0 : std::numeric_limits<double>::infinity() * (unit(random) < 0.5 ? -1 : 1);
    default: {
        // Values the logger gives: a few decimals, so that values come again.
        const double decimals = std::pow(10.0, double(random() % 4));
        return std::round(unit(random) * 300 * decimals) / decimals;
    }
    }
}

// readings readings with varied values and statuses; the times run on from start in steps of
// `step` seconds, with now and then a jump, a time before 1970 or no time.
std::unique_ptr<coTellurACDFile> VariedData(std::size_t readings, std::time_t start, std::time_t step, unsigned seed)
{
    std::mt19937 random(seed);
    auto data = std::make_unique<coTellurACDFile>();
    data->Logger = rsLogger{"TEL-57 / 500", "T57-0042", "TELLUR_SW VER 2 15", 0.5};
    data->Probe = rsProbe{1, "P1234", "ER", "TAG-1", "north wall", 10, 250, 1.5, 2.25};
    std::time_t time = start;
    for (std::size_t k = 0; k < readings; ++k) {
        rsProbeMeasurement m;
        for (double* value : {&m.Uac, &m.Iac, &m.Rr, &m.Rc, &m.Idc, &m.Edc})
            *value = VariedValue(random);
        m.Rr /= 1000;
        m.Rc /= 1000;
        ComputeDerivedValues(m, data->Probe, data->Logger.MaxResistance);
        if (random() % 7 == 0)
            m.Thickness = VariedValue(random);
        rsMeasurementInfo info;
        time += step;
        if (random() % 500 == 0)
            time += static_cast<std::time_t>(random() % (400 * 86400));
        info.Time = time;
        if (random() % 300 == 0)
            info.Time = random() % 2 ? -1 : static_cast<std::time_t>(random() % 86400);
        info.Power = VariedValue(random);
        info.Status = random() % 3 == 0 ? static_cast<unsigned>(random() % 512) : 0;
        data->Append(m, info);
    }
    ClearWeakSupplyReadings(*data);
    return data;
}

QFont GridFont()
{
    TMeasurementGrid grid;
    return grid.font();
}

// Cantarell's figures are proportional ('1' is about two thirds of '0' wide). Tests that need it
// fail where it is missing: the package fonts-cantarell (scripts/install-deps.sh) provides it.
QFont Cantarell(int pointSize, QFont::Weight weight = QFont::Normal)
{
    return QFont(QStringLiteral("Cantarell"), pointSize, weight);
}

testing::AssertionResult Installed(const QFont& font)
{
    const QString found = QFontInfo(font).family();
    if (found == font.family())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the font " << font.family().toStdString()
                                       << " is not installed (found " << found.toStdString()
                                       << "); install fonts-cantarell";
}

std::vector<QFont> CantarellFonts()
{
    return {Cantarell(8), Cantarell(11, QFont::Light), Cantarell(13, QFont::Bold)};
}

// In Cantarell at up to 13 points the digits differ by less than 3.3 pixels: a column may be about
// that much wider than its widest text for each digit, and the kerning beside them a little more.
constexpr int kCantarellPixelsPerDigit = 4;

// Ten readings whose values run from 0.0111 to 111.1 with the digit 1 and then from 0.0888 to 888.9
// with the digit 8 (each column rounds them to its decimals; Rr and Rc in milliohms, the power a
// tenth): each value column meets its shapes with narrow digits first and with wide digits later.
std::unique_ptr<coTellurACDFile> NarrowDigitsFirst()
{
    auto data = VariedData(0, 0, 0, 1);
    std::time_t time = UtcTime(2009, 3, 5, 0, 0);
    for (const double digit : {1.0, 8.0}) {
        for (int power = -2; power <= 2; ++power) {
            const double value = digit * 1.111111 * std::pow(10.0, power);
            rsProbeMeasurement m;
            for (double* field : {&m.Uac, &m.Iac, &m.Jac, &m.Rs, &m.Idc, &m.Jdc, &m.Edc, &m.Thickness})
                *field = value;
            m.Rr = value / 1000;
            m.Rc = value / 1000;
            rsMeasurementInfo info;
            info.Time = time += 600;
            info.Power = value / 10;
            data->Append(m, info);
        }
    }
    return data;
}

class WidestTexts : public testing::Test {
protected:
    // The widths, measured in pieces of one reading, of 256 and of all, are never narrower than the
    // widest text measured one by one, and wider by at most pixelsPerDigit for each digit of the
    // column's longest number; 0 where the font's digits are alike: the same widths.
    void ExpectWidthsOfEveryText(const coTellurACDFile& data, const QFont& font, int pixelsPerDigit = 0)
    {
        const sOneByOne expected = MeasuredOneByOne(font, data);
        for (std::size_t piece : {std::size_t(1), std::size_t(256), std::numeric_limits<std::size_t>::max()}) {
            SCOPED_TRACE(piece);
            const Widths widths = MeasuredByShapes(font, data, piece);
            for (int column = 0; column < coWidestTexts::kColumns; ++column) {
                EXPECT_GE(widths[column], expected.Widest[column]) << "column " << column;
                EXPECT_LE(widths[column], expected.Widest[column] + pixelsPerDigit * expected.Digits[column])
                    << "column " << column;
            }
        }
    }
};

TEST_F(WidestTexts, FixturesGiveTheWidthsOfEveryText)
{
    ScopedTimeZone zone("Europe/Berlin");
    ScopedAppLocalization localization(1033);
    coTellurPNQFile pnq;
    ASSERT_EQ(pnq.Parse(FixturePath("pnq/sample-two-probes-48-readings.pnq").c_str()), pnqRead);
    for (const auto& data : pnq.DataSets) {
        ASSERT_TRUE(data);
        ClearWeakSupplyReadings(*data);
        ExpectWidthsOfEveryText(*data, GridFont());
    }
    for (const char* name : {"acd/mixed-readings.acd", "acd/twenty-readings.acd", "acd/one-reading.acd", "acd/no-readings.acd"}) {
        SCOPED_TRACE(name);
        coTellurACDFile data;
        ASSERT_TRUE(data.Read(FixturePath(name).c_str()));
        ClearWeakSupplyReadings(data);
        ExpectWidthsOfEveryText(data, GridFont());
    }
}

TEST_F(WidestTexts, VariedReadingsGiveTheWidthsOfEveryText)
{
    struct sCase {
        const char* Zone;
        uint32_t Lcid;
        std::time_t Start;
        std::time_t Step;
    };
    // Ten-minute readings over the changes of the clock; minutes over a day; hours over years.
    const sCase cases[] = {
        {"UTC0", 1033, UtcTime(2009, 3, 5, 0, 0), 600},
        {"Europe/Berlin", 1031, UtcTime(2014, 3, 28, 0, 0), 600},
        {"America/New_York", 1033, UtcTime(2014, 10, 30, 0, 0), 60},
        {"America/St_Johns", 4105, UtcTime(1995, 4, 1, 0, 0), 3600},
        {"Australia/Lord_Howe", 3081, UtcTime(2020, 3, 30, 0, 0), 1800},
        {"America/Los_Angeles", 1036, 0, 3 * 3600},
        {"Europe/Berlin", 1029, UtcTime(2021, 10, 30, 22, 0), 7},
    };
    const QFont fonts[] = {GridFont(), QFont(QStringLiteral("DejaVu Serif"), 13), QFont(QStringLiteral("DejaVu Sans Mono"), 9)};
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const sCase& test = cases[k];
        const QFont& font = fonts[k % std::size(fonts)];
        SCOPED_TRACE(testing::Message() << test.Zone << " " << test.Lcid << " " << font.family().toStdString());
        ScopedTimeZone zone(test.Zone);
        ScopedAppLocalization localization(test.Lcid);
        const auto data = VariedData(2500, test.Start, test.Step, static_cast<unsigned>(test.Start + test.Lcid));
        ExpectWidthsOfEveryText(*data, font);
    }
}

// In Cantarell each value shape is as wide as its widest text can be, whichever text of it comes
// first; the time texts are measured one by one.
TEST_F(WidestTexts, DigitsOfManyWidthsGiveColumnsThatHoldEveryText)
{
    ScopedTimeZone zone("Europe/Berlin");
    for (const uint32_t lcid : {1033u, 1031u}) {
        ScopedAppLocalization localization(lcid);
        const auto narrowFirst = NarrowDigitsFirst();
        const auto varied = VariedData(2500, UtcTime(2014, 3, 28, 0, 0), 600, lcid);
        for (const QFont& font : CantarellFonts()) {
            ASSERT_TRUE(Installed(font));
            SCOPED_TRACE(testing::Message() << lcid << ", " << font.pointSize() << " points, weight "
                                            << font.weight());
            {
                SCOPED_TRACE("narrow digits first");
                ExpectWidthsOfEveryText(*narrowFirst, font, kCantarellPixelsPerDigit);
            }
            SCOPED_TRACE("varied readings");
            ExpectWidthsOfEveryText(*varied, font, kCantarellPixelsPerDigit);
        }
    }
}

// Rare texts: one value a hair above a rounding step among many a hair below it, one large value
// among small ones, the widest power last; each widens its column to its own text.
TEST_F(WidestTexts, ARareTextWidensItsColumn)
{
    ScopedTimeZone zone("UTC0");
    ScopedAppLocalization localization(1033);
    auto data = VariedData(0, 0, 0, 1);
    for (int k = 0; k < 3000; ++k) {
        rsProbeMeasurement m;
        m.Uac = k == 321 ? 9.99500001 : 9.99499999;
        m.Edc = k == 123 ? -9.99950001 : -9.99949999;
        m.Iac = k == 2500 ? 111.11 : 1.11;
        m.Idc = k % 2 ? -0.111 : 0.111;
        rsMeasurementInfo info;
        info.Time = UtcTime(2009, 3, 5, 0, 0) + 600 * k;
        info.Power = k == 2999 ? 11.1 : 1.1;
        data->Append(m, info);
    }
    ExpectWidthsOfEveryText(*data, GridFont());
    const Widths widths = MeasuredByShapes(GridFont(), *data, 100);
    const QFontMetrics metrics(GridFont());
    EXPECT_EQ(widths[1], metrics.horizontalAdvance(QStringLiteral("10.00")));
    EXPECT_EQ(widths[2], metrics.horizontalAdvance(QStringLiteral("111.11")));
    EXPECT_EQ(widths[11], metrics.horizontalAdvance(QStringLiteral("11.1")));
}

// The window's own scan: its widths, once it has finished, are the form's widths widened by the
// widest texts measured one by one.
TEST_F(WidestTexts, TheWindowsColumnsFollowTheTextsMeasuredOneByOne)
{
    ScopedTimeZone zone("Europe/Berlin");
    ScopedAppLocalization localization(1033);
    FakeHost host;
    coDataWindows windows(host);
    auto data = VariedData(3 * coColumnWidthScan::kStepReadings + 7, UtcTime(2014, 3, 28, 0, 0), 600, 7);
    const coTellurACDFile copy = *data;
    TMDIChild* window = windows.CreateDataWindow(QStringLiteral("varied.acd"), std::move(data));
    window->Unsaved = false;
    coColumnWidthScan* scan = window->ColumnWidthScan();
    ASSERT_TRUE(scan);
    for (int round = 0; round < 10000 && !scan->Finished(); ++round)
        QApplication::processEvents();
    ASSERT_TRUE(scan->Finished());
    const Widths expected = MeasuredOneByOne(window->Grid()->font(), copy).Widest;
    for (int column = 0; column < coWidestTexts::kColumns; ++column)
        EXPECT_EQ(window->Grid()->ColWidth(column), window->Grid()->FittingWidth(column, expected[column])) << column;
    window->close();
}

} // namespace
