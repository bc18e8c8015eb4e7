/*
 * Runs the main window's logger actions, Stop and the two uploads, each on a coTellur connection
 * made for it and deleted at its end. Every action calls TellurConnect, which starts the worker on
 * the logger port and loops on the progress dialog until the port opens, the user cancels or
 * declines a retry. Each later operation is posted to the worker and awaited through
 * WaitForOperation. Its result leads to a message box and, for uploads, to data windows.
 * TellurDisconnect or DeleteSession ends the worker and gives the progress dialog back to an Ostra
 * connection.
 */
#include "app/TellurActions.h"

#include "app/MAIN.h"
#include "app/PortList.h"
#include "controls/ModalResult.h"
#include "controls/Popupmsg.h"
#include "controls/Progress.h"
#include "ostra/ModemConnection.h"
#include "platform/Cp1252.h"
#include "platform/Strings.h"
#include "tellurui/CHILDWIN.h"
#include "tellurui/DataWindows.h"
#include "tellurui/TellurSettings.h"
#include "tellurui/UploadSelected.h"

#include <chrono>

namespace {

// The worker's return value when the port did not open.
constexpr int kPortNotOpened = -7;
// The time-out of a connect that is tried again, and of an upload, in seconds without progress.
constexpr int kRetryConnectTimeout = 20;
// UploadLoggerData sets this only for the upload wait and then restores the previous time-out.
constexpr int kUploadTimeout = 180;
// How long a connect that timed out waits for the worker to finish opening the port.
constexpr std::chrono::milliseconds kOpenGrace(2000);
// TellurDisconnect resets the line only when the driver runs at any other rate.
constexpr int kDefaultBaudRate = 9600;

QString WithNumber(QString text, int number)
{
    // Only the first "%d" is replaced, e.g. "There are %d new" with 5 gives "There are 5 new"; a
    // text without one comes back unchanged.
    const qsizetype at = text.indexOf(QStringLiteral("%d"));
    if (at >= 0)
        text.replace(at, 2, QString::number(number));
    return text;
}

// Readings held by a data set.
int Readings(const std::unique_ptr<coTellurACDFile>& data)
{
    // A null data set counts as no readings, so OpenDataWindows skips it.
    return data ? int(data->MeasurementInfos.size()) : 0;
}

} // namespace

sTellurLinkSettings LinkSettingsOf(const sSysConfig& config)
{
    return {config.LoggerMaxBaudRate, config.LoggerHandshake, config.LoggerBufferSize};
}

void SetLinkSettings(sSysConfig& config, const sTellurLinkSettings& settings)
{
    config.LoggerMaxBaudRate = settings.MaxBaudRate;
    config.LoggerHandshake = settings.Handshake;
    config.LoggerBufferSize = settings.BufferSize;
}

QString IncompleteDataWindowTitle(const coTellurACDFile& data)
{
    QString title = DataWindowTitle(data);
    // The title is taken to end in the four-character ".acd": "data.acd" becomes
    // "data-incomplete.acd".
    title.insert(title.size() - int(sizeof(".acd") - 1), QStringLiteral("-incomplete"));
    return title;
}

coTellurActions::coTellurActions(TMainForm& form) : form_(form) {}

coTellurActions::~coTellurActions()
{
    DeleteSession();
}

TdlgUploadSelected& coTellurActions::UploadSelectedDialog()
{
    // Made on the first Upload Selected and reused by later ones.
    if (!dlgUploadSelected_)
        dlgUploadSelected_ = std::make_unique<TdlgUploadSelected>(&form_);
    return *dlgUploadSelected_;
}

// ---- Waiting

int coTellurActions::WaitForConnection()
{
    // Without a dialog the result is mrAbort, which TellurConnect handles like a time-out.
    return dlgProgress ? dlgProgress->exec() : int(mrAbort);
}

int coTellurActions::WaitForOperation()
{
    // Token 0 means the worker posted no list.
    const ciProgress::ListToken token = session_ ? session_->PostedList() : 0;
    // A list that was never posted (the worker has ended) is never answered.
    if (token == 0 || !dlgProgress)
        return mrAbort;
    form_.Progress.ExpectList(token);
    return dlgProgress->exec();
}

bool coTellurActions::TimedOut() const
{
    return dlgProgress && dlgProgress->HasTimedOut();
}

QString coTellurActions::ErrorText() const
{
    return session_ ? FromCp1252(session_->Driver.ErrorText()) : QString();
}

void coTellurActions::RaiseCancel()
{
    if (session_)
        session_->Driver.Cancel();
}

// ---- Connecting

void coTellurActions::TellurConnect()
{
    // At most one connection exists; the actions check session_ afterwards to learn whether
    // connecting worked.
    if (session_)
        return;
    const QString port = form_.LoggerPortName();
    if (port.isEmpty())
        return;
    session_ = std::make_unique<coTellur>();
    // Only the logger's worker drives the progress dialog while the connection exists.
    if (TModemConnection* ostra = form_.Connection) {
        // Saved so that DeleteSession can attach this listener again.
        ostraListener_ = ostra->GetProgress();
        ostra->AttachProgress(nullptr);
    }
    // The timing and every driver setting are applied before Start.
    if (timing_)
        session_->SetTiming(timing_);
    const sTellurLinkSettings link = LinkSettingsOf(form_.Config);
    session_->Driver.SetPortName(port.toUtf8().constData());
    session_->SetProgress(&form_.Progress);
    session_->Driver.SetHandshake(PortHandshakeMode(link.Handshake));
    session_->Driver.SetInputQueueSize(InputQueueBytes(link.BufferSize));
    session_->Start();

    for (;;) {
        // mrOk means the port is open and mrCancel is the user's abort. Anything else (a time-out,
        // or no dialog) falls through to the checks below.
        const int result = WaitForConnection();
        if (result == mrOk)
            return;
        if (result == mrCancel) {
            RaiseCancel();
            DeleteSession();
            return;
        }
        // A time-out while the port was still being opened: the worker gets a moment to finish,
        // never an unbounded wait.
        if (!session_->IsFinished())
            session_->Dispatcher().runUntil([this] { return session_->IsFinished(); }, kOpenGrace);
        // A port that failed to open is reported with the operating system's error, and no retry
        // is offered.
        if (session_->IsFinished() && session_->GetReturnValue() == kPortNotOpened) {
            const QString message = PortOpenFailedText(port, session_->GetOpenOSError());
            DeleteSession();
            PopupError(message);
            return;
        }
        if (PopupRetryCancel(LoadStr(10166)) != mrRetry) {
            DeleteSession();
            return;
        }
        if (dlgProgress) {
            // Each retry waits kRetryConnectTimeout seconds, with both bars reset to 0.
            dlgProgress->SetTimeoutMax(kRetryConnectTimeout);
            dlgProgress->SetProgressPosition(0);
            dlgProgress->SetTimeoutPosition(0);
        }
    }
}

void coTellurActions::TellurDisconnect()
{
    if (!session_)
        return;
    // A Cancel during the reset stops that list, and the session is deleted either way.
    if (session_->Driver.GetBaudRate() != kDefaultBaudRate) {
        session_->ResetBaudRate();
        if (WaitForOperation() == mrCancel)
            RaiseCancel();
    }
    DeleteSession();
}

void coTellurActions::DeleteSession()
{
    if (!session_)
        return;
    // WaitFor comes before reset, so the object is not destroyed while its worker may still run.
    session_->Driver.Stop();
    session_->Terminate();
    session_->WaitFor();
    session_.reset();
    // The saved listener is attached only when an Ostra connection still exists, and it is
    // forgotten either way.
    if (TModemConnection* ostra = form_.Connection)
        ostra->AttachProgress(ostraListener_);
    ostraListener_ = nullptr;
}

// ---- Stop

void coTellurActions::LoggerStopExecute()
{
    TellurConnect();
    if (!session_)
        return;
    for (;;) {
        // The stop request is sent again on each retry.
        session_->StopLogging(false);
        const int result = WaitForOperation();
        if (result == mrOk) {
            PopupInformation(LoadStr(10136));
            break;
        }
        if (result == mrCancel) {
            RaiseCancel();
            break;
        }
        // A time-out gets its own question; any other failure appends the driver's error text.
        const QString question = TimedOut() ? LoadStr(10024) : LoadStr(10018) + ErrorText();
        if (PopupRetryCancel(question) != mrRetry)
            break;
    }
    TellurDisconnect();
}

// ---- Uploads

void coTellurActions::LoggerUploadNewExecute()
{
    UploadLoggerData(false);
}

void coTellurActions::LoggerUploadAllExecute()
{
    UploadLoggerData(true);
}

void coTellurActions::UploadLoggerData(bool all)
{
    TellurConnect();
    if (!session_)
        return;
    coTellur& logger = *session_;

    // The status gives the firmware number and the total and new counts that the request below
    // needs.
    logger.ReadLoggerStatus(false);
    int result = WaitForOperation();
    if (result == mrCancel) {
        RaiseCancel();
        TellurDisconnect();
        return;
    }
    if (result != mrOk) {
        const QString error = ErrorText();
        // An empty error text selects a general message, otherwise the driver's text is appended.
        const QString message = error.isEmpty() ? LoadStr(10026) : LoadStr(10021) + error;
        TellurDisconnect();
        PopupError(message);
        return;
    }

    sUploadRequest request;
    if (all) {
        TdlgUploadSelected& dialog = UploadSelectedDialog();
        if (dialog.Execute(logger.Version.FirmwareNumber, logger.Status.TotalCount, logger.Status.NewCount) != mrOk) {
            RaiseCancel();
            TellurDisconnect();
            return;
        }
        request = dialog.Request();
    } else {
        request.Mode = rmNewSetMark;
        request.ExpectedCount = logger.Status.NewCount;
    }
    // The request is copied into logger.Read before UploadMeasurements starts.
    logger.Read.ExpectedCount = request.ExpectedCount;
    logger.Read.From = request.From;
    logger.Read.To = request.To;
    logger.Read.MarkTime = request.MarkTime;

    // Saved whatever the outcome, and restored right after the wait.
    const int previousTimeout = dlgProgress ? dlgProgress->GetTimeoutMax() : 0;
    if (dlgProgress)
        dlgProgress->SetTimeoutMax(kUploadTimeout);
    logger.UploadMeasurements(request.Mode, form_.Config.LoggerMaxBaudRate);
    result = WaitForOperation();
    if (dlgProgress)
        dlgProgress->SetTimeoutMax(previousTimeout);
    if (result != mrOk) {
        UploadNotCompleted(result);
        return;
    }

    std::unique_ptr<coTellurACDFile> data1;
    std::unique_ptr<coTellurACDFile> data2;
    logger.TakeUploadedData(data1, data2);
    // count is the readings of the first window opened, or -1.
    const int count = OpenDataWindows(std::move(data1), std::move(data2), false);

    const QString error = ErrorText();
    // A failure text is still reported even after windows have opened.
    if (!error.isEmpty()) {
        TellurDisconnect();
        PopupError(LoadStr(10020) + error);
        return;
    }
    if (count < 0) {
        TellurDisconnect();
        PopupInformation(LoadStr(all ? 10129 : 10130));
        return;
    }
    // The count shown is only that of the first data set opened.
    const QString text = all ? LoadStr(10131) : QStringLiteral("There are %d new measurement(s) uploaded from the logger");
    TellurDisconnect();
    PopupInformation(WithNumber(text, count));
}

void coTellurActions::UploadNotCompleted(int result)
{
    QString message;
    // A cancel gets no failure text, only the note on what was kept.
    if (result == mrCancel)
        RaiseCancel();
    else
        message = TimedOut() ? LoadStr(10025) : LoadStr(10019) + ErrorText();

    // What the logger sent before the upload broke off is kept: in the modes that move the read
    // mark it could not be read again.
    std::unique_ptr<coTellurACDFile> data1;
    std::unique_ptr<coTellurACDFile> data2;
    TakeReadings(data1, data2);
    const int count = OpenDataWindows(std::move(data1), std::move(data2), true);
    if (count >= 0) {
        const QString kept = WithNumber(LoadStr(10301), count);
        // The failure and the note are joined with a blank line between them.
        message = message.isEmpty() ? kept : message + QStringLiteral("\r\n\r\n") + kept;
    }

    // After a cancel the connection closes before the message; after a failure the error shows
    // first.
    if (result == mrCancel) {
        TellurDisconnect();
        if (!message.isEmpty())
            PopupInformation(message);
        return;
    }
    PopupError(message);
    TellurDisconnect();
}

void coTellurActions::TakeReadings(std::unique_ptr<coTellurACDFile>& data1, std::unique_ptr<coTellurACDFile>& data2)
{
    coTellur& logger = *session_;
    if (logger.IsListRunning()) {
        logger.Driver.Cancel();
        // The wait is bounded by twice the reply time-out plus one second, e.g. a 5000 ms reply
        // time-out gives 11000 ms.
        const std::chrono::milliseconds limit(2 * logger.Driver.GetReplyTimeout() + 1000);
        logger.Dispatcher().runUntil([&logger] { return !logger.IsListRunning(); }, limit);
    }
    logger.TakeUploadedData(data1, data2);
}

int coTellurActions::OpenDataWindows(std::unique_ptr<coTellurACDFile> data1, std::unique_ptr<coTellurACDFile> data2,
                                     bool incomplete)
{
    int first = -1;
    for (std::unique_ptr<coTellurACDFile>* data : {&data1, &data2}) {
        if (Readings(*data) == 0)
            continue;
        // Only the first non-empty set fixes the count returned.
        if (first < 0)
            first = Readings(*data);
        const QString title = incomplete ? IncompleteDataWindowTitle(**data) : DataWindowTitle(**data);
        // The data window takes ownership of the data set.
        form_.CreateDataWindow(title, std::move(*data));
    }
    if (first >= 0)
        static_cast<ciDataWindowHost&>(form_).EnableSaveACDAs(true);
    return first;
}
