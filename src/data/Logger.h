// The logger data model: what a Tellur logger measured, the data set of one probe, how a number
// without value is held and the derived quantities of a reading.
//
// Units held: Uac, Edc, Power V; Iac, Idc mA; measured Rr, Rc Ohm; Jac, Jdc A/m2; Rs Ohm m2;
// Thickness and InitialThickness um; Area cm2; certificate CertRr, CertRc mOhm; MaxResistance Ohm.
// Texts are Windows-1252 byte strings.
#pragma once

#include "data/ReadingList.h"

#include <atomic>
#include <bit>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

// The quiet NaN that stands for "no value" (sign bit clear, exponent all ones, highest fraction bit
// set, the rest 0).
constexpr double NotANumber()
{
    return std::bit_cast<double>(UINT64_C(0x7FF8000000000000));
}

// True for every NaN, whatever its sign and payload.
constexpr bool IsNoValue(double x)
{
    return x != x;
}

// The highest resistance limit a logger can have, Ohm.
constexpr double kDefaultMaxResistance = 0.64;

// Identity of the logger that recorded a data set.
struct rsLogger {
    std::string LoggerType; // "TEL-57 / 500" or "Tellur ..."; a limit in mOhm may follow a "/"
    std::string SerialNo;
    std::string Firmware;
    double MaxResistance = kDefaultMaxResistance; // measured Rr, Rc at or above it are out of range
};

// A probe's certificate. The constants count as set only when greater than 0.
struct rsProbe {
    int Number = 0; // logger channel 1 or 2; 0 or less: no probe number
    std::string SerialNo;
    std::string ProbeType;
    std::string TagNo;
    std::string Description;
    double Area = NotANumber();
    double InitialThickness = NotANumber();
    double CertRr = NotANumber();
    double CertRc = NotANumber();
};

// One probe's values at one reading: six measured, then four derived (Jac, Rs, Thickness, Jdc).
struct rsProbeMeasurement {
    double Uac = NotANumber();
    double Iac = NotANumber();
    double Rr = NotANumber();
    double Rc = NotANumber();
    double Idc = NotANumber();
    double Edc = NotANumber();
    double Jac = NotANumber();
    double Rs = NotANumber();
    double Thickness = NotANumber();
    double Jdc = NotANumber();
};

// What a reading shares for both probes.
struct rsMeasurementInfo {
    std::time_t Time = -1; // negative: no time
    double Power = NotANumber();
    unsigned Status = 0; // fault bits; bit 3 (8) is the weak-supply warning
};

// The weak-supply bit of rsMeasurementInfo::Status: such a reading has no valid values.
constexpr unsigned kStatusPowerWeak = 8;

// The model check of a logger type text: true when it names the TEL-57 or a Tellur logger. A TEL-57
// type may carry its resistance limit in mOhm after a "/" (looked for from the seventh character after
// the model name on: "TEL-57 / 500"); maxResistance becomes that limit in Ohm when it lies in
// (0, 0.64], else 0.64. The text is checked as the ACD file writes it (QuotedText: a control byte
// as a blank).
bool CheckLoggerModel(const std::string& loggerType, double& maxResistance);

// One data set: everything known about one probe of one logger. Both lists always have the same
// length; element k of each describes reading k, in the order the readings were read.
class coTellurACDFile {
public:
    rsLogger Logger;
    rsProbe Probe;
    coReadingList<rsProbeMeasurement> Measurements;
    coReadingList<rsMeasurementInfo> MeasurementInfos;

    // Appends one reading to both lists.
    void Append(const rsProbeMeasurement& measurement, const rsMeasurementInfo& info)
    {
        Measurements.push_back(measurement);
        MeasurementInfos.push_back(info);
    }

    // The ACD file of this data set.
    bool Write(const char* fileName) const;
    // A large file is read on `threads` threads (0: as many as the machine runs at once), with the
    // same results as on one. bytesRead, if given, counts the bytes read meanwhile.
    bool Read(const char* fileName, unsigned threads = 0, std::atomic<std::uint64_t>* bytesRead = nullptr);
    static std::string HeaderLine();
    std::string DetailCells(unsigned row) const;
    static bool SkipPast(std::string_view text, std::string& line);
    static std::string NextCell(std::string& line, bool emptyAsOL, bool fromSecond);
    bool ParseDetailCells(unsigned row, std::string& line);
    // The same on a view of a line.
    static bool SkipPast(std::string_view text, std::string_view& line);
    static std::string_view NextCell(std::string_view& line, bool emptyAsOL, bool fromSecond);
    bool ParseDetailCells(unsigned row, std::string_view& line);
};

// Sets Jac, Jdc, Rs and Thickness of m from its measured values, the probe's constants and the
// logger's resistance limit (Ohm); a quantity that can't be formed gets no value. Always true.
bool ComputeDerivedValues(rsProbeMeasurement& m, const rsProbe& probe, double maxResistance);
