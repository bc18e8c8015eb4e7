// Message texts that name a file.
#pragma once

#include <QString>

// Text id with its first "%s" replaced by fileName. The replacement is made in one pass, so a "%s"
// inside the file name stays as it is.
QString TextWithFileName(int id, const QString& fileName);
