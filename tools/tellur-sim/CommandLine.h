// The options of the tellur-sim program.
#pragma once

#include "tellur-sim/Simulator.h"

#include <string>
#include <vector>

namespace tellursim {

struct CommandLine {
    SimulatorConfig config; // readings already generated
    std::string linkPath;   // --link: symbolic link to the device
    std::string logPath;    // --log: request log file
    bool verbose = false;   // --verbose: request log on standard error
    bool help = false;
};

// Reads the program's arguments (without the program name) into commandLine; false with a reason
// on the first argument it can't use.
bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine& commandLine,
                      std::string& error);

// The --help text: usage, every option and the fault rules.
std::string HelpText();

} // namespace tellursim
