// Message texts made from program texts and the names they carry (a file, a logger), and file
// names made from texts.
#pragma once

#include <QString>
#include <QStringList>

#include <string>

// Text id with its first "%s" replaced by fileName. The replacement is made in one pass, so a "%s"
// inside the file name stays as it is.
QString TextWithFileName(int id, const QString& fileName);

// format with its indexed placeholders "%0:s" to "%9:s" replaced by args[n] in one pass ("%%" gives
// "%"); a placeholder without its argument becomes empty text. Argument texts are never read as
// placeholders.
QString FormatIndexed(const QString& format, const QStringList& args);

// Text from a device or a user made fit to stand in a file name: '/', '\', control bytes and leading
// dots become '_'.
std::string SafeFileNamePart(const std::string& text);
