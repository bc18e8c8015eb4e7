// What the simulated Tellur logger holds: its identity, its probe certificates, its run-time
// settings and its stored readings. Texts are bytes as on the wire (Windows-1252).
#pragma once

#include "data/Logger.h"

#include <array>
#include <ctime>
#include <string>

namespace tellursim {

struct Identity {
    std::string type = "TEL-57";                      // TYPE reply; "TEL-57 /500" carries a 500 mOhm limit
    std::string serial = "57-00042";                  // VERSION reply
    std::string firmware = "SW VERSION 4.3.0 (2010)"; // VERSION_DATE reply: ten characters, then a.b.c
    bool hasMark = true;                              // the firmware knows MARK (4.3.0 and later)
};

struct ProbeCertificate {
    std::string type;
    std::string serial;
    std::string tag;
    std::string description;
    double certRr = 0;           // mOhm
    double certRc = 0;           // mOhm
    double initialThickness = 0; // µm
    double area = 0;             // cm²
};

// Measuring interval (days, hours, minutes) and what happens when the memory is full.
struct RunTime {
    int days = 0;
    int hours = 0;
    int minutes = 15;
    bool overwrite = false; // true: "L", overwrite the oldest; false: "H", stop logging

    int IntervalMinutes() const { return days * 1440 + hours * 60 + minutes; }
};

// The certificates a fresh simulated logger holds.
inline std::array<ProbeCertificate, 2> DefaultProbes()
{
    return {{{"ER-250", "P-1001", "TAG-01", "Pipeline km 12", 251.2345, 248.7654, 500.0, 1.0},
             {"ER-250", "P-1002", "TAG-02", "Pipeline km 14, crossing", 249.5, 252.25, 500.0, 1.0}}};
}

// Fault bit of a reading taken on a weak supply (the program's own).
using ::kStatusPowerWeak;

// One stored measurement of both probes.
struct Reading {
    // Uac (V), Iac (mA), Rr (Ohm), Rc (Ohm), Idc (mA), Edc (V) of probe 1 and probe 2.
    // A NaN (or an infinity) is an overloaded input, sent as "OL".
    std::array<std::array<double, 6>, 2> values{};
    // A probe that was not measured has its six values sent as "-.-".
    std::array<bool, 2> measured{true, true};
    time_t time = 0;     // to the minute
    double power = 12.6; // supply voltage, V; a NaN (a recorded reading without one) is sent as "-.-"
    unsigned status = 0; // fault bits
};

} // namespace tellursim
