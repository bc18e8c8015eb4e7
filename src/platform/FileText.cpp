#include "platform/FileText.h"

#include "platform/Strings.h"

QString TextWithFileName(int id, const QString& fileName)
{
    QString text = LoadStr(id);
    const qsizetype at = text.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        text.replace(at, 2, fileName);
    return text;
}
