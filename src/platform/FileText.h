// Message texts made from program texts and the names they carry (a file, a logger).
#pragma once

#include <QString>
#include <QStringList>

// Text id with its first "%s" replaced by fileName. The replacement is made in one pass, so a "%s"
// inside the file name stays as it is.
QString TextWithFileName(int id, const QString& fileName);

// format with its indexed placeholders "%0:s" to "%9:s" replaced by args[n] in one pass ("%%" gives
// "%"); a placeholder without its argument becomes empty text. Argument texts are never read as
// placeholders.
QString FormatIndexed(const QString& format, const QStringList& args);
