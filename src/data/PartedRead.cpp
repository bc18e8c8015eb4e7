#include "data/PartedRead.h"

#include "data/LineGroups.h"
#include "data/Tokenizer.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Files smaller than this are left to a read on the calling thread.
constexpr off_t kPartsFrom = 1024 * 1024;

// Lines are cut into parts of whole blocks of both reading lists.
constexpr std::size_t kGroupLines =
    std::max(coReadingList<rsProbeMeasurement>::kBlockSize, coReadingList<rsMeasurementInfo>::kBlockSize);
static_assert(kGroupLines % coReadingList<rsProbeMeasurement>::kBlockSize == 0 &&
              kGroupLines % coReadingList<rsMeasurementInfo>::kBlockSize == 0);
// A part is this many groups.
constexpr std::size_t kGroupsPerPart = 1;

constexpr std::size_t kNotStored = std::numeric_limits<std::size_t>::max();

} // namespace

// One part of the lines and what reading it gave.
struct coPartedRead::sPart {
    // A conversion the library made by guess.
    struct sGuess {
        std::size_t conversion;             // its number among the part's conversions
        std::size_t reading;                // the reading that holds its time, or kNotStored
        coLocalTimes::sLocalMinute local;   // what was converted
        std::time_t before;                 // the part's conversion before it gave this
    };

    off_t begin = 0;
    off_t end = 0;
    std::size_t lines = 0; // the counted lines in [begin, end)
    std::size_t linesRead = 0;
    sReadingLists lists;
    ePartedRead result = ePartedRead::Complete;
    std::exception_ptr error;
    std::vector<sGuess> guessed;
    std::size_t conversions = 0;
    std::time_t lastConverted = -1;

    bool Failed() const { return result != ePartedRead::Complete || error; }
    // Whether the library's guess after this part depends on what it was before the part.
    bool LeavesGuessOpen() const
    {
        return conversions == 0 || (!guessed.empty() && guessed.back().conversion + 1 == conversions);
    }
};

unsigned coPartedRead::DefaultThreads()
{
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

coPartedRead::coPartedRead(const coInFile& file, std::size_t skip, bool skipEmptyLines, unsigned threads)
    : fd_(file.Descriptor()), size_(file.Size()), bytesRead_(file.ReadBytesCounter()), skip_(skip), skipEmptyLines_(skipEmptyLines), threads_(threads)
{
}

ePartedRead coPartedRead::Read(const LineReader& readLine, coTellurACDFile* (&sets)[2])
{
    if (threads_ == 1 || size_ < kPartsFrom)
        return ePartedRead::NotTried;
    const unsigned threadCount = threads_ > 0 ? threads_ : DefaultThreads();
    if (threadCount < 2)
        return ePartedRead::NotTried;
    // Readings the data sets hold already go first into the first part's lists, whose lines are
    // that many fewer, so that every part but the last still ends on a whole block.
    const int slot = sets[0] ? 0 : 1;
    const std::size_t before = sets[slot] ? sets[slot]->MeasurementInfos.size() % kGroupLines : 0;
    sLineGroups groups;
    if (!FindLineGroups(fd_, skip_, kGroupLines, !skipEmptyLines_, groups, before, size_, threadCount) ||
        groups.Starts.size() < 2)
        return ePartedRead::NotTried;

    // The counted line group g begins with.
    const auto lineOf = [&](std::size_t g) { return g == 0 ? 0 : g * kGroupLines - before; };
    std::vector<sPart> parts((groups.Starts.size() + kGroupsPerPart - 1) / kGroupsPerPart);
    for (std::size_t p = 0; p < parts.size(); ++p) {
        const std::size_t first = p * kGroupsPerPart;
        const std::size_t next = first + kGroupsPerPart;
        const bool last = next >= groups.Starts.size();
        parts[p].begin = groups.Starts[first];
        parts[p].end = last ? groups.End : groups.Starts[next];
        parts[p].lines = (last ? groups.Lines : lineOf(next)) - lineOf(first);
    }
    for (int s = 0; s < 2; ++s) {
        if (!sets[s])
            continue;
        parts[0].lists.Measurements[s].splice(std::move(sets[s]->Measurements));
        parts[0].lists.MeasurementInfos[s].splice(std::move(sets[s]->MeasurementInfos));
    }

    // A part after one that failed is not read.
    const coTellurACDFile* const readOnly[2] = {sets[0], sets[1]};
    std::atomic<std::size_t> firstFailed{parts.size()};
    const auto read = [&](std::size_t p) {
        try {
            ReadPart(parts[p], readLine, readOnly);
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
    for (bool open = true; open && threaded < parts.size(); ++threaded) {
        read(threaded);
        open = !parts[threaded].Failed() && parts[threaded].LeavesGuessOpen();
    }

    std::atomic<std::size_t> nextPart{threaded};
    const auto work = [&] {
        for (std::size_t p = nextPart++; p < parts.size(); p = nextPart++)
            if (p < firstFailed.load())
                read(p);
    };
    std::vector<std::thread> threads;
    const std::size_t helpers = std::min<std::size_t>(threadCount, parts.size() - threaded);
    try {
        for (std::size_t t = 1; t < helpers; ++t)
            threads.emplace_back(work);
    } catch (const std::system_error&) {
        // No more threads to be had: the ones there are read the rest.
    }
    work();
    for (std::thread& thread : threads)
        thread.join();

    const std::size_t used = std::min(firstFailed.load() + 1, parts.size());
    for (std::size_t p = 0; p < used; ++p)
        if (parts[p].error)
            std::rethrow_exception(parts[p].error);
    ConvertGuessedTimes(parts, threaded, used, readOnly);

    // The parts join in file order up to the first that did not read every line.
    for (std::size_t p = 0; p < used; ++p) {
        sPart& part = parts[p];
        for (int s = 0; s < 2; ++s) {
            if (!sets[s])
                continue;
            sets[s]->Measurements.splice(std::move(part.lists.Measurements[s]));
            sets[s]->MeasurementInfos.splice(std::move(part.lists.MeasurementInfos[s]));
        }
        if (part.result != ePartedRead::Complete)
            return part.result;
        // Lines that changed since they were counted.
        if (part.linesRead != part.lines)
            return ePartedRead::ReadFailure;
    }
    return ePartedRead::Complete;
}

void coPartedRead::ReadPart(sPart& part, const LineReader& readLine, const coTellurACDFile* const (&sets)[2]) const
{
    const int slot = sets[0] ? 0 : 1;
    for (int s = 0; s < 2; ++s) {
        if (!sets[s])
            continue;
        part.lists.Measurements[s].reserve(part.lines);
        part.lists.MeasurementInfos[s].reserve(part.lines);
    }
    coInFile file(fd_, part.begin, part.end);
    file.CountReadBytes(bytesRead_);
    coLocalTimes times;
    std::string_view line;
    while (file.ReadLine(line)) {
        if (line.empty() && skipEmptyLines_)
            continue;
        ++part.linesRead;
        const std::size_t readings = part.lists.MeasurementInfos[slot].size();
        const bool goOn = readLine(line, part.lists, times);
        if (times.Conversions() > part.conversions) {
            if (times.LastMadeByGuess()) {
                const bool stored = part.lists.MeasurementInfos[slot].size() > readings;
                part.guessed.push_back({part.conversions, stored ? readings : kNotStored, times.LastMade(),
                                        part.lastConverted});
            }
            part.conversions = times.Conversions();
            part.lastConverted = times.LastResult();
        }
        if (!goOn) {
            part.result = ePartedRead::Stopped;
            return;
        }
    }
    if (!file.Stream().eof())
        part.result = ePartedRead::ReadFailure;
}

// Walks the conversions of parts [from, to) in file order. A conversion by guess is made again from
// the guess the conversion before it left: that is the library's state already when that one was
// also made again right before; otherwise the guess is set from what that one gave.
void coPartedRead::ConvertGuessedTimes(std::vector<sPart>& parts, std::size_t from, std::size_t to,
                                       const coTellurACDFile* const (&sets)[2]) const
{
    // The parts before `from` were read first, in order; the last of them converted, and not by guess.
    std::time_t before = from > 0 ? parts[from - 1].lastConverted : -1;
    bool held = false; // the library holds the guess the conversion before the next one left
    for (std::size_t p = from; p < to; ++p) {
        sPart& part = parts[p];
        std::size_t lastMadeHere = kNotStored;
        for (const sPart::sGuess& guess : part.guessed) {
            const bool chained = guess.conversion == 0 ? held : lastMadeHere + 1 == guess.conversion;
            if (!chained)
                SetLocalTimeGuess(guess.conversion == 0 ? before : guess.before);
            const coLocalTimes::sLocalMinute& m = guess.local;
            const std::time_t t = MakeLocalTime(m.year, m.month, m.day, m.hour, m.minute, 0);
            if (guess.reading != kNotStored)
                for (int s = 0; s < 2; ++s)
                    if (sets[s])
                        part.lists.MeasurementInfos[s][guess.reading].Time = t;
            lastMadeHere = guess.conversion;
            if (guess.conversion + 1 == part.conversions)
                part.lastConverted = t;
        }
        if (part.conversions > 0) {
            held = lastMadeHere + 1 == part.conversions;
            before = part.lastConverted;
        }
    }
    // The library's guess as a read on one thread leaves it, also where only the threads' reads of
    // parts after a stop converted since.
    if (from < to && !held)
        SetLocalTimeGuess(before);
}
