/*
 * Checks typed text one character at a time against what can be sent to the logger, and formats a
 * single character for messages.
 */
#include "tellurui/LoggerTexts.h"

#include "platform/Cp1252.h"
#include "tellur/ProbeSetup.h"

#include <QList>

qsizetype FirstUnsendableChar(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QString character = text.mid(i, 1);
        const std::string byte = ToCp1252(character);
        // A character passes only if it comes back unchanged from a round trip through
        // Windows-1252 and its byte is accepted by FirstUnsendableByte.
        if (FromCp1252(byte) != character || FirstUnsendableByte(byte) != std::string::npos)
            return i;
    }
    return -1;
}

QString CharacterName(const QString& text, qsizetype at)
{
    // toUcs4 joins a surrogate pair into one code point, so the name covers the whole character.
    const char32_t code = QStringView(text).mid(at).toUcs4().value(0);
    const QString number =
        QStringLiteral("U+%1").arg(static_cast<uint>(code), 4, 16, QLatin1Char('0')).toUpper();
    if (QChar::category(code) == QChar::Other_Control)
        return number;
    return QStringLiteral("\"%1\" (%2)").arg(QString::fromUcs4(&code, 1), number);
}
