// coLoggerPanelActions: the main window's control panel actions and logger settings actions.
// Start reads the logger and shows the control panel on the connection (again after its Refresh; a
// measurement and its upload after its Measure); Status reads the logger into the panel without
// showing it and makes the panel's status report. Both run on a connection of the Tellur actions.
// The settings actions show the probe certificate editor on the probe folder and the main window's
// probe types, and the logger link settings, which take effect at the next logger action.
#pragma once

#include "controls/FileDialogs.h"

#include <QString>

#include <memory>

class coProgressRunner;
class TMainForm;
class TdlgProbeSettings;
class TdlgTellurControl;
class TdlgTellurSettings;

class coLoggerPanelActions {
public:
    explicit coLoggerPanelActions(TMainForm& form);
    ~coLoggerPanelActions();
    coLoggerPanelActions(const coLoggerPanelActions&) = delete;
    coLoggerPanelActions& operator=(const coLoggerPanelActions&) = delete;

    // Connects, reads the logger and shows the control panel until it closes; disconnects.
    void LoggerStartExecute();
    // Connects, reads the logger into the panel (not shown) and makes its status report.
    void LoggerStatusExecute();

    // The probe certificate editor on the probe folder (made absolute); its result is not used.
    void SettingsProbeExecute();
    // The logger link settings; OK takes rate, handshake and buffer size, Cancel changes nothing.
    void SettingsTellurExecute();

    // The control panel, made at its first use.
    TdlgTellurControl& ControlPanel();

private:
    // Reads the logger on the connection and waits: the wait's result, after the question that a
    // failure asks (mrRetry when the user wants to read again).
    int ReadLogger();
    // What a failed or timed-out wait tells: the time-out, or text 10018 and the failure.
    QString FailureText() const;
    // The question after a failed or timed-out wait: true for Retry.
    bool AskRetry();
    // After a failed measurement, which may have cleared the logger: the failure and what the
    // logger holds now, read back (or that it could not be read).
    QString ReadBackAfterFailure();
    // Hands the connection, the probe folder, the way probe file dialogs are prepared and the runner
    // to the panel.
    void PreparePanel();
    // The main window's preparation of open dialogs (its folders, made when they are missing).
    OpenDialogPreparation MainFormPreparation() const;

    TMainForm& form_;
    std::unique_ptr<coProgressRunner> runner_;
    std::unique_ptr<TdlgTellurControl> dlgTellurControl_;
    // Made at the first showing and kept, so that each shows what it showed last.
    std::unique_ptr<TdlgProbeSettings> dlgProbeSettings_;
    std::unique_ptr<TdlgTellurSettings> dlgTellurSettings_;
};
