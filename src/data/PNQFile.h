// The PNQ file reader: the measurements of one Tellur logger as the logger's own tools export them,
// read into one data set per probe whose certificate is complete.
//
// Line 1 names the logger and holds both probe certificates, line 2 is not used, every further line
// is one reading of both probes ("ERROR LOG IS EMPTY" in line 3 when there is none).
#pragma once

#include "data/Logger.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class coLocalTimes;

// What Parse tells its caller.
enum ePNQResult : int {
    pnqRead = 0,           // every line read; DataSets holds the readings
    pnqNoMeasurements = 1, // the logger's log is empty
    pnqReadFailure = 2,    // the file can't be opened, or reading stopped before its end
    pnqParseFailure = 3,   // line 1 or a data line is not in the PNQ format
};

class coTellurPNQFile {
public:
    coTellurPNQFile();

    rsLogger Logger;
    rsProbe Probe1;
    rsProbe Probe2;
    // Slot 0 for probe 1, slot 1 for probe 2; a caller takes a data set over by moving it out.
    std::unique_ptr<coTellurACDFile> DataSets[2];

    // How many threads read the readings of a large file; 1 reads every file on the calling thread.
    // The results are the same either way.
    unsigned ReadingThreads = 0; // 0: as many as the machine runs at once
    std::atomic<std::uint64_t>* BytesRead = nullptr; // counts the bytes read meanwhile, if given

    // Reads the named file (a UTF-8 path); one of ePNQResult. Called once per object.
    int Parse(const char* fileName);

    // Line 1 into Logger, Probe1 and Probe2; false when an item is missing or the logger type names
    // no known model. Items read before a failure stay stored.
    bool ParseHeader(const std::string& line);
    // One probe's four quoted texts and four comma-separated certificate numbers from the front of
    // line, which is then cut to what follows; with last, the area may end the line.
    bool ParseProbe(std::string& line, rsProbe& probe, bool last);
    // Undoes the escapes of a probe text: "==" is "=", "=" and two hexadecimal digits a byte.
    static std::string DecodeText(const std::string& text);
    // A certificate number as atof reads it; no value for a zero from an empty text or one holding
    // "OL", "-.-" or "No Data", and for a number too large for a double.
    static void ParseNumber(const std::string& text, double& value);

private:
    void CreateDataSet(int slot, const rsProbe& probe);
    bool ReadDataLine(std::string_view line, rsProbeMeasurement (&m)[2], rsMeasurementInfo& info,
                      coLocalTimes& times) const;
    void AppendReading(const rsProbeMeasurement (&m)[2], const rsMeasurementInfo& info);
};
