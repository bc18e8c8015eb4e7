// The ACD file of a data set: a header line, then one line per reading (cells 5 to 17) with the
// logger, sequence and probe details in cells 1 to 4 of the first eighteen lines.
#include "data/Logger.h"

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

// Cells 5 to 17 of a reading and the line feed. A weak-supply reading has no valid values.
std::string ReadingCells(rsProbeMeasurement m, const rsMeasurementInfo& info, double maxResistance)
{
    if (info.Status & kStatusPowerWeak)
        m = rsProbeMeasurement{};
    std::string cells = FormatMeasurementTime(info, tkExport);
    for (const NumberText text : kNumberColumns)
        cells += '\t' + text(m, info, tkExport, maxResistance);
    cells += '\t';
    cells += kStatusQuotes + FormatLoggerStatus(info, tkExport) + kStatusQuotes;
    cells += '\n';
    return cells;
}

std::string TimeCell(std::time_t time)
{
    std::string text;
    FormatTime(text, kTimeFormat, time);
    return text;
}

// Drops what is left of the time cell up to the tab that closes it.
void DropRestOfCell(std::string& line)
{
    line.erase(0, std::min(line.find('\t'), line.size()));
}

// Appends the reading of cells 5 to 17 of a line to data; a line whose time, numbers or status can't
// be read adds nothing.
void ReadReading(coTellurACDFile& data, std::string& line)
{
    rsProbeMeasurement m;
    rsMeasurementInfo info;
    bool accepted = ParseDateTime(info.Time, line, nullptr);
    DropRestOfCell(line);
    // The number cells, in the order of kNumberColumns.
    const auto fields = {&m.Uac, &m.Iac, &m.Jac, &m.Rs,        &m.Idc,     &m.Jdc,
                         &m.Edc, &m.Rr,  &m.Rc,  &m.Thickness, &info.Power};
    for (double* field : fields) {
        std::string cell = coTellurACDFile::NextCell(line, true, true);
        accepted = ParseDouble(*field, cell, nullptr) && accepted;
    }
    accepted = ParseLoggerStatus(info, line) && accepted;
    if (!accepted)
        return;
    m.Rr *= 0.001;
    m.Rc *= 0.001;
    data.Append(m, info);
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

bool coTellurACDFile::SkipPast(const std::string& text, std::string& line)
{
    const std::size_t at = line.find(text);
    if (at == std::string::npos)
        return false;
    line.erase(0, at + text.size());
    return true;
}

std::string coTellurACDFile::NextCell(std::string& line, bool emptyAsOL, bool fromSecond)
{
    const std::size_t tab = line.find('\t', fromSecond ? 1 : 0);
    if (tab == std::string::npos)
        return {};
    std::string cell = line.substr(0, tab);
    std::erase(cell, '\t');
    line.erase(0, tab);
    if (cell.empty() && emptyAsOL)
        cell = "OL";
    return cell;
}

bool coTellurACDFile::ParseDetailCells(unsigned row, std::string& line)
{
    if (const auto [label, text] = TextRow(*this, row); label) {
        if (!SkipPast(LabelOfRow(label), line))
            return false;
        std::string cell = NextCell(line, false, false);
        const bool found = NextToken(*text, cell, nullptr);
        *text = TextOfToken(*text);
        return SkipPast("\t\t", line) && found;
    }
    if (row >= kFirstConstantRow && row <= kLastConstantRow) {
        const sConstantRow& constant = kConstantRows[row - kFirstConstantRow];
        if (!SkipPast(LabelOfRow(constant.format(Probe, tkLabel)), line))
            return false;
        std::string cell = NextCell(line, true, false);
        const bool found = ParseConstant(Probe.*constant.field, cell, nullptr);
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
        std::string cell = NextCell(line, false, false);
        const bool found = ParseInt(Probe.Number, cell, nullptr);
        return SkipPast("\t\t", line) && found;
    }
    default:
        return SkipPast(Cells("", "", "", ""), line);
    }
}

bool coTellurACDFile::Write(const char* fileName) const
{
    coReplaceFile file(fileName);
    if (!file.IsOpen())
        return false;
    file.Write(HeaderLine());
    const std::size_t count = std::min(Measurements.size(), MeasurementInfos.size());
    for (std::size_t k = 0; k < count; ++k) {
        file.Write(DetailCells(static_cast<unsigned>(std::min<std::size_t>(k, kDetailRows))));
        file.Write(ReadingCells(Measurements[k], MeasurementInfos[k], Logger.MaxResistance));
    }
    for (std::size_t row = count; row < kDetailRows; ++row)
        file.Write(DetailCells(static_cast<unsigned>(row)) + '\n');
    return file.Commit();
}

bool coTellurACDFile::Read(const char* fileName)
{
    coInFile file(fileName);
    if (!file.IsOpen())
        return false;
    std::string line;
    bool ok = ReadTextLine(file, line); // the header line: any text will do
    ok = ReadTextLine(file, line) && ok;
    ok = ParseDetailCells(0, line) && ok;
    if (!CheckLoggerModel(Logger.LoggerType, Logger.MaxResistance))
        return false;
    for (std::size_t row = 0;; ++row) {
        if (!ok)
            return false;
        if (row > 0) {
            const bool read = ReadTextLine(file, line);
            if (file.Stream().eof())
                return row >= kDetailRows;
            // A read error or an overlong line: the rest of the file can't be trusted.
            if (!read)
                return false;
            ok = ParseDetailCells(static_cast<unsigned>(std::min<std::size_t>(row, kDetailRows)), line);
        }
        ReadReading(*this, line);
    }
}
