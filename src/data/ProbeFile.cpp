/*
 * Saves and loads a probe file. WriteProbeFile builds the header line and one line of cells: texts
 * go through QuotedToken, and the four constants are written as their export text between quotes.
 * The result replaces the file through ReplaceFileContents. ReadProbeFile needs the exact header,
 * then reads the second line's eight cells in header order into a copy of probe.
 */
#include "data/ProbeFile.h"

#include "data/QuantityText.h"
#include "data/ReplaceFile.h"
#include "data/Tokenizer.h"

#include <cstddef>
#include <string>

namespace {

// ReadProbeFile compares the first line with this text exactly, and ReadCells reads the cells in
// this order.
const char kHeader[] = "serialno\tprobetype\tarea\td0\trr\trc\ttagno\tusertext";

// The longest texts a probe file gives.
constexpr std::size_t kSerialNoLength = 10;
constexpr std::size_t kProbeTypeLength = 16;
constexpr std::size_t kTagNoLength = 8;
constexpr std::size_t kDescriptionLength = 80;

// The next cell as a text of at most limit characters; a longer one is cut and sets truncated.
bool ReadText(std::string& text, std::size_t limit, std::string& line, bool& truncated)
{
    if (!NextToken(text, line, nullptr))
        return false;
    text = TextOfToken(text);
    // For example, an 11-character serial number keeps its first 10 characters.
    if (text.size() > limit) {
        text.resize(limit);
        truncated = true;
    }
    return true;
}

bool ReadCells(std::string& line, rsProbe& probe, bool& truncated)
{
    // The && chain stops at the first cell that fails, so later cells are not read.
    return ReadText(probe.SerialNo, kSerialNoLength, line, truncated) &&
           ReadText(probe.ProbeType, kProbeTypeLength, line, truncated) &&
           ParseConstant(probe.Area, line, nullptr) && ParseConstant(probe.InitialThickness, line, nullptr) &&
           ParseConstant(probe.CertRr, line, nullptr) && ParseConstant(probe.CertRc, line, nullptr) &&
           ReadText(probe.TagNo, kTagNoLength, line, truncated) &&
           ReadText(probe.Description, kDescriptionLength, line, truncated);
}

} // namespace

bool WriteProbeFile(const char* fileName, const rsProbe& probe)
{
    std::string text = kHeader;
    text += '\n';
    text += QuotedToken(probe.SerialNo) + '\t' + QuotedToken(probe.ProbeType);
    // A constant that is not above 0 is written as "---" between quotes.
    for (const auto format :
         {FormatProbeArea, FormatInitialThickness, FormatCertificateRr, FormatCertificateRc})
        text += "\t\"" + format(probe, tkExport) + '"';
    text += '\t' + QuotedToken(probe.TagNo) + '\t' + QuotedToken(probe.Description) + '\n';
    return ReplaceFileContents(fileName, text);
}

bool ReadProbeFile(const char* fileName, rsProbe& probe, int& truncated)
{
    coInFile file(fileName);
    if (!file.IsOpen())
        return false;
    std::string line;
    if (!ReadTextLine(file, line) || line != kHeader)
        return false;
    if (!ReadTextLine(file, line))
        return false;

    // Parsing into a copy leaves probe, including Number, untouched when any cell fails.
    rsProbe read = probe;
    bool cut = false;
    if (!ReadCells(line, read, cut))
        return false;
    probe = read;
    // The flag is only ever set, so a caller can keep it across several reads.
    if (cut)
        truncated = 1;
    return true;
}
