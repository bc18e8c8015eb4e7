/*
 * Carries out the main window's logger menu actions. Start and Status connect through the main
 * window's Tellur actions, read the logger with ReadLogger, repeating while the user asks to
 * retry, and disconnect at the end. Start then shows the control panel in a loop: Refresh reads
 * and shows it again, and Measure runs a measurement, which on success uploads the data and
 * returns without disconnecting here. The control panel, the progress runner and both settings
 * dialogs are made on first use and kept. PreparePanel hands the panel the current session, probe
 * folder and dialog preparation before each use.
 */
#include "app/LoggerPanelActions.h"

#include "app/MAIN.h"
#include "app/TellurActions.h"
#include "controls/ModalResult.h"
#include "controls/Popupmsg.h"
#include "controls/Progress.h"
#include "platform/Strings.h"
#include "tellurui/LoggerRunner.h"
#include "tellurui/ProbeSettings.h"
#include "tellurui/TellurControl.h"
#include "tellurui/TellurSettings.h"

coLoggerPanelActions::coLoggerPanelActions(TMainForm& form) : form_(form) {}

coLoggerPanelActions::~coLoggerPanelActions() = default;

TdlgTellurControl& coLoggerPanelActions::ControlPanel()
{
    if (!dlgTellurControl_)
        dlgTellurControl_ = std::make_unique<TdlgTellurControl>(&form_);
    return *dlgTellurControl_;
}

OpenDialogPreparation coLoggerPanelActions::MainFormPreparation() const
{
    // The lambda captures the main window by reference, so the returned function must not be
    // called after that window is gone.
    return [&form = form_](sFileDialog& dialog, bool useFolder, const QString& folder, const QString& extension) {
        form.PrepareOpenDialog(dialog, useFolder, folder, extension);
    };
}

void coLoggerPanelActions::PreparePanel()
{
    // No runner is made while dlgProgress is null, and the panel is then given a null runner. Once
    // made, the runner is kept.
    if (!runner_ && dlgProgress)
        runner_ = std::make_unique<coProgressRunner>(*dlgProgress, form_.Progress);
    TdlgTellurControl& panel = ControlPanel();
    // These values are set again before every showing because the session and the configured probe
    // folder can differ from one connection to the next.
    panel.Session = form_.TellurActions.LoggerSession();
    panel.ProbeFolder = form_.ResolvePath(form_.Config.PRBFolder);
    panel.LastProbeOpenResult = &form_.LastProbeOpenResult();
    panel.PrepareOpenDialog = MainFormPreparation();
    panel.SetRunner(runner_.get());
}

QString coLoggerPanelActions::FailureText() const
{
    const coTellurActions& actions = form_.TellurActions;
    // A time-out shows only text 10024; any other failure shows text 10018 followed by the error
    // text.
    return actions.TimedOut() ? LoadStr(10024) : LoadStr(10018) + actions.ErrorText();
}

bool coLoggerPanelActions::AskRetry()
{
    return PopupRetryCancel(FailureText()) == mrRetry;
}

QString coLoggerPanelActions::ReadBackAfterFailure()
{
    // The failure's own text first: the read replaces it.
    const QString failure = FailureText();
    coTellurActions& actions = form_.TellurActions;
    actions.LoggerSession()->CheckLogger();
    const int read = actions.WaitForOperation();
    if (read == mrCancel)
        actions.RaiseCancel();
    // Only a successful read-back shows what the panel now holds; any other result shows text
    // 10249.
    const QString holds = read == mrOk ? ControlPanel().LoggerHoldsText() : LoadStr(10249);
    return failure + QStringLiteral("\r\n\r\n") + holds;
}

int coLoggerPanelActions::ReadLogger()
{
    coTellurActions& actions = form_.TellurActions;
    actions.LoggerSession()->ReadLoggerStatus(false);
    const int result = actions.WaitForOperation();
    if (result == mrCancel)
        actions.RaiseCancel();
    // Only mrAbort leads to the Retry question. mrCancel, after RaiseCancel, and every other
    // result are returned as they are.
    if (result == mrAbort && AskRetry())
        return mrRetry;
    return result;
}

void coLoggerPanelActions::LoggerStartExecute()
{
    coTellurActions& actions = form_.TellurActions;
    actions.TellurConnect();
    if (!actions.LoggerSession())
        return;
    for (;;) {
        const int read = ReadLogger();
        // Retry reads the logger again; any result but mrOk leaves the loop and disconnects.
        if (read == mrRetry)
            continue;
        if (read != mrOk)
            break;
        PreparePanel();
        const int panel = ControlPanel().exec();
        // Refresh goes back to reading the logger, so the panel shows fresh data. Any result but
        // Measure ends the loop.
        if (panel == TdlgTellurControl::resRefresh)
            continue;
        if (panel != TdlgTellurControl::resMeasure)
            break;
        actions.LoggerSession()->MeasureOnce();
        const int measured = actions.WaitForOperation();
        if (measured == mrOk) {
            // The measurement goes into a data window; the upload ends the connection.
            actions.UploadLoggerData(false);
            return;
        }
        if (measured == mrCancel) {
            actions.RaiseCancel();
            break;
        }
        // The measurement may have stopped the logger and cleared it before it failed.
        if (PopupRetryCancel(ReadBackAfterFailure()) != mrRetry)
            break;
    }
    actions.TellurDisconnect();
}

void coLoggerPanelActions::LoggerStatusExecute()
{
    coTellurActions& actions = form_.TellurActions;
    actions.TellurConnect();
    if (!actions.LoggerSession())
        return;
    // The report compares the connected logger with the one the panel holds: it is read into the
    // panel first.
    int read = mrRetry;
    // read starts as mrRetry, so the logger is read at least once and again for as long as the
    // user chooses Retry.
    while (read == mrRetry)
        read = ReadLogger();
    if (read == mrOk) {
        PreparePanel();
        ControlPanel().LoadLogger();
        ControlPanel().btnStatusClick();
    }
    actions.TellurDisconnect();
}
void coLoggerPanelActions::SettingsProbeExecute()
{
    if (!dlgProbeSettings_)
        dlgProbeSettings_ = std::make_unique<TdlgProbeSettings>(&form_);
    // The folder is resolved at each call, so a folder changed in the application settings applies
    // at once. The editor's result is not used.
    dlgProbeSettings_->Execute(form_.ResolvePath(form_.Config.PRBFolder), form_.Config.ProbeTypes,
                               MainFormPreparation(), form_.LastProbeOpenResult());
}

void coLoggerPanelActions::SettingsTellurExecute()
{
    if (!dlgTellurSettings_)
        dlgTellurSettings_ = std::make_unique<TdlgTellurSettings>(&form_);
    // A copy of the settings goes to the dialog and is written back only when Execute returns
    // true.
    sTellurLinkSettings settings = LinkSettingsOf(form_.Config);
    if (dlgTellurSettings_->Execute(settings))
        SetLinkSettings(form_.Config, settings);
}
