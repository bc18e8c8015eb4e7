/*
 * Makes synthetic readings and writes readings as measurement lines. ReadingGenerator draws from
 * an engine seeded with options.seed, so one seed always gives the same sequence; each Next
 * advances index_, which drives the growth of Rc and the overload and weak-power schedules.
 * GenerateReadings spaces count readings one interval apart; FormatMeasurementLine writes both
 * probes' six values, the date, the power and the status in hex.
 */
#include "tellur-sim/Readings.h"

#include "tellur-sim/WireText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace tellursim {

namespace {

// Decimals of Uac, Iac, Rr, Rc, Idc, Edc on the wire.
constexpr std::array<int, 6> kDecimals = {3, 3, 5, 5, 3, 3};
constexpr int kPowerDecimals = 2;

double Rounded(double value, int decimals)
{
    // Rounded(0.123456, 5): 12345.6 rounds to 12346, giving 0.12346.
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

// A certificate value in Ohm, or a plausible one when the certificate holds none.
double ElementOhm(double certificateMilliOhm)
{
    // A certificate of 250 mOhm gives 0.25 Ohm; 0 or NaN also gives 0.25 since neither is above 0.
    return certificateMilliOhm > 0 ? certificateMilliOhm / 1000.0 : 0.25;
}

bool Every(int n, int index)
{
    // n of 0 or less turns the schedule off; n of 3 fires at index 3, 6, 9.
    return n > 0 && index % n == 0;
}

} // namespace

ReadingGenerator::ReadingGenerator(const GeneratorOptions& options) : options_(options), random_(options.seed)
{
}

double ReadingGenerator::Uniform()
{
    // Keeps the top 53 bits of the draw and scales by 2^-53, giving a value in [0, 1).
    return static_cast<double>(random_() >> 11) * 0x1.0p-53;
}

Reading ReadingGenerator::Next(time_t time, const std::array<ProbeCertificate, 2>& probes)
{
    ++index_;
    Reading reading;
    // Cuts to the minute: 125 s becomes 120 s.
    reading.time = time - time % 60;
    for (size_t p = 0; p < 2; ++p) {
        const double rr = ElementOhm(probes[p].certRr);
        const double rc = ElementOhm(probes[p].certRc);
        // The corroding element thins slowly: its resistance grows with every reading.
        const double growth = std::min(1.0 + 0.0004 * index_, 2.0);
        std::array<double, 6>& v = reading.values[p];
        // Ranges: Uac 1 to 10, Iac 0.2 to 5, Rr and Rc within 0.1 %, Idc -0.5 to 0.5, Edc -1.1 to
        // -0.8.
        v[0] = 1.0 + 9.0 * Uniform();
        v[1] = 0.2 + 4.8 * Uniform();
        v[2] = rr * (1.0 + 0.002 * (Uniform() - 0.5));
        v[3] = rc * growth * (1.0 + 0.002 * (Uniform() - 0.5));
        v[4] = -0.5 + Uniform();
        v[5] = -1.1 + 0.3 * Uniform();
        for (size_t k = 0; k < v.size(); ++k)
            v[k] = Rounded(v[k], kDecimals[k]);
        // Values are drawn for an unmeasured probe too, so the random sequence does not depend on
        // which probes are on.
        reading.measured[p] = options_.probes[p];
    }
    if (Every(options_.overloadEvery, index_)) {
        for (auto& v : reading.values) {
            v[1] = std::numeric_limits<double>::quiet_NaN();
            v[4] = std::numeric_limits<double>::quiet_NaN();
        }
    }
    // Drawn on both branches, so every reading uses the same number of draws; a weak reading lies
    // between 5.6 and 6.0 V.
    const double wobble = Uniform() - 0.5;
    if (Every(options_.weakEvery, index_)) {
        reading.power = Rounded(5.8 + 0.4 * wobble, kPowerDecimals);
        reading.status |= kStatusPowerWeak;
    } else {
        reading.power = Rounded(options_.supplyVoltage + 0.2 * wobble, kPowerDecimals);
    }
    return reading;
}

std::vector<Reading> GenerateReadings(const GeneratorOptions& options,
                                      const std::array<ProbeCertificate, 2>& probes)
{
    ReadingGenerator generator(options);
    std::vector<Reading> readings;
    readings.reserve(static_cast<size_t>(std::max(options.count, 0)));
    // The interval is at least one minute; a count of 0 or less gives no readings.
    const time_t step = static_cast<time_t>(std::max(options.intervalMinutes, 1)) * 60;
    for (int i = 0; i < options.count; ++i)
        readings.push_back(generator.Next(options.firstTime + i * step, probes));
    return readings;
}

std::string FormatMeasurementLine(const Reading& reading)
{
    std::string line;
    for (size_t p = 0; p < 2; ++p) {
        for (size_t k = 0; k < 6; ++k) {
            const double value = reading.values[p][k];
            // Unmeasured is tested first, so it shows "-.-" even though its values may be NaN.
            if (!reading.measured[p])
                line += "-.-";
            else if (!std::isfinite(value))
                line += "OL";
            else
                line += FormatFixed(value, kDecimals[k]);
            line += ',';
        }
    }
    line += FormatDate(reading.time);
    line += ',';
    line += std::isfinite(reading.power) ? FormatFixed(reading.power, kPowerDecimals) : "-.-";
    std::array<char, 16> status{};
    // Upper-case hex, e.g. status 10 gives ",A".
    std::snprintf(status.data(), status.size(), ",%X", reading.status);
    line += status.data();
    return line;
}

} // namespace tellursim
