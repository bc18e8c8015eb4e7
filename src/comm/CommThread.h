// The worker thread of a logger connection: runs the line driver on a thread of its own and
// reports to a progress listener on the user-interface thread.
//
// Life of a worker: constructed (not running) on the user-interface thread -> configured (port
// name, listener, handshake, queue size) -> Start: the worker opens the port and reports the
// outcome -> lists are posted and run -> Terminate (or Driver.Stop) -> WaitFor, which keeps
// delivering the worker's listener calls while it waits -> deleted. Every listener call of the
// worker runs on the user-interface thread while the worker waits for it.
//
// A class that derives from this one must call Terminate() and WaitFor() at the start of its own
// destructor when its hooks touch its own members; the destructor here does the same for the
// members of this class.
#pragma once

#include "comm/Progress.h"
#include "comm/Serialdriver.h"
#include "comm/UiDispatcher.h"

#include <atomic>
#include <string>
#include <thread>

class coLineCommThread {
public:
    // The line driver, whose hooks are the thread's hooks.
    class coCommDriver : public coSerialLineDriver {
    public:
        explicit coCommDriver(coLineCommThread* owner) : Owner(owner) {}

        int OnIdle() override { return Owner->OnIdle(); }
        void ShowText(std::string& text) override { Owner->ShowText(text); }
        void Step(int index, int detail) override { Owner->Step(index, detail); }
        void Cancelled() override { Owner->Cancelled(); }
        void Finished(int result) override { Owner->Finished(result); }

        // The line driver's own OnError, for the thread's hook.
        int LineDriverOnError(int code) { return coSerialLineDriver::OnError(code); }

    protected:
        int BeforeOpen() override { return Owner->BeforeOpen(); }
        int AfterOpen(int openResult) override { return Owner->AfterOpen(openResult); }
        int BeforeClose() override { return Owner->BeforeClose(); }
        int AfterClose(int closeResult) override { return Owner->AfterClose(closeResult); }
        int OnError(int code) override { return Owner->OnError(code); }

    private:
        coLineCommThread* Owner;
    };

    // The notification the listener calls when the user presses Cancel.
    class coCancelNotify : public ciProgress::ciNotification {
    public:
        explicit coCancelNotify(coLineCommThread* owner) : Owner(owner) {}
        void Notify() override { Owner->Driver.Cancel(); }

    private:
        coLineCommThread* Owner;
    };

    coLineCommThread();
    virtual ~coLineCommThread();
    coLineCommThread(const coLineCommThread&) = delete;
    coLineCommThread& operator=(const coLineCommThread&) = delete;

    // User-interface thread. Starts the worker (once).
    void Start();
    // Any thread. Asks the worker to end: stops the driver and wakes its wait for a list; unlike
    // a plain Driver.Stop this also holds when the worker has not reached its loop yet.
    void Terminate();
    bool IsTerminated() const { return Terminated.load(); }
    // User-interface thread. Waits for the worker's end, running its listener calls meanwhile;
    // the return value. A worker that was never started returns at once.
    int WaitFor();
    bool IsFinished() const { return Finished_.load(); }
    // -7 when the port did not open, another negative code when setting it up failed, else the
    // code that stopped the worker (0 after Stop or Terminate).
    int GetReturnValue() const { return ReturnValue.load(); }
    // The system's error number of a port that did not open (0 when it opened, or before).
    int GetOpenOSError() const { return OpenOSError.load(); }

    // User-interface thread. The old listener is told SetNotification (none), the new one
    // SetNotification with this thread's cancel notification.
    void SetProgress(ciProgress* listener);
    ciProgress* GetProgress() const { return Progress; }
    // User-interface thread. 0, or -101 when a list is still running or the worker has ended;
    // token (optional) receives the list's token, which its end carries.
    int PostCommandList(coSLDCmdList* list, ciProgress::ListToken* token = nullptr);
    bool IsListRunning() const { return Driver.IsListRunning(); }

    // Worker thread: switches the listener's Cancel button (a command calls this during a long
    // reply); like every listener call it runs on the user-interface thread.
    void NotifyEnableCancel(bool enable);

    UiDispatcher& Dispatcher() { return Calls; }

    coCommDriver Driver;

protected:
    // Worker thread: the thread's body; its result is the return value.
    virtual int Execute();

    // Hooks of the driver, on the worker thread.
    virtual int BeforeOpen();
    virtual int AfterOpen(int openResult);
    virtual int BeforeClose();
    virtual int AfterClose(int closeResult);
    virtual int OnError(int code);
    virtual int OnIdle();
    virtual void ShowText(std::string& text);
    virtual void Step(int index, int detail);
    virtual void Finished(int result);
    virtual void Cancelled();

    // Listener calls, run on the user-interface thread while the worker waits; skipped when no
    // listener is attached at the time they run.
    void NotifyFailed();
    void NotifyCompleted();
    void NotifyCancelled();
    void NotifyStarted();
    void NotifyStep();
    void NotifyText();

private:
    void ThreadMain();
    template <typename Call>
    void Notify(Call call);

    ciProgress* Progress = nullptr;   // user-interface thread only
    std::string Text;
    coCancelNotify CancelNotify;
    // The failure of the list that ended last was reported already (worker thread only).
    bool ListFailureReported = false;
    UiDispatcher Calls;
    std::thread Thread;
    std::atomic<bool> Terminated{false};
    std::atomic<bool> Finished_{false};
    std::atomic<int> ReturnValue{0};
    std::atomic<int> OpenOSError{0};
};
