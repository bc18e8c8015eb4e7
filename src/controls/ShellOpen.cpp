/*
 * Routes every ShellOpen call through one process-wide handler slot, which SetShellOpenHandler
 * swaps and ScopedShellOpenHandler restores when it goes out of scope.
 */
#include "controls/ShellOpen.h"

#include <QDesktopServices>
#include <QFileInfo>

#include <utility>

namespace {

ShellOpenHandler& ActiveHandler()
{
    // Function-local static: built empty on first use, so the desktop opens URLs until a handler
    // is set.
    static ShellOpenHandler handler;
    return handler;
}

} // namespace

bool ShellOpen(const QUrl& url)
{
    // Missing local files are refused before any handler is asked, so test handlers never record
    // them.
    if (url.isLocalFile() && !QFileInfo(url.toLocalFile()).isFile())
        return false;
    if (ActiveHandler())
        return ActiveHandler()(url);
    return QDesktopServices::openUrl(url);
}

ShellOpenHandler SetShellOpenHandler(ShellOpenHandler handler)
{
    return std::exchange(ActiveHandler(), std::move(handler));
}

ScopedShellOpenHandler::ScopedShellOpenHandler(ShellOpenHandler handler)
    : previous_(SetShellOpenHandler(std::move(handler)))
{
}

ScopedShellOpenHandler::~ScopedShellOpenHandler()
{
    SetShellOpenHandler(std::move(previous_));
}
