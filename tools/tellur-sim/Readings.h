// Readings of the simulated logger: a deterministic generator (the same seed and options always
// give the same values) and the measurement line that carries one reading on the wire.
//
// Where readings come from is the caller's choice: the command line generates them here, or loads
// recorded ones from a PNQ file (PNQLoader.h), whose data lines have the same token layout.
#pragma once

#include "tellur-sim/Records.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace tellursim {

struct GeneratorOptions {
    uint64_t seed = 1;
    int count = 0;                          // readings stored at start
    std::array<bool, 2> probes{true, true}; // which probes are measured
    time_t firstTime = 1709251200;          // first stored reading: 1 March 2024 00:00 UTC
    int intervalMinutes = 15;               // spacing of the stored readings
    int weakEvery = 0;                      // every n-th reading is taken on a weak supply (0: none)
    int overloadEvery = 0;                  // every n-th reading has Iac and Idc overloaded (0: none)
    double supplyVoltage = 12.6;            // supply of the other readings, V
};

class ReadingGenerator {
public:
    explicit ReadingGenerator(const GeneratorOptions& options);

    // The next reading, taken at time (cut to the minute) on probes with these certificates.
    Reading Next(time_t time, const std::array<ProbeCertificate, 2>& probes);

private:
    double Uniform();

    GeneratorOptions options_;
    std::mt19937_64 random_;
    int index_ = 0;
};

// options.count readings from options.firstTime on, options.intervalMinutes apart.
std::vector<Reading> GenerateReadings(const GeneratorOptions& options,
                                      const std::array<ProbeCertificate, 2>& probes);

// The 19 comma-separated tokens of a reading: six values of probe 1, six of probe 2, day, month,
// year, hour, minute, supply voltage and the fault bits in hexadecimal. A value without a finite
// number is sent as "OL", a supply voltage without one as "-.-".
std::string FormatMeasurementLine(const Reading& reading);

} // namespace tellursim
