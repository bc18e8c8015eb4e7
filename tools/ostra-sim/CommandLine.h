// The options of the ostra-sim program.
#pragma once

#include "ostra-sim/Simulator.h"

#include <string>
#include <vector>

namespace ostrasim {

struct CommandLine {
    SimulatorConfig config;
    std::string linkPath;   // --link: symbolic link to the device
    std::string logPath;    // --log: request log file
    bool verbose = false;   // --verbose: request log on standard error
    bool help = false;
};

// Reads the program's arguments (without the program name) into commandLine; false with a reason
// on the first argument it can't use.
bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine& commandLine, std::string& error);

// The --help text: usage, every option, the requests and the fault rules.
std::string HelpText();

} // namespace ostrasim
