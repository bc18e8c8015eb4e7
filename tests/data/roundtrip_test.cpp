// A file the program writes reads back as the same data set. Two properties over the ACD and probe
// file readers and writers, in a zone with daylight saving:
//   read, write, read again: the data set read from any bytes, written and read again, writes the
//     same bytes (the file holds the same data), and the program's own probe file never reports a
//     cut text;
//   write, read: a data set the readers can give comes back exactly.
// The inputs are the fixtures, hand-made cases of values at their limits, and a fixed-seed stream of
// mutations of the fixtures.
#include "Support.h"

#include "data/Logger.h"
#include "data/ProbeFile.h"
#include "data/QuantityText.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cmath>
#include <random>
#include <sstream>

namespace {

// Exact equality: the same bits for numbers (every NaN the same), the same bytes for texts.
bool Same(double a, double b)
{
    return (IsNoValue(a) && IsNoValue(b)) || (a == b && std::signbit(a) == std::signbit(b));
}

// The first difference between two probes, or the empty text.
std::string ProbeDifference(const rsProbe& a, const rsProbe& b)
{
    std::ostringstream out;
    if (a.Number != b.Number)
        out << "Number " << a.Number << " / " << b.Number;
    else if (a.SerialNo != b.SerialNo || a.ProbeType != b.ProbeType || a.TagNo != b.TagNo ||
             a.Description != b.Description)
        out << "texts \"" << a.SerialNo << "\" \"" << a.Description << "\" / \"" << b.SerialNo << "\" \""
            << b.Description << "\"";
    else if (!Same(a.Area, b.Area) || !Same(a.InitialThickness, b.InitialThickness) || !Same(a.CertRr, b.CertRr) ||
             !Same(a.CertRc, b.CertRc))
        out << "constants " << a.Area << ' ' << a.InitialThickness << ' ' << a.CertRr << ' ' << a.CertRc << " / "
            << b.Area << ' ' << b.InitialThickness << ' ' << b.CertRr << ' ' << b.CertRc;
    return out.str();
}

// The first difference between two data sets, or the empty text.
std::string DataSetDifference(const coTellurACDFile& a, const coTellurACDFile& b)
{
    if (a.Logger.LoggerType != b.Logger.LoggerType || a.Logger.SerialNo != b.Logger.SerialNo ||
        a.Logger.Firmware != b.Logger.Firmware)
        return "logger texts \"" + a.Logger.LoggerType + "\" / \"" + b.Logger.LoggerType + "\"";
    if (!Same(a.Logger.MaxResistance, b.Logger.MaxResistance))
        return "limit " + std::to_string(a.Logger.MaxResistance) + " / " + std::to_string(b.Logger.MaxResistance);
    if (std::string probe = ProbeDifference(a.Probe, b.Probe); !probe.empty())
        return probe;
    if (a.Measurements.size() != b.Measurements.size())
        return "readings " + std::to_string(a.Measurements.size()) + " / " + std::to_string(b.Measurements.size());
    for (std::size_t k = 0; k < a.Measurements.size(); ++k) {
        const rsProbeMeasurement& x = a.Measurements[k];
        const rsProbeMeasurement& y = b.Measurements[k];
        const rsMeasurementInfo& i = a.MeasurementInfos[k];
        const rsMeasurementInfo& j = b.MeasurementInfos[k];
        const double xs[] = {x.Uac, x.Iac, x.Rr, x.Rc, x.Idc, x.Edc, x.Jac, x.Rs, x.Thickness, x.Jdc, i.Power};
        const double ys[] = {y.Uac, y.Iac, y.Rr, y.Rc, y.Idc, y.Edc, y.Jac, y.Rs, y.Thickness, y.Jdc, j.Power};
        for (std::size_t v = 0; v < std::size(xs); ++v) {
            if (!Same(xs[v], ys[v]))
                return "reading " + std::to_string(k) + " value " + std::to_string(v) + ": " + std::to_string(xs[v]) +
                       " / " + std::to_string(ys[v]);
        }
        if (i.Time != j.Time || i.Status != j.Status)
            return "reading " + std::to_string(k) + " time or status";
    }
    return {};
}

class RoundTrip : public testing::Test {
protected:
    // Files on a memory file system where there is one: the fuzzing writes many.
    RoundTrip() : folder_(QDir("/dev/shm").exists() ? "/dev/shm/tarvos-roundtrip-XXXXXX" : QString()) {}

    std::string Path(const char* name) const { return folder_.filePath(QString::fromLatin1(name)).toStdString(); }

    bool ReadACD(const std::string& bytes, coTellurACDFile& data) const
    {
        const std::string path = Path("in.acd");
        WriteFileBytes(path, bytes);
        return data.Read(path.c_str());
    }
    std::string WrittenACD(const coTellurACDFile& data) const
    {
        const std::string path = Path("out.acd");
        EXPECT_TRUE(data.Write(path.c_str()));
        return ReadFileBytes(path);
    }
    bool ReadProbe(const std::string& bytes, rsProbe& probe, int& truncated) const
    {
        const std::string path = Path("in.prb");
        WriteFileBytes(path, bytes);
        truncated = 0;
        return ReadProbeFile(path.c_str(), probe, truncated);
    }
    std::string WrittenProbe(const rsProbe& probe) const
    {
        const std::string path = Path("out.prb");
        EXPECT_TRUE(WriteProbeFile(path.c_str(), probe));
        return ReadFileBytes(path);
    }

    // Read, write, read again for ACD bytes; the empty text when the property holds (or the bytes
    // are no ACD file), else what broke it.
    std::string ACDReadWriteRead(const std::string& bytes) const
    {
        coTellurACDFile first;
        if (!ReadACD(bytes, first))
            return {};
        const std::string written = WrittenACD(first);
        coTellurACDFile second;
        if (!ReadACD(written, second))
            return "the written file does not read:\n" + written;
        if (const std::string again = WrittenACD(second); again != written)
            return "the data read back writes other bytes:\n" + written + "\n---\n" + again;
        return {};
    }

    std::string ProbeReadWriteRead(const std::string& bytes) const
    {
        rsProbe first;
        int truncated = 0;
        if (!ReadProbe(bytes, first, truncated))
            return {};
        const std::string written = WrittenProbe(first);
        rsProbe second;
        if (!ReadProbe(written, second, truncated))
            return "the written file does not read:\n" + written;
        if (truncated != 0)
            return "the written file reports a cut text:\n" + written;
        if (const std::string again = WrittenProbe(second); again != written)
            return "the probe read back writes other bytes:\n" + written + "\n---\n" + again;
        return {};
    }

    ScopedTimeZone tz_{"CET-1CEST,M3.5.0,M10.5.0/3"};
    QTemporaryDir folder_;
};

// A data set as the ACD reader can give it: values at the file's precision, a limit that its
// logger type gives.
coTellurACDFile Readable()
{
    coTellurACDFile data;
    data.Logger = rsLogger{"TEL-57 / 500", "T57-0042", "TELLUR_SW VER 2 15", 0.5};
    data.Probe = rsProbe{1, "P1234", "ER", "TAG-1", "north wall", 10, 250, 1.5, 2.25};
    rsProbeMeasurement m;
    m.Uac = 0.123;
    m.Iac = 1.234;
    m.Jac = 1.234;
    m.Rs = 0.0997;
    m.Idc = 0.012;
    m.Jdc = 0.012;
    m.Edc = -0.45;
    m.Rr = 0.21;
    m.Rc = 0.24;
    m.Thickness = 328.125;
    rsMeasurementInfo info;
    info.Time = 1236233040; // 5 March 2009 07:04 local
    info.Power = 12.3;
    data.Append(m, info);
    return data;
}

TEST_F(RoundTrip, WrittenDataSetsReadBackExactly)
{
    const struct {
        const char* name;
        std::function<void(coTellurACDFile&)> change;
    } cases[] = {
        {"as read", [](coTellurACDFile&) {}},
        {"a text ending in a backslash", [](coTellurACDFile& d) { d.Probe.Description = "north wall\\"; }},
        {"a text ending in a backslash and a blank", [](coTellurACDFile& d) { d.Logger.SerialNo = "T57\\ "; }},
        {"a text of blanks after a backslash", [](coTellurACDFile& d) { d.Probe.TagNo = "\\  "; }},
        {"no readings", [](coTellurACDFile& d) {
             d.Measurements.clear();
             d.MeasurementInfos.clear();
         }},
        {"Tellur model", [](coTellurACDFile& d) {
             d.Logger.LoggerType = "Tellur 2000";
             d.Logger.MaxResistance = kDefaultMaxResistance;
         }},
        {"a reading without time and values", [](coTellurACDFile& d) {
             d.Append(rsProbeMeasurement{}, rsMeasurementInfo{});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        coTellurACDFile data = Readable();
        c.change(data);
        coTellurACDFile read;
        ASSERT_TRUE(ReadACD(WrittenACD(data), read));
        EXPECT_EQ(DataSetDifference(data, read), "");
    }
}

TEST_F(RoundTrip, TheProgramsOwnProbeFileReadsBackWithoutWarning)
{
    const struct {
        const char* name;
        std::function<void(rsProbe&)> change;
    } cases[] = {
        {"as read", [](rsProbe&) {}},
        {"serial number at its limit, ending in a backslash", [](rsProbe& p) { p.SerialNo = "123456789\\"; }},
        {"probe type at its limit, ending in a backslash", [](rsProbe& p) { p.ProbeType = "ER-250 long typ\\"; }},
        {"tag at its limit, ending in a backslash and a blank", [](rsProbe& p) { p.TagNo = "TAG-01\\ "; }},
        {"description at its limit, ending in a backslash",
         [](rsProbe& p) { p.Description = std::string(79, 'd') + "\\"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rsProbe probe = Readable().Probe;
        probe.Number = 0; // not part of the file
        c.change(probe);
        rsProbe read;
        int truncated = 0;
        ASSERT_TRUE(ReadProbe(WrittenProbe(probe), read, truncated));
        EXPECT_EQ(truncated, 0);
        EXPECT_EQ(ProbeDifference(probe, read), "");
    }
}

// Values at their limits and texts that would change on the way: each file, read, written and
// read again, holds the same data.
TEST_F(RoundTrip, ValuesAtTheirLimitsKeepTheirMeaning)
{
    const std::string acd = ReadFileBytes(FixturePath("acd/one-reading.acd"));
    const auto replaced = [&acd](const std::string& from, const std::string& to) {
        std::string bytes = acd;
        const std::size_t at = bytes.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? bytes : bytes.replace(at, from.size(), to);
    };
    const struct {
        const char* name;
        std::string bytes;
        std::function<void(const coTellurACDFile&)> check;
    } cases[] = {
        // A control byte in the logger type becomes a blank in the file: the limit is the one the
        // file gives.
        {"control byte before the limit", replaced("\"TEL-57 / 500\"", "\"TEL-57 /\x01" "5\""),
         [](const coTellurACDFile& d) {
             EXPECT_DOUBLE_EQ(d.Logger.MaxResistance, 0.005);
             // 210 mOhm lie above 5: no value in the file.
             EXPECT_EQ(FormatRr(d.Measurements[0], tkExport, d.Logger.MaxResistance), "");
         }},
        // A constant too large for a double has no value: "---" in the file, not "inf".
        {"overflowing constant", replaced("   10.000", "1e999"),
         [](const coTellurACDFile& d) { EXPECT_TRUE(IsNoValue(d.Probe.Area)); }},
        // Power just below its limit would be written as 25.5, which reads as no value.
        {"power just below its limit", replaced("  12.3\t", "25.46\t"),
         [](const coTellurACDFile& d) { EXPECT_DOUBLE_EQ(d.MeasurementInfos[0].Power, 25.46); }},
        {"Rr just below the limit", replaced("210.00000", "499.9999999"), nullptr},
        {"Idc just inside its overload", replaced(" 0.01200\t 0.01200", "-999.9989999\t 0.01200"), nullptr},
        {"area that rounds to 0", replaced("   10.000", "0.0004"), nullptr},
        {"a text ending in a backslash", replaced("\"north wall\"", "north\\"), nullptr},
        {"a quote inside a text", replaced("\"P1234\"", "\"P1\\\"234\""), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        coTellurACDFile data;
        ASSERT_TRUE(ReadACD(c.bytes, data));
        if (c.check)
            c.check(data);
        EXPECT_EQ(ACDReadWriteRead(c.bytes), "");
    }

    // The overflowing certificate of a probe file.
    std::string prb = ReadFileBytes(FixturePath("probe/P1234.prb"));
    prb.replace(prb.find("    1.000"), 9, "1e999");
    rsProbe probe;
    int truncated = 0;
    ASSERT_TRUE(ReadProbe(prb, probe, truncated));
    EXPECT_TRUE(IsNoValue(probe.Area));
    EXPECT_EQ(WrittenProbe(probe).find("inf"), std::string::npos);
    EXPECT_EQ(ProbeReadWriteRead(prb), "");
}

// Mutations of the fixtures: a byte replaced, a piece inserted or cut out, up to three times.
class Mutator {
public:
    explicit Mutator(unsigned seed) : random_(seed) {}

    std::string Mutate(std::string bytes)
    {
        static const char* const pieces[] = {"1e999", "-1e999", "-0", "1e-400", "\\", "\"", "\x01", "\x0b", "\t",
                                             "25.46", "25.449", "0.0004", "999.9989999", "-999.9989999",
                                             "100.000004", "9999.99", "OL", "-.-", "---", "\\ ", " ", ",", "\n",
                                             "\r", "\x1a", "TEL-57 /\x01", "31-02-2024 10:00", "27-10-2024 02:30",
                                             "LOGGER FAULT: Power Weak", "\xB5"};
        const int count = Pick(3) + 1;
        for (int i = 0; i < count && !bytes.empty(); ++i) {
            const std::size_t at = static_cast<std::size_t>(Pick(static_cast<int>(bytes.size())));
            switch (Pick(3)) {
            case 0: bytes[at] = pieces[Pick(static_cast<int>(std::size(pieces)))][0]; break;
            case 1: bytes.insert(at, pieces[Pick(static_cast<int>(std::size(pieces)))]); break;
            default: bytes.erase(at, static_cast<std::size_t>(Pick(8) + 1)); break;
            }
        }
        return bytes;
    }

private:
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    std::mt19937 random_;
};

TEST_F(RoundTrip, AnyACDBytesReadWrittenAndReadAgainHoldTheSameData)
{
    Mutator mutator(20240305);
    int read = 0;
    for (const char* fixture : {"acd/one-reading.acd", "acd/mixed-readings.acd", "acd/twenty-readings.acd",
                                "acd/no-readings.acd"}) {
        const std::string original = ReadFileBytes(FixturePath(fixture));
        ASSERT_EQ(ACDReadWriteRead(original), "") << fixture;
        for (int i = 0; i < 250; ++i) {
            const std::string bytes = mutator.Mutate(original);
            coTellurACDFile data;
            read += ReadACD(bytes, data) ? 1 : 0;
            const std::string broken = ACDReadWriteRead(bytes);
            ASSERT_EQ(broken, "") << fixture << ", mutation " << i << ":\n" << bytes;
        }
    }
    EXPECT_GT(read, 100); // enough mutations still read to make the property mean something
}

TEST_F(RoundTrip, AnyProbeBytesReadWrittenAndReadAgainHoldTheSameData)
{
    Mutator mutator(20090305);
    int read = 0;
    for (const char* fixture : {"probe/P1234.prb", "probe/long-texts.prb", "probe/trailing-backslash.prb",
                                "probe/extra-cells-and-lines.prb"}) {
        const std::string original = ReadFileBytes(FixturePath(fixture));
        for (int i = 0; i < 250; ++i) {
            const std::string bytes = mutator.Mutate(original);
            rsProbe probe;
            int truncated = 0;
            read += ReadProbe(bytes, probe, truncated) ? 1 : 0;
            const std::string broken = ProbeReadWriteRead(bytes);
            ASSERT_EQ(broken, "") << fixture << ", mutation " << i << ":\n" << bytes;
        }
    }
    EXPECT_GT(read, 100);
}

} // namespace
