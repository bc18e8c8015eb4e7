/*
 * Implements the device link, the request log and the stop-signal wait. BlockStopSignals and
 * ServeUntilStopped share one signal set. Because that set is blocked first, sigtimedwait receives
 * the signals in order instead of letting them end the process.
 */
#include "simcore/Program.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace simcore {

namespace {

sigset_t StopSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    for (const int s : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&signals, s);
    return signals;
}

} // namespace

bool MakeLink(const std::string& target, const std::string& path, std::string& error)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0) {
        if (!S_ISLNK(info.st_mode)) {
            error = path + " exists and is not a symbolic link";
            return false;
        }
        // The old link is removed first because symlink fails when something already exists at
        // path.
        unlink(path.c_str());
    }
    if (symlink(target.c_str(), path.c_str()) != 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void RemoveLink(const std::string& target, const std::string& path)
{
    std::string pointsTo(4096, '\0');
    const ssize_t n = readlink(path.c_str(), pointsTo.data(), pointsTo.size());
    // readlink does not end its text with a NUL, so only its n bytes are compared. A link that now
    // points somewhere else is left in place.
    if (n > 0 && pointsTo.compare(0, static_cast<size_t>(n), target) == 0 && static_cast<size_t>(n) == target.size())
        unlink(path.c_str());
}

bool OpenLog(const std::string& logPath, bool verbose, std::function<void(const std::string&)>& log,
             std::string& error)
{
    std::shared_ptr<FILE> file;
    if (!logPath.empty()) {
        file.reset(std::fopen(logPath.c_str(), "a"), &std::fclose);
        if (!file) {
            error = logPath + ": " + std::strerror(errno);
            return false;
        }
    } else if (verbose) {
        // The deleter does nothing, so standard error is never closed.
        file.reset(stderr, [](FILE*) {});
    }
    if (file) {
        log = [file](const std::string& line) {
            std::fprintf(file.get(), "%s\n", line.c_str());
            std::fflush(file.get());
        };
    }
    return true;
}

void BlockStopSignals()
{
    const sigset_t signals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

void ServeUntilStopped(const std::function<bool()>& hungUp)
{
    const sigset_t signals = StopSignals();
    // With a 200 ms wait, a hang-up is noticed within about 0.2 s even when no signal comes.
    const timespec tick{0, 200 * 1000 * 1000};
    while (!hungUp()) {
        if (sigtimedwait(&signals, nullptr, &tick) > 0)
            return;
    }
}

} // namespace simcore
