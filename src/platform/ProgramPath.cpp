/*
 * Finds the running program's file through the /proc/self/exe link and cuts the extension off a
 * file name.
 */
#include "platform/ProgramPath.h"

#include <filesystem>
#include <system_error>

QString ProgramFilePath()
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return QString::fromStdString(path.string());
}

QString CutFileExtension(const QString& path)
{
    // A dot in the very first place also cuts: ".hidden" gives empty text.
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (path[i] == QLatin1Char('/'))
            break;
        if (path[i] == QLatin1Char('.'))
            return path.left(i);
    }
    return path;
}
