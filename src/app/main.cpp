// Program entry: language library and texts, application title, program folder as the current
// directory, the main window, then the message loop.
#include "app/ProgramStart.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return RunProgram(app);
}
