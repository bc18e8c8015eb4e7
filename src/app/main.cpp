// Program entry: the application object with its exception net, then the program start.
#include "app/ProgramStart.h"

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    return RunProgram(app);
}
