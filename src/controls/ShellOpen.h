// Opening a document or web address with the desktop's program for it. Tests install a handler
// (ScopedShellOpenHandler) that records what would be opened instead.
#pragma once

#include <QUrl>

#include <functional>

// Opens url; true when the desktop took it.
using ShellOpenHandler = std::function<bool(const QUrl&)>;

// Opens url through the installed handler, or the desktop's when none is installed. A local file
// that does not exist (or is no regular file) is never handed on: false.
bool ShellOpen(const QUrl& url);

// Installs the handler ShellOpen goes through; an empty handler restores the desktop's. Returns
// the handler that was installed before.
ShellOpenHandler SetShellOpenHandler(ShellOpenHandler handler);

// Installs a handler for its lifetime and puts the previous one back afterwards.
class ScopedShellOpenHandler {
public:
    explicit ScopedShellOpenHandler(ShellOpenHandler handler);
    ~ScopedShellOpenHandler();
    ScopedShellOpenHandler(const ScopedShellOpenHandler&) = delete;
    ScopedShellOpenHandler& operator=(const ScopedShellOpenHandler&) = delete;

private:
    ShellOpenHandler previous_;
};
