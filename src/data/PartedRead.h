// Reading the reading lines of a large text file in parts on several threads, with the results of
// a read on one thread: the same readings in the same order, the same local times, the same end.
//
// The lines after the first few are cut into parts of whole blocks of the reading lists (see
// LineGroups.h); each thread reads a part at a time into lists of its own, which then join in file
// order without copying. A local time at a change of the clock is the one result that could differ:
// the C library converts it by its guess of the offset, the last conversion's anywhere in the
// process. So the first part is read before any other thread starts (as is each part after one that
// ended on such a time or converted none), and in the later parts those times are converted again
// afterwards, in order, each from the guess the conversion before it left.
#pragma once

#include "data/LocalTime.h"
#include "data/Logger.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <sys/types.h>
#include <vector>

class coInFile;

// The readings one part of the lines gave, for up to two data sets (slots 0 and 1).
struct sReadingLists {
    coReadingList<rsProbeMeasurement> Measurements[2];
    coReadingList<rsMeasurementInfo> MeasurementInfos[2];

    // Appends one reading to both lists of a slot.
    void Append(int slot, const rsProbeMeasurement& measurement, const rsMeasurementInfo& info)
    {
        Measurements[slot].push_back(measurement);
        MeasurementInfos[slot].push_back(info);
    }
};

enum class ePartedRead {
    NotTried,    // too small a file, or lines that can't be cut into parts: nothing was read
    Complete,    // every line was read
    Stopped,     // the line reader stopped at a line; the readings before it (and its own) are kept
    ReadFailure, // a read failed or the file changed while it was read
};

class coPartedRead {
public:
    // Reads one line (never one without text when empty lines are skipped) into the lists, with at
    // most one conversion through times; false stops the read after it.
    using LineReader = std::function<bool(std::string_view line, sReadingLists& lists, coLocalTimes& times)>;

    // As many threads as the machine runs at once, at most 8.
    static unsigned DefaultThreads();

    // The file is read from its start; its first `skip` lines are passed over (the caller has read
    // them). threads 0: DefaultThreads(); 1: nothing is tried. The parts count their bytes into
    // the file's counter (coInFile::CountReadBytes), if it has one.
    coPartedRead(const coInFile& file, std::size_t skip, bool skipEmptyLines, unsigned threads);

    // Reads into the data sets present in sets (each with empty lists), at most from the calling
    // thread and threads - 1 more. A line reader's exception comes out of here.
    ePartedRead Read(const LineReader& readLine, coTellurACDFile* (&sets)[2]);

private:
    struct sPart;

    void ReadPart(sPart& part, const LineReader& readLine, const coTellurACDFile* const (&sets)[2]) const;
    void ConvertGuessedTimes(std::vector<sPart>& parts, std::size_t from, std::size_t to,
                             const coTellurACDFile* const (&sets)[2]) const;

    int fd_;
    off_t size_;
    std::atomic<std::uint64_t>* bytesRead_; // the file's counter of bytes read, if it has one
    std::size_t skip_;
    bool skipEmptyLines_;
    unsigned threads_;
};
