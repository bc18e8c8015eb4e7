// The ACD file of a data set: a header line, then one line per reading (cells 5 to 17) with the
// logger, sequence and probe details in cells 1 to 4 of the first eighteen lines.
#include "data/Logger.h"

#include "data/LocalTime.h"
#include "data/NumberText.h"
#include "data/PartedRead.h"
#include "data/QuantityText.h"
#include "data/ReplaceFile.h"
#include "data/Stdsreallocale.h"
#include "data/Tokenizer.h"

#include <algorithm>
#include <utility>

namespace {

// Detail rows that have a label and a value.
constexpr unsigned kSequenceRow = 4;
constexpr unsigned kStartedRow = 5;
constexpr unsigned kStoppedRow = 6;
constexpr unsigned kCountRow = 7;
constexpr unsigned kProbeNumberRow = 9;
constexpr unsigned kFirstConstantRow = 12;
constexpr unsigned kLastConstantRow = 15;
// Every file has at least this many lines after the header, one per detail row.
constexpr unsigned kDetailRows = 18;

const char kTimeFormat[] = "%d-%m-%Y %H:%M";
// The four detail cells of a row without details.
constexpr std::string_view kEmptyCells = "\t\t\t\t";
const char kStatusQuotes[] = "\"\"\"";

std::string Quoted(const std::string& text)
{
    return '"' + text + '"';
}

// Four detail cells, each followed by a tab.
std::string Cells(const std::string& c1, const std::string& c2, const std::string& c3, const std::string& c4)
{
    return c1 + '\t' + c2 + '\t' + c3 + '\t' + c4 + '\t';
}

// What a row's cells are written up to and including the tab after its label cell.
std::string LabelOfRow(const std::string& label)
{
    return '\t' + Quoted(label) + '\t';
}

// The rows whose value is a text of the logger or the probe: their label and the text; no label
// for other rows.
template <class DataSet>
auto TextRow(DataSet& data, unsigned row) -> std::pair<const char*, decltype(&data.Logger.LoggerType)>
{
    switch (row) {
    case 0:
        return {"Logger Type", &data.Logger.LoggerType};
    case 1:
        return {"Logger serial no.", &data.Logger.SerialNo};
    case 2:
        return {"Firmware version", &data.Logger.Firmware};
    case 10:
        return {"Serial number", &data.Probe.SerialNo};
    case 11:
        return {"Probe Type", &data.Probe.ProbeType};
    case 16:
        return {"TagNo", &data.Probe.TagNo};
    case 17:
        return {"Description", &data.Probe.Description};
    default:
        return {nullptr, nullptr};
    }
}

// Rows 12 to 15: the probe constants.
struct sConstantRow {
    std::string (*format)(const rsProbe&, eTextKind);
    double rsProbe::*field;
};
const sConstantRow kConstantRows[] = {
    {FormatProbeArea, &rsProbe::Area},
    {FormatInitialThickness, &rsProbe::InitialThickness},
    {FormatCertificateRr, &rsProbe::CertRr},
    {FormatCertificateRc, &rsProbe::CertRc},
};

const char* StartedOrStopped(unsigned row)
{
    return row == kStartedRow ? "Logger Started" : "Logger Stopped";
}

// The number cells 6 to 16 of a reading, in file order; Rr and Rc with the data set's limit.
using NumberText = std::string (*)(const rsProbeMeasurement& m, const rsMeasurementInfo& info, eTextKind kind,
                                   double limit);
const NumberText kNumberColumns[] = {
    [](const rsProbeMeasurement& m, const rsMeasurementInfo&, eTextKind k, double) {
        return FormatUac(m, k);
    },
    [](const rsProbeMeasurement& m, const rsMeasurementInfo&, eTextKind k, double) {
        return FormatIac(m, k);
    },
    [](const rsProbeMeasurement& m, const rsMeasurementInfo&, eTextKind k, double) {
        return FormatJac(m, k);
    },
    [](const rsProbeMeasurement& m, const rsMeasurementInfo&, eTextKind k, double) { return FormatRs(m, k); },
    [](const rsProbeMeasurement& m, const rsMeasurementInfo&, eTextKind k, double) {
        return FormatIdc(m, k);
    },
    [](const rsProbeMeasurement& m, const rsMeasurementInfo&, eTextKind k, double) {
        return FormatJdc(m, k);
    },
    [](const rsProbeMeasurement& m, const rsMeasurementInfo&, eTextKind k, double) {
        return FormatEdc(m, k);
    },
    [](const rsProbeMeasurement& m, const rsMeasurementInfo&, eTextKind k, double l) {
        return FormatRr(m, k, l);
    },
    [](const rsProbeMeasurement& m, const rsMeasurementInfo&, eTextKind k, double l) {
        return FormatRc(m, k, l);
    },
    [](const rsProbeMeasurement& m, const rsMeasurementInfo&, eTextKind k, double) {
        return FormatThickness(m, k);
    },
    [](const rsProbeMeasurement&, const rsMeasurementInfo& info, eTextKind k, double) {
        return FormatPower(info, k);
    },
};

// Appends cells 5 to 17 of a reading and the line feed. A weak-supply reading has no valid values.
void AppendReadingCells(std::string& out, rsProbeMeasurement m, const rsMeasurementInfo& info, double maxResistance,
                        coLocalTimes& times)
{
    if (info.Status & kStatusPowerWeak)
        m = rsProbeMeasurement{};
    out += FormatMeasurementTime(info, times);
    for (const NumberText text : kNumberColumns) {
        out.push_back('\t');
        out += text(m, info, tkExport, maxResistance);
    }
    out.push_back('\t');
    out += kStatusQuotes;
    out += FormatLoggerStatus(info, tkExport);
    out += kStatusQuotes;
    out.push_back('\n');
}

std::string TimeCell(std::time_t time)
{
    std::string text;
    FormatTime(text, kTimeFormat, time);
    return text;
}

// Drops what is left of the time cell up to the tab that closes it.
void DropRestOfCell(std::string_view& line)
{
    if (!line.empty() && line[0] == '\t')
        return;
    line.remove_prefix(std::min(line.find('\t'), line.size()));
}

// The number cell after the tab line starts with, as NextCell and ParseDouble read it; line moves to
// the tab that closes the cell. The usual cell, blanks and a number other than 0 up to that tab, is
// read in one pass; any other the long way.
bool ReadNumberCell(double& value, std::string_view& line)
{
    std::size_t start = 1;
    while (start < line.size() && line[start] == ' ')
        ++start;
    if (start < line.size() && !IsCSpace(line[start])) {
        double number = 0;
        std::size_t length = PlainDecimal(line.substr(start), number);
        if (length == 0)
            number = CTextToDouble(line.substr(start), length);
        const std::size_t end = start + length;
        if (number != 0 && end < line.size() && line[end] == '\t') {
            value = number;
            line.remove_prefix(end);
            return true;
        }
    }
    std::string_view cell = coTellurACDFile::NextCell(line, true, true);
    return ParseDouble(value, cell);
}

// The reading of cells 5 to 17 of a line into m and info; false for a line whose time, numbers or
// status can't be read, which adds nothing.
bool ReadReading(std::string_view& line, coLocalTimes& times, rsProbeMeasurement& m, rsMeasurementInfo& info)
{
    bool accepted = ParseDateTime(info.Time, line, times);
    DropRestOfCell(line);
    // The number cells, in the order of kNumberColumns.
    double* const fields[] = {&m.Uac, &m.Iac, &m.Jac, &m.Rs,        &m.Idc,     &m.Jdc,
                              &m.Edc, &m.Rr,  &m.Rc,  &m.Thickness, &info.Power};
    for (double* field : fields)
        accepted = ReadNumberCell(*field, line) && accepted;
    accepted = ParseLoggerStatus(info, line) && accepted;
    if (!accepted)
        return false;
    m.Rr *= 0.001;
    m.Rc *= 0.001;
    return true;
}

// The rows after the details, from line linesRead + 1 on, read in parts (see coPartedRead).
ePartedRead ReadRowsInParts(coTellurACDFile& data, const coInFile& file, std::size_t linesRead, unsigned threads)
{
    coTellurACDFile* sets[2] = {&data, nullptr};
    coPartedRead parted(file, linesRead, false, threads);
    return parted.Read(
        [&data](std::string_view line, sReadingLists& lists, coLocalTimes& times) {
            const bool ok = data.ParseDetailCells(kDetailRows, line);
            rsProbeMeasurement m;
            rsMeasurementInfo info;
            if (ReadReading(line, times, m, info))
                lists.Append(0, m, info);
            return ok;
        },
        sets);
}

} // namespace

std::string coTellurACDFile::HeaderLine()
{
    const rsProbeMeasurement m;
    const rsMeasurementInfo info;
    std::string line = Cells(Quoted("Logger details"), "", "", "");
    line += Quoted(FormatMeasurementTime(info, tkLabel));
    for (const NumberText text : kNumberColumns) {
        const std::string label = text(m, info, tkLabel, kDefaultMaxResistance);
        const std::string unit = text(m, info, tkUnit, kDefaultMaxResistance);
        line += '\t' + Quoted(label + " (" + unit + ")");
    }
    line += '\t' + Quoted(FormatLoggerStatus(info, tkLabel)) + '\n';
    return line;
}

std::string coTellurACDFile::DetailCells(unsigned row) const
{
    if (const auto [label, text] = TextRow(*this, row); label)
        return Cells("", Quoted(label), QuotedToken(*text), "");
    if (row >= kFirstConstantRow && row <= kLastConstantRow) {
        const auto format = kConstantRows[row - kFirstConstantRow].format;
        return Cells("", Quoted(format(Probe, tkLabel)), format(Probe, tkExport),
                     Quoted(format(Probe, tkUnit)));
    }
    const std::size_t count = std::min(Measurements.size(), MeasurementInfos.size());
    switch (row) {
    case kSequenceRow:
        return Cells(Quoted("Sequence"), "", "", "");
    case kStartedRow:
    case kStoppedRow: {
        // Without readings there is no first or last time.
        std::string time;
        if (count > 0)
            time = TimeCell(row == kStartedRow ? MeasurementInfos.front().Time
                                               : MeasurementInfos[count - 1].Time);
        return Cells("", Quoted(StartedOrStopped(row)), time, "");
    }
    case kCountRow: {
        std::string number;
        FormatString(number, "%zu", count);
        return Cells("", Quoted("Number of readings"), number, "");
    }
    case kProbeNumberRow:
        return Cells(Quoted(FormatProbeNumber(Probe, tkLabel)), FormatProbeNumber(Probe, tkExport), "", "");
    default:
        return Cells("", "", "", "");
    }
}

bool coTellurACDFile::SkipPast(std::string_view text, std::string_view& line)
{
    // Mostly the text is right there.
    const std::size_t at = line.starts_with(text) ? 0 : line.find(text);
    if (at == std::string_view::npos)
        return false;
    line.remove_prefix(at + text.size());
    return true;
}

bool coTellurACDFile::SkipPast(std::string_view text, std::string& line)
{
    std::string_view rest(line);
    const bool found = SkipPast(text, rest);
    line.erase(0, line.size() - rest.size());
    return found;
}

std::string_view coTellurACDFile::NextCell(std::string_view& line, bool emptyAsOL, bool fromSecond)
{
    // Cells are short: a plain scan beats a library search here.
    std::size_t tab = fromSecond ? 1 : 0;
    while (tab < line.size() && line[tab] != '\t')
        ++tab;
    if (tab >= line.size())
        return {};
    // Only the first character can be a tab: the one before the cell.
    std::string_view cell = line.substr(0, tab);
    if (!cell.empty() && cell[0] == '\t')
        cell.remove_prefix(1);
    line.remove_prefix(tab);
    if (cell.empty() && emptyAsOL)
        cell = "OL";
    return cell;
}

std::string coTellurACDFile::NextCell(std::string& line, bool emptyAsOL, bool fromSecond)
{
    std::string_view rest(line);
    std::string cell(NextCell(rest, emptyAsOL, fromSecond));
    line.erase(0, line.size() - rest.size());
    return cell;
}

bool coTellurACDFile::ParseDetailCells(unsigned row, std::string& line)
{
    std::string_view rest(line);
    const bool parsed = ParseDetailCells(row, rest);
    line.erase(0, line.size() - rest.size());
    return parsed;
}

bool coTellurACDFile::ParseDetailCells(unsigned row, std::string_view& line)
{
    if (const auto [label, text] = TextRow(*this, row); label) {
        if (!SkipPast(LabelOfRow(label), line))
            return false;
        std::string_view cell = NextCell(line, false, false);
        std::string_view token;
        const bool found = NextToken(token, cell);
        *text = TextOfToken(found ? token : std::string_view(*text));
        return SkipPast("\t\t", line) && found;
    }
    if (row >= kFirstConstantRow && row <= kLastConstantRow) {
        const sConstantRow& constant = kConstantRows[row - kFirstConstantRow];
        if (!SkipPast(LabelOfRow(constant.format(Probe, tkLabel)), line))
            return false;
        std::string_view cell = NextCell(line, true, false);
        const bool found = ParseConstant(Probe.*constant.field, cell);
        return SkipPast("\"\t", line) && found;
    }
    switch (row) {
    case kSequenceRow:
        return SkipPast(Cells(Quoted("Sequence"), "", "", ""), line);
    case kStartedRow:
    case kStoppedRow: {
        const bool label = SkipPast(LabelOfRow(StartedOrStopped(row)), line);
        return SkipPast("\t\t", line) && label;
    }
    case kCountRow:
        return SkipPast(LabelOfRow("Number of readings"), line) && SkipPast("\t", line);
    case kProbeNumberRow: {
        if (!SkipPast(Quoted(FormatProbeNumber(Probe, tkLabel)) + '\t', line))
            return false;
        std::string_view cell = NextCell(line, false, false);
        const bool found = ParseInt(Probe.Number, cell);
        return SkipPast("\t\t", line) && found;
    }
    default:
        return SkipPast(kEmptyCells, line);
    }
}

bool coTellurACDFile::Write(const char* fileName) const
{
    coReplaceFile file(fileName);
    if (!file.IsOpen())
        return false;
    file.Write(HeaderLine());
    const std::size_t count = std::min(Measurements.size(), MeasurementInfos.size());
    coLocalTimes times;
    std::string line;
    for (std::size_t k = 0; k < count; ++k) {
        if (k < kDetailRows)
            line = DetailCells(static_cast<unsigned>(k));
        else
            line.assign(kEmptyCells); // the line's room is kept
        AppendReadingCells(line, Measurements[k], MeasurementInfos[k], Logger.MaxResistance, times);
        file.Write(line);
    }
    for (std::size_t row = count; row < kDetailRows; ++row)
        file.Write(DetailCells(static_cast<unsigned>(row)) + '\n');
    return file.Commit();
}

bool coTellurACDFile::Read(const char* fileName, unsigned threads, std::atomic<std::uint64_t>* bytesRead)
{
    coInFile file(fileName);
    if (!file.IsOpen())
        return false;
    file.CountReadBytes(bytesRead);
    std::string_view line;
    bool ok = file.ReadLine(line); // the header line: any text will do
    ok = file.ReadLine(line) && ok;
    ok = ParseDetailCells(0, line) && ok;
    if (!CheckLoggerModel(Logger.LoggerType, Logger.MaxResistance))
        return false;
    coLocalTimes times;
    for (std::size_t row = 0;; ++row) {
        if (!ok)
            return false;
        if (row == kDetailRows) {
            // The rows after the details of a large file on several threads.
            switch (ReadRowsInParts(*this, file, kDetailRows + 1, threads)) {
            case ePartedRead::NotTried: break;
            case ePartedRead::Complete: return true;
            case ePartedRead::Stopped:
            case ePartedRead::ReadFailure: return false;
            }
        }
        if (row > 0) {
            const bool read = file.ReadLine(line);
            if (file.Stream().eof())
                return row >= kDetailRows;
            // A read error or an overlong line: the rest of the file can't be trusted.
            if (!read)
                return false;
            ok = ParseDetailCells(static_cast<unsigned>(std::min<std::size_t>(row, kDetailRows)), line);
        }
        rsProbeMeasurement m;
        rsMeasurementInfo info;
        if (ReadReading(line, times, m, info))
            Append(m, info);
    }
}
