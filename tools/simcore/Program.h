// What the simulator programs share around their simulator: the symbolic link to the device, the
// request log and serving until a stop signal or a hang-up.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace simcore {

// Makes path a symbolic link to target; an existing symbolic link is replaced, anything else at
// path is left alone (false with a reason).
bool MakeLink(const std::string& target, const std::string& path, std::string& error);
// Removes the link only while it still points at target.
void RemoveLink(const std::string& target, const std::string& path);

// The log of requests: appended to logPath when given, else on standard error when verbose, else
// none (log stays empty). False with a reason when the file can't be opened.
bool OpenLog(const std::string& logPath, bool verbose, std::function<void(const std::string&)>& log,
             std::string& error);

// Blocks SIGINT, SIGTERM and SIGHUP for every thread; call before any thread starts.
void BlockStopSignals();
// Waits until one of those signals comes or hungUp() turns true.
void ServeUntilStopped(const std::function<bool()>& hungUp);

} // namespace simcore
