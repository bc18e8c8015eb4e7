// A large PNQ or ACD file read on several threads gives exactly what a read on one thread gives: the
// same result, the same readings in the same order, the same local times at changes of the clock.
#include "Support.h"

#include "data/LocalTime.h"
#include "data/Logger.h"
#include "data/PNQFile.h"
#include "data/PartedRead.h"
#include "data/Tokenizer.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// The sanitizers' allocation hooks, where the build has them.
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                              void (*)(const volatile void*)) __attribute__((weak));
std::size_t __sanitizer_get_allocated_size(const volatile void*) __attribute__((weak));
}

namespace {

// The most memory allocated at once, beyond what was allocated when counting began.
class PeakAllocation {
public:
    static bool Available()
    {
        static const bool installed = __sanitizer_install_malloc_and_free_hooks && __sanitizer_get_allocated_size &&
                                      __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
        return installed;
    }
    // The peak while run runs.
    static long long Of(const std::function<void()>& run)
    {
        bytes_ = 0;
        peak_ = 0;
        counting_ = true;
        run();
        counting_ = false;
        return peak_;
    }

private:
    static void OnMalloc(const volatile void*, std::size_t size)
    {
        if (!counting_)
            return;
        const long long now = bytes_ += static_cast<long long>(size);
        long long peak = peak_.load();
        while (now > peak && !peak_.compare_exchange_weak(peak, now)) {
        }
    }
    static void OnFree(const volatile void* p)
    {
        if (counting_ && p)
            bytes_ -= static_cast<long long>(__sanitizer_get_allocated_size(p));
    }

    static inline std::atomic<bool> counting_{false};
    static inline std::atomic<long long> bytes_{0};
    static inline std::atomic<long long> peak_{0};
};

const char kHeader[] = "\"TEL-57 / 500\",\"T57-0042\",\"2\",\"15\",\"P1\",\"ER\",\"T1\",\"d1\",1.5,2.25,250,10,"
                       "\"P2\",\"LPR\",\"T2\",\"d2\",1.6,2.4,500,5";
const char kOneProbeHeader[] = "\"TEL-57 / 500\",\"T57-0042\",\"2\",\"15\",\"P1\",\"ER\",\"T1\",\"d1\",0,0,0,0,"
                               "\"P2\",\"LPR\",\"T2\",\"d2\",1.6,2.4,500,5";
const char kCentralEurope[] = "CET-1CEST,M3.5.0,M10.5.0/3";
const char kLordHowe[] = "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0";

// Readings are read in parts of this many lines; the cases put their marks around the first three
// part borders.
constexpr int kPart = 8192;
constexpr int kLines = 3 * kPart + 5000;

// The data line of reading k at a local time.
std::string DataLine(int k, int day, int month, int year, int hour, int minute)
{
    char line[200];
    std::snprintf(line, sizeof line,
                  "0.%03d,1.234,0.2100,0.2400,0.012,-0.450,0.200,2.000,0.3000,0.3200,-0.020,0.%03d,"
                  "%02d,%02d,%d,%02d,%02d,12.3,%d",
                  k % 1000, (k * 7) % 1000, day, month, year, hour, minute, k % 3 == 0 ? 8 : 0);
    return line;
}

// The same at the local time of moment.
std::string DataLine(int k, std::time_t moment)
{
    std::tm local{};
    localtime_r(&moment, &local);
    return DataLine(k, local.tm_mday, local.tm_mon + 1, local.tm_year + 1900, local.tm_hour, local.tm_min);
}

// A file of kLines readings ten minutes apart from start; edit may change line k (0 for the first
// data line) before it is added with its line end.
std::string File(const char* header, std::time_t start, const char* end,
                 const std::function<void(int, std::string&)>& edit = {})
{
    std::string file = std::string(header) + end + "header 2" + end;
    for (int k = 0; k < kLines; ++k) {
        std::string line = DataLine(k, start + static_cast<std::time_t>(k) * 600);
        if (edit)
            edit(k, line);
        file += line + end;
    }
    return file;
}

// The start of a file whose reading k lies at the moment the clock changes.
std::time_t StartSoThat(int k, std::time_t change)
{
    return change - static_cast<std::time_t>(k) * 600;
}

bool Same(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

void ExpectSameReadings(const coTellurACDFile& a, const coTellurACDFile& b)
{
    ASSERT_EQ(a.Measurements.size(), b.Measurements.size());
    ASSERT_EQ(a.MeasurementInfos.size(), b.MeasurementInfos.size());
    for (std::size_t k = 0; k < a.Measurements.size(); ++k) {
        const rsProbeMeasurement& x = a.Measurements[k];
        const rsProbeMeasurement& y = b.Measurements[k];
        const double xs[] = {x.Uac, x.Iac, x.Rr, x.Rc, x.Idc, x.Edc, x.Jac, x.Rs, x.Thickness, x.Jdc};
        const double ys[] = {y.Uac, y.Iac, y.Rr, y.Rc, y.Idc, y.Edc, y.Jac, y.Rs, y.Thickness, y.Jdc};
        for (int v = 0; v < 10; ++v)
            ASSERT_TRUE(Same(xs[v], ys[v])) << "reading " << k << " value " << v;
        const rsMeasurementInfo& i = a.MeasurementInfos[k];
        const rsMeasurementInfo& j = b.MeasurementInfos[k];
        ASSERT_EQ(i.Time, j.Time) << "reading " << k;
        ASSERT_TRUE(Same(i.Power, j.Power)) << k;
        ASSERT_EQ(i.Status, j.Status) << k;
    }
}

class PNQThreads : public testing::Test {
protected:
    struct sRead {
        int result = -1;
        coTellurPNQFile reader;
    };

    // Reads the bytes on `threads` threads, from the same guess of the C library.
    void Read(const std::string& bytes, unsigned threads, sRead& read)
    {
        const std::string path = folder_.filePath(QStringLiteral("in.pnq")).toStdString();
        WriteFileBytes(path, bytes);
        SetLocalTimeGuess(0);
        read.reader.ReadingThreads = threads;
        read.result = read.reader.Parse(path.c_str());
    }

    // Reads the bytes on one thread and on four and expects the same; the one-thread result.
    void ExpectSameOnThreads(const std::string& bytes, sRead& one)
    {
        sRead four;
        Read(bytes, 1, one);
        Read(bytes, 4, four);
        ASSERT_EQ(one.result, four.result);
        for (int slot = 0; slot < 2; ++slot) {
            const coTellurACDFile* a = one.reader.DataSets[slot].get();
            const coTellurACDFile* b = four.reader.DataSets[slot].get();
            ASSERT_EQ(a == nullptr, b == nullptr) << slot;
            if (a)
                ExpectSameReadings(*a, *b);
        }
    }

    static std::size_t Readings(const sRead& read)
    {
        const auto& sets = read.reader.DataSets;
        return sets[0] ? sets[0]->Measurements.size() : sets[1] ? sets[1]->Measurements.size() : 0;
    }

    QTemporaryDir folder_;
};

TEST_F(PNQThreads, LineEndsEmptyLinesAndProbesReadTheSame)
{
    ScopedTimeZone tz("UTC0");
    const std::time_t start = UtcTime(2009, 1, 1, 0, 0);
    struct sCase {
        const char* name;
        std::string bytes;
        int result;
        std::size_t readings;
    };
    const auto emptyLines = [](int k, std::string& line) {
        // Empty lines, and lines of carriage returns only, also right before a part's first line.
        if (k % 997 == 0 || k == kPart - 1 || k == 2 * kPart)
            line += "\n\r\r\n";
    };
    const auto brokenLine = [](int k, std::string& line) {
        if (k == 2 * kPart + 100)
            line = "0.1,0.2";
    };
    const auto endOfText = [](int k, std::string& line) {
        if (k == 2 * kPart + 100)
            line.insert(10, 1, '\x1a');
    };
    const auto longLine = [](int k, std::string& line) {
        if (k == 2 * kPart + 100)
            line += std::string(70 * 1024, ' ');
    };
    const auto carriageReturns = [](int k, std::string& line) {
        // A line of text mode's length limit, made longer than that by carriage returns.
        if (k == kPart + 3)
            line += std::string(70 * 1024, '\r');
    };
    std::string cutOff = File(kHeader, start, "\n");
    cutOff += DataLine(kLines, start);
    const sCase cases[] = {
        {"CR LF", File(kHeader, start, "\r\n"), pnqRead, kLines},
        {"LF", File(kHeader, start, "\n"), pnqRead, kLines},
        {"empty lines", File(kHeader, start, "\n", emptyLines), pnqRead, kLines},
        {"one probe", File(kOneProbeHeader, start, "\r\n"), pnqRead, kLines},
        {"broken line in the third part", File(kHeader, start, "\n", brokenLine), pnqParseFailure, 2 * kPart + 100},
        {"byte 26 in the third part", File(kHeader, start, "\n", endOfText), pnqRead, 2 * kPart + 100},
        {"too long a line", File(kHeader, start, "\n", longLine), pnqReadFailure, 2 * kPart + 100},
        {"many carriage returns", File(kHeader, start, "\r\n", carriageReturns), pnqRead, kLines},
        {"last line without line feed", cutOff, pnqRead, kLines},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.name);
        sRead one;
        ExpectSameOnThreads(c.bytes, one);
        EXPECT_EQ(one.result, c.result);
        EXPECT_EQ(Readings(one), c.readings);
    }
}

TEST_F(PNQThreads, EmptyLinesCostNoMoreMemoryThanOnOneThread)
{
    if (!PeakAllocation::Available())
        GTEST_SKIP() << "no allocation hooks in this build";
    ScopedTimeZone tz("UTC0");
    // Every reading followed by a hundred empty lines, as a logger's file padded with line ends.
    const std::string bytes = File(kHeader, UtcTime(2009, 1, 1, 0, 0), "\n", [](int, std::string& line) {
        for (int e = 0; e < 100; ++e)
            line += "\r\n";
    });
    const std::string path = folder_.filePath(QStringLiteral("in.pnq")).toStdString();
    WriteFileBytes(path, bytes);
    const auto peak = [&path](unsigned threads) {
        std::size_t readings = 0;
        const long long bytes = PeakAllocation::Of([&] {
            coTellurPNQFile reader;
            reader.ReadingThreads = threads;
            EXPECT_EQ(reader.Parse(path.c_str()), pnqRead);
            readings = reader.DataSets[0]->Measurements.size();
        });
        EXPECT_EQ(readings, static_cast<std::size_t>(kLines));
        return bytes;
    };
    const long long one = peak(1);
    // Four threads may hold a few buffers more: a read buffer and a scan buffer each.
    constexpr long long kBuffers = 4 * (64 + 256) * 1024;
    EXPECT_LE(peak(4), one + kBuffers) << "one thread: " << one;
}

TEST_F(PNQThreads, LocalTimesAtClockChangesReadTheSame)
{
    // The times that come twice when the clock goes back, and times of the hour skipped when it
    // goes forward, in the first line of a part, in the last line before it and within a part. Such
    // a time is converted by the C library's guess, the offset of the time converted before it.
    struct sZone {
        const char* tz;
        std::time_t back;    // the moment the clock goes back
        std::time_t forward; // the moment the clock goes forward
        int skipped[5];      // a local time in the skipped hour: day, month, year, hour, minute
        int twice[5];        // a local time that comes twice
        int repeated;        // readings in the stretch of times that comes twice
    };
    const sZone zones[] = {
        {kCentralEurope, UtcTime(2010, 10, 31, 1, 0), UtcTime(2010, 3, 28, 1, 0), {28, 3, 2010, 2, 20}, {31, 10, 2010, 2, 30}, 6},
        {kLordHowe, UtcTime(2010, 4, 3, 15, 0), UtcTime(2010, 10, 2, 15, 30), {3, 10, 2010, 2, 10}, {4, 4, 2010, 1, 40}, 3},
    };
    for (const sZone& zone : zones) {
        ScopedTimeZone tz(zone.tz);
        SCOPED_TRACE(zone.tz);
        const std::time_t firstPass = zone.back - zone.repeated * 600;
        // Where the second pass through the repeated times begins: in a part's first line (after a
        // last line of the first pass) and within a part; where the first pass begins: in a part's
        // first line after a line of a time that comes once.
        const struct {
            int at;
            std::time_t moment;
        } marks[] = {{kPart, zone.back}, {2 * kPart + 3, zone.back}, {2 * kPart, firstPass}};
        for (const auto& mark : marks) {
            SCOPED_TRACE(mark.at);
            sRead read;
            ExpectSameOnThreads(File(kHeader, StartSoThat(mark.at, mark.moment), "\n"), read);
            EXPECT_EQ(read.result, pnqRead);
            // A time of the second pass read after the same time of the first is taken for that.
            const auto& infos = read.reader.DataSets[0]->MeasurementInfos;
            if (mark.moment == zone.back) {
                EXPECT_EQ(infos[mark.at].Time, infos[mark.at - zone.repeated].Time);
            }
        }

        // Skipped times in the last line of the first part, the first and the last line of the second.
        const int* f = zone.skipped;
        const auto skipped = [f](int k, std::string& line) {
            if (k == kPart - 1 || k == kPart || k == 2 * kPart - 1)
                line = DataLine(k, f[0], f[1], f[2], f[3], f[4]);
        };
        sRead read;
        ExpectSameOnThreads(File(kHeader, StartSoThat(kPart, zone.forward), "\n", skipped), read);
        EXPECT_EQ(read.result, pnqRead);

        // A skipped time leaves the library a guess other than its result's offset: a repeated time
        // right after one, in a part's first line, and within a part.
        const int* t = zone.twice;
        const auto mixed = [f, t](int k, std::string& line) {
            if (k == kPart - 1 || k == 2 * kPart + 10 || k == 3 * kPart - 1)
                line = DataLine(k, f[0], f[1], f[2], f[3], f[4]);
            if (k == kPart || k == 2 * kPart + 11 || k == 3 * kPart)
                line = DataLine(k, t[0], t[1], t[2], t[3], t[4]);
        };
        sRead mixedRead;
        ExpectSameOnThreads(File(kHeader, UtcTime(2010, 1, 1, 0, 0), "\n", mixed), mixedRead);
        EXPECT_EQ(mixedRead.result, pnqRead);
    }
}

// ACD files: the lines after the 19 of the header and the logger and probe details are read in
// parts. The first part is short by the 18 readings of the detail rows, so reading k (line k + 1) is
// the first of a part for k = n * kPart.

class ACDThreads : public testing::Test {
protected:
    // The file the program writes of kLines readings ten minutes apart from start, as its lines.
    std::vector<std::string> Lines(std::time_t start) const
    {
        coTellurACDFile data;
        data.Logger = rsLogger{"TEL-57 / 500", "T57-0042", "TELLUR_SW VER 2 15", 0.5};
        data.Probe = rsProbe{1, "P1234", "ER", "TAG-1", "north wall", 10, 250, 1.5, 2.25};
        for (int k = 0; k < kLines; ++k) {
            rsProbeMeasurement m;
            m.Uac = 0.1 + k * 1e-6;
            m.Iac = 1.2;
            m.Rr = 0.21;
            m.Rc = 0.24;
            m.Idc = 0.012;
            m.Edc = -0.45;
            ComputeDerivedValues(m, data.Probe, data.Logger.MaxResistance);
            rsMeasurementInfo info;
            info.Time = start + 600 * static_cast<std::time_t>(k);
            info.Power = 12.3;
            info.Status = k % 5 == 0 ? 0x81 : 0;
            data.Append(m, info);
        }
        const std::string path = Path();
        EXPECT_TRUE(data.Write(path.c_str()));
        std::vector<std::string> lines;
        std::string text = ReadFileBytes(path);
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t feed = text.find('\n', at);
            lines.push_back(text.substr(at, feed - at));
            at = feed + 1;
        }
        return lines;
    }

    static std::string Joined(const std::vector<std::string>& lines, const char* end = "\n")
    {
        std::string text;
        for (const std::string& line : lines)
            text += line + end;
        return text;
    }

    // Reads the bytes on one thread and on four, expects the same, and gives the one-thread result.
    bool ExpectSameOnThreads(const std::string& bytes, coTellurACDFile& one)
    {
        WriteFileBytes(Path(), bytes);
        SetLocalTimeGuess(0);
        const bool result = one.Read(Path().c_str(), 1);
        SetLocalTimeGuess(0);
        coTellurACDFile four;
        EXPECT_EQ(four.Read(Path().c_str(), 4), result);
        ExpectSameReadings(one, four);
        return result;
    }

    std::string Path() const { return folder_.filePath(QStringLiteral("in.acd")).toStdString(); }

    QTemporaryDir folder_;
};

TEST_F(ACDThreads, LinesReadTheSame)
{
    ScopedTimeZone tz("UTC0");
    const std::vector<std::string> lines = Lines(UtcTime(2009, 1, 1, 0, 0));
    // The file line of reading k.
    const auto line = [](int k) { return static_cast<std::size_t>(k) + 1; };
    const int inThird = 2 * kPart + 100;

    std::vector<std::string> noReading = lines;
    noReading[line(inThird)] = "\t\t\t\t01-01-2009 00:00\t 0.1";
    std::vector<std::string> emptyLine = lines;
    emptyLine.insert(emptyLine.begin() + static_cast<std::ptrdiff_t>(line(inThird)), "");
    std::vector<std::string> endOfText = lines;
    endOfText[line(inThird)].insert(20, 1, '\x1a');
    std::vector<std::string> tooLong = lines;
    tooLong[line(inThird)] += std::string(70 * 1024, ' ');
    std::string cutOff = Joined(lines);
    cutOff.pop_back();

    const struct {
        const char* name;
        std::string bytes;
        bool result;
        std::size_t readings;
    } cases[] = {
        {"LF", Joined(lines), true, kLines},
        {"CR LF", Joined(lines, "\r\n"), true, kLines},
        {"a line without a reading", Joined(noReading), true, kLines - 1},
        {"an empty line", Joined(emptyLine), false, inThird},
        {"byte 26", Joined(endOfText), true, inThird},
        {"too long a line", Joined(tooLong), false, inThird},
        {"last line without line feed", cutOff, true, kLines - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        coTellurACDFile one;
        EXPECT_EQ(ExpectSameOnThreads(c.bytes, one), c.result);
        EXPECT_EQ(one.Measurements.size(), c.readings);
    }
}

TEST_F(ACDThreads, LocalTimesAtClockChangesReadTheSame)
{
    ScopedTimeZone tz(kCentralEurope);
    const int border = kPart;
    // The second pass through the repeated hour begins in the first line of the second part.
    coTellurACDFile back;
    EXPECT_TRUE(ExpectSameOnThreads(Joined(Lines(StartSoThat(border, UtcTime(2010, 10, 31, 1, 0)))), back));

    // Skipped and repeated times right after each other, across part borders and within a part.
    std::vector<std::string> lines = Lines(UtcTime(2010, 1, 1, 0, 0));
    for (const int k : {border - 1, border + kPart + 10, border + 2 * kPart - 1})
        lines[static_cast<std::size_t>(k) + 1].replace(4, 16, "28-03-2010 02:20");
    for (const int k : {border, border + kPart + 11, border + 2 * kPart})
        lines[static_cast<std::size_t>(k) + 1].replace(4, 16, "31-10-2010 02:30");
    coTellurACDFile mixed;
    EXPECT_TRUE(ExpectSameOnThreads(Joined(lines), mixed));
}

TEST_F(ACDThreads, AStopInAPartWithoutTimesLeavesTheNextFileItsTimes)
{
    ScopedTimeZone tz(kCentralEurope);
    // The first part in summer; the second part's rows hold no time and its last row no reading, so
    // that the read stops there; the later parts in winter. The detail rows' 18 readings make the
    // first part 18 lines short, so the second part holds readings kPart to 2 * kPart - 1.
    std::vector<std::string> lines = Lines(UtcTime(2010, 6, 1, 0, 0));
    // Readings from 2 * kPart on lie between December and March.
    const std::vector<std::string> winter = Lines(UtcTime(2010, 12, 1, 0, 0) - 2 * kPart * 600);
    const auto line = [](int k) { return static_cast<std::size_t>(k) + 1; };
    for (int k = kPart; k < 2 * kPart - 1; ++k)
        lines[line(k)].replace(4, 16, "-");
    lines[line(2 * kPart - 1)] = "x";
    for (int k = 2 * kPart; k < kLines; ++k)
        lines[line(k)] = winter[line(k)];
    const std::string large = Joined(lines);

    // The next file read begins in the hour that comes twice, at its first pass (summer time).
    std::vector<std::string> next = Lines(UtcTime(2010, 10, 31, 0, 30));
    next.resize(30);
    const std::string small = Joined(next);

    const auto nextTime = [&](unsigned threads) {
        WriteFileBytes(Path(), large);
        SetLocalTimeGuess(0);
        coTellurACDFile first;
        EXPECT_FALSE(first.Read(Path().c_str(), threads));
        EXPECT_EQ(first.Measurements.size(), static_cast<std::size_t>(2 * kPart - 1));
        WriteFileBytes(Path(), small);
        coTellurACDFile second;
        EXPECT_TRUE(second.Read(Path().c_str(), 1));
        return second.MeasurementInfos.empty() ? std::time_t{-2} : second.MeasurementInfos[0].Time;
    };
    const std::time_t afterOne = nextTime(1);
    EXPECT_EQ(afterOne, UtcTime(2010, 10, 31, 0, 30));
    EXPECT_EQ(nextTime(4), afterOne);
}

// A counter given to a read follows it through every byte of the file, on one thread and in parts
// (each part once; what the reader looked at beyond the first lines, once more).
TEST_F(ACDThreads, TheBytesReadAreCounted)
{
    ScopedTimeZone tz("UTC0");
    const std::string bytes = Joined(Lines(UtcTime(2009, 1, 1, 0, 0)));
    WriteFileBytes(Path(), bytes);
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        std::atomic<std::uint64_t> counted{0};
        coTellurACDFile data;
        ASSERT_TRUE(data.Read(Path().c_str(), threads, &counted));
        EXPECT_GE(counted.load(), bytes.size());
        EXPECT_LE(counted.load(), bytes.size() + 64 * 1024);
    }
}

TEST_F(PNQThreads, TheBytesReadAreCounted)
{
    ScopedTimeZone tz("UTC0");
    const std::string bytes = File(kHeader, UtcTime(2009, 1, 1, 0, 0), "\r\n");
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        std::atomic<std::uint64_t> counted{0};
        sRead read;
        read.reader.BytesRead = &counted;
        Read(bytes, threads, read);
        ASSERT_EQ(read.result, pnqRead);
        EXPECT_GE(counted.load(), bytes.size());
        EXPECT_LE(counted.load(), bytes.size() + 64 * 1024);
    }
}

TEST(PartedRead, OnlyALargeFileOnMoreThanOneThreadIsReadInParts)
{
    QTemporaryDir folder;
    const std::string path = folder.filePath(QStringLiteral("lines.txt")).toStdString();
    const auto read = [&path](int lines, std::size_t width, unsigned threads, std::size_t& readings) {
        std::string text = "header 1\nheader 2\n";
        for (int k = 0; k < lines; ++k)
            text += std::to_string(k) + std::string(width, ' ') + "\n";
        WriteFileBytes(path, text);
        coInFile file(path.c_str());
        std::string_view line;
        file.ReadLine(line);
        file.ReadLine(line);
        coTellurACDFile data;
        coTellurACDFile* sets[2] = {&data, nullptr};
        const ePartedRead result = coPartedRead(file, 2, true, threads).Read(
            [](std::string_view text, sReadingLists& lists, coLocalTimes&) {
                rsMeasurementInfo info;
                info.Time = std::stoll(std::string(text));
                lists.Measurements[0].push_back({});
                lists.MeasurementInfos[0].push_back(info);
                return true;
            },
            sets);
        readings = data.MeasurementInfos.size();
        for (std::size_t k = 0; k < readings; ++k)
            if (data.MeasurementInfos[k].Time != static_cast<std::time_t>(k))
                return ePartedRead::ReadFailure;
        return result;
    };
    std::size_t readings = 0;
    EXPECT_EQ(read(3 * kPart, 60, 4, readings), ePartedRead::Complete);
    EXPECT_EQ(readings, static_cast<std::size_t>(3 * kPart));
    // One thread, a file under a megabyte, a file of one group of lines: nothing is read.
    EXPECT_EQ(read(3 * kPart, 60, 1, readings), ePartedRead::NotTried);
    EXPECT_EQ(readings, 0u);
    EXPECT_EQ(read(3 * kPart, 10, 4, readings), ePartedRead::NotTried);
    EXPECT_EQ(read(kPart - 192, 200, 4, readings), ePartedRead::NotTried);
}

} // namespace
