// coTellurActions: the main window's logger actions. Each action runs on a connection of its own:
// TellurConnect makes a connection object (coTellur) on the logger port, every operation is waited
// for in the progress dialog, the outcome is told in a message box, and TellurDisconnect deletes the
// connection again (after switching an upload's faster line back to 9600 baud). No connection
// outlives an action. While it exists, an open Ostra connection is detached from the progress
// dialog and attached again when it is deleted.
//
// The actions here are Stop and the two uploads (new data, selected data), which open one data
// window per uploaded data set. An upload that ends without completing keeps the readings that
// arrived: they open in data windows marked unsaved whose captions say they are incomplete.
#pragma once

#include "tellur/Tellur.h"

#include <QString>

#include <memory>

class TMainForm;
class TdlgUploadSelected;
struct sSysConfig;
struct sTellurLinkSettings;

class coTellurActions {
public:
    explicit coTellurActions(TMainForm& form);
    ~coTellurActions();
    coTellurActions(const coTellurActions&) = delete;
    coTellurActions& operator=(const coTellurActions&) = delete;

    // The action handlers.
    void LoggerStopExecute();
    void LoggerUploadNewExecute();
    void LoggerUploadAllExecute();

    // Makes the connection object on the logger port and waits until the port is open; nothing
    // when the port list is empty or a connection exists already. Afterwards LoggerSession() is
    // none when the connection failed or was cancelled (the user was told why).
    void TellurConnect();
    // Switches an upload's line back to 9600 baud and deletes the connection object.
    void TellurDisconnect();
    // Reads the logger, asks what to read (all: Upload Selected Data; else the new measurements)
    // and opens a data window per data set that holds readings.
    void UploadLoggerData(bool all);

    // Waits in the progress dialog for the list the last operation of LoggerSession() posted: 1
    // done, 2 cancelled, 3 failed or timed out. A list that could not be posted fails at once.
    int WaitForOperation();
    // After a wait that did not end with 1: it ended by the dialog's time-out.
    bool TimedOut() const;
    // The failure text of the last list (empty when it did not fail).
    QString ErrorText() const;
    // Tells the worker to stop the running list.
    void RaiseCancel();

    // The connection of the running action; none between actions.
    coTellur* LoggerSession() const { return session_.get(); }

    // The pauses and clock of every connection made from now on (borrowed; none: the real ones).
    void SetTiming(coTellur::ciTiming* timing) { timing_ = timing; }

private:
    int WaitForConnection();
    void DeleteSession();
    // Stops the running list (bounded) and takes the data sets read so far.
    void TakeReadings(std::unique_ptr<coTellurACDFile>& data1, std::unique_ptr<coTellurACDFile>& data2);
    // Opens a data window for each data set that holds readings, probe 1 first; the number of
    // readings of the first one opened, -1 when none was.
    int OpenDataWindows(std::unique_ptr<coTellurACDFile> data1, std::unique_ptr<coTellurACDFile> data2,
                        bool incomplete);
    void UploadNotCompleted(int result);
    TdlgUploadSelected& UploadSelectedDialog();

    TMainForm& form_;
    std::unique_ptr<coTellur> session_;
    coTellur::ciTiming* timing_ = nullptr;
    // The listener the Ostra connection reported to before the logger connection was made.
    ciProgress* ostraListener_ = nullptr;
    std::unique_ptr<TdlgUploadSelected> dlgUploadSelected_;
};

// The logger link settings the system configuration holds, and back.
sTellurLinkSettings LinkSettingsOf(const sSysConfig& config);
void SetLinkSettings(sSysConfig& config, const sTellurLinkSettings& settings);

// The caption of a data window of readings that an upload left incomplete.
QString IncompleteDataWindowTitle(const coTellurACDFile& data);
