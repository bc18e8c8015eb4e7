#include "controls/ReportTags.h"

#include "controls/HTMLViewer.h"
#include "controls/PageProducer.h"
#include "data/Localization.h"
#include "platform/ProgramPath.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <cmath>
#include <ctime>

QString ReportTemplateFolder()
{
    return QFileInfo(ProgramFilePath()).absolutePath() + QStringLiteral("/template");
}

void ApplyPrintTag(const TTagParams& params, THTMLViewer& viewer, QString& printTimeFormat)
{
    if (params.Contains(QStringLiteral("SCALE"))) {
        QString text = params.Value(QStringLiteral("SCALE"));
        const qsizetype dot = text.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            text[dot] = appLocalization().ActiveFormat().DecimalSeparator;
        const double scale = appLocalization().TextToFloat(text);
        viewer.PrintScale = std::isfinite(scale) && scale > 0 ? scale : 1.0;
    }
    if (params.Contains(QStringLiteral("TIME")))
        printTimeFormat = params.Value(QStringLiteral("TIME"));
}

namespace {

QString Padded(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// The number of times the letter at pos repeats (any case).
qsizetype RunLength(const QString& format, qsizetype pos)
{
    const QChar letter = format[pos].toLower();
    qsizetype end = pos;
    while (end < format.size() && format[end].toLower() == letter)
        ++end;
    return end - pos;
}

bool StartsWithAt(const QString& format, qsizetype pos, const char* text)
{
    return QStringView(format).mid(pos).startsWith(QLatin1String(text), Qt::CaseInsensitive);
}

bool UsesTwelveHours(const QString& format)
{
    return format.contains(QLatin1String("am/pm"), Qt::CaseInsensitive) ||
           format.contains(QLatin1String("a/p"), Qt::CaseInsensitive) ||
           format.contains(QLatin1String("ampm"), Qt::CaseInsensitive);
}

} // namespace

QString FormatDateTime(const QString& format, TDateTime value)
{
    const auto decoded = DecodeDateTime(value);
    if (!decoded)
        return QString();
    const sDateTimeFields& t = *decoded;
    const QDate date(t.Year, t.Month, t.Day);
    const QLocale locale;
    const sFormatSettings& settings = appLocalization().ActiveFormat();
    const bool twelveHours = UsesTwelveHours(format);
    const int hour = twelveHours ? (t.Hour % 12 == 0 ? 12 : t.Hour % 12) : t.Hour;

    QString out;
    QChar lastLetter;
    qsizetype pos = 0;
    while (pos < format.size()) {
        const QChar c = format[pos];
        const QChar lower = c.toLower();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype close = format.indexOf(c, pos + 1);
            if (close < 0)
                close = format.size();
            out += QStringView(format).mid(pos + 1, close - pos - 1);
            pos = close + 1;
            continue;
        }
        if (StartsWithAt(format, pos, "am/pm")) {
            out += t.Hour < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            pos += 5;
            continue;
        }
        if (StartsWithAt(format, pos, "ampm")) {
            out += t.Hour < 12 ? locale.amText() : locale.pmText();
            pos += 4;
            continue;
        }
        if (StartsWithAt(format, pos, "a/p")) {
            out += t.Hour < 12 ? QStringLiteral("a") : QStringLiteral("p");
            pos += 3;
            continue;
        }
        if (c == QLatin1Char('/')) {
            out += settings.DateSeparator;
            ++pos;
            continue;
        }
        if (c == QLatin1Char(':')) {
            out += settings.TimeSeparator;
            ++pos;
            continue;
        }
        if (!c.isLetter()) {
            out += c;
            ++pos;
            continue;
        }
        const qsizetype run = RunLength(format, pos);
        qsizetype used = run;
        if (lower == QLatin1Char('y')) {
            out += run <= 2 ? Padded(t.Year % 100, 2) : Padded(t.Year, 4);
        } else if (lower == QLatin1Char('m') && lastLetter == QLatin1Char('h')) {
            used = std::min<qsizetype>(run, 2);
            out += used == 1 ? QString::number(t.Minute) : Padded(t.Minute, 2);
        } else if (lower == QLatin1Char('m')) {
            used = std::min<qsizetype>(run, 4);
            if (used == 1)
                out += QString::number(t.Month);
            else if (used == 2)
                out += Padded(t.Month, 2);
            else
                out += locale.monthName(t.Month, used == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
        } else if (lower == QLatin1Char('d')) {
            used = std::min<qsizetype>(run, 4);
            if (used == 1)
                out += QString::number(t.Day);
            else if (used == 2)
                out += Padded(t.Day, 2);
            else
                out += locale.dayName(date.dayOfWeek(), used == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
        } else if (lower == QLatin1Char('h')) {
            used = std::min<qsizetype>(run, 2);
            out += used == 1 ? QString::number(hour) : Padded(hour, 2);
        } else if (lower == QLatin1Char('n')) {
            used = std::min<qsizetype>(run, 2);
            out += used == 1 ? QString::number(t.Minute) : Padded(t.Minute, 2);
        } else if (lower == QLatin1Char('s')) {
            used = std::min<qsizetype>(run, 2);
            out += used == 1 ? QString::number(t.Second) : Padded(t.Second, 2);
        } else if (lower == QLatin1Char('z')) {
            used = run >= 3 ? 3 : 1;
            out += used == 1 ? QString::number(t.Millisecond) : Padded(t.Millisecond, 3);
        } else {
            out += QStringView(format).mid(pos, run);
        }
        lastLetter = lower;
        pos += used;
    }
    return out;
}

QString PrintTimeText(const QString& format)
{
    return FormatDateTime(format, TimeTToDateTime(std::time(nullptr)));
}
