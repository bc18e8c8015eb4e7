#include "app/ProgramStart.h"

#include "app/CommandLine.h"
#include "app/MAIN.h"
#include "app/PortList.h"
#include "controls/Popupmsg.h"
#include "controls/PrintPreview.h"
#include "controls/Progress.h"
#include "data/Localization.h"
#include "ostra/ModemStatus.h"
#include "ostra/ModemTime.h"
#include "ostra/OstraSettings.h"
#include "ostra/PowerProfile.h"
#include "platform/ProgramPath.h"
#include "platform/Strings.h"

#include <QDir>
#include <QFileInfo>

#include <exception>

bool DeliverGuarded(const std::function<bool()>& deliver)
{
    try {
        return deliver();
    } catch (const std::exception& error) {
        PopupError(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        PopupError(LoadStr(10232));
    }
    return false;
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    return DeliverGuarded([&] { return QApplication::notify(receiver, event); });
}

void SetApplicationTitle(QWidget& mainWindow)
{
    mainWindow.setWindowIconText(LoadStr(10069));
}

int RunProgram(QApplication& app)
{
    // Before any form: the first text look-up chooses and loads the language library for this
    // start, then the language and number settings, then the unit texts.
    LoadStr(10069);
    InitAppLocalization();
    struct sLocalizationEnd {
        ~sLocalizationEnd() { ExitAppLocalization(); }
    } localizationEnd;
    LoadMainUnitTexts();

    // File names on the command line are relative to the folder the program was started in.
    const QStringList arguments = AbsoluteArguments(app.arguments().mid(1), QDir::currentPath());
    const QString program = ProgramFilePath();
    if (!program.isEmpty())
        QDir::setCurrent(QFileInfo(program).absolutePath());

    // The forms, in start-up order; they live until the message loop has ended.
    TMainForm mainForm(std::make_unique<coSystemPortList>(), program, arguments);
    SetApplicationTitle(mainForm);
    // Every other window and dialog shows the main window's icon; the desktop entry names the
    // program to the desktop.
    app.setWindowIcon(mainForm.windowIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("tarvos"));
    auto progress = std::make_unique<TdlgProgress>(&mainForm);
    dlgProgress = progress.get();
    auto printPreview = std::make_unique<TdlgPrintPreview>(&mainForm);
    dlgPrintPreview = printPreview.get();
    auto modemTime = std::make_unique<TdlgModemTime>(&mainForm);
    dlgModemTime = modemTime.get();
    auto powerProfile = std::make_unique<TdlgPowerProfile>(&mainForm);
    dlgPowerProfile = powerProfile.get();
    auto modemStatus = std::make_unique<TdlgModemStatus>(&mainForm);
    dlgModemStatus = modemStatus.get();
    auto ostraSettings = std::make_unique<TdlgOstraSettings>(dlgPowerProfile, &mainForm);
    dlgOstraSettings = ostraSettings.get();
    struct sFormsEnd {
        ~sFormsEnd()
        {
            dlgOstraSettings = nullptr;
            dlgModemStatus = nullptr;
            dlgPowerProfile = nullptr;
            dlgModemTime = nullptr;
            dlgPrintPreview = nullptr;
            dlgProgress = nullptr;
        }
    } formsEnd;

    mainForm.show();
    return app.exec();
}
