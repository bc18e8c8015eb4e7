#include "data/PNQFile.h"

#include "data/LineGroups.h"
#include "data/LocalTime.h"
#include "data/NumberText.h"
#include "data/Tokenizer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <limits>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

const char kEmptyLog[] = "ERROR LOG IS EMPTY";
const char kFirmwarePrefix[] = "TELLUR_SW VER ";

// The next text between double quotes from position from on; from becomes the position after its
// closing quote. False when either quote is missing.
bool NextQuoted(const std::string& line, std::size_t& from, std::string& item)
{
    const std::size_t open = line.find('"', from);
    if (open == std::string::npos)
        return false;
    const std::size_t close = line.find('"', open + 1);
    if (close == std::string::npos)
        return false;
    item.assign(line, open + 1, close - open - 1);
    from = close + 1;
    return true;
}

// The usual field, a plain decimal and a comma that is not the line's last character, as ParseDouble
// reads it (a plain decimal holds no mark of a missing value, so 0 stays 0); false, line unchanged,
// for any other field.
bool ParsePlainField(double& value, std::string_view& line)
{
    double number = 0;
    const std::size_t length = PlainDecimal(line, number);
    if (length == 0 || length + 1 >= line.size() || line[length] != ',')
        return false;
    value = number;
    line.remove_prefix(length + 1);
    return true;
}

// Uac, Iac, Rr, Rc, Idc, Edc of one probe; false when a token is missing (all six are taken).
bool ReadProbeValues(rsProbeMeasurement& m, std::string_view& line)
{
    bool ok = true;
    for (double* field : {&m.Uac, &m.Iac, &m.Rr, &m.Rc, &m.Idc, &m.Edc})
        ok = (ParsePlainField(*field, line) || ParseDouble(*field, line)) && ok;
    return ok;
}

// Files smaller than this are read on the calling thread.
constexpr off_t kPartsFrom = 1024 * 1024;

// Lines are cut into parts of whole blocks of both reading lists, so that the parts' lists join
// without copying.
constexpr std::size_t kGroupLines =
    std::max(coReadingList<rsProbeMeasurement>::kBlockSize, coReadingList<rsMeasurementInfo>::kBlockSize);
static_assert(kGroupLines % coReadingList<rsProbeMeasurement>::kBlockSize == 0 &&
              kGroupLines % coReadingList<rsMeasurementInfo>::kBlockSize == 0);
// A part is this many groups.
constexpr std::size_t kGroupsPerPart = 2;

bool HasCertificate(const rsProbe& probe)
{
    // A number without value counts as given.
    return probe.Area != 0 && probe.InitialThickness != 0 && probe.CertRr != 0 && probe.CertRc != 0;
}

} // namespace

coTellurPNQFile::coTellurPNQFile()
{
    Probe1.Number = 1;
    Probe2.Number = 2;
}

int coTellurPNQFile::Parse(const char* fileName)
{
    coInFile file(fileName);
    if (!file.IsOpen())
        return pnqReadFailure;

    std::string_view line;
    const bool headerRead = file.ReadLine(line);
    // One flag for the whole file: a failed line 1 fails the first data line.
    bool ok = ParseHeader(std::string(line)) && headerRead;
    file.ReadLine(line);

    CreateDataSet(0, Probe1);
    CreateDataSet(1, Probe2);
    if (!DataSets[0] && !DataSets[1])
        return pnqRead;

    if (!file.ReadLine(line))
        return pnqReadFailure;
    if (line == kEmptyLog)
        return pnqNoMeasurements;

    if (ok && ReadingThreads > 1) {
        int result = pnqRead;
        if (ParseInParts(file.Descriptor(), result))
            return result;
    }

    coLocalTimes times;
    do {
        if (line.empty())
            continue;
        rsProbeMeasurement m[2];
        rsMeasurementInfo info;
        ok = ReadDataLine(line, m, info, times) && ok;
        if (!ok)
            return pnqParseFailure;
        AppendReading(m, info);
    } while (file.ReadLine(line));

    // A last line cut off without line feed is not read; anything else that stops the read early is
    // a read failure.
    return file.Stream().eof() ? pnqRead : pnqReadFailure;
}

bool coTellurPNQFile::ParseHeader(const std::string& header)
{
    std::size_t from = 0;
    if (!NextQuoted(header, from, Logger.LoggerType))
        return false;
    if (!CheckLoggerModel(Logger.LoggerType, Logger.MaxResistance))
        return false;

    std::string part1;
    std::string part2;
    if (!NextQuoted(header, from, Logger.SerialNo) || !NextQuoted(header, from, part1) ||
        !NextQuoted(header, from, part2))
        return false;
    Logger.Firmware = kFirmwarePrefix + part1 + ' ' + part2;

    std::string line = header.substr(from);
    return ParseProbe(line, Probe1, false) && ParseProbe(line, Probe2, true);
}

bool coTellurPNQFile::ParseProbe(std::string& line, rsProbe& probe, bool last)
{
    std::size_t from = 0;
    std::string text;
    for (std::string* field : {&probe.SerialNo, &probe.ProbeType, &probe.TagNo, &probe.Description}) {
        if (!NextQuoted(line, from, text))
            return false;
        *field = DecodeText(text);
    }

    // Rr, Rc and d0 each stand between two commas, the area after the fourth.
    std::size_t comma = line.find(',', from);
    if (comma == std::string::npos)
        return false;
    for (double* field : {&probe.CertRr, &probe.CertRc, &probe.InitialThickness}) {
        const std::size_t next = line.find(',', comma + 1);
        if (next == std::string::npos)
            return false;
        ParseNumber(line.substr(comma + 1, next - comma - 1), *field);
        comma = next;
    }

    const std::size_t end = line.find(',', comma + 1);
    if (end == std::string::npos && !last)
        return false;
    if (end == std::string::npos) {
        ParseNumber(line.substr(comma + 1), probe.Area);
        line.clear();
    } else {
        ParseNumber(line.substr(comma + 1, end - comma - 1), probe.Area);
        line.erase(0, end + 1);
    }
    return true;
}

std::string coTellurPNQFile::DecodeText(const std::string& text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '=' || i + 1 == text.size()) {
            decoded.push_back(c);
            continue;
        }
        const char next = text[++i];
        const int high = HexValue(next);
        if (next == '=') {
            decoded.push_back('=');
        } else if (high < 0) {
            decoded.push_back(c);
            decoded.push_back(next);
        } else {
            // The character after the digit is used up whether or not it is a digit.
            int code = high * 16;
            if (i + 1 < text.size())
                code += std::max(HexValue(text[++i]), 0);
            decoded.push_back(static_cast<char>(code));
        }
    }
    return decoded;
}

void coTellurPNQFile::ParseNumber(const std::string& text, double& value)
{
    // A certificate number too large for a double is no value.
    value = NumberOrNoValue(text);
    if (std::isinf(value))
        value = NotANumber();
}

void coTellurPNQFile::CreateDataSet(int slot, const rsProbe& probe)
{
    if (!HasCertificate(probe))
        return;
    DataSets[slot] = std::make_unique<coTellurACDFile>();
    DataSets[slot]->Logger = Logger;
    DataSets[slot]->Probe = probe;
}

// Probe 1's six values, probe 2's six, the five date fields, the power and the status; the derived
// values of each probe that has a data set. False when a token is missing or a date field lies out
// of range.
bool coTellurPNQFile::ReadDataLine(std::string_view line, rsProbeMeasurement (&m)[2], rsMeasurementInfo& info,
                                   coLocalTimes& times) const
{
    bool ok = true;
    for (int slot = 0; slot < 2; ++slot) {
        ok = ReadProbeValues(m[slot], line) && ok;
        if (const coTellurACDFile* data = DataSets[slot].get())
            ComputeDerivedValues(m[slot], data->Probe, data->Logger.MaxResistance);
    }
    ok = ParseDateFields(info.Time, line, times) && ok;
    ok = ParseDouble(info.Power, line) && ok;
    ok = ParseHex(info.Status, line) && ok;
    return ok;
}

void coTellurPNQFile::AppendReading(const rsProbeMeasurement (&m)[2], const rsMeasurementInfo& info)
{
    for (int slot = 0; slot < 2; ++slot)
        if (DataSets[slot])
            DataSets[slot]->Append(m[slot], info);
}

// One part of a file's reading lines and the readings read from it.
struct coTellurPNQFile::sPart {
    off_t begin = 0;
    off_t end = 0;
    std::size_t lines = 0; // the non-empty lines in [begin, end)
    coReadingList<rsProbeMeasurement> measurements[2];
    coReadingList<rsMeasurementInfo> infos[2];
    int result = pnqRead;
    std::exception_ptr error;
    // The readings whose time the C library converted by its guess, and the local times they hold.
    std::vector<std::pair<std::size_t, coLocalTimes::sLocalMinute>> guessed;
    std::size_t readings = 0;

    bool Failed() const { return result != pnqRead || error; }
    bool LastGuessed() const { return !guessed.empty() && guessed.back().first + 1 == readings; }
};

unsigned coTellurPNQFile::DefaultReadingThreads()
{
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

// The parts are read on several threads, each into lists of its own, which then join in file order.
// Local times are the one thing that can differ from a read on one thread: a local time at a change
// of the clock is converted by the C library's guess, its last conversion's offset anywhere in the
// process. So the first part is read before any other thread starts, as is each part after one that
// ended with such a time; in the later parts such times are converted again afterwards, in order,
// each from the guess the reading before it leaves.
bool coTellurPNQFile::ParseInParts(int fd, int& result)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_size < kPartsFrom)
        return false;
    sLineGroups groups;
    if (!FindLineGroups(fd, 2, kGroupLines, groups) || groups.Starts.size() < 2)
        return false;

    std::vector<sPart> parts((groups.Starts.size() + kGroupsPerPart - 1) / kGroupsPerPart);
    for (std::size_t p = 0; p < parts.size(); ++p) {
        const std::size_t first = p * kGroupsPerPart;
        const std::size_t next = first + kGroupsPerPart;
        parts[p].begin = groups.Starts[first];
        parts[p].end = next < groups.Starts.size() ? groups.Starts[next] : groups.End;
        parts[p].lines = std::min(groups.Lines - first * kGroupLines, kGroupsPerPart * kGroupLines);
    }

    // A part after one that failed is not read.
    std::atomic<std::size_t> firstFailed{parts.size()};
    const auto read = [&](std::size_t p) {
        try {
            ParsePart(fd, parts[p]);
        } catch (...) {
            parts[p].error = std::current_exception();
        }
        if (!parts[p].Failed())
            return;
        std::size_t failed = firstFailed.load();
        while (p < failed && !firstFailed.compare_exchange_weak(failed, p)) {
        }
    };

    std::size_t threaded = 0; // the first part read on the threads
    for (bool carry = true; carry && threaded < parts.size(); ++threaded) {
        read(threaded);
        carry = !parts[threaded].Failed() && parts[threaded].LastGuessed();
    }

    std::atomic<std::size_t> nextPart{threaded};
    const auto work = [&] {
        for (std::size_t q = nextPart++; q < parts.size(); q = nextPart++)
            if (q < firstFailed.load())
                read(q);
    };
    std::vector<std::thread> threads;
    const std::size_t helpers = std::min<std::size_t>(ReadingThreads, parts.size() - threaded);
    for (std::size_t t = 1; t < helpers; ++t)
        threads.emplace_back(work);
    work();
    for (std::thread& thread : threads)
        thread.join();

    const std::size_t used = std::min(firstFailed.load() + 1, parts.size());
    for (std::size_t p = 0; p < used; ++p)
        if (parts[p].error)
            std::rethrow_exception(parts[p].error);
    ConvertGuessedTimes(parts, threaded, used);

    // The parts join in file order up to the first that did not read every line.
    result = pnqRead;
    for (std::size_t p = 0; p < used; ++p) {
        sPart& part = parts[p];
        for (int slot = 0; slot < 2; ++slot) {
            if (!DataSets[slot])
                continue;
            DataSets[slot]->Measurements.splice(std::move(part.measurements[slot]));
            DataSets[slot]->MeasurementInfos.splice(std::move(part.infos[slot]));
        }
        if (part.result != pnqRead || part.readings != part.lines) {
            // Lines that changed since they were counted are a read failure too.
            result = part.result != pnqRead ? part.result : pnqReadFailure;
            break;
        }
    }
    return true;
}

// Each time the library converted by guess in parts [from, to) again, after the reading before it:
// from that reading's offset, or from what converting that reading here left.
void coTellurPNQFile::ConvertGuessedTimes(std::vector<sPart>& parts, std::size_t from, std::size_t to) const
{
    const int slot = DataSets[0] ? 0 : 1;
    const auto timeAt = [&](std::size_t p, std::size_t k) { return parts[p].infos[slot][k].Time; };
    bool held = false; // the library's guess is the one the reading before leaves
    std::time_t last = -1;
    for (std::size_t p = from; p < to; ++p) {
        sPart& part = parts[p];
        std::size_t next = 0; // the reading after the last one converted here
        for (const auto& [k, local] : part.guessed) {
            if (!held || k != next) {
                std::time_t before = -1;
                if (k > 0)
                    before = timeAt(p, k - 1);
                else if (p > 0 && !parts[p - 1].infos[slot].empty())
                    before = parts[p - 1].infos[slot].back().Time;
                SetLocalTimeGuess(before);
            }
            const std::time_t t = MakeLocalTime(local.year, local.month, local.day, local.hour, local.minute, 0);
            for (int s = 0; s < 2; ++s)
                if (DataSets[s])
                    part.infos[s][k].Time = t;
            held = true;
            next = k + 1;
        }
        // A part that ends in a time converted here leaves the guess to the next part's first one.
        const std::size_t size = part.infos[slot].size();
        held = held && next == size && size > 0;
        if (size > 0)
            last = timeAt(p, size - 1);
    }
    // The library's guess as a read on one thread leaves it.
    if (!held && last >= 0)
        SetLocalTimeGuess(last);
}

void coTellurPNQFile::ParsePart(int fd, sPart& part) const
{
    for (int slot = 0; slot < 2; ++slot) {
        if (!DataSets[slot])
            continue;
        part.measurements[slot].reserve(part.lines);
        part.infos[slot].reserve(part.lines);
    }
    coInFile file(fd, part.begin, part.end);
    coLocalTimes times;
    std::string_view line;
    while (file.ReadLine(line)) {
        if (line.empty())
            continue;
        rsProbeMeasurement m[2];
        rsMeasurementInfo info;
        if (!ReadDataLine(line, m, info, times)) {
            part.result = pnqParseFailure;
            return;
        }
        if (times.LastMadeByGuess())
            part.guessed.emplace_back(part.readings, times.LastMade());
        for (int slot = 0; slot < 2; ++slot) {
            if (!DataSets[slot])
                continue;
            part.measurements[slot].push_back(m[slot]);
            part.infos[slot].push_back(info);
        }
        ++part.readings;
    }
    if (!file.Stream().eof())
        part.result = pnqReadFailure;
}
