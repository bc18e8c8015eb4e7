// The one converter between the Windows-1252 byte strings of the logger and file layers and the
// user interface's QString.
#pragma once

#include <QString>

#include <string>
#include <string_view>

QString FromCp1252(std::string_view bytes);

// One of the five bytes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D).
bool IsUndefinedCp1252(unsigned char byte);

// Characters that Windows-1252 cannot hold become '?'.
std::string ToCp1252(const QString& text);
