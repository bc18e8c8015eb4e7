#include "tellur-sim/PNQLoader.h"

#include "data/PNQFile.h"
#include "data/Tokenizer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string_view>
#include <system_error>

namespace tellursim {

namespace {

constexpr std::string_view kPNQFirmwarePrefix = "TELLUR_SW VER ";
constexpr std::string_view kLoggerFirmwarePrefix = "SW VERSION "; // ten characters and a blank

// A text that fits between the double quotes of a reply line.
std::string LineText(const std::string& text)
{
    std::string line = text;
    // Each byte is replaced in place, so the length stays the same, e.g. a"b becomes a'b; the
    // unsigned cast keeps bytes of 0x80 and up, such as UTF-8 sequences, as they are.
    for (char& c : line) {
        if (c == '"')
            c = '\'';
        else if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    }
    return line;
}

// A certificate number as the logger holds it: no value is 0.
double CertificateNumber(double value)
{
    // Only NaN is mapped to 0; a negative or infinite value passes through unchanged.
    return std::isnan(value) ? 0.0 : value;
}

ProbeCertificate Certificate(const rsProbe& probe)
{
    // Aggregate initialisation: these eight values are taken in ProbeCertificate's member order,
    // so the two orders must match.
    return {LineText(probe.ProbeType),
            LineText(probe.SerialNo),
            LineText(probe.TagNo),
            LineText(probe.Description),
            CertificateNumber(probe.CertRr),
            CertificateNumber(probe.CertRc),
            CertificateNumber(probe.InitialThickness),
            CertificateNumber(probe.Area)};
}

std::array<double, 6> MeasuredValues(const rsProbeMeasurement& m)
{
    // This order must match kDecimals in Readings.cpp, which formats index k with kDecimals[k]
    // decimals.
    return {m.Uac, m.Iac, m.Rr, m.Rc, m.Idc, m.Edc};
}

// Every reading of the file's data sets; both data sets hold the same readings, each its own probe's
// values.
std::deque<Reading> Readings(const coTellurPNQFile& file)
{
    std::deque<Reading> readings;
    // Time, power and status come from the first data set present; the other is indexed with the
    // same i, so both must hold as many measurements as this one has infos.
    const coTellurACDFile* any = file.DataSets[0] ? file.DataSets[0].get() : file.DataSets[1].get();
    if (any == nullptr)
        return readings;
    for (size_t i = 0; i < any->MeasurementInfos.size(); ++i) {
        const rsMeasurementInfo& info = any->MeasurementInfos[i];
        Reading reading;
        reading.time = info.Time;
        reading.power = info.Power;
        reading.status = info.Status;
        for (size_t p = 0; p < 2; ++p) {
            const coTellurACDFile* data = file.DataSets[p].get();
            // A probe without a data set gets measured false and NaN values, which
            // FormatMeasurementLine sends as "-.-".
            reading.measured[p] = data != nullptr;
            if (data != nullptr)
                reading.values[p] = MeasuredValues(data->Measurements[i]);
            else
                reading.values[p].fill(std::numeric_limits<double>::quiet_NaN());
        }
        readings.push_back(reading);
    }
    return readings;
}

// Parse reports a failed line 1 only at a data line; an empty log hides it.
bool HeaderIsWhole(const std::string& fileName)
{
    // Re-reads only the first line and parses it alone; an empty file gives an empty line for
    // ParseHeader.
    coInFile in(fileName.c_str());
    std::string line;
    ReadTextLine(in, line);
    coTellurPNQFile header;
    return header.ParseHeader(line);
}

// Why the file can't be opened, when the file system tells; empty otherwise.
std::string OpenProblem(const std::string& fileName)
{
    std::error_code error;
    // The error_code overload does not throw; a missing path or denied access comes back as the
    // message.
    const std::filesystem::file_status status = std::filesystem::status(fileName, error);
    if (error)
        return error.message();
    if (!std::filesystem::is_regular_file(status))
        return "not a regular file";
    return {};
}

size_t ReadingCount(const coTellurPNQFile& file)
{
    for (const auto& data : file.DataSets) {
        if (data)
            return data->Measurements.size();
    }
    return 0;
}

std::string ResultError(int result, const coTellurPNQFile& file)
{
    // With count 1 this ends in "; 1 reading was read before it"; with 0 no count is added.
    std::string text = "PNQ result " + std::to_string(result) + ", " + PNQResultText(result);
    if (const size_t count = ReadingCount(file); count > 0)
        text += "; " + std::to_string(count) + (count == 1 ? " reading was" : " readings were") +
                " read before it";
    return text;
}

} // namespace

std::string PNQResultText(int result)
{
    switch (result) {
    case pnqRead:
        return "read";
    case pnqNoMeasurements:
        return "no measurements: the logger's log is empty";
    case pnqReadFailure:
        return "read failure: the file can't be opened, or reading stopped before its end";
    case pnqParseFailure:
        return "parse failure: line 1 or a data line is not in the PNQ format";
    default:
        return "unknown result";
    }
}

std::string VersionDateText(const std::string& pnqFirmware)
{
    // "TELLUR_SW VER 4.3.0 (2010)" becomes "SW VERSION 4.3.0 (2010)"; a text without the prefix is
    // appended whole.
    std::string_view version = pnqFirmware;
    if (version.starts_with(kPNQFirmwarePrefix))
        version.remove_prefix(kPNQFirmwarePrefix.size());
    return LineText(std::string(kLoggerFirmwarePrefix) + std::string(version));
}

void FillFromPNQFile(const coTellurPNQFile& file, LoggerState& state)
{
    state.identity.type = LineText(file.Logger.LoggerType);
    state.identity.serial = LineText(file.Logger.SerialNo);
    state.identity.firmware = VersionDateText(file.Logger.Firmware);
    state.probes = {Certificate(file.Probe1), Certificate(file.Probe2)};
    state.logged = {file.DataSets[0] != nullptr, file.DataSets[1] != nullptr};
    state.readings = Readings(file);
    // The capacity only grows: a configured 16000 with 20000 readings becomes 20000, with 500
    // stays 16000.
    state.capacity = std::max(state.capacity, static_cast<int>(state.readings.size()));
}

bool LoadPNQFile(const std::string& fileName, LoggerState& state, std::string& error)
{
    coTellurPNQFile file;
    const int result = file.Parse(fileName.c_str());
    // Checked before the header so that HeaderIsWhole does not reopen a file that could not be
    // read.
    if (result == pnqReadFailure) {
        const std::string problem = OpenProblem(fileName);
        error = fileName + ": " + (problem.empty() ? "" : problem + " (") + ResultError(result, file) +
                (problem.empty() ? "" : ")");
        return false;
    }
    if (!HeaderIsWhole(fileName)) {
        error = fileName +
                ": line 1 is not in the PNQ format: it does not name a Tellur logger with its serial number, "
                "firmware and both probe certificates";
        if (result == pnqParseFailure)
            error += " (" + ResultError(result, file) + ")";
        return false;
    }
    if (result != pnqRead && result != pnqNoMeasurements) {
        error = fileName + ": " + ResultError(result, file);
        return false;
    }
    // Parse leaves a data set null when its probe's certificate is incomplete; with both null
    // nothing would be logged.
    if (!file.DataSets[0] && !file.DataSets[1]) {
        error = fileName +
                ": no probe has a complete certificate (Rr, Rc, d0 and area other than 0), so the file "
                "gives no readings";
        return false;
    }
    FillFromPNQFile(file, state);
    return true;
}

} // namespace tellursim
