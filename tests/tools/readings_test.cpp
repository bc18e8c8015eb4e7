// Generated readings are deterministic and carry what the options ask for.
#include "tellur-sim/Readings.h"
#include "tellur-sim/WireText.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tellursim;

namespace {

// Each generated reading is formatted as a wire line, so whole runs can be compared as text.
std::vector<std::string> Lines(const GeneratorOptions& options)
{
    std::vector<std::string> lines;
    for (const Reading& r : GenerateReadings(options, DefaultProbes()))
        lines.push_back(FormatMeasurementLine(r));
    return lines;
}

} // namespace

TEST(Readings, SameSeedSameReadingsOtherSeedOthers)
{
    GeneratorOptions options;
    options.count = 50;
    const std::vector<std::string> first = Lines(options);
    // A second run with the same options must give the same lines.
    EXPECT_EQ(Lines(options), first);
    options.seed = 2;
    const std::vector<std::string> other = Lines(options);
    ASSERT_EQ(other.size(), first.size());
    EXPECT_NE(other, first);
}

TEST(Readings, OptionsMarkWeakOverloadedAndUnmeasuredReadings)
{
    GeneratorOptions options;
    options.count = 12;
    // Reading numbers start at 1. Every fourth reading is weak and every sixth is overloaded, so
    // number 12 is both.
    options.weakEvery = 4;
    options.overloadEvery = 6;
    options.probes = {true, false};
    options.intervalMinutes = 60;
    const std::vector<Reading> readings = GenerateReadings(options, DefaultProbes());
    ASSERT_EQ(readings.size(), 12u);
    for (size_t i = 0; i < readings.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        const Reading& r = readings[i];
        // With a 60-minute interval, each reading comes 3600 seconds after the one before it,
        // starting at firstTime.
        EXPECT_EQ(r.time, options.firstTime + static_cast<time_t>(i) * 3600);
        EXPECT_EQ((r.status & kStatusPowerWeak) != 0, number % 4 == 0) << number;
        EXPECT_EQ(r.power < 7, number % 4 == 0) << number;
        // Overload makes Iac and Idc of probe 1 NaN, and the other values stay numbers.
        EXPECT_EQ(std::isnan(r.values[0][1]), number % 6 == 0) << number;
        EXPECT_EQ(std::isnan(r.values[0][4]), number % 6 == 0) << number;
        EXPECT_FALSE(std::isnan(r.values[0][0]));
        EXPECT_TRUE(r.measured[0]);
        EXPECT_FALSE(r.measured[1]);
        // Resistances stay below the logger's 0.64 Ohm limit.
        EXPECT_LT(r.values[0][2], 0.64);
        EXPECT_LT(r.values[0][3], 0.64);
    }
}

TEST(Readings, MeasurementLineHasNineteenCommaSeparatedTokens)
{
    // Setting UTC makes LocalTime and the formatted date agree on any host; the setting holds for
    // the rest of the process.
    setenv("TZ", "UTC0", 1);
    tzset();
    Reading r;
    r.values[0] = {1.5, 2.25, 0.25, 0.24125, -0.5, -0.875};
    r.values[1] = {0, std::nan(""), 0.1, 0.2, 0.3, 0.4};
    r.time = LocalTime({5, 3, 2024, 7, 4, 0});
    r.power = 12.6;
    r.status = 0x8A;
    // Fields 0, 1, 4 and 5 of a probe have three decimals and fields 2 and 3 have five. NaN is
    // written OL, then come the date fields, power with two decimals and status in upper-case hex,
    // 19 tokens in all.
    EXPECT_EQ(FormatMeasurementLine(r),
              "1.500,2.250,0.25000,0.24125,-0.500,-0.875,0.000,OL,0.10000,0.20000,0.300,"
              "0.400,05,03,2024,07,04,12.60,8A");
    r.measured[1] = false;
    // An unlogged probe is written as six -.- tokens, whatever its values hold.
    EXPECT_EQ(FormatMeasurementLine(r), "1.500,2.250,0.25000,0.24125,-0.500,-0.875,-.-,-.-,-.-,-.-,-.-,-.-,"
                                        "05,03,2024,07,04,12.60,8A");
}
