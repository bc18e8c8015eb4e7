// The main window's progress listener between a real logger worker on a pseudo-terminal and the
// progress dialog: the worker's reports reach the dialog while it waits, Cancel goes back to the
// worker through its notification, and a late end of an earlier list never ends the current wait.
#include "controls/ProgressListener.h"
#include "comm/CommThread.h"
#include "controls/Progress.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <future>
#include <string>
#include <thread>

namespace {

// The ticks of the dialog's time-out never come: only the worker ends a wait here.
class NoTicks : public ciTickSource {
public:
    void Start(std::function<void()>) override { active_ = true; }
    void Stop() override { active_ = false; }
    bool IsActive() const override { return active_; }

private:
    bool active_ = false;
};

class PseudoTerminal {
public:
    PseudoTerminal()
    {
        EXPECT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
        path_ = ttyname(slave_);
    }
    ~PseudoTerminal()
    {
        close(master_);
        close(slave_);
    }
    const std::string& Path() const { return path_; }
    // The device's side: reads one request up to its carriage return and answers it.
    void Answer(const std::string& reply)
    {
        char byte = 0;
        while (read(master_, &byte, 1) == 1 && byte != '\r') {
        }
        EXPECT_EQ(write(master_, reply.data(), reply.size()), ssize_t(reply.size()));
    }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};

// Sends its request and is done with the first reply line, or, when waiting, never.
class RequestCommand : public coSLDCmdList::ciCommand {
public:
    explicit RequestCommand(bool waiting) : waiting_(waiting) {}
    int BuildRequest(std::string& request, bool&) override
    {
        request = "PING\r";
        Requested = true;
        return 1;
    }
    int ParseReply(std::string&, int length, bool&) override { return waiting_ || length <= 0 ? 1 : 0; }
    std::atomic<bool> Requested{false};

private:
    bool waiting_;
};

// Runs one wait; act runs inside it. A wait that nobody ends is ended with 99 after a minute so
// that a fault fails the test instead of hanging it.
int Wait(TdlgProgress& dialog, const std::function<void()>& act = {})
{
    QTimer::singleShot(0, &dialog, [&] {
        if (act)
            act();
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &dialog, [&] { dialog.SetModalResult(99); });
    guard.start(60000);
    return dialog.exec();
}

class ProgressListener : public testing::Test {
protected:
    ProgressListener()
    {
        dialog.SetTickSource(std::make_unique<NoTicks>());
        worker.Driver.SetPortName(pty.Path().c_str());
        worker.Driver.SetReplyTimeout(100);
        worker.Driver.SetCommandWait(100);
    }
    ~ProgressListener() override
    {
        worker.Terminate();
        worker.WaitFor();
    }

    TdlgProgress dialog;
    TdlgProgress* dialogPointer = &dialog;
    coProgress progress{dialogPointer};
    PseudoTerminal pty;
    coLineCommThread worker;
};

TEST_F(ProgressListener, WorkerReportsReachTheWaitingDialog)
{
    // The second list's reply waits for the late reports below, however slow the machine.
    worker.Driver.SetReplyTimeout(30000);
    worker.SetProgress(&progress);
    EXPECT_NE(dialog.CancelNotification(), nullptr) << "the worker's notification is stored";
    worker.Start();
    EXPECT_EQ(Wait(dialog), mrOk) << "the port opened";

    progress.SetText("Reading measurement 1 of 2 \xB5");
    EXPECT_EQ(dialog.Caption(), QString::fromUtf8("Reading measurement 1 of 2 \u00b5"));
    progress.SetTotal(3);
    progress.Started();

    RequestCommand first(false);
    coSLDCmdList firstList{&first};
    std::thread device([&] { pty.Answer("OK\r"); });
    EXPECT_EQ(Wait(dialog, [&] { ASSERT_EQ(progress.PostList(worker, &firstList), 0); }), mrOk);
    device.join();
    EXPECT_EQ(dialog.GetProgressPosition(), 1) << "one step for the one command";

    RequestCommand command(false);
    coSLDCmdList list{&command};
    // The device answers only once the late reports have reached the dialog: an answer before them
    // would end the wait, and the late thread would then wait for a dialog that no longer runs.
    std::promise<void> lateReported;
    device = std::thread([&, reported = lateReported.get_future()] {
        reported.wait();
        pty.Answer("OK\r");
    });
    bool waitingAfterStaleEnd = false;
    bool cancelAfterWorkerCall = true;
    std::thread late;
    const int result = Wait(dialog, [&] {
        ASSERT_EQ(progress.PostList(worker, &list), 0);
        // Reports from another thread than the worker's own lists: an end of an earlier list and
        // the read command's switch of Cancel, handed over like every worker report.
        late = std::thread([&] {
            worker.Dispatcher().call([&] {
                progress.ListCompleted(1);
                waitingAfterStaleEnd = dialog.IsWaiting();
                progress.EnableCancel(false);
                cancelAfterWorkerCall = dialog.IsCancelEnabled();
                progress.EnableCancel(true);
                lateReported.set_value();
            });
        });
    });
    late.join();
    device.join();
    EXPECT_EQ(result, mrOk);
    EXPECT_TRUE(waitingAfterStaleEnd) << "a late end of an earlier list leaves the wait running";
    EXPECT_FALSE(cancelAfterWorkerCall);
    EXPECT_EQ(dialog.GetProgressPosition(), 1) << "the list's start set the bar back to 0";
    EXPECT_EQ(dialog.GetTimeoutPosition(), 0);
}

TEST_F(ProgressListener, CancelGoesToTheWorkerWhichEndsTheWait)
{
    worker.SetProgress(&progress);
    worker.Start();
    ASSERT_EQ(Wait(dialog), mrOk);

    RequestCommand command(true);
    coSLDCmdList list{&command};
    QTimer clicker;
    const int result = Wait(dialog, [&] {
        ASSERT_EQ(progress.PostList(worker, &list), 0);
        // Cancel once the worker reads the reply that never comes.
        QObject::connect(&clicker, &QTimer::timeout, &dialog, [&] {
            if (!command.Requested)
                return;
            clicker.stop();
            dialog.findChild<QPushButton*>("btnCancel")->click();
            EXPECT_TRUE(dialog.IsWaiting()) << "with a notification Cancel only asks the worker";
        });
        clicker.start(1);
    });
    EXPECT_EQ(result, mrCancel);
}

TEST_F(ProgressListener, AListPostedElsewhereEndsTheWaitOnceExpected)
{
    worker.SetProgress(&progress);
    worker.Start();
    ASSERT_EQ(Wait(dialog), mrOk);

    RequestCommand command(false);
    coSLDCmdList list{&command};
    std::thread device([&] { pty.Answer("OK\r"); });
    bool waitingAfterOtherEnd = false;
    const int result = Wait(dialog, [&] {
        ciProgress::ListToken token = 0;
        ASSERT_EQ(worker.PostCommandList(&list, &token), 0);
        progress.ExpectList(token);
        progress.ListCompleted(token + 1);
        waitingAfterOtherEnd = dialog.IsWaiting();
    });
    device.join();
    EXPECT_EQ(result, mrOk);
    EXPECT_TRUE(waitingAfterOtherEnd) << "the end of another list leaves the wait running";
}

} // namespace
