// ostra-sim: a simulated Ostra unit for trying the program without hardware. It prints the device
// path to open (and can link it to a fixed path), logs requests when asked, and serves until
// SIGINT, SIGTERM or SIGHUP, or until a hang-up fault has closed the device.
#include "ostra-sim/CommandLine.h"

#include "simcore/Program.h"

int main(int argc, char** argv)
{
    return simcore::RunSimulatorProgram<ostrasim::Simulator>("ostra-sim", argc, argv, &ostrasim::ParseCommandLine,
                                                             &ostrasim::HelpText);
}
