/*
 * Turns the program's arguments into a sCommandLine. AbsoluteArguments first makes each argument
 * that is not a switch absolute against the starting folder. ParseCommandLine then recognises the
 * two switches, compared upper-cased, and lists every other argument once for each file kind its
 * extension names.
 */
#include "app/CommandLine.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kLoggerSwitch = QStringLiteral("--TEL-57");
const QString kPowerLimitsSwitch = QStringLiteral("--OSTRA-EDITABLE-POWER-LIMITS");

bool IsSwitch(const QString& argument)
{
    // Upper-casing makes "--tel-57" and "--TEL-57" the same switch.
    const QString upper = argument.toUpper();
    return upper == kLoggerSwitch || upper == kPowerLimitsSwitch;
}

} // namespace

QStringList AbsoluteArguments(const QStringList& arguments, const QString& currentDir)
{
    QStringList result;
    const QDir dir(currentDir);
    for (const QString& argument : arguments)
        result << (IsSwitch(argument) || argument.isEmpty() ? argument : dir.absoluteFilePath(argument));
    return result;
}

sCommandLine ParseCommandLine(const QStringList& arguments)
{
    static const std::pair<const char*, eFileKind> kKinds[] = {
        {"PNQ", eFileKind::PNQ}, {"ACD", eFileKind::ACD}, {"WTKF", eFileKind::WTKF}};

    sCommandLine line;
    for (const QString& argument : arguments) {
        const QString upper = argument.toUpper();
        if (upper == kLoggerSwitch)
            continue;
        if (upper == kPowerLimitsSwitch) {
            line.EditablePowerLimits = true;
            continue;
        }
        // Only the file name's last dot counts, so a dot in a folder name is ignored:
        // "/a.b/readme" has no dot in its name and is skipped.
        const QString name = QFileInfo(argument).fileName().toUpper();
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot < 0)
            continue;
        const QString extension = name.mid(dot + 1);
        for (const auto& [text, kind] : kKinds) {
            // The test is containment, not equality: "X.PNQACD" yields a PNQ entry and then an ACD
            // entry for the same path.
            if (extension.contains(QLatin1String(text)))
                line.Files.push_back({argument, kind});
        }
    }
    return line;
}
