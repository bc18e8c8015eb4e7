// What the simulator programs share around their simulator: the symbolic link to the device, the
// request log, serving until a stop signal or a hang-up, and the program frame around them.
#pragma once

#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

// The whole of a simulator program: reads the command line (parse, help), opens the request log,
// starts the simulator, prints its device path (and links it when asked) and serves until a stop
// signal or a hang-up. CommandLine holds config, linkPath, logPath, verbose and help; Simulator is
// made from the config. Returns the exit status: 0, 1 when the simulator can't run, 2 for a bad
// command line.
template <typename Simulator, typename CommandLine>
int RunSimulatorProgram(const std::string& name, int argc, char** argv,
                        bool (*parse)(const std::vector<std::string>&, CommandLine&, std::string&),
                        std::string (*help)())
{
    CommandLine commandLine;
    std::string error;
    if (!parse(std::vector<std::string>(argv + 1, argv + argc), commandLine, error)) {
        std::cerr << name << ": " << error << "\nTry " << name << " --help.\n";
        return 2;
    }
    if (commandLine.help) {
        std::cout << help();
        return 0;
    }
    if (!OpenLog(commandLine.logPath, commandLine.verbose, commandLine.config.log, error)) {
        std::cerr << name << ": " << error << "\n";
        return 1;
    }

    // The stop signals are taken by ServeUntilStopped, in no thread by a handler.
    BlockStopSignals();

    Simulator simulator(std::move(commandLine.config));
    if (!simulator.Start(error)) {
        std::cerr << name << ": " << error << "\n";
        return 1;
    }
    const std::string& device = simulator.DevicePath();
    if (!commandLine.linkPath.empty() && !MakeLink(device, commandLine.linkPath, error)) {
        std::cerr << name << ": " << error << "\n";
        return 1;
    }
    std::cout << device << std::endl;

    ServeUntilStopped([&simulator] { return simulator.HungUp(); });
    simulator.Stop();
    if (!commandLine.linkPath.empty())
        RemoveLink(device, commandLine.linkPath);
    return 0;
}

} // namespace simcore
