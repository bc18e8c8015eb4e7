#include "app/ProgramStart.h"

#include "platform/ProgramPath.h"
#include "platform/Strings.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMdiArea>

int RunProgram(QApplication& app)
{
    // The first text look-up chooses and loads the language library for this start.
    app.setApplicationDisplayName(LoadStr(10069));
    const QString program = ProgramFilePath();
    if (!program.isEmpty())
        QDir::setCurrent(QFileInfo(program).absolutePath());

    QMainWindow window;
    window.setCentralWidget(new QMdiArea(&window));
    window.resize(944, 641);
    window.show();
    return app.exec();
}
