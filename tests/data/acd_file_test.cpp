/*
 * Tests reading and writing of coTellurACDFile against fixture files. Each golden pairs a data set
 * that Write must turn into the fixture's exact bytes, under every user locale, with the data set
 * Read must give back from those bytes, under the German comma locale and with CR LF line ends.
 * Variants change fixture bytes and check Read's result and how many readings it keeps. Further
 * tests compare single cells with what ParseDouble and ParseDateTime make of them and check the
 * static helpers NextCell and SkipPast. The ACDFile fixture sets TZ to UTC0 for each test, so
 * UtcTime gives the local times the files hold.
 */
#include "Support.h"

#include "data/Logger.h"
#include "data/Tokenizer.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>

namespace {

// Marks a missing value in the expected data sets; ExpectSameValue compares such entries with
// IsNoValue instead of by number.
const double N = NotANumber();

// The ten values in the column order of the file: Uac, Iac, Jac, Rs, Idc, Jdc, Edc, Rr, Rc (Ohm), d.
rsProbeMeasurement Values(double uac, double iac, double jac, double rs, double idc, double jdc, double edc,
                          double rr, double rc, double d)
{
    rsProbeMeasurement m;
    m.Uac = uac;
    m.Iac = iac;
    m.Jac = jac;
    m.Rs = rs;
    m.Idc = idc;
    m.Jdc = jdc;
    m.Edc = edc;
    m.Rr = rr;
    m.Rc = rc;
    m.Thickness = d;
    return m;
}

rsMeasurementInfo Info(std::time_t time, double power, unsigned status)
{
    rsMeasurementInfo info;
    info.Time = time;
    info.Power = power;
    info.Status = status;
    return info;
}

rsLogger Logger(const char* type, const char* serialNo, const char* firmware, double maxResistance)
{
    return rsLogger{type, serialNo, firmware, maxResistance};
}

rsProbe Probe(int number, const char* serialNo, const char* type, const char* tagNo, const char* description,
              double area, double d0, double rr, double rc)
{
    return rsProbe{number, serialNo, type, tagNo, description, area, d0, rr, rc};
}

// The reading shared by several fixtures; its Uac is the cell " 0.12300" of one-reading.acd, which
// later tests replace to try other cell texts.
const rsProbeMeasurement kNormal =
    Values(0.123, 1.234, 1.234, 0.0997, 0.012, 0.012, -0.45, 0.21, 0.24, 328.125);

coTellurACDFile OneReading()
{
    // Its reading's time is written as "05-03-2009 07:04", the text the date-cell test replaces.
    coTellurACDFile data;
    data.Logger = Logger("TEL-57 / 500", "T57-0042", "TELLUR_SW VER 2 15", 0.5);
    data.Probe = Probe(1, "P1234", "ER", "TAG-1", "north wall", 10, 250, 1.5, 2.25);
    data.Append(kNormal, Info(UtcTime(2009, 3, 5, 7, 4), 12.3, 0));
    return data;
}

const rsProbeMeasurement kNoTimeValues = Values(0.2, 2, 4, 0.05, -0.02, -0.04, 0.5, 0.3, 0.32, 703.125);

// Normal; weak supply; overloads with two fault bits; negative and missing values; no time.
coTellurACDFile MixedReadings()
{
    coTellurACDFile data;
    data.Logger = Logger("TEL-57 / 500", "T57-0042", "TELLUR_SW VER 2 15", 0.5);
    // The literal is split because "\xFCd" would be read as one hex escape taking the "d" with it;
    // the bytes are Latin-1 umlauts.
    data.Probe = Probe(2, "P5678", "LPR", "TAG-2",
                       "K\xFChlwasser, s\xFC"
                       "d",
                       5, 500, 1.6, 2.4);
    data.Append(kNormal, Info(UtcTime(2009, 3, 5, 7, 4), 12.3, 0));
    // The file keeps no values for this weak-supply reading; MixedReadingsReadBack expects an
    // empty measurement in its place, though the time, power and status stay.
    data.Append(kNormal, Info(UtcTime(2009, 3, 5, 8, 4), 10.2, kStatusPowerWeak));
    // Status 0x81 has two bits set; in the read-back both the values and the power of this reading
    // are missing.
    data.Append(Values(1000, 999.999, 100000, 99999.9, -999.999, 9999.9, 100.5, 0.5, 0.6, 9999.99),
                Info(UtcTime(2009, 3, 5, 9, 4), 25.5, 0x81));
    // Read back, Uac, Rs and d become missing, the missing cells stay missing, while the negative
    // Idc, Jdc and Edc and the Rc are kept; the power 0 reads back as 0.
    data.Append(Values(-0.5, N, N, -0.2, -0.1, -1.5, -100, N, 0.1234, -5),
                Info(UtcTime(2009, 3, 5, 10, 4), 0, 0));
    // A time of -1 is a reading without time; it reads back with time -1 and status 0x10
    // unchanged.
    data.Append(kNoTimeValues, Info(-1, 12, 0x10));
    return data;
}

// What the mixed file gives back: every empty cell without value.
coTellurACDFile MixedReadingsReadBack()
{
    // Starts from the written data set so that only the cells the file loses need changing.
    coTellurACDFile data = MixedReadings();
    data.Measurements[1] = rsProbeMeasurement{};
    data.Measurements[2] = rsProbeMeasurement{};
    data.MeasurementInfos[2].Power = N;
    data.Measurements[3] = Values(N, N, N, N, -0.1, -1.5, -100, N, 0.1234, N);
    return data;
}

coTellurACDFile NoReadings()
{
    coTellurACDFile data;
    data.Logger = Logger("Tellur 2000", "T2000-7", "TELLUR_SW VER 1 9", 0.64);
    data.Probe = Probe(2, "P0001", "ER", "", "empty run", 0, 100, 3, 3.5);
    return data;
}

// The area written as "---" reads back as 0.
coTellurACDFile NoReadingsReadBack()
{
    coTellurACDFile data = NoReadings();
    data.Probe.Area = 0;
    return data;
}

coTellurACDFile TwentyReadings()
{
    // Reading k is taken at k:00 on 5 March 2009, so reading 3 holds "05-03-2009 03:00", the text
    // the variants replace; its Rr (100 + k) * 0.001 makes reading 6 the only one with Rr 0.106,
    // found as "106.00000".
    coTellurACDFile data;
    data.Logger = Logger("TEL-57 / 640", "T57-0100", "TELLUR_SW VER 2 16", 0.64);
    data.Probe = Probe(1, "P2000", "ER", "TAG-20", "twenty", 2.5, 125, 2, 2);
    for (int k = 0; k < 20; ++k) {
        // Jac is Iac divided by the probe area 2.5, times 10, and d falls by one from the initial
        // thickness 125 with each reading.
        const double uac = 0.1 * (k + 1);
        const double iac = 1.0 + 0.5 * k;
        data.Append(
            Values(uac, iac, iac / 2.5 * 10, 0.01 * k, 0.05, 0.2, -0.3, (100 + k) * 0.001, 0.2, 125 - k),
            Info(UtcTime(2009, 3, 5, k, 0), 12, 0));
    }
    return data;
}

// A missing expected value requires a missing actual one; otherwise the values must agree within
// 1e-9; k only labels the failure.
void ExpectSameValue(double expected, double actual, const char* what, std::size_t k)
{
    if (IsNoValue(expected))
        EXPECT_TRUE(IsNoValue(actual)) << what << " of reading " << k << " is " << actual;
    else
        EXPECT_NEAR(actual, expected, 1e-9) << what << " of reading " << k;
}

// Numbers compared to the precision the file keeps (every value of the fixtures is exact there).
void ExpectSameDataSet(const coTellurACDFile& expected, const coTellurACDFile& actual)
{
    // Texts must match exactly, the resistance limit to a few units in the last place.
    EXPECT_EQ(actual.Logger.LoggerType, expected.Logger.LoggerType);
    EXPECT_EQ(actual.Logger.SerialNo, expected.Logger.SerialNo);
    EXPECT_EQ(actual.Logger.Firmware, expected.Logger.Firmware);
    EXPECT_DOUBLE_EQ(actual.Logger.MaxResistance, expected.Logger.MaxResistance);
    EXPECT_EQ(actual.Probe.Number, expected.Probe.Number);
    EXPECT_EQ(actual.Probe.SerialNo, expected.Probe.SerialNo);
    EXPECT_EQ(actual.Probe.ProbeType, expected.Probe.ProbeType);
    EXPECT_EQ(actual.Probe.TagNo, expected.Probe.TagNo);
    EXPECT_EQ(actual.Probe.Description, expected.Probe.Description);
    // Probe constants go through ExpectSameValue so that missing ones compare as missing; the 0 is
    // only a label.
    ExpectSameValue(expected.Probe.Area, actual.Probe.Area, "Area", 0);
    ExpectSameValue(expected.Probe.InitialThickness, actual.Probe.InitialThickness, "InitialThickness", 0);
    ExpectSameValue(expected.Probe.CertRr, actual.Probe.CertRr, "CertRr", 0);
    ExpectSameValue(expected.Probe.CertRc, actual.Probe.CertRc, "CertRc", 0);
    // ASSERT ends this function on a size mismatch, before the loop indexes MeasurementInfos with
    // the Measurements index.
    ASSERT_EQ(actual.Measurements.size(), expected.Measurements.size());
    ASSERT_EQ(actual.MeasurementInfos.size(), expected.MeasurementInfos.size());
    for (std::size_t k = 0; k < expected.Measurements.size(); ++k) {
        const rsProbeMeasurement& e = expected.Measurements[k];
        const rsProbeMeasurement& a = actual.Measurements[k];
        ExpectSameValue(e.Uac, a.Uac, "Uac", k);
        ExpectSameValue(e.Iac, a.Iac, "Iac", k);
        ExpectSameValue(e.Jac, a.Jac, "Jac", k);
        ExpectSameValue(e.Rs, a.Rs, "Rs", k);
        ExpectSameValue(e.Idc, a.Idc, "Idc", k);
        ExpectSameValue(e.Jdc, a.Jdc, "Jdc", k);
        ExpectSameValue(e.Edc, a.Edc, "Edc", k);
        ExpectSameValue(e.Rr, a.Rr, "Rr", k);
        ExpectSameValue(e.Rc, a.Rc, "Rc", k);
        ExpectSameValue(e.Thickness, a.Thickness, "d", k);
        ExpectSameValue(expected.MeasurementInfos[k].Power, actual.MeasurementInfos[k].Power, "Power", k);
        EXPECT_EQ(actual.MeasurementInfos[k].Time, expected.MeasurementInfos[k].Time) << "reading " << k;
        EXPECT_EQ(actual.MeasurementInfos[k].Status, expected.MeasurementInfos[k].Status) << "reading " << k;
    }
}

// One golden fixture: written builds the data set whose Write must give the fixture's bytes,
// readBack the data set Read must give from them.
struct sGolden {
    const char* fixture;
    std::function<coTellurACDFile()> written;
    std::function<coTellurACDFile()> readBack;
};

const sGolden kGoldens[] = {
    {"acd/one-reading.acd", OneReading, OneReading},
    {"acd/mixed-readings.acd", MixedReadings, MixedReadingsReadBack},
    {"acd/no-readings.acd", NoReadings, NoReadingsReadBack},
    {"acd/twenty-readings.acd", TwentyReadings, TwentyReadings},
};

void PrintTo(const sGolden& golden, std::ostream* out)
{
    *out << golden.fixture;
}

class ACDFile : public testing::Test {
protected:
    std::string Path(const char* name) const
    {
        // Every file of a test lies in its own temporary folder, removed with the fixture.
        return folder_.filePath(QString::fromLatin1(name)).toStdString();
    }

    // Reads bytes, written as a file, into a new data set; the result of Read.
    bool ReadBytes(const std::string& bytes, coTellurACDFile& data) const
    {
        // Read gets a real file, so the bytes go through the same path as the fixtures.
        const std::string path = Path("in.acd");
        WriteFileBytes(path, bytes);
        return data.Read(path.c_str());
    }

    // Set before any file is written or read, so times in the files are UTC and equal the UtcTime
    // values.
    ScopedTimeZone tz_{"UTC0"};
    QTemporaryDir folder_;
};

class ACDGolden : public ACDFile, public testing::WithParamInterface<sGolden> {};

TEST_P(ACDGolden, WrittenByteForByteInEveryUserLocale)
{
    // An empty result means the fixture could not be read; the assertion stops the test before
    // comparing against nothing.
    const std::string expected = ReadFileBytes(FixturePath(GetParam().fixture));
    ASSERT_FALSE(expected.empty());
    // ASSERT inside the lambda returns from the lambda only, so a failed Write under one locale
    // still lets the next locale run.
    ForEachUserLocale([&](const sUserLocale& locale) {
        const std::string path = Path("out.acd");
        ASSERT_TRUE(GetParam().written().Write(path.c_str())) << locale.name;
        EXPECT_EQ(ReadFileBytes(path), expected) << locale.name;
    });
}

TEST_P(ACDGolden, ReadsBackTheDataSet)
{
    // Reading under the comma locale checks that number cells do not depend on LC_NUMERIC; when
    // Active() is false the read runs under the C locale.
    ScopedGermanCLocale cLocale;
    coTellurACDFile data;
    ASSERT_TRUE(data.Read(FixturePath(GetParam().fixture).c_str()));
    ExpectSameDataSet(GetParam().readBack(), data);
}

TEST_P(ACDGolden, ReadsTheSameWithCarriageReturns)
{
    std::string crlf;
    // Each LF becomes CR LF; Read must give the same data set as from the original bytes.
    for (const char c : ReadFileBytes(FixturePath(GetParam().fixture))) {
        if (c == '\n')
            crlf.push_back('\r');
        crlf.push_back(c);
    }
    coTellurACDFile data;
    ASSERT_TRUE(ReadBytes(crlf, data));
    ExpectSameDataSet(GetParam().readBack(), data);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ACDGolden, testing::ValuesIn(kGoldens), [](const auto& info) {
    std::string name = info.param.fixture;
    // Cuts "acd/" and ".acd" (4 characters each) and drops hyphens, since test names allow only
    // letters, digits and underscores: "acd/one-reading.acd" becomes "onereading".
    name = name.substr(4, name.size() - 8);
    std::erase(name, '-');
    return name;
});

TEST_F(ACDFile, ThreeReadingsGiveEighteenLinesAfterTheHeader)
{
    // Two more readings one hour apart make three in all, the last at 09:04.
    coTellurACDFile data = OneReading();
    data.Append(kNormal, Info(UtcTime(2009, 3, 5, 8, 4), 12.2, 0));
    data.Append(kNormal, Info(UtcTime(2009, 3, 5, 9, 4), 12.1, 0));
    const std::string path = Path("three.acd");
    ASSERT_TRUE(data.Write(path.c_str()));
    const std::string bytes = ReadFileBytes(path);
    // Nineteen line feeds: the header line and eighteen lines after it, the same count as for one
    // reading, while Logger Stopped carries the last reading's time.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 19);
    EXPECT_NE(bytes.find("\t\"Logger Stopped\"\t05-03-2009 09:04\t\t\n"), std::string::npos);
    EXPECT_NE(bytes.find("\t\"Number of readings\"\t3\t\t\n"), std::string::npos);
    EXPECT_NE(bytes.find("\n\t\t\t\t\n\"Sequence\"\t\t\t\t\n"), std::string::npos); // rows 3 and 4 alone
}

// Changes of a fixture and what Read makes of them.
struct sVariant {
    // what names the case, result is what Read must return, and readings is how many measurements
    // and infos it must leave, even when it fails.
    const char* what;
    const char* fixture;
    std::function<void(std::string&)> change;
    bool result;
    std::size_t readings;
};

void Replace(std::string& bytes, const std::string& from, const std::string& to)
{
    // Only the first occurrence is replaced; when from is absent the ASSERT fails the test and
    // returns without changing bytes.
    const std::size_t at = bytes.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    bytes.replace(at, from.size(), to);
}

// The position after the n-th line feed.
std::size_t AfterLine(const std::string& bytes, int n)
{
    // AfterLine(b, 0) is 0, and AfterLine(b, n) is where line n + 1 begins.
    std::size_t at = 0;
    for (int i = 0; i < n; ++i)
        at = bytes.find('\n', at) + 1;
    return at;
}

const sVariant kVariants[] = {
    {"any header line", "acd/one-reading.acd", [](std::string& b) { b.replace(0, b.find('\n'), "whatever"); },
     true, 1},
    {"last line without line feed", "acd/one-reading.acd", [](std::string& b) { b.pop_back(); }, false, 1},
    {"empty last line", "acd/one-reading.acd", [](std::string& b) { b += "\n"; }, false, 1},
    {"empty line after the header", "acd/one-reading.acd",
     [](std::string& b) { b.insert(AfterLine(b, 5), "\n"); }, false, 1},
    {"seventeen lines after the header", "acd/twenty-readings.acd",
     [](std::string& b) { b.resize(AfterLine(b, 18)); }, false, 17},
    {"byte 26 after eighteen lines", "acd/twenty-readings.acd",
     [](std::string& b) { b.insert(AfterLine(b, 19), "\x1A"); }, true, 18},
    {"byte 26 after ten lines", "acd/twenty-readings.acd",
     [](std::string& b) { b.insert(AfterLine(b, 11), "\x1A"); }, false, 10},
    {"a reading with day 32 is left out", "acd/twenty-readings.acd",
     [](std::string& b) { Replace(b, "05-03-2009 03:00", "32-03-2009 03:00"); }, true, 19},
    {"a reading with minute 60 is left out", "acd/twenty-readings.acd",
     [](std::string& b) { Replace(b, "05-03-2009 03:00", "05-03-2009 03:60"); }, true, 19},
    {"a reading with an unknown status is left out", "acd/twenty-readings.acd",
     [](std::string& b) {
         // Only the status cell ending the line before the "Sequence" row changes, so exactly one
         // reading is dropped.
         Replace(b, "\"\"\"logger ok\"\"\"\n\"Sequence\"", "\"\"\"ok\"\"\"\n\"Sequence\"");
     },
     true, 19},
    {"a reading cut off after its Rr cell is left out", "acd/twenty-readings.acd",
     [](std::string& b) {
         // The Rr of reading 6 is (100 + 6) * 0.001 = 0.106, written as "106.00000"; everything
         // after those 9 characters up to the line feed is erased.
         const std::size_t line = AfterLine(b, 7); // row 6
         const std::size_t rr = b.find("106.00000", line);
         b.erase(rr + 9, b.find('\n', line) - rr - 9);
     },
     true, 19},
    {"missing Number of readings label", "acd/one-reading.acd",
     [](std::string& b) { Replace(b, "\"Number of readings\"", "\"Readings\""); }, false, 1},
    {"missing probe constant label", "acd/one-reading.acd",
     [](std::string& b) { Replace(b, "\"Certificate Rc\"", "\"Certificate\""); }, false, 1},
    {"missing unit cell", "acd/one-reading.acd", [](std::string& b) { Replace(b, "\t\"um\"\t", "\t"); },
     false, 1},
    {"probe text without closing quote", "acd/one-reading.acd",
     [](std::string& b) { Replace(b, "\"north wall\"", "\"north wall\\\""); }, false, 1},
    {"logger type without model", "acd/one-reading.acd",
     [](std::string& b) { Replace(b, "TEL-57 / 500", "T57"); }, false, 0},
};

void PrintTo(const sVariant& variant, std::ostream* out)
{
    *out << variant.what;
}

class ACDVariant : public ACDFile, public testing::WithParamInterface<sVariant> {};

TEST_P(ACDVariant, ReadGivesItsResultAndReadings)
{
    // The change runs on a fresh copy of the fixture bytes for each case.
    std::string bytes = ReadFileBytes(FixturePath(GetParam().fixture));
    GetParam().change(bytes);
    coTellurACDFile data;
    EXPECT_EQ(ReadBytes(bytes, data), GetParam().result);
    // The counts are checked whatever Read returned, so readings kept before a failure count too.
    EXPECT_EQ(data.Measurements.size(), GetParam().readings);
    EXPECT_EQ(data.MeasurementInfos.size(), GetParam().readings);
}

INSTANTIATE_TEST_SUITE_P(Variants, ACDVariant, testing::ValuesIn(kVariants), [](const auto& info) {
    // Keeps only letters and digits: "any header line" becomes "anyheaderline".
    std::string name;
    for (const char c : std::string(info.param.what))
        if (std::isalnum(static_cast<unsigned char>(c)))
            name.push_back(c);
    return name;
});

// The usual cells are read in one pass, and cells that look nearly like them the long way: every
// reading cell gives what the tokenizer gives for that cell on its own.
TEST_F(ACDFile, ReadingCellsReadAsTheTokenizerReadsThem)
{
    const std::string fixture = ReadFileBytes(FixturePath("acd/one-reading.acd"));
    // Cells with blanks, signs, exponents, stray characters, placeholders and a long integer part,
    // each put in place of the first reading's Uac cell.
    const std::string numberCells[] = {" 0.12300", "0.5",  "  -7",  "+1.5", "1.5x",   "1.5 ",   " 0",     "-0.000",
                                       "0.0e5",    "1e5",  "1.5e",  ".5",   "5.",     "",       "   ",    "\v2",
                                       "OL",       "-.-",  "1,5",   "\"3\"", "1}2",  "1.25 7", "12345678901234567890.5"};
    for (const std::string& cell : numberCells) {
        std::string bytes = fixture;
        // The tabs on both sides make the replaced text the whole cell, not part of a longer one.
        Replace(bytes, "\t 0.12300\t", "\t" + cell + "\t");
        std::string token = cell.empty() ? "OL" : cell; // an empty number cell reads as "OL"
        double expected = -1;
        // The reading must be kept exactly when ParseDouble takes the token, and then with the
        // same value.
        const bool taken = ParseDouble(expected, token, nullptr);
        coTellurACDFile data;
        ASSERT_TRUE(ReadBytes(bytes, data)) << cell;
        ASSERT_EQ(data.Measurements.size(), taken ? 1u : 0u) << cell;
        if (taken) {
            // Comparing bit patterns tells -0.0 from 0.0, which == would treat as equal.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(data.Measurements[0].Uac), std::bit_cast<std::uint64_t>(expected))
                << cell;
        }
    }
    // Dates with short fields, extra blanks or text, other separators, seconds, out-of-range
    // fields and letters for digits.
    const std::string dateCells[] = {"05-03-2009 07:04",  "5-03-2009 07:04",   "05-03-2009  07:04", "05-03-2009 07:04 x",
                                     "05-03-2009 7:04",   "05-03-2009 07:4",   "05-03-2009 07:04,", "05/03/2009 07:04",
                                     "05-03-2009 07:04:59", "32-03-2009 07:04", "05-03-2009 24:00", "0a-03-2009 07:04",
                                     "05-03-20O9 07:04",  "05-03-2009 -7:04",  "05-03-2009 07:04\v", "5-3-9"};
    for (const std::string& cell : dateCells) {
        std::string bytes = fixture;
        Replace(bytes, "05-03-2009 07:04", cell);
        std::string text = cell;
        std::time_t expected = -5;
        // ParseDateTime decides: the reading is kept only if it takes the cell, and then with the
        // same time.
        const bool taken = ParseDateTime(expected, text, nullptr);
        coTellurACDFile data;
        ASSERT_TRUE(ReadBytes(bytes, data)) << cell;
        ASSERT_EQ(data.MeasurementInfos.size(), taken ? 1u : 0u) << cell;
        if (taken) {
            EXPECT_EQ(data.MeasurementInfos[0].Time, expected) << cell;
        }
    }
}

TEST_F(ACDFile, ANonNumberValueReadsAsZero)
{
    std::string bytes = ReadFileBytes(FixturePath("acd/one-reading.acd"));
    // A cell without any number keeps its reading, and its value is 0.
    Replace(bytes, " 0.12300", "abc");
    coTellurACDFile data;
    ASSERT_TRUE(ReadBytes(bytes, data));
    ASSERT_EQ(data.Measurements.size(), 1u);
    EXPECT_EQ(data.Measurements[0].Uac, 0);
}

TEST_F(ACDFile, NegativeFixturesFail)
{
    for (const char* name :
         {"acd/bad-model.acd", "acd/seventeen-lines.acd", "acd/missing-sequence-row.acd"}) {
        coTellurACDFile data;
        EXPECT_FALSE(data.Read(FixturePath(name).c_str())) << name;
    }
    coTellurACDFile data;
    // A path that does not exist and a path that names a folder must both fail.
    EXPECT_FALSE(data.Read(Path("missing.acd").c_str()));
    EXPECT_FALSE(data.Read(folder_.path().toStdString().c_str()));
}

TEST_F(ACDFile, LoggerTypeGivesTheResistanceLimit)
{
    const struct {
        const char* type;
        double limit;
    } cases[] = {
        {"TEL-57 / 500", 0.5},  {"TEL-57/500", 0.64}, // the "/" right after the model name is not seen
        {"TEL-57 / 900", 0.64}, {"TEL-57 / 0", 0.64}, {"TEL-57 / 1", 0.001}, {"Tellur 2000 / 500", 0.64},
    };
    const std::string original = ReadFileBytes(FixturePath("acd/one-reading.acd"));
    for (const auto& c : cases) {
        std::string bytes = original;
        Replace(bytes, "TEL-57 / 500", c.type);
        coTellurACDFile data;
        ASSERT_TRUE(ReadBytes(bytes, data)) << c.type;
        EXPECT_DOUBLE_EQ(data.Logger.MaxResistance, c.limit) << c.type;
        // The logger type itself is kept as written, whatever limit it gives.
        EXPECT_EQ(data.Logger.LoggerType, c.type);
    }
}

TEST_F(ACDFile, TextsAreWrittenSoThatTheyReadBack)
{
    coTellurACDFile data = OneReading();
    // Quotes, tab, CR LF, byte 26 and a trailing backslash, each of which would break the quoted
    // cells as they stand.
    data.Logger.LoggerType = "TEL-57 \"special\" / 500";
    data.Logger.SerialNo = "T57\t0042";
    data.Probe.SerialNo = "P1\r\n2";
    data.Probe.TagNo = "TAG\x1A"
                       "1";
    data.Probe.Description = "north wall\\";
    const std::string path = Path("texts.acd");
    ASSERT_TRUE(data.Write(path.c_str()));
    const std::string bytes = ReadFileBytes(path);
    // Double quotes are written as apostrophes, and the backslash before the closing quote gets a
    // blank after it.
    EXPECT_NE(bytes.find("\t\"Logger Type\"\t\"TEL-57 'special' / 500\"\t\t"), std::string::npos);
    EXPECT_NE(bytes.find("\t\"Description\"\t\"north wall\\ \"\t\t\n"), std::string::npos);

    coTellurACDFile read;
    ASSERT_TRUE(read.Read(path.c_str()));
    EXPECT_EQ(read.Logger.LoggerType, "TEL-57 'special' / 500");
    // The type with apostrophes still gives the limit of " / 500".
    EXPECT_DOUBLE_EQ(read.Logger.MaxResistance, 0.5);
    // The tab, the CR and LF, and the byte 26 each read back as one blank.
    EXPECT_EQ(read.Logger.SerialNo, "T57 0042");
    EXPECT_EQ(read.Probe.SerialNo, "P1  2");
    EXPECT_EQ(read.Probe.TagNo, "TAG 1");
    EXPECT_EQ(read.Probe.Description, "north wall\\"); // the blank after the backslash is the file's
    EXPECT_EQ(read.Measurements.size(), 1u);
}

TEST_F(ACDFile, WriteLeavesTheDataSetUnchanged)
{
    const coTellurACDFile data = MixedReadings();
    ASSERT_TRUE(data.Write(Path("mixed.acd").c_str()));
    // Write is called on a const data set; the comparison also covers the weak-supply and overload
    // readings whose values the file drops.
    ExpectSameDataSet(MixedReadings(), data);
    EXPECT_EQ(data.Measurements[1].Uac, kNormal.Uac); // the weak-supply values stay in the data set
}

TEST_F(ACDFile, ReadAppendsToTheDataSetItIsGiven)
{
    coTellurACDFile data = OneReading();
    // Read adds the file's twenty readings to the one already there and replaces the logger fields
    // with the file's.
    ASSERT_TRUE(data.Read(FixturePath("acd/twenty-readings.acd").c_str()));
    // 1 reading from before plus 20 from the file.
    EXPECT_EQ(data.Measurements.size(), 21u);
    EXPECT_EQ(data.Logger.SerialNo, "T57-0100");
}

TEST(ACDCells, NextCellTakesOneCellWithTheTabBeforeIt)
{
    const struct {
        const char* line;
        bool emptyAsOL;
        bool fromSecond;
        const char* cell;
        const char* rest;
    } cases[] = {
        {"\t1.5\t2.5", true, true, "1.5", "\t2.5"},
        {"\t\t2.5", true, true, "OL", "\t2.5"},
        {"\t\t2.5", false, true, "", "\t2.5"},
        {"\t1.5\t2.5", false, false, "", "\t1.5\t2.5"},
        {"a\tb", false, false, "a", "\tb"},
        {"\t1.5", true, true, "", "\t1.5"}, // no tab after the cell: line unchanged
        {"", true, false, "", ""},
    };
    for (const auto& c : cases) {
        std::string line = c.line;
        EXPECT_EQ(coTellurACDFile::NextCell(line, c.emptyAsOL, c.fromSecond), c.cell) << c.line;
        EXPECT_EQ(line, c.rest) << c.line;
    }
}

TEST(ACDCells, SkipPastFindsTextAnywhere)
{
    std::string line = "a\t\"Area\"\t 1.0";
    EXPECT_TRUE(coTellurACDFile::SkipPast("\t\"Area\"\t", line));
    EXPECT_EQ(line, " 1.0");
    EXPECT_FALSE(coTellurACDFile::SkipPast("\t", line));
    EXPECT_EQ(line, " 1.0");
}

} // namespace
