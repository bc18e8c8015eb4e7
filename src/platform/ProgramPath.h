// Where the running program lives.
#pragma once

#include <QString>

// The program file's absolute path ("/opt/tarvos/Tarvos"); empty when it can't be had.
QString ProgramFilePath();

// The path without the extension of its file name: scanning back from the end, the first "." cuts
// the text there, a "/" stops the scan ("/a.b/Tarvos" stays as it is).
QString CutFileExtension(const QString& path);
