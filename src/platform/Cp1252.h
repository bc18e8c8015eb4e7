// The one converter between the Windows-1252 byte strings of the logger and file layers and the
// user interface's QString.
#pragma once

#include <QString>

#include <string>
#include <string_view>

QString FromCp1252(std::string_view bytes);

// Characters that Windows-1252 cannot hold become '?'.
std::string ToCp1252(const QString& text);
