/*
 * Tests the reader coTellurPNQFile on files with one header line for the logger and two probes, a
 * line of column names, then data lines that split into one data set per probe. Fixtures come from
 * the pnq folder, and other inputs are written into a temporary folder before each Parse. The
 * checks cover Parse's result codes, how many readings survive a failure, the values derived from
 * each probe's certificate, and the static helpers DecodeText and ParseNumber. They also call
 * ParseHeader and ParseProbe directly on single lines.
 */
#include "Support.h"

#include "data/PNQFile.h"
#include "data/Tokenizer.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <bit>
#include <cstdint>

namespace {

// Line 1 and line 2 of the fixtures, and data lines of both probes.
const std::string kHeader =
    "\"TEL-57 / 500\",\"T57-0042\",\"2\",\"15\",\"P1234\",\"ER\",\"TAG-1\",\"north wall\","
    "1.5,2.25,250,10,\"P5678\",\"LPR\",\"TAG-2\",\"south=2C wall ==1\",1.6,2.4,500,5";
// Nineteen column names, matching the nineteen tokens of a data line; the tokens-18 fixture fails
// and the tokens-20 fixture reads.
const std::string kLine2 =
    "Uac1,Iac1,Rr1,Rc1,Idc1,Edc1,Uac2,Iac2,Rr2,Rc2,Idc2,Edc2,Day,Month,Year,Hour,Minute,Power,Status";
// Day, month, year, hour and minute are tokens 13 to 17, so this line is read as UtcTime(2009, 3,
// 5, 7, 4).
const std::string kData1 =
    "0.123,1.234,0.2100,0.2400,0.012,-0.450,0.200,2.000,0.3000,0.3200,-0.020,0.500,05,03,2009,07,04,12.3,0";
// Blanks separate tokens as commas do, and "OL" stands in the Uac2 column; the status "08" is read
// as 8.
const std::string kData2 =
    "0.124 1.240 0.2110 0.2400 0.013 -0.440 OL 2.100 0.3010 0.3200 -0.021 0.510 05 03 2009 08 04 12.2 08";

// Holds the reader and the temporary folder that the fixture-based tests and ParseBytes share.
class PNQFile : public testing::Test {
protected:
    // Fixture files live under the pnq subfolder of the test data.
    std::string Fixture(const char* name) const { return FixturePath(std::string("pnq/") + name); }

    // Writes bytes as a file and parses it.
    int ParseBytes(const std::string& bytes)
    {
        // Every call writes to the same name, so each call replaces the bytes of the previous one.
        const std::string path = folder_.filePath(QStringLiteral("in.pnq")).toStdString();
        WriteFileBytes(path, bytes);
        // Returns the pnq result code, so callers compare it with pnqRead or a failure code.
        return reader_.Parse(path.c_str());
    }

    // Gives 0 for a slot without a data set, so a test can count readings without first checking
    // the pointer.
    std::size_t Readings(int slot) const
    {
        return reader_.DataSets[slot] ? reader_.DataSets[slot]->Measurements.size() : 0;
    }

    // Keeps the zone at UTC for the whole test, so the times in the file match the values built
    // with UtcTime.
    ScopedTimeZone tz_{"UTC0"};
    // The folder and the files written into it are removed when the fixture is destroyed.
    QTemporaryDir folder_;
    coTellurPNQFile reader_;
};

// The content of pnq/two-probes.pnq, read with LF or with CR LF line ends.
void ExpectTwoProbes(const coTellurPNQFile& reader)
{
    // MaxResistance comes from the number after the slash in the model text: 500 gives 0.5.
    EXPECT_EQ(reader.Logger.LoggerType, "TEL-57 / 500");
    EXPECT_EQ(reader.Logger.SerialNo, "T57-0042");
    // The firmware text is built from header items 3 and 4, "2" and "15".
    EXPECT_EQ(reader.Logger.Firmware, "TELLUR_SW VER 2 15");
    EXPECT_DOUBLE_EQ(reader.Logger.MaxResistance, 0.5);

    ASSERT_TRUE(reader.DataSets[0]);
    ASSERT_TRUE(reader.DataSets[1]);
    // Each data set carries its own copy of the logger values, so they are checked on the data set
    // as well.
    const coTellurACDFile& one = *reader.DataSets[0];
    const coTellurACDFile& two = *reader.DataSets[1];
    EXPECT_EQ(one.Logger.Firmware, "TELLUR_SW VER 2 15");
    EXPECT_DOUBLE_EQ(one.Logger.MaxResistance, 0.5);
    EXPECT_EQ(one.Probe.Number, 1);
    EXPECT_EQ(one.Probe.SerialNo, "P1234");
    EXPECT_EQ(one.Probe.ProbeType, "ER");
    EXPECT_EQ(one.Probe.TagNo, "TAG-1");
    EXPECT_EQ(one.Probe.Description, "north wall");
    EXPECT_DOUBLE_EQ(one.Probe.CertRr, 1.5);
    EXPECT_DOUBLE_EQ(one.Probe.CertRc, 2.25);
    EXPECT_DOUBLE_EQ(one.Probe.InitialThickness, 250);
    EXPECT_DOUBLE_EQ(one.Probe.Area, 10);
    EXPECT_EQ(two.Probe.Number, 2);
    EXPECT_EQ(two.Probe.SerialNo, "P5678");
    // "=2C" decodes to a comma and "==" to a single "=", so "south=2C wall ==1" becomes "south,
    // wall =1".
    EXPECT_EQ(two.Probe.Description, "south, wall =1");
    EXPECT_DOUBLE_EQ(two.Probe.Area, 5);

    // Three data lines, the empty line between them skipped; both data sets share time, power, status.
    ASSERT_EQ(one.Measurements.size(), 3u);
    ASSERT_EQ(two.Measurements.size(), 3u);
    ASSERT_EQ(one.MeasurementInfos.size(), 3u);
    const std::time_t times[] = {UtcTime(2009, 3, 5, 7, 4), UtcTime(2009, 3, 5, 8, 4),
                                 UtcTime(2009, 3, 5, 9, 4)};
    const double powers[] = {12.3, 12.2, 12.1};
    // The third data line of the fixture carries status 0x81, and the second carries "08".
    const unsigned statuses[] = {0, 8, 0x81};
    for (int k = 0; k < 3; ++k) {
        for (const coTellurACDFile* data : {&one, &two}) {
            EXPECT_EQ(data->MeasurementInfos[k].Time, times[k]) << k;
            EXPECT_DOUBLE_EQ(data->MeasurementInfos[k].Power, powers[k]) << k;
            EXPECT_EQ(data->MeasurementInfos[k].Status, statuses[k]) << k;
        }
    }

    // Raw values in Ohm and the derived ones from each probe's certificate.
    const rsProbeMeasurement& m1 = one.Measurements[0];
    EXPECT_DOUBLE_EQ(m1.Uac, 0.123);
    EXPECT_DOUBLE_EQ(m1.Iac, 1.234);
    EXPECT_DOUBLE_EQ(m1.Rr, 0.21);
    EXPECT_DOUBLE_EQ(m1.Rc, 0.24);
    EXPECT_DOUBLE_EQ(m1.Idc, 0.012);
    EXPECT_DOUBLE_EQ(m1.Edc, -0.45);
    // Jac is Iac times 10 divided by the area: 1.234 × 10 / 10 gives 1.234 here, and 2.0 × 10 / 5
    // gives 4 for probe 2.
    EXPECT_DOUBLE_EQ(m1.Jac, 1.234);
    EXPECT_DOUBLE_EQ(m1.Jdc, 0.012);
    // Rs is Uac divided by Jac, which is why probe 2 gives 0.2 / 4 = 0.05 and not 0.2 / 2.0.
    EXPECT_NEAR(m1.Rs, 0.123 / 1.234, 1e-12);
    // Both thickness values match InitialThickness × (Rr/Rc) ÷ (CertRr/CertRc): 250 × 0.875 ÷
    // (1.5/2.25) = 328.125, and 500 × 0.9375 ÷ (1.6/2.4) = 703.125.
    EXPECT_DOUBLE_EQ(m1.Thickness, 328.125);
    const rsProbeMeasurement& m2 = two.Measurements[0];
    EXPECT_DOUBLE_EQ(m2.Uac, 0.2);
    EXPECT_DOUBLE_EQ(m2.Jac, 4);
    EXPECT_DOUBLE_EQ(m2.Jdc, -0.04);
    EXPECT_DOUBLE_EQ(m2.Rs, 0.05);
    EXPECT_DOUBLE_EQ(m2.Thickness, 703.125);
    // "OL" is no value, and so is what is derived from it.
    EXPECT_TRUE(IsNoValue(two.Measurements[1].Uac));
    EXPECT_TRUE(IsNoValue(two.Measurements[1].Rs));
    // Only the column that holds "OL" loses its value; Iac of the same line still reads.
    EXPECT_DOUBLE_EQ(two.Measurements[1].Iac, 2.1);
}

TEST_F(PNQFile, ReadsTwoProbes)
{
    ASSERT_EQ(reader_.Parse(Fixture("two-probes.pnq").c_str()), pnqRead);
    ExpectTwoProbes(reader_);
}

TEST_F(PNQFile, ReadsCarriageReturnLineEndsTheSame)
{
    ASSERT_EQ(reader_.Parse(Fixture("two-probes-crlf.pnq").c_str()), pnqRead);
    ExpectTwoProbes(reader_);
}

TEST_F(PNQFile, ReadsUnderACommaLocale)
{
    // Parsing must not depend on the application or C locale, even when both use a comma as the
    // decimal separator.
    ScopedAppLocalization localization(1031);
    ScopedGermanCLocale cLocale;
    ASSERT_EQ(reader_.Parse(Fixture("two-probes.pnq").c_str()), pnqRead);
    ExpectTwoProbes(reader_);
}

TEST_F(PNQFile, AProbeWithAZeroCertificateNumberGetsNoDataSet)
{
    // In this fixture probe 2 has a zero certificate value, so only slot 0 holds a data set.
    ASSERT_EQ(reader_.Parse(Fixture("one-probe.pnq").c_str()), pnqRead);
    ASSERT_TRUE(reader_.DataSets[0]);
    EXPECT_FALSE(reader_.DataSets[1]);
    EXPECT_EQ(Readings(0), 2u);
    EXPECT_EQ(reader_.Probe2.CertRc, 0); // 0.000 is zero, not "no value"
}

TEST_F(PNQFile, TheFixturesGiveTheirResults)
{
    // Each fixture has an expected result code and the number of readings left in both data sets,
    // even after a failure.
    const struct {
        const char* fixture;
        int result;
        std::size_t readings;
    } cases[] = {
        {"empty-log.pnq", pnqNoMeasurements, 0},
        {"empty-log-no-lf.pnq", pnqReadFailure, 0},
        {"bad-day.pnq", pnqParseFailure, 1}, // the reading before stays, the caller shows none
        {"last-line-no-lf.pnq", pnqRead, 2}, // the cut-off line is not read
        {"tokens-18.pnq", pnqParseFailure, 1},
        {"tokens-20.pnq", pnqRead, 2},
        {"ctrl-z.pnq", pnqRead, 2}, // byte 26 ends the file
        {"sample-two-probes-48-readings.pnq", pnqRead, 48},
    };
    for (const auto& c : cases) {
        // Uses a fresh reader for each case, so no data set carries over from an earlier fixture.
        coTellurPNQFile reader;
        EXPECT_EQ(reader.Parse(Fixture(c.fixture).c_str()), c.result) << c.fixture;
        ASSERT_TRUE(reader.DataSets[0]) << c.fixture;
        ASSERT_TRUE(reader.DataSets[1]) << c.fixture;
        EXPECT_EQ(reader.DataSets[0]->Measurements.size(), c.readings) << c.fixture;
        // The shared infos of set 2 must match the readings of set 1 in count.
        EXPECT_EQ(reader.DataSets[1]->MeasurementInfos.size(), c.readings) << c.fixture;
    }
}

TEST_F(PNQFile, TheTwentiethTokenIsIgnored)
{
    ASSERT_EQ(reader_.Parse(Fixture("tokens-20.pnq").c_str()), pnqRead);
    // The status comes from token 19, so an extra twentieth token does not change it.
    EXPECT_EQ(reader_.DataSets[0]->MeasurementInfos[0].Status, 0u);
    EXPECT_EQ(reader_.DataSets[0]->MeasurementInfos[1].Status, 8u);
}

TEST_F(PNQFile, TheLargeSampleHoldsItsMarkedReadings)
{
    ASSERT_EQ(reader_.Parse(Fixture("sample-two-probes-48-readings.pnq").c_str()), pnqRead);
    const coTellurACDFile& one = *reader_.DataSets[0];
    const coTellurACDFile& two = *reader_.DataSets[1];
    EXPECT_EQ(one.MeasurementInfos.front().Time, UtcTime(2009, 3, 5, 0, 0));
    EXPECT_EQ(one.MeasurementInfos.back().Time, UtcTime(2009, 3, 6, 23, 0));
    // Reading 10 of the large sample carries the weak-power status, and reading 30 carries 0x10.
    EXPECT_EQ(one.MeasurementInfos[10].Status, kStatusPowerWeak);
    EXPECT_EQ(one.MeasurementInfos[30].Status, 0x10u);
    // Probe 2 can lack a value in a column where probe 1 has one in the same reading.
    EXPECT_TRUE(IsNoValue(two.Measurements[20].Iac));
    EXPECT_FALSE(IsNoValue(one.Measurements[20].Iac));
}

TEST_F(PNQFile, DataLineCases)
{
    const std::string start = kHeader + "\n" + kLine2 + "\n";
    const struct {
        const char* what;
        std::string rest;
        int result;
        std::size_t readings;
    } cases[] = {
        {"the file ends after line 2", "", pnqReadFailure, 0},
        {"only empty lines", "\n\n\n", pnqRead, 0},
        {"an empty line is skipped", "\n" + kData1 + "\n\n" + kData2 + "\n", pnqRead, 2},
        {"a line of blanks fails", kData1 + "\n  \n" + kData2 + "\n", pnqParseFailure, 1},
        {"ERROR LOG IS EMPTY on a later line is a data line", "\nERROR LOG IS EMPTY\n", pnqParseFailure, 0},
        {"ERROR LOG IS EMPTY after a data line", kData1 + "\nERROR LOG IS EMPTY\n", pnqParseFailure, 1},
        {"a single data line without line feed", kData1, pnqReadFailure, 0},
        {"minute 60 fails", kData1 + "\n" + kData1.substr(0, kData1.find(",04,")) + ",60,12.3,0\n",
         pnqParseFailure, 1},
        {"a month of 0 fails", "0,0,0,0,0,0,0,0,0,0,0,0,1,0,2009,0,0,12,0\n", pnqParseFailure, 0},
    };
    for (const auto& c : cases) {
        coTellurPNQFile reader;
        // Every case reuses the same file name, and WriteFileBytes replaces its content.
        const std::string path = folder_.filePath(QStringLiteral("case.pnq")).toStdString();
        WriteFileBytes(path, start + c.rest);
        EXPECT_EQ(reader.Parse(path.c_str()), c.result) << c.what;
        ASSERT_TRUE(reader.DataSets[0]) << c.what;
        EXPECT_EQ(reader.DataSets[0]->Measurements.size(), c.readings) << c.what;
        EXPECT_EQ(reader.DataSets[1]->Measurements.size(), c.readings) << c.what;
    }
}

// The usual fields are read in one pass and fields that look nearly like them the long way: the first
// value of a line reads as the tokenizer reads that line.
TEST_F(PNQFile, FieldsReadAsTheTokenizerReadsThem)
{
    // Cuts kData1 at its first comma, so each field below replaces only the first value of the
    // line.
    const std::string rest = kData1.substr(kData1.find(','));
    const std::string fields[] = {"0.123", "0",   "-0.000", " 1.5", "1.5x", "1.5 ", "OL",   "-.-", "  0.5", "1e3",
                                  "5.",    ".5",  "+2",     "1.5e+", "\"7\"", "12345678901234567", "0.0000000001"};
    for (const std::string& field : fields) {
        const std::string text = field + rest;
        std::string_view line = text;
        double expected = -1;
        double next = -1;
        // ParseDouble from the tokenizer advances the view, so its two calls give the values
        // expected for Uac and then Iac.
        ASSERT_TRUE(ParseDouble(expected, line)) << field;
        ASSERT_TRUE(ParseDouble(next, line)) << field;
        coTellurPNQFile reader;
        const std::string path = folder_.filePath(QStringLiteral("field.pnq")).toStdString();
        WriteFileBytes(path, kHeader + "\n" + kLine2 + "\n" + text + "\n");
        ASSERT_EQ(reader.Parse(path.c_str()), pnqRead) << field;
        const rsProbeMeasurement& m = reader.DataSets[0]->Measurements[0];
        // Compares bit patterns, so a signed zero or a value that is unequal to itself must match
        // exactly, which EXPECT_DOUBLE_EQ would not check.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(m.Uac), std::bit_cast<std::uint64_t>(expected)) << field;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(m.Iac), std::bit_cast<std::uint64_t>(next)) << field;
    }
}

TEST_F(PNQFile, EmptyTokensGiveNoValue)
{
    // The first four tokens are the empty-value marks "-.-", "No Data", "OL" and an empty quoted
    // text; the date is January 1, 2009.
    ASSERT_EQ(
        ParseBytes(kHeader + "\n" + kLine2 + "\n-.-,\"No Data\",OL,\"\",1,1,1,1,1,1,1,1,1,1,2009,0,0,12,0\n"),
        pnqRead);
    const rsProbeMeasurement& m = reader_.DataSets[0]->Measurements[0];
    EXPECT_TRUE(IsNoValue(m.Uac));
    EXPECT_TRUE(IsNoValue(m.Iac));
    EXPECT_TRUE(IsNoValue(m.Rr));
    EXPECT_TRUE(IsNoValue(m.Rc));
    EXPECT_EQ(m.Idc, 1);
}

TEST_F(PNQFile, AFileThatCannotBeOpenedIsAReadFailure)
{
    EXPECT_EQ(reader_.Parse(folder_.filePath(QStringLiteral("missing.pnq")).toStdString().c_str()),
              pnqReadFailure);
    // A failed open leaves both slots empty.
    EXPECT_FALSE(reader_.DataSets[0]);
    EXPECT_FALSE(reader_.DataSets[1]);
    coTellurPNQFile folder;
    // A folder path cannot be read as a file either.
    EXPECT_EQ(folder.Parse(folder_.path().toStdString().c_str()), pnqReadFailure);
}

TEST_F(PNQFile, NoProbeWithACertificateReadsNothingMore)
{
    std::string header = kHeader;
    // Sets the initial thickness of probe 1 to 0; the 15 characters replaced are exactly
    // "1.5,2.25,250,10".
    header.replace(header.find("1.5,2.25,250,10"), 15, "1.5,2.25,0,10");
    // Sets CertRr of probe 2 to 0.000. With neither probe given a data set, the "not data" line is
    // never parsed and the result stays pnqRead.
    header.replace(header.find("1.6,2.4,500,5"), 13, "0.000,2.4,500,5");
    EXPECT_EQ(ParseBytes(header + "\n" + kLine2 + "\nnot data\n"), pnqRead);
    EXPECT_FALSE(reader_.DataSets[0]);
    EXPECT_FALSE(reader_.DataSets[1]);
}

TEST_F(PNQFile, HeaderVariants)
{
    const std::string probe1 = "\"P1\",\"ER\",\"T1\",\"d1\",1.5,2.25,250,10";
    const std::string probe2 = "\"P2\",\"ER\",\"T2\",\"d2\",1.6,2.4,500,5";
    const struct {
        const char* what;
        std::string header;
        int result;
        // The MaxResistance expected after Parse; 0.64 appears wherever no number after a slash
        // applies, including the cases that fail.
        double limit;
        bool probe2;
    } cases[] = {
        {"limit after a blank and a slash", "\"TEL-57 / 500\",\"S\",\"1\",\"2\"," + probe1 + "," + probe2,
         pnqRead, 0.5, true},
        {"slash right after the model", "\"TEL-57/500\",\"S\",\"1\",\"2\"," + probe1 + "," + probe2, pnqRead,
         0.64, true},
        {"limit above 640", "\"TEL-57 / 700\",\"S\",\"1\",\"2\"," + probe1 + "," + probe2, pnqRead, 0.64,
         true},
        {"Tellur model", "\"Tellur 2000\",\"S\",\"1\",\"2\"," + probe1 + "," + probe2, pnqRead, 0.64, true},
        // The limit an ACD file of the data would give: the control byte written as a blank.
        {"control byte before the limit", "\"TEL-57 /\x01" "5\",\"S\",\"1\",\"2\"," + probe1 + "," + probe2, pnqRead,
         0.005, true},
        {"overflowing certificate number",
         "\"TEL-57\",\"S\",\"1\",\"2\"," + probe1 + ",\"P2\",\"ER\",\"T2\",\"d2\",1.6,1e999,500,5", pnqRead, 0.64,
         true},
        {"text before the first quote", "junk \"TEL-57 / 400\",\"S\",\"1\",\"2\"," + probe1 + "," + probe2,
         pnqRead, 0.4, true},
        {"blanks between items", "\"TEL-57\" , \"S\" \"1\" \"2\" " + probe1 + ", " + probe2, pnqRead, 0.64,
         true},
        {"probe 2 area followed by a comma", "\"TEL-57\",\"S\",\"1\",\"2\"," + probe1 + "," + probe2 + ",x",
         pnqRead, 0.64, true},
        {"unknown model", "\"XYZ-1\",\"S\",\"1\",\"2\"," + probe1 + "," + probe2, pnqParseFailure, 0.64,
         true},
        {"probe 1 area not followed by a comma", "\"TEL-57\",\"S\",\"1\",\"2\"," + probe1, pnqParseFailure,
         0.64, true},
        {"header broken off in probe 2", "\"TEL-57\",\"S\",\"1\",\"2\"," + probe1 + ",\"P2\",\"ER\"",
         pnqParseFailure, 0.64, true},
        {"empty certificate number has no value",
         "\"TEL-57\",\"S\",\"1\",\"2\"," + probe1 + ",\"P2\",\"ER\",\"T2\",\"d2\",1.6,,500,5", pnqRead, 0.64,
         true},
    };
    for (const auto& c : cases) {
        coTellurPNQFile reader;
        const std::string path = folder_.filePath(QStringLiteral("header.pnq")).toStdString();
        WriteFileBytes(path, c.header + "\n" + kLine2 + "\n" + kData1 + "\n");
        EXPECT_EQ(reader.Parse(path.c_str()), c.result) << c.what;
        // MaxResistance is checked even on failures, because the header items before the failure
        // are kept.
        EXPECT_DOUBLE_EQ(reader.Logger.MaxResistance, c.limit) << c.what;
        EXPECT_EQ(static_cast<bool>(reader.DataSets[1]), c.probe2) << c.what;
        if (c.result == pnqRead) {
            EXPECT_EQ(reader.Probe1.SerialNo, "P1") << c.what;
            EXPECT_DOUBLE_EQ(reader.Probe1.Area, 10) << c.what;
            EXPECT_EQ(reader.Probe2.Description, "d2") << c.what;
            EXPECT_EQ(reader.DataSets[0]->Measurements.size(), 1u) << c.what;
        }
    }
}

TEST_F(PNQFile, ABrokenHeaderWithoutDataLinesIsNotReported)
{
    // Certificate values that line 1 did not reach have no value, so both probes get a data set.
    EXPECT_EQ(ParseBytes("\"TEL-57\",\"S\"\n" + kLine2 + "\nERROR LOG IS EMPTY\n"), pnqNoMeasurements);
    coTellurPNQFile reader;
    const std::string path = folder_.filePath(QStringLiteral("broken.pnq")).toStdString();
    // With an empty line in place of the error text, the same broken header reads as pnqRead.
    WriteFileBytes(path, "\"TEL-57\",\"S\"\n" + kLine2 + "\n\n");
    EXPECT_EQ(reader.Parse(path.c_str()), pnqRead);
    ASSERT_TRUE(reader.DataSets[0]);
    EXPECT_TRUE(IsNoValue(reader.DataSets[0]->Probe.Area));
    EXPECT_EQ(reader.DataSets[0]->Logger.SerialNo, "S");
}

TEST_F(PNQFile, HeaderItemsAreStoredUntilTheFailure)
{
    // The unknown model text is stored before ParseHeader gives up, and later items stay empty.
    EXPECT_FALSE(reader_.ParseHeader("\"Unknown\",\"S\",\"1\",\"2\""));
    EXPECT_EQ(reader_.Logger.LoggerType, "Unknown");
    EXPECT_EQ(reader_.Logger.SerialNo, "");

    coTellurPNQFile reader;
    // Failing at the missing firmware item still keeps the serial number read before it.
    EXPECT_FALSE(reader.ParseHeader("\"TEL-57\",\"S\",\"1\""));
    EXPECT_EQ(reader.Logger.SerialNo, "S");
    EXPECT_EQ(reader.Logger.Firmware, "");
}

TEST_F(PNQFile, ParseProbeCutsTheLineAfterTheArea)
{
    rsProbe probe;
    // The serial number is decoded, blanks around numbers are allowed, and both "OL" and "-.-"
    // give no value.
    std::string line = "\"P=3D1\",\"ER\",\"T\",\"d\", 1.5 ,OL,-.-,7,\"next\"";
    ASSERT_TRUE(reader_.ParseProbe(line, probe, false));
    EXPECT_EQ(probe.SerialNo, "P=1");
    EXPECT_DOUBLE_EQ(probe.CertRr, 1.5);
    EXPECT_TRUE(IsNoValue(probe.CertRc));
    EXPECT_TRUE(IsNoValue(probe.InitialThickness));
    EXPECT_DOUBLE_EQ(probe.Area, 7);
    // ParseProbe removes everything up to and including the comma after the area and leaves the
    // rest of the line in place.
    EXPECT_EQ(line, "\"next\"");

    line = "\"P\",\"ER\",\"T\",\"d\",1,2,3,4";
    // With the last argument false a comma must follow the area; with true the line may end there
    // and is left empty.
    EXPECT_FALSE(reader_.ParseProbe(line, probe, false));
    ASSERT_TRUE(reader_.ParseProbe(line, probe, true));
    EXPECT_DOUBLE_EQ(probe.Area, 4);
    EXPECT_EQ(line, "");
}

TEST(PNQDecodeText, UndoesTheEscapes)
{
    // Each "=" with hex digits after it becomes one byte, and case does not matter; "==" gives
    // "=".
    const struct {
        std::string text;
        std::string decoded;
    } cases[] = {
        {"south=2C wall", "south, wall"},
        {"a==b", "a=b"},
        {"a= b", "a= b"},
        {"a=", "a="},
        {"=", "="},
        {"=41=42", "AB"},
        {"=6a", "j"},
        {"=4", "@"},    // the text ends after the first digit
        {"=4x", "@"},   // a second character that is no digit counts 0 and is used up
        {"=G1", "=G1"}, // no digit after "="
        {"=3D=3D", "=="},
        {"===41", "=A"},
        {"=B5m", "\xB5m"},
        {"plain", "plain"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(coTellurPNQFile::DecodeText(c.text), c.decoded) << c.text;
}

TEST(PNQParseNumber, NoValueOnlyForAZeroFromAMark)
{
    const struct {
        const char* text;
        // Values that ParseNumber must give; the cases for "abc" and "5OL" show that text after a
        // number or without one is not a no-value mark.
        double value; // -1: no value
    } cases[] = {
        {"1.5", 1.5}, {" 250", 250}, {"0", 0},        {"0.000", 0}, {"", -1},
        {"OL", -1},   {"-.-", -1},   {"No Data", -1}, {"abc", 0},   {"5OL", 5},
        {"1e999", -1}, {"-1e999", -1}, // too large for a double
    };
    for (const auto& c : cases) {
        // Starts at 99 so that a case that leaves the value untouched cannot pass.
        double value = 99;
        coTellurPNQFile::ParseNumber(c.text, value);
        if (c.value == -1)
            EXPECT_TRUE(IsNoValue(value)) << c.text;
        else
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
}

TEST(PNQDataSets, ACallerTakesADataSetOver)
{
    ScopedTimeZone tz("UTC0");
    auto reader = std::make_unique<coTellurPNQFile>();
    ASSERT_EQ(reader->Parse(FixturePath("pnq/two-probes.pnq").c_str()), pnqRead);
    // DataSets holds owning pointers, so moving one out leaves its slot empty and gives the caller
    // ownership.
    std::unique_ptr<coTellurACDFile> taken = std::move(reader->DataSets[0]);
    EXPECT_FALSE(reader->DataSets[0]);
    reader.reset(); // deletes data set 2 only
    EXPECT_EQ(taken->Measurements.size(), 3u);
}

} // namespace
