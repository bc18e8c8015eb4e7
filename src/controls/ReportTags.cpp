/*
 * Gives the report tag handlers their shared pieces: where the templates lie, what the PRINT tag
 * sets on a viewer, and how print times are written. Scale text is read with the active locale's
 * number rules. Times are written in the class library's format syntax with the locale's
 * separators.
 */
#include "controls/ReportTags.h"

#include "controls/HTMLViewer.h"
#include "controls/PageProducer.h"
#include "data/DateTimeFormat.h"
#include "data/Localization.h"
#include "platform/ProgramPath.h"

#include <QFileInfo>

#include <cmath>

QString ReportTemplateFolder(const QString& programPath)
{
    // An empty path falls back to the running program's file; for /opt/app/prog the result is
    // /opt/app/template.
    const QString program = programPath.isEmpty() ? ProgramFilePath() : programPath;
    return QFileInfo(program).absolutePath() + QStringLiteral("/template");
}

void ApplyPrintTag(const TTagParams& params, THTMLViewer& viewer, QString& printTimeFormat)
{
    if (params.Contains(QStringLiteral("SCALE"))) {
        QString text = params.Value(QStringLiteral("SCALE"));
        // Only the first dot is swapped, so with a comma separator "1.5" is read as "1,5", that is
        // 1.5.
        const qsizetype dot = text.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            text[dot] = appLocalization().ActiveFormat().DecimalSeparator;
        const double scale = appLocalization().TextToFloat(text);
        // Text that is not a number, infinite, zero or negative gives 1.0.
        viewer.PrintScale = std::isfinite(scale) && scale > 0 ? scale : 1.0;
    }
    if (params.Contains(QStringLiteral("TIME")))
        printTimeFormat = params.Value(QStringLiteral("TIME"));
}

QString ReportTimeText(const QString& format, TDateTime value)
{
    const sFormatSettings& settings = appLocalization().ActiveFormat();
    return QString::fromStdString(FormatDateTime(format.toStdString(), value, settings.DateSeparator.toLatin1(),
                                                 settings.TimeSeparator.toLatin1()));
}

QString PrintTimeText(const QString& format)
{
    // The same formatting applied to the current local time.
    return ReportTimeText(format, NowDateTime());
}
