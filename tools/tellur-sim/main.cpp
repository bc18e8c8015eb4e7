// tellur-sim: a simulated Tellur logger for trying the program without hardware. It prints the
// device path to open (and can link it to a fixed path), logs requests when asked, and serves
// until SIGINT, SIGTERM or SIGHUP, or until a hang-up fault has closed the device.
#include "tellur-sim/CommandLine.h"

#include "simcore/Program.h"

int main(int argc, char** argv)
{
    return simcore::RunSimulatorProgram<tellursim::Simulator>("tellur-sim", argc, argv, &tellursim::ParseCommandLine,
                                                              &tellursim::HelpText);
}
