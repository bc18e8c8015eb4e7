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
    // Whether a time, or the last time, read was converted by the C library's guess of the offset,
    // which a read on one thread would have left otherwise.
    bool byGuess = false;
    bool lastByGuess = false;
    std::time_t lastTime = -1;

    bool Failed() const { return result != pnqRead || error; }
};

unsigned coTellurPNQFile::DefaultReadingThreads()
{
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

// The parts are read on several threads, each into lists of its own, which then join in file order.
// Local times are the one thing that can differ from a read on one thread: a local time at a change
// of the clock is converted by the C library's guess, its last conversion's offset anywhere in the
// process. So the first part is read before any other thread starts, as is each part after one that
// ended with such a time; a later part that met one is read again afterwards, in order, from the
// guess the part before it leaves.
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
        carry = !parts[threaded].Failed() && parts[threaded].lastByGuess;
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

    bool guessHeld = false; // the library holds the guess the part before leaves
    for (std::size_t q = threaded; q < firstFailed.load(); ++q) {
        if (!parts[q].byGuess && !guessHeld)
            continue;
        if (!guessHeld)
            SetLocalTimeGuess(parts[q - 1].lastTime);
        sPart again;
        again.begin = parts[q].begin;
        again.end = parts[q].end;
        again.lines = parts[q].lines;
        parts[q] = std::move(again);
        read(q);
        guessHeld = parts[q].lastByGuess;
    }

    // The parts join in file order up to the first that did not read every line.
    result = pnqRead;
    const sPart* last = nullptr;
    for (sPart& part : parts) {
        last = &part;
        if (part.error)
            std::rethrow_exception(part.error);
        const std::size_t readings = part.infos[DataSets[0] ? 0 : 1].size();
        for (int slot = 0; slot < 2; ++slot) {
            if (!DataSets[slot])
                continue;
            DataSets[slot]->Measurements.splice(std::move(part.measurements[slot]));
            DataSets[slot]->MeasurementInfos.splice(std::move(part.infos[slot]));
        }
        if (part.result != pnqRead || readings != part.lines) {
            // Lines that changed since they were counted are a read failure too.
            result = part.result != pnqRead ? part.result : pnqReadFailure;
            break;
        }
    }
    // The library's guess as a read on one thread leaves it (its state is that already when the last
    // part was read again for a time chosen by guess).
    if (last && !last->lastByGuess && last->lastTime >= 0)
        SetLocalTimeGuess(last->lastTime);
    return true;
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
        const bool ok = ReadDataLine(line, m, info, times);
        part.byGuess = times.MadeByGuess();
        part.lastByGuess = times.LastMadeByGuess();
        if (!ok) {
            part.result = pnqParseFailure;
            return;
        }
        part.lastTime = info.Time;
        for (int slot = 0; slot < 2; ++slot) {
            if (!DataSets[slot])
                continue;
            part.measurements[slot].push_back(m[slot]);
            part.infos[slot].push_back(info);
        }
    }
    if (!file.Stream().eof())
        part.result = pnqReadFailure;
}
