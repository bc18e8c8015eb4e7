#include "data/PNQFile.h"

#include "data/LocalTime.h"
#include "data/NumberText.h"
#include "data/PartedRead.h"
#include "data/Tokenizer.h"

#include <algorithm>
#include <cmath>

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
    file.CountReadBytes(BytesRead);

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

    if (ok) {
        // The readings of a large file on several threads: line 3 and all after it again.
        coTellurACDFile* sets[2] = {DataSets[0].get(), DataSets[1].get()};
        coPartedRead parted(file, 2, true, ReadingThreads);
        const auto readLine = [this](std::string_view text, sReadingLists& lists, coLocalTimes& localTimes) {
            rsProbeMeasurement m[2];
            rsMeasurementInfo info;
            if (!ReadDataLine(text, m, info, localTimes))
                return false;
            for (int slot = 0; slot < 2; ++slot)
                if (DataSets[slot])
                    lists.Append(slot, m[slot], info);
            return true;
        };
        switch (parted.Read(readLine, sets)) {
        case ePartedRead::NotTried: break;
        case ePartedRead::Complete: return pnqRead;
        case ePartedRead::Stopped: return pnqParseFailure;
        case ePartedRead::ReadFailure: return pnqReadFailure;
        }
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
