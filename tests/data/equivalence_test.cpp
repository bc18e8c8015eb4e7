// The readers and writers give exactly the results recorded in tests/fixtures/equivalence/digests.txt:
// every value (to the bit), every time (daylight-saving changes included, in a zone with a one-hour
// and one with a thirty-minute shift), every result and error code, and every byte written. The
// inputs are generated from fixed seeds: the fixtures with bytes replaced, inserted and cut out, and
// files of readings with every form of number the readers take and times around the clock changes,
// out of order. Each input's results are reduced to a 64-bit digest.
//
// To record the digests anew (only when a change of results is intended), run the test with
// TARVOS_RECORD_DIGESTS set to the path of the file to write.
#include "Support.h"

#include "data/Logger.h"
#include "data/PNQFile.h"
#include "data/ProbeFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>

namespace {

// Zones with daylight saving, as POSIX rules (no time-zone database needed): central Europe (one
// hour, at 02:00 and 03:00) and Lord Howe Island (thirty minutes, at 02:00).
const char* const kZones[] = {"CET-1CEST,M3.5.0,M10.5.0/3", "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0"};

// A small fixed-sequence generator (the same numbers on every platform).
class Random {
public:
    // Each Next adds a fixed step to the state and mixes it with shifts, xors and multiplications
    // in 64-bit wrapping arithmetic, so the numbers depend only on the seed and on how many were
    // drawn; changing the number or order of draws anywhere changes every later input and so the
    // recorded digests.
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t Next()
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Result in 0 to n - 1; n must be positive.
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
    template <size_t N>
    const char* Of(const char* const (&items)[N])
    {
        // N is deduced from the array, so every item can be chosen.
        return items[Below(static_cast<int>(N))];
    }

private:
    uint64_t state_;
};

uint64_t Fnv(const std::string& bytes)
{
    // Each byte, taken as unsigned, is xored in and the hash multiplied with 64-bit wrap-around,
    // so the order of bytes matters; an empty string gives the start value.
    uint64_t hash = 14695981039346656037ULL;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

// ---------------------------------------------------------------------------------------------
// What a reader gave, as text

void Put(std::string& out, double v)
{
    // Missing values are written as "n;" so that every form of missing value gives the same text.
    if (IsNoValue(v)) {
        out += "n;";
        return;
    }
    char text[40];
    // Hex floating-point text is exact, so a change in any bit, including the sign of zero,
    // changes the digest.
    std::snprintf(text, sizeof text, "%a;", v);
    out += text;
}

void Put(std::string& out, long long v)
{
    out += std::to_string(v) + ';';
}

void Put(std::string& out, const std::string& text)
{
    // The length prefix keeps texts that contain ';' from running into the next field.
    out += std::to_string(text.size()) + ':' + text + ';';
}

void Put(std::string& out, const rsProbe& p)
{
    Put(out, static_cast<long long>(p.Number));
    for (const std::string* text : {&p.SerialNo, &p.ProbeType, &p.TagNo, &p.Description})
        Put(out, *text);
    for (const double v : {p.Area, p.InitialThickness, p.CertRr, p.CertRc})
        Put(out, v);
}

void Put(std::string& out, const rsLogger& l)
{
    for (const std::string* text : {&l.LoggerType, &l.SerialNo, &l.Firmware})
        Put(out, *text);
    Put(out, l.MaxResistance);
}

void Put(std::string& out, const coTellurACDFile& d)
{
    Put(out, d.Logger);
    Put(out, d.Probe);
    Put(out, static_cast<long long>(d.Measurements.size()));
    for (size_t k = 0; k < d.Measurements.size(); ++k) {
        const rsProbeMeasurement& m = d.Measurements[k];
        // The fixed order of the fields is part of the digests; reordering them would change every
        // recorded value.
        for (const double v : {m.Uac, m.Iac, m.Rr, m.Rc, m.Idc, m.Edc, m.Jac, m.Rs, m.Thickness, m.Jdc})
            Put(out, v);
        const rsMeasurementInfo& i = d.MeasurementInfos[k];
        Put(out, static_cast<long long>(i.Time));
        Put(out, i.Power);
        Put(out, static_cast<long long>(i.Status));
    }
}

// ---------------------------------------------------------------------------------------------
// Inputs

// The fixture with up to four bytes replaced, pieces inserted or stretches cut out.
std::string Mutated(const std::string& original, Random& random)
{
    static const char* const pieces[] = {
        "1e999", "-1e999", "-0", "1e-400", "4.9e-324", "\\", "\"", "\x01", "\x0b", "\t", "25.46", "0.0004",
        "999.9989999", "OL", "-.-", "No Data", "---", " ", ",", "\n", "\r", "\x1a", "}", "+", ".", "e", "E5",
        "TEL-57 /\x01", "31-02-2024 10:00", "27-10-2024 02:30", "31-03-2024 02:30", "LOGGER FAULT: AD1 Power Weak",
        "logger ok", "\xB5", "0x1f", "2147483648", "99999999999999999999", "12345678901234567890.5"};
    std::string bytes = original;
    // Between one and four changes, stopping early if the bytes run out.
    const int count = random.Below(4) + 1;
    for (int i = 0; i < count && !bytes.empty(); ++i) {
        const size_t at = static_cast<size_t>(random.Below(static_cast<int>(bytes.size())));
        switch (random.Below(3)) {
        // A replacement takes only the first byte of the chosen piece.
        case 0: bytes[at] = random.Of(pieces)[0]; break;
        case 1: bytes.insert(at, random.Of(pieces)); break;
        // Cuts 1 to 12 bytes; std::string::erase stops at the end when fewer remain.
        default: bytes.erase(at, static_cast<size_t>(random.Below(12) + 1)); break;
        }
    }
    return bytes;
}

// A number token in one of the forms the readers meet.
std::string Number(Random& random)
{
    static const char* const odd[] = {
        "OL", "-.-", "abc", "1e999", "-1e999", "1e-400", "4.9e-324", "2.2250738585072011e-308",
        "1.7976931348623157e308", "1.7976931348623159e308", "0x1A", "inf", "nan", "+2.5", "-0", ".5", "5.", "1e",
        "1e+", "-.e1", "0.1000000000000000055511151231257827", "123456789012345678901234567890", "7OL"};
    char text[64];
    // One of six forms: a token from the list, an integer from -1000 to 999, fixed-point with 0 to
    // 8 decimals, exponent form with 0 to 16 digits, 17 significant digits, or three decimals.
    switch (random.Below(6)) {
    case 0: return random.Of(odd);
    case 1: std::snprintf(text, sizeof text, "%d", random.Below(2000) - 1000); break;
    case 2:
        std::snprintf(text, sizeof text, "%.*f", random.Below(9), (random.Below(2000000) - 1000000) / 1000.0);
        break;
    case 3:
        std::snprintf(text, sizeof text, "%.*e", random.Below(17), (static_cast<double>(random.Next() % 1000000000) + 1) *
                                                                      (random.Below(2) ? 1e-7 : 1e3));
        break;
    case 4: std::snprintf(text, sizeof text, "%.17g", static_cast<double>(random.Next() % 100000000) / 99991.0); break;
    // Adding 0.0005 puts the value near a rounding point of the third decimal: 123 gives 0.1235,
    // which is printed to three decimals as its binary value decides.
    default: std::snprintf(text, sizeof text, "%.3f", random.Below(1000) / 1000.0 + 0.0005); break;
    }
    return text;
}

// Local calendar fields near a clock change of 2024 or anywhere from 1969 to 2201; or, outOfRange,
// fields that may lie out of their ranges.
struct sFields {
    int day, month, year, hour, minute;
};

sFields Fields(Random& random, bool outOfRange)
{
    static const sFields changes[] = {{31, 3, 2024, 2, 0}, {27, 10, 2024, 2, 0}, {7, 4, 2024, 1, 30},
                                      {6, 10, 2024, 2, 0}, {31, 3, 2024, 1, 0},  {27, 10, 2024, 3, 0}};
    // Day 0 to 33, month 0 to 13, year 1968 to 2203, hour -1 to 24 and minute 0 to 61.
    if (outOfRange)
        return {random.Below(34), random.Below(14), 1968 + random.Below(236), random.Below(26) - 1, random.Below(62)};
    switch (random.Below(3)) {
    case 0:
    case 1: {
        // Two draws in three pick a listed clock change and shift its hour by -1, 0 or +1 with any
        // minute, so {31, 3, 2024, 2, 0} gives hours 1 to 3.
        sFields f = changes[random.Below(static_cast<int>(std::size(changes)))];
        f.hour += random.Below(3) - 1;
        f.minute = random.Below(60);
        return f;
    }
    default:
        // Days up to 31 in every month, so dates such as 31 February occur.
        return {random.Below(31) + 1, random.Below(12) + 1, 1969 + random.Below(233), random.Below(24),
                random.Below(60)};
    }
}

const char* Separator(Random& random)
{
    // A comma is chosen in three of seven draws.
    static const char* const separators[] = {",", ",", ",", " ", ", ", "\t", "  "};
    return random.Of(separators);
}

// A PNQ file of readings in any order, with every form of number, date and separator.
std::string GeneratedPNQ(Random& random)
{
    // The first line holds the logger and two probes; the second line is the reader's header line.
    std::string file = "\"TEL-57 / 500\",\"T57-0042\",\"2\",\"15\",\"P1\",\"ER\",\"T1\",\"d1\",1.5,2.25,250,10,"
                       "\"P2\",\"LPR\",\"T2\",\"d2\",1.6,2.4,500,5\r\nheader 2\n";
    const int lines = 20 + random.Below(60);
    for (int l = 0; l < lines; ++l) {
        std::string line;
        for (int v = 0; v < 12; ++v)
            line += Number(random) + Separator(random);
        // Because && stops early, the draw of Below(4) happens only on the last line; the draws
        // made are part of the recorded digests.
        const sFields f = Fields(random, l == lines - 1 && random.Below(4) == 0);
        char date[80];
        // Three dates in four are written with commas and padded fields, the others with blanks
        // and no padding.
        std::snprintf(date, sizeof date, random.Below(4) ? "%02d,%02d,%d,%02d,%02d" : "%d %d %d %d %d", f.day, f.month,
                      f.year, f.hour, f.minute);
        line += std::string(date) + Separator(random) + Number(random) + Separator(random);
        static const char* const status[] = {"0", "8", "81", "0x81", "FF", "-1", "100000000", "zz"};
        line += random.Of(status);
        // One line in ten ends with CR LF.
        file += line + (random.Below(10) ? "\n" : "\r\n");
    }
    return file;
}

// An ACD file written by the program, its reading lines then replaced by generated ones.
std::string GeneratedACD(Random& random, const std::string& header)
{
    std::string file = header;
    const int lines = 20 + random.Below(40);
    // Lines counted from 18 give 2 to 41 reading lines after the header of the fixture without
    // readings.
    for (int l = 18; l < lines; ++l) {
        std::string line = "\t\t\t\t";
        // The fields are drawn even when the placeholder is written below, so the sequence of
        // draws does not depend on that choice.
        const sFields f = Fields(random, random.Below(6) == 0);
        char time[40];
        if (random.Below(8) == 0)
            std::snprintf(time, sizeof time, "..-..-.. --:--");
        else
            std::snprintf(time, sizeof time, "%02d-%02d-%04d %02d:%02d", f.day, f.month, f.year, f.hour, f.minute);
        line += time;
        for (int v = 0; v < 11; ++v)
            line += '\t' + (random.Below(5) ? Number(random) : std::string());
        static const char* const status[] = {"\"\"\"logger ok\"\"\"", "\"\"\"LOGGER FAULT: AD0 Power Weak\"\"\"",
                                             "\"\"\"LOGGER FAULT:\"\"\"", "\"\"\"LOGGER FAULT: WATCH AD0\"\"\"",
                                             "\"ok\""};
        line += '\t' + std::string(random.Of(status));
        file += line + "\n";
    }
    return file;
}

class Equivalence : public testing::Test {
protected:
    // The many small files go to /dev/shm when it exists.
    Equivalence() : folder_(QDir("/dev/shm").exists() ? "/dev/shm/tarvos-equivalence-XXXXXX" : QString()) {}

    std::string Path(const char* name) const { return folder_.filePath(QString::fromLatin1(name)).toStdString(); }

    std::string Written(const coTellurACDFile& data) const
    {
        const std::string path = Path("out.acd");
        // The text records whether Write succeeded and the digest of the bytes then in the output
        // file.
        std::string out = data.Write(path.c_str()) ? "written;" : "not written;";
        return out + std::to_string(Fnv(ReadFileBytes(path))) + ';';
    }

    std::string ACDResults(const std::string& bytes) const
    {
        const std::string path = Path("in.acd");
        WriteFileBytes(path, bytes);
        coTellurACDFile data;
        // Whatever Read kept is recorded and written even when Read fails.
        std::string out = data.Read(path.c_str()) ? "read;" : "failed;";
        Put(out, data);
        return out + Written(data);
    }

    std::string PNQResults(const std::string& bytes) const
    {
        const std::string path = Path("in.pnq");
        WriteFileBytes(path, bytes);
        coTellurPNQFile reader;
        // The reader's return code is recorded as a number.
        std::string out = std::to_string(reader.Parse(path.c_str())) + ';';
        Put(out, reader.Logger);
        Put(out, reader.Probe1);
        Put(out, reader.Probe2);
        for (const auto& set : reader.DataSets) {
            // A missing data set is recorded as "none;" so that its position still counts.
            if (!set) {
                out += "none;";
                continue;
            }
            Put(out, *set);
            out += Written(*set);
        }
        return out;
    }

    std::string ProbeResults(const std::string& bytes) const
    {
        const std::string path = Path("in.prb");
        WriteFileBytes(path, bytes);
        rsProbe probe;
        int truncated = 0;
        // The truncation count and the probe are recorded, and the probe is written even after a
        // failed read.
        std::string out = ReadProbeFile(path.c_str(), probe, truncated) ? "read;" : "failed;";
        Put(out, probe);
        Put(out, static_cast<long long>(truncated));
        const std::string written = Path("out.prb");
        out += WriteProbeFile(written.c_str(), probe) ? "written;" : "not written;";
        return out + std::to_string(Fnv(ReadFileBytes(written)));
    }

    // Every input's digest, by name.
    std::map<std::string, uint64_t> Digests() const
    {
        std::map<std::string, uint64_t> digests;
        const auto add = [&digests](const std::string& name, const std::string& results) {
            digests[name] = Fnv(results);
        };
        // Each zone has 3 × 60 + 40 + 3 × 60 + 40 + 2 × 60 = 560 inputs, so 1120 names in all.
        for (size_t z = 0; z < std::size(kZones); ++z) {
            ScopedTimeZone zone(kZones[z]);
            const std::string prefix = "zone" + std::to_string(z) + '.';
            // One generator per zone, carried through all groups in this order, so adding or
            // moving an input changes every input after it.
            Random random(20240331 + z);
            for (const char* fixture : {"acd/one-reading.acd", "acd/mixed-readings.acd", "acd/twenty-readings.acd"}) {
                const std::string original = ReadFileBytes(FixturePath(fixture));
                for (int i = 0; i < 60; ++i)
                    add(prefix + fixture + '.' + std::to_string(i), ACDResults(Mutated(original, random)));
            }
            const std::string acdHeader = ReadFileBytes(FixturePath("acd/no-readings.acd"));
            for (int i = 0; i < 40; ++i)
                add(prefix + "acd.generated." + std::to_string(i), ACDResults(GeneratedACD(random, acdHeader)));
            for (const char* fixture : {"pnq/two-probes.pnq", "pnq/one-probe.pnq", "pnq/tokens-20.pnq"}) {
                const std::string original = ReadFileBytes(FixturePath(fixture));
                for (int i = 0; i < 60; ++i)
                    add(prefix + fixture + '.' + std::to_string(i), PNQResults(Mutated(original, random)));
            }
            for (int i = 0; i < 40; ++i)
                add(prefix + "pnq.generated." + std::to_string(i), PNQResults(GeneratedPNQ(random)));
            for (const char* fixture : {"probe/P1234.prb", "probe/long-texts.prb"}) {
                const std::string original = ReadFileBytes(FixturePath(fixture));
                for (int i = 0; i < 60; ++i)
                    add(prefix + fixture + '.' + std::to_string(i), ProbeResults(Mutated(original, random)));
            }
        }
        return digests;
    }

    QTemporaryDir folder_;
};

TEST_F(Equivalence, ReadersAndWritersGiveTheRecordedResults)
{
    const std::map<std::string, uint64_t> digests = Digests();
    // In record mode the digests are written sorted by name (the map's order) and the comparison
    // is skipped.
    if (const char* record = std::getenv("TARVOS_RECORD_DIGESTS")) {
        std::ofstream out(record, std::ios::binary | std::ios::trunc);
        for (const auto& [name, digest] : digests)
            out << name << ' ' << std::hex << digest << std::dec << '\n';
        GTEST_SKIP() << "digests recorded in " << record;
    }
    std::ifstream in(FixturePath("equivalence/digests.txt"));
    std::map<std::string, uint64_t> recorded;
    std::string name;
    uint64_t digest = 0;
    // Pairs are read until the stream fails; a missing file gives an empty map, which the size
    // check below rejects.
    while (in >> name >> std::hex >> digest >> std::dec)
        recorded[name] = digest;
    // Equal sizes plus every recorded name found in the computed map mean both hold exactly the
    // same names.
    ASSERT_EQ(recorded.size(), digests.size());
    for (const auto& [input, expected] : recorded) {
        const auto found = digests.find(input);
        ASSERT_NE(found, digests.end()) << input;
        EXPECT_EQ(found->second, expected) << input;
    }
}

} // namespace
