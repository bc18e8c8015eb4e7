// The worker thread: what its listener hears, on which thread, and how it ends.
#include "comm/CommThread.h"

#include "LineTestSupport.h"
#include "PtyPair.h"
#include "ReplyTimeouts.h"
#include "ScriptedPeer.h"
#include "Watchdog.h"
#include "support/ListenerRecorder.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

namespace {

using Answer = ScriptedPeer::Answer;
using Events = std::vector<std::string>;

// Every listener call; all of them must come on the thread that made the listener (the test's
// user-interface thread), which TearDown checks.
class RecordingListener : public coListenerRecorder {
public:
    // Every event list expected below begins with the SetNotification entries, so every listener
    // here sets this flag.
    RecordingListener() { recordNotifications = true; }
};

// Members are destroyed in reverse order: the worker thread goes first, detaching the listener
// while it still exists, and the peer's thread stops before the pty closes.
class Worker : public testing::Test {
protected:
    // SetUp only configures the driver; tests that need another port, handshake or wait change it
    // before Connect or Start.
    void SetUp() override
    {
        thread.Driver.SetPortName(pty.Path().c_str());
        thread.Driver.SetReplyTimeout(AnswerTimeoutMs);
        // Tests that must sit in a wait until a stop or shutdown raise this to an hour.
        thread.Driver.SetCommandWait(SilenceTimeoutMs);
    }
    // For a test whose peer never answers or whose line is held: the worker sits each time-out
    // out in full, and sees a cancel or stop only once its read has timed out.
    void UseSilenceTimeout() { thread.Driver.SetReplyTimeout(SilenceTimeoutMs); }
    // gtest evaluates the streamed message only when the expectation fails, so front() is never
    // taken on an empty vector.
    void TearDown() override { EXPECT_TRUE(listener.offThread.empty()) << listener.offThread.front(); }
    // Starts the worker and waits until the connect has been reported.
    void Connect()
    {
        // Attached before Start, so the listener hears the connect's SetNotification and
        // Completed.
        thread.SetProgress(&listener);
        thread.Start();
        // The worker's listener calls wait in the dispatcher until this thread drains them;
        // without DeliverUntil no event would arrive.
        DeliverUntil(thread, [&] { return listener.Has("Completed"); });
        // Take empties the record, so RunList's results begin with the list's own events.
        EXPECT_EQ(listener.Take(), (Events{"SetNotification", "Completed"}));
    }
    // Posts a list and waits until its end has been delivered; the events meanwhile.
    Events RunList(coSLDCmdList& list, ciProgress::ListToken* token = nullptr)
    {
        ciProgress::ListToken posted = 0;
        EXPECT_EQ(thread.PostCommandList(&list, &posted), 0);
        if (token)
            *token = posted;
        // Waits for the end carrying this list's token, so an end left over from an earlier list
        // cannot satisfy the wait.
        DeliverUntil(thread, [&] { return listener.Ended(posted); });
        // The newest end must name this list.
        EXPECT_EQ(listener.endTokens.back(), posted);
        return listener.Take();
    }
    int Finish()
    {
        // A worker that never ends becomes exit status 3 instead of a hang.
        Watchdog watch("worker end");
        thread.Terminate();
        // WaitFor returns the worker's result; 0 is a normal end.
        return thread.WaitFor();
    }

    PtyPair pty;
    ScriptedPeer peer{pty};
    RecordingListener listener;
    coLineCommThread thread;
};

TEST_F(Worker, LoggerPortDefaults)
{
    // Checked before Start, on the values SetUp leaves untouched.
    EXPECT_EQ(thread.Driver.GetHandshake(), 1);
    EXPECT_EQ(thread.Driver.GetBaudRate(), 9600);
    EXPECT_EQ(thread.Driver.GetReadMode(), 1);
    EXPECT_EQ(thread.Driver.GetTimeouts().ReadIntervalTimeout, 10u);
    EXPECT_EQ(thread.Driver.GetSettings().ByteSize, 8);
}

TEST_F(Worker, AListOfThreeCommandsReportsStartStepsAndCompletion)
{
    Connect();
    // One answer per request, consumed in the order the peer receives them.
    peer.Script({{"OK\r"}, {"OK\r"}, {"OK\r"}});
    ScriptedCommand a("A"), b("B"), c("C");
    coSLDCmdList list{&a, &b, &c};
    ciProgress::ListToken token = 0;
    const Events listEvents = RunList(list, &token);
    // One Step per command, between Started and ListCompleted.
    EXPECT_EQ(listEvents, (Events{"Started", "Step", "Step", "Step", "ListCompleted"}));
    EXPECT_FALSE(thread.IsListRunning());
    EXPECT_EQ(Finish(), 0);
    // By the time Finish returns, the worker has closed the port.
    EXPECT_TRUE(thread.Driver.IsClosed());
}

TEST_F(Worker, ACommandFailureIsReportedOnceAndTheNextListRuns)
{
    Connect();
    peer.Script({{"NO\r"}, {"OK\r"}});
    ScriptedCommand failing("1");
    // A cxCommandFailed thrown from ParseReply fails the list, and its text becomes the driver's
    // ErrorText.
    failing.onReply = [](std::string& line, int, bool&) -> int { throw coSerialLineDriver::cxCommandFailed("Refused: " + line); };
    coSLDCmdList list{&failing};
    ciProgress::ListToken first = 0, second = 0;
    const Events listEvents = RunList(list, &first);
    // Unlike the hang-up case below, a command that throws gets neither Started nor Step before
    // ListFailed.
    EXPECT_EQ(listEvents, (Events{"ListFailed"}));
    EXPECT_EQ(thread.Driver.ErrorText(), "Refused: NO");

    ScriptedCommand next("2");
    coSLDCmdList again{&next};
    const Events againEvents = RunList(again, &second);
    // The failure did not end the worker; it runs the next list normally.
    EXPECT_EQ(againEvents, (Events{"Started", "Step", "ListCompleted"}));
    // Each end names its own list, so a late end can't close the wait for a newer one.
    EXPECT_NE(first, second);
    EXPECT_EQ(Finish(), 0);
}

TEST_F(Worker, StatusTextsAndCancelSwitchingReachTheListener)
{
    Connect();
    peer.Script({{"LINE\r"}});
    class TextCommand : public ScriptedCommand {
    public:
        // Keeps the thread so that ParseReply, running on the worker, can switch Cancel off
        // through it.
        explicit TextCommand(coLineCommThread& owner) : ScriptedCommand("T"), owner_(owner) {}
        int ParseReply(std::string& line, int length, bool& resend) override
        {
            // A long reply switches Cancel off from the worker.
            owner_.NotifyEnableCancel(false);
            // The base call records the line and returns 0, so the command ends after LINE.
            return ScriptedCommand::ParseReply(line, length, resend);
        }
        int Prepare(coSerialLineDriver* driver, bool starting) override
        {
            std::string text = "Reading status";
            if (starting)
                driver->ShowText(text);
            return ScriptedCommand::Prepare(driver, starting);
        }

    private:
        coLineCommThread& owner_;
    } command(thread);
    coSLDCmdList list{&command};
    ciProgress::ListToken token = 0;
    const Events listEvents = RunList(list, &token);
    // Both the Prepare text and the cancel switch made during the command's run are heard before
    // Started and Step.
    EXPECT_EQ(listEvents, (Events{"text Reading status", "cancel off", "Started", "Step", "ListCompleted"}));
    EXPECT_EQ(Finish(), 0);
}

TEST_F(Worker, CancelThroughTheStoredNotificationEndsTheList)
{
    // With the short time-out, the WAIT command's reads end every 100 ms, and the cancel takes
    // effect after one of them.
    UseSilenceTimeout();
    Connect();
    // The connect's SetNotification left the notification that a dialog's Cancel button would
    // call.
    ASSERT_NE(listener.stored, nullptr);
    WaitingCommand waiting;
    ScriptedCommand never("NEVER");
    coSLDCmdList list{&waiting, &never};
    ciProgress::ListToken token = 0;
    ASSERT_EQ(thread.PostCommandList(&list, &token), 0);
    // The cancel must land while the worker reads the WAIT reply, not before the list has started.
    waiting.WaitUntilRequested();
    // The dialog's Cancel button.
    listener.stored->Notify();
    DeliverUntil(thread, [&] { return listener.Ended(token); });
    EXPECT_EQ(listener.Take(), (Events{"Started", "Step", "ListCancelled"}));
    EXPECT_EQ(listener.endTokens, (std::vector<ciProgress::ListToken>{token}));
    // The cancel ended the list before its second command was prepared.
    EXPECT_TRUE(never.Log().empty());
    EXPECT_EQ(Finish(), 0);
}

TEST_F(Worker, AMissingPortFailsAndTheWorkerReturnsMinus7)
{
    // Opening this path fails, so the connect fails.
    thread.Driver.SetPortName("/dev/tarvos-no-such-port");
    thread.SetProgress(&listener);
    // A list posted before the start never runs; it still gets its end.
    ScriptedCommand command("1");
    coSLDCmdList list{&command};
    ciProgress::ListToken token = 0;
    // A post before Start is accepted and waits.
    ASSERT_EQ(thread.PostCommandList(&list, &token), 0);
    thread.Start();
    {
        Watchdog watch("worker end");
        // The open failure comes back negated, -7 here, while the fatal list failures below make
        // WaitFor return the positive code.
        EXPECT_EQ(thread.WaitFor(), -seOpenFailed);
    }
    // The failed connect is reported as Failed, and the waiting list is ended with ListFailed
    // without running.
    EXPECT_EQ(listener.Take(), (Events{"SetNotification", "Failed", "ListFailed"}));
    EXPECT_EQ(listener.endTokens, (std::vector<ciProgress::ListToken>{token}));
    EXPECT_EQ(thread.Driver.ErrorText(), "Internal Error 7:0");
    EXPECT_TRUE(command.Log().empty());
    // Once the worker has ended, no list is accepted.
    EXPECT_EQ(thread.PostCommandList(&list), -sePostFailed);
}

TEST_F(Worker, AFatalWriteFailureIsReportedOnceAndEndsTheWorker)
{
    // With handshake 3, the stopped line below holds the worker's request until writing it fails.
    thread.Driver.SetHandshake(3);
    UseSilenceTimeout();
    Connect();
    // Stopped only after Connect, so the worker has already set the port up.
    pty.StopOutput();
    ScriptedCommand command("HELD"), never("NEVER");
    coSLDCmdList list{&command, &never};
    ciProgress::ListToken token = 0;
    const Events listEvents = RunList(list, &token);
    EXPECT_EQ(listEvents, (Events{"ListFailed"}));
    {
        Watchdog watch("worker end");
        // A fatal write failure ends the worker with the positive code.
        EXPECT_EQ(thread.WaitFor(), seRequestNotWritten);
    }
    // The failure reaches the listener once, as ListFailed.
    EXPECT_TRUE(listener.Take().empty()) << "the worker's end must not report the failure again";
    EXPECT_EQ(thread.Driver.ErrorText(), "Internal Error 103:0");
    EXPECT_TRUE(thread.Driver.IsClosed());
    EXPECT_EQ(thread.PostCommandList(&list), -sePostFailed);
}

TEST_F(Worker, AHangUpDuringAListEndsTheWorkerWithTheReadFailure)
{
    Connect();
    // The peer hangs up on the first request instead of answering.
    peer.Script({{"", true}});
    ScriptedCommand command("1");
    // The command keeps reading, so only the hang-up ends it.
    command.onReply = [](std::string&, int, bool&) { return 1; };
    coSLDCmdList list{&command};
    ciProgress::ListToken token = 0;
    const Events listEvents = RunList(list, &token);
    // Here Started and Step come before ListFailed, unlike the thrown command failure.
    EXPECT_EQ(listEvents, (Events{"Started", "Step", "ListFailed"}));
    Watchdog watch("worker end");
    EXPECT_EQ(thread.WaitFor(), seReadFailed);
    EXPECT_TRUE(listener.Take().empty());
}

TEST_F(Worker, ShutdownWhileTheWorkerWaitsInAListenerCall)
{
    // Nobody delivers the worker's calls: it blocks in the connect's Completed, before its loop.
    thread.Driver.SetCommandWait(3600 * 1000);
    thread.SetProgress(&listener);
    thread.Start();
    Watchdog watch("shutdown of a worker blocked in a listener call");
    thread.Terminate();
    EXPECT_EQ(thread.WaitFor(), 0);
    EXPECT_EQ(listener.Take(), (Events{"SetNotification", "Completed"}));
}

TEST_F(Worker, StopWakesAWorkerWaitingForAList)
{
    // With an hour-long wait, only Stop can wake the idle worker before the watchdog's 30 s limit.
    thread.Driver.SetCommandWait(3600 * 1000);
    Connect();
    Watchdog watch("stop of an idle worker");
    // Stop on the driver, not Terminate on the thread, ends the worker with 0 and closes the port.
    thread.Driver.Stop();
    EXPECT_EQ(thread.WaitFor(), 0);
    EXPECT_TRUE(thread.Driver.IsClosed());
}

TEST_F(Worker, ShutdownDuringAListCancelsIt)
{
    UseSilenceTimeout();
    Connect();
    WaitingCommand waiting;
    coSLDCmdList list{&waiting};
    ciProgress::ListToken token = 0;
    ASSERT_EQ(thread.PostCommandList(&list, &token), 0);
    // Shutting down while WAIT is being read ends the list cancelled; its end is recorded by the
    // time Finish returns, without a DeliverUntil.
    waiting.WaitUntilRequested();
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(listener.Take(), (Events{"Started", "Step", "ListCancelled"}));
    EXPECT_EQ(listener.endTokens, (std::vector<ciProgress::ListToken>{token}));
}

TEST_F(Worker, ListenersAreAttachedDetachedAndReplaced)
{
    // No worker is started: attaching and detaching run on this thread, and Take sees the calls at
    // once.
    RecordingListener other;
    thread.SetProgress(&listener);
    thread.SetProgress(&other);
    // Replacing a listener tells the old one SetNotification none and gives the new one
    // SetNotification.
    EXPECT_EQ(listener.Take(), (Events{"SetNotification", "SetNotification none"}));
    EXPECT_EQ(other.Take(), (Events{"SetNotification"}));
    ASSERT_NE(other.stored, nullptr);
    other.stored->Notify();
    // Notifying through the stored notification raises the driver's cancel flag even though no
    // worker is running.
    EXPECT_TRUE(thread.Driver.IsCancelRequested());
    thread.SetProgress(nullptr);
    EXPECT_EQ(other.Take(), (Events{"SetNotification none"}));
    // Destroying the thread detaches its listener too.
    {
        coLineCommThread temporary;
        // The temporary thread's destructor detaches the listener at the end of this block.
        temporary.SetProgress(&listener);
    }
    EXPECT_EQ(listener.Take(), (Events{"SetNotification", "SetNotification none"}));
}

TEST_F(Worker, WithoutListenerCallsAreDroppedAndALateListenerHearsWhatFollows)
{
    thread.Start();
    peer.Script({{"OK\r"}, {"OK\r"}});
    ScriptedCommand first("1");
    coSLDCmdList list{&first};
    ASSERT_EQ(thread.PostCommandList(&list), 0);
    // Connect Completed, Started, Step, ListCompleted: run, and dropped.
    {
        Watchdog watch("delivery without listener");
        // drain returns how many calls it ran; the four calls expected here run but reach no
        // listener.
        for (int delivered = 0; delivered < 4;) {
            delivered += thread.Dispatcher().drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    EXPECT_EQ(first.Log(), (Events{"prepare", "request", "line OK", "done"}));

    thread.SetProgress(&listener);
    // Clears the SetNotification from attaching, so RunList returns only the list's events.
    listener.Take();
    ScriptedCommand second("2");
    coSLDCmdList next{&second};
    ciProgress::ListToken token = 0;
    const Events nextEvents = RunList(next, &token);
    EXPECT_EQ(nextEvents, (Events{"Started", "Step", "ListCompleted"}));
    EXPECT_EQ(Finish(), 0);
}

TEST_F(Worker, AListPostedWhileOneRunsIsRefused)
{
    UseSilenceTimeout();
    Connect();
    WaitingCommand waiting;
    coSLDCmdList list{&waiting};
    ASSERT_EQ(thread.PostCommandList(&list), 0);
    EXPECT_TRUE(thread.IsListRunning());
    // The worker is still reading the WAIT reply, so the second post is refused; Finish then
    // cancels the list.
    EXPECT_EQ(thread.PostCommandList(&list), -sePostFailed);
    EXPECT_EQ(Finish(), 0);
}

TEST_F(Worker, TheQtEventLoopDeliversTheCalls)
{
    int argc = 1;
    char name[] = "comm_tests";
    char* argv[] = {name, nullptr};
    // A QCoreApplication must exist for processEvents; the worker's calls then reach the listener
    // through Qt's loop without drain.
    QCoreApplication app(argc, argv);
    thread.SetProgress(&listener);
    thread.Start();
    {
        Watchdog watch("event loop delivery");
        while (!listener.Has("Completed"))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    EXPECT_EQ(Finish(), 0);
}

} // namespace
