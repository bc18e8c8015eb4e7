// tellur-sim: a simulated Tellur logger for trying the program without hardware. It prints the
// device path to open (and can link it to a fixed path), logs requests when asked, and serves
// until SIGINT, SIGTERM or SIGHUP, or until a hang-up fault has closed the device.
#include "tellur-sim/CommandLine.h"

#include "simcore/Program.h"

#include <iostream>

int main(int argc, char** argv)
{
    tellursim::CommandLine commandLine;
    std::string error;
    if (!tellursim::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), commandLine, error)) {
        std::cerr << "tellur-sim: " << error << "\nTry tellur-sim --help.\n";
        return 2;
    }
    if (commandLine.help) {
        std::cout << tellursim::HelpText();
        return 0;
    }
    if (!simcore::OpenLog(commandLine.logPath, commandLine.verbose, commandLine.config.log, error)) {
        std::cerr << "tellur-sim: " << error << "\n";
        return 1;
    }

    // The stop signals are taken by ServeUntilStopped, in no thread by a handler.
    simcore::BlockStopSignals();

    tellursim::Simulator simulator(std::move(commandLine.config));
    if (!simulator.Start(error)) {
        std::cerr << "tellur-sim: " << error << "\n";
        return 1;
    }
    const std::string& device = simulator.DevicePath();
    if (!commandLine.linkPath.empty() && !simcore::MakeLink(device, commandLine.linkPath, error)) {
        std::cerr << "tellur-sim: " << error << "\n";
        return 1;
    }
    std::cout << device << std::endl;

    simcore::ServeUntilStopped([&simulator] { return simulator.HungUp(); });
    simulator.Stop();
    if (!commandLine.linkPath.empty())
        simcore::RemoveLink(device, commandLine.linkPath);
    return 0;
}
