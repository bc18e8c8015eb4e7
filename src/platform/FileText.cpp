/*
 * Text helpers for messages and file names. TextWithFileName puts a file name in place of the
 * first %s of a loaded string. FormatIndexed expands placeholders of the form %N:s.
 * SafeFileNamePart makes a byte string usable as part of one file name.
 */
#include "platform/FileText.h"

#include "platform/Strings.h"

QString TextWithFileName(int id, const QString& fileName)
{
    QString text = LoadStr(id);
    const qsizetype at = text.indexOf(QStringLiteral("%s"));
    // Only the first %s is replaced; a text without one comes back unchanged.
    if (at >= 0)
        text.replace(at, 2, fileName);
    return text;
}

QString FormatIndexed(const QString& format, const QStringList& args)
{
    QString text;
    text.reserve(format.size());
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c != QLatin1Char('%') || i + 1 >= format.size()) {
            text += c;
            continue;
        }
        // "%%" yields a single percent sign.
        if (format[i + 1] == QLatin1Char('%')) {
            text += c;
            ++i;
            continue;
        }
        // Example: "%1:s of %0:s" with args {"a", "b"} gives "b of a". One digit allows indexes 0
        // to 9; an index past the args yields nothing, and any other % is kept as it is.
        const bool indexed = i + 3 < format.size() && format[i + 1].isDigit() && format[i + 2] == QLatin1Char(':')
                             && format[i + 3] == QLatin1Char('s');
        if (!indexed) {
            text += c;
            continue;
        }
        const int index = format[i + 1].digitValue();
        if (index < args.size())
            text += args[index];
        i += 3;
    }
    return text;
}

std::string SafeFileNamePart(const std::string& text)
{
    std::string safe = text;
    bool leading = true;
    for (char& c : safe) {
        const auto byte = static_cast<unsigned char>(c);
        // Only dots at the very start are replaced: "..x.y" gives "__x.y".
        leading = leading && c == '.';
        if (leading || c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F)
            c = '_';
    }
    return safe;
}
