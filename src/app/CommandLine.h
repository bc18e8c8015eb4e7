// The program's command line: two switches and the files to open, each by the kinds its name gives.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

enum class eFileKind { PNQ, ACD, WTKF };

struct sFileToOpen {
    QString Path;
    eFileKind Kind;
    bool operator==(const sFileToOpen&) const = default;
};

struct sCommandLine {
    bool EditablePowerLimits = false;   // "--OSTRA-EDITABLE-POWER-LIMITS" in any case
    std::vector<sFileToOpen> Files;     // in argument order, one entry per kind
};

// Arguments that are neither switch made absolute against currentDir; this must run before the
// program makes its own folder the current one.
QStringList AbsoluteArguments(const QStringList& arguments, const QString& currentDir);

// Reads the arguments (without the program's own path). "--TEL-57" has no effect. Of any other
// argument, the text after the last dot of its file name (upper-cased) is tested for "PNQ", "ACD"
// and "WTKF", in this order, and the file is opened as each kind whose name occurs in it, under the
// path as given. An argument whose file name has no dot, or whose extension holds none of the
// three, is ignored.
sCommandLine ParseCommandLine(const QStringList& arguments);
