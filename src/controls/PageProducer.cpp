/*
 * Expands the transparent tags of a report template. ContentFromString scans for "<#", has ReadTag
 * parse the name and parameters, and replaces each tag with the text that OnHTMLTag writes.
 * Content reads the file as UTF-8 and feeds it through the same scan.
 */
#include "controls/PageProducer.h"

#include "platform/Strings.h"
#include "tellur/CheckedFormat.h"

#include <QFile>


namespace {

// Only these four characters separate names and parameters.
bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// Reads one tag from text at pos (just after "<#"). On success pos stands after the closing ">".
bool ReadTag(const QString& text, qsizetype& pos, QString& name, TTagParams& params)
{
    // Example: from "Title size=3 caption=\"a > b\">" this reads the name "Title" and the
    // parameters size = "3" and caption = "a > b", then leaves pos after the final ">".
    const qsizetype size = text.size();
    qsizetype i = pos;
    const qsizetype nameStart = i;
    while (i < size && !IsBlank(text[i]) && text[i] != QLatin1Char('>'))
        ++i;
    // A name may be empty, as in "<#>".
    name = text.mid(nameStart, i - nameStart);
    for (;;) {
        while (i < size && IsBlank(text[i]))
            ++i;
        // Reaching the end of the text before ">" means failure, and pos is left unchanged.
        if (i >= size)
            return false;
        if (text[i] == QLatin1Char('>')) {
            pos = i + 1;
            return true;
        }
        const qsizetype paramStart = i;
        // A parameter name ends at a blank, "=" or ">"; without "=" its value stays empty.
        while (i < size && !IsBlank(text[i]) && text[i] != QLatin1Char('=') && text[i] != QLatin1Char('>'))
            ++i;
        const QString paramName = text.mid(paramStart, i - paramStart);
        QString value;
        if (i < size && text[i] == QLatin1Char('=')) {
            ++i;
            if (i < size && text[i] == QLatin1Char('"')) {
                const qsizetype close = text.indexOf(QLatin1Char('"'), i + 1);
                // An unclosed quote also fails the whole tag.
                if (close < 0)
                    return false;
                value = text.mid(i + 1, close - i - 1);
                i = close + 1;
            } else {
                const qsizetype valueStart = i;
                while (i < size && !IsBlank(text[i]) && text[i] != QLatin1Char('>'))
                    ++i;
                value = text.mid(valueStart, i - valueStart);
            }
        }
        // Duplicate names are all kept in order; Value returns the first one.
        params.Add(paramName, value);
    }
}

} // namespace

const QString* TTagParams::Find(const QString& name) const
{
    // A linear search through the parameters, ignoring case, so "SIZE" finds "size".
    for (const auto& [key, value] : params_)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return &value;
    return nullptr;
}

QString TTagParams::Value(const QString& name) const
{
    const QString* value = Find(name);
    return value ? *value : QString();
}

QString TPageProducer::Content() const
{
    QFile file(HTMLFile);
    const auto fail = [&] {
        // The message is built from the string table with the file name and Qt's error text.
        return cxFileOpenError(FormatChecked(LoadStr(10281).toStdString(),
                                             {HTMLFile.toStdString(), file.errorString().toStdString()}));
    };
    if (!file.open(QIODevice::ReadOnly))
        throw fail();
    const QByteArray bytes = file.readAll();
    // A read error after a successful open is reported like a failed open.
    if (file.error() != QFileDevice::NoError)
        throw fail();
    return ContentFromString(QString::fromUtf8(bytes));
}

QString TPageProducer::ContentFromString(const QString& text) const
{
    QString result;
    result.reserve(text.size());
    qsizetype pos = 0;
    for (;;) {
        const qsizetype start = text.indexOf(QLatin1String("<#"), pos);
        if (start < 0)
            break;
        result += QStringView(text).mid(pos, start - pos);
        qsizetype end = start + 2;
        QString name;
        TTagParams params;
        if (!ReadTag(text, end, name, params)) {
            // On a malformed tag, the text from this "<#" to the end is copied unchanged, and
            // later tags in it are not expanded.
            pos = start;
            break;
        }
        QString replacement;
        // Without a handler every tag becomes empty text.
        if (OnHTMLTag)
            OnHTMLTag(name, params, replacement);
        result += replacement;
        pos = end;
    }
    result += QStringView(text).mid(pos);
    return result;
}
