#include "comm/CommThread.h"

#include <utility>

coLineCommThread::coLineCommThread() : Driver(this), CancelNotify(this)
{
    // The port defaults of a logger connection: DTR and RTS on, no flow control, 9600 baud,
    // reads that end after 10 ms of quiet.
    Driver.SetHandshake(1);
    Driver.SetReadInterval(10);
    Driver.SetBaudRate(9600);
    Driver.SetInputQueueSize(65536);
    Driver.SetReadMode(1);
}

coLineCommThread::~coLineCommThread()
{
    SetProgress(nullptr);
    Terminate();
    WaitFor();
}

void coLineCommThread::Start()
{
    if (Thread.joinable() || Finished_.load())
        return;
    Thread = std::thread(&coLineCommThread::ThreadMain, this);
}

void coLineCommThread::Terminate()
{
    Terminated.store(true);
    Driver.RequestEnd();
}

int coLineCommThread::WaitFor()
{
    if (!Thread.joinable())
        return ReturnValue.load();
    Calls.runUntil([this] { return Finished_.load(); });
    Thread.join();
    return ReturnValue.load();
}

void coLineCommThread::ThreadMain()
{
    const int result = Execute();
    // A list that was posted but never ran still gets its end, so that nobody waits for it.
    const int code = result < 0 ? result : -result;
    const std::string reason = code != 0 ? coSerialLineDriver::ComposeErrorText(code, 0) : std::string();
    if (ciProgress::ListToken token = Driver.ClosePosting(reason)) {
        if (code != 0)
            Notify([token](ciProgress& p) { p.ListFailed(token); });
        else
            Notify([token](ciProgress& p) { p.ListCancelled(token); });
    }
    ReturnValue.store(result);
    Finished_.store(true);
    Calls.wake();
}

int coLineCommThread::Execute()
{
    Driver.SetReadMode(1);
    return Driver.Run();
}

void coLineCommThread::SetProgress(ciProgress* listener)
{
    if (Progress)
        Progress->SetNotification(nullptr);
    Progress = listener;
    if (Progress)
        Progress->SetNotification(&CancelNotify);
}

int coLineCommThread::PostCommandList(coSLDCmdList* list, ciProgress::ListToken* token)
{
    return Driver.PostCommandList(list, token);
}

// ---------------------------------------------------------------------------------------------
// Listener calls

template <typename Call>
void coLineCommThread::Notify(Call call)
{
    Calls.call([this, call] {
        if (Progress)
            call(*Progress);
    });
}

void coLineCommThread::NotifyFailed()
{
    Notify([](ciProgress& p) { p.Failed(); });
}

void coLineCommThread::NotifyCompleted()
{
    Notify([](ciProgress& p) { p.Completed(); });
}

void coLineCommThread::NotifyCancelled()
{
    Notify([](ciProgress& p) { p.Cancelled(); });
}

void coLineCommThread::NotifyStarted()
{
    Notify([](ciProgress& p) { p.Started(); });
}

void coLineCommThread::NotifyStep()
{
    Notify([](ciProgress& p) { p.Step(); });
}

void coLineCommThread::NotifyText()
{
    Notify([this](ciProgress& p) { p.SetText(Text.c_str()); });
}

void coLineCommThread::NotifyEnableCancel(bool enable)
{
    Notify([enable](ciProgress& p) { p.EnableCancel(enable); });
}

// ---------------------------------------------------------------------------------------------
// Hooks

int coLineCommThread::BeforeOpen()
{
    return 0;
}

// Sets the opened port up and ends the user's wait for the connection.
int coLineCommThread::AfterOpen(int openResult)
{
    // Closing the port that failed to open clears the driver's error; the reason is kept here.
    OpenOSError.store(openResult < 0 ? Driver.GetOSError() : 0);
    int r = openResult;
    if (r == 0)
        r = Driver.ApplySettings();
    if (r == 0)
        r = Driver.ApplyTimeouts();
    // Only what was received before is dropped: the last request of the connection before may
    // still be on its way to the logger.
    if (r == 0)
        r = Driver.PurgeRx();
    if (r != 0)
        NotifyFailed();
    else
        NotifyCompleted();
    return r;
}

int coLineCommThread::BeforeClose()
{
    return 0;
}

int coLineCommThread::AfterClose(int closeResult)
{
    return closeResult;
}

int coLineCommThread::OnError(int code)
{
    int r = Driver.LineDriverOnError(code);
    // A failed list has reported its failure already; the worker's end adds no second one.
    const bool reported = std::exchange(ListFailureReported, false);
    if (r < 0 && !reported)
        NotifyFailed();
    return r;
}

int coLineCommThread::OnIdle()
{
    return 0;
}

void coLineCommThread::ShowText(std::string& text)
{
    Text = text;
    NotifyText();
}

void coLineCommThread::Step(int index, int)
{
    if (index == 0)
        NotifyStarted();
    NotifyStep();
}

void coLineCommThread::Finished(int result)
{
    const ciProgress::ListToken token = Driver.RunningListToken();
    if (result < 0) {
        ListFailureReported = true;
        Notify([token](ciProgress& p) { p.ListFailed(token); });
    } else {
        Notify([token](ciProgress& p) { p.ListCompleted(token); });
    }
}

void coLineCommThread::Cancelled()
{
    const ciProgress::ListToken token = Driver.RunningListToken();
    Notify([token](ciProgress& p) { p.ListCancelled(token); });
}
