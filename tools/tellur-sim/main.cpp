// tellur-sim: a simulated Tellur logger for trying the program without hardware. It prints the
// device path to open (and can link it to a fixed path), logs requests when asked, and serves
// until SIGINT, SIGTERM or SIGHUP, or until a hang-up fault has closed the device.
#include "tellur-sim/CommandLine.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using tellursim::CommandLine;

// Makes path a symbolic link to target; an existing symbolic link is replaced, anything else
// at path is left alone.
bool MakeLink(const std::string& target, const std::string& path, std::string& error)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0) {
        if (!S_ISLNK(info.st_mode)) {
            error = path + " exists and is not a symbolic link";
            return false;
        }
        unlink(path.c_str());
    }
    if (symlink(target.c_str(), path.c_str()) != 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// Removes the link only while it still points at our device.
void RemoveLink(const std::string& target, const std::string& path)
{
    std::string pointsTo(4096, '\0');
    const ssize_t n = readlink(path.c_str(), pointsTo.data(), pointsTo.size());
    if (n > 0 && pointsTo.compare(0, static_cast<size_t>(n), target) == 0 &&
        static_cast<size_t>(n) == target.size())
        unlink(path.c_str());
}

// Where the request log goes: a file, standard error, or nowhere.
bool SetUpLog(CommandLine& commandLine, std::shared_ptr<FILE>& file, std::string& error)
{
    if (!commandLine.logPath.empty()) {
        file.reset(std::fopen(commandLine.logPath.c_str(), "a"), &std::fclose);
        if (!file) {
            error = commandLine.logPath + ": " + std::strerror(errno);
            return false;
        }
    } else if (commandLine.verbose) {
        file.reset(stderr, [](FILE*) {});
    }
    if (file) {
        commandLine.config.log = [file](const std::string& line) {
            std::fprintf(file.get(), "%s\n", line.c_str());
            std::fflush(file.get());
        };
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    CommandLine commandLine;
    std::string error;
    if (!tellursim::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), commandLine, error)) {
        std::cerr << "tellur-sim: " << error << "\nTry tellur-sim --help.\n";
        return 2;
    }
    if (commandLine.help) {
        std::cout << tellursim::HelpText();
        return 0;
    }
    std::shared_ptr<FILE> logFile;
    if (!SetUpLog(commandLine, logFile, error)) {
        std::cerr << "tellur-sim: " << error << "\n";
        return 1;
    }

    // The signals are taken by sigtimedwait below, in no thread by a handler.
    sigset_t signals;
    sigemptyset(&signals);
    for (const int s : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&signals, s);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    tellursim::Simulator simulator(std::move(commandLine.config));
    if (!simulator.Start(error)) {
        std::cerr << "tellur-sim: " << error << "\n";
        return 1;
    }
    const std::string& device = simulator.DevicePath();
    if (!commandLine.linkPath.empty() && !MakeLink(device, commandLine.linkPath, error)) {
        std::cerr << "tellur-sim: " << error << "\n";
        return 1;
    }
    std::cout << device << std::endl;

    const timespec tick{0, 200 * 1000 * 1000};
    while (!simulator.HungUp()) {
        if (sigtimedwait(&signals, nullptr, &tick) > 0)
            break;
    }
    simulator.Stop();
    if (!commandLine.linkPath.empty())
        RemoveLink(device, commandLine.linkPath);
    return 0;
}
