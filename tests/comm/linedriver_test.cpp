// The line driver: reply lines, and the command executor run against a scripted peer.
#include "comm/Serialdriver.h"

#include "LineTestSupport.h"
#include "PtyPair.h"
#include "ReplyTimeouts.h"
#include "ScriptedPeer.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <thread>

namespace {

using Answer = ScriptedPeer::Answer;

// ---------------------------------------------------------------------------------------------
// ReadLine

struct LineReader {
    // Opens the slave directly with no worker thread; each set-up step must return 0.
    explicit LineReader(PtyPair& pty)
    {
        driver.SetPortName(pty.Path().c_str());
        driver.SetHandshake(1);
        driver.SetReadMode(1);
        EXPECT_EQ(driver.Open(), 0);
        EXPECT_EQ(driver.ApplySettings(), 0);
        EXPECT_EQ(driver.ApplyTimeouts(), 0);
    }
    // The next reader result other than 0 (no complete line yet).
    int Next()
    {
        int r = 0;
        // ReadLine returns 0 while no line is complete, the line's length when one is, and a
        // negative code on time-out or failure; up to 50 tries skip the zeros.
        for (int i = 0; i < 50 && r == 0; ++i)
            r = driver.ReadLine(AnswerTimeoutMs);
        return r;
    }
    coSerialLineDriver driver;
};

TEST(ReadLine, LinesEndAtCarriageReturnsAndLineFeedsAfterThemAreDropped)
{
    struct Case {
        const char* what;
        std::vector<std::string> chunks;   // written one after the other, each after the
                                           // lines of the chunk before were read
        std::vector<std::vector<std::string>> lines;  // lines expected after each chunk
    };
    // Each chunk is written only after the previous chunk's lines were read, which fixes where a
    // read splits the input: "OK\r" then "\nBUSY\r" gives OK, then BUSY, because the line feed
    // right after the carriage return is dropped even in the next read.
    const Case cases[] = {
        {"two lines in one read", {"OK\r\nBUSY\r\n"}, {{"OK", "BUSY"}}},
        {"line feed split off into the next read", {"OK\r", "\nBUSY\r"}, {{"OK"}, {"BUSY"}}},
        {"carriage return split off", {"OK", "\r\nNEXT\r"}, {{}, {"OK", "NEXT"}}},
        {"line feed inside a line stays", {"A\nB\r", "X\rC\nD\r"}, {{"A\nB"}, {"X", "C\nD"}}},
        {"line feed before the first line stays", {"\nLF\r"}, {{"\nLF"}}},
        {"only the line feed right after the carriage return goes", {"A\r\n\nB\r"}, {{"A", "\nB"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh pty and reader per case, so no leftover byte reaches the next case.
        PtyPair pty;
        LineReader reader(pty);
        for (size_t i = 0; i < c.chunks.size(); ++i) {
            pty.Write(c.chunks[i]);
            for (const std::string& expected : c.lines[i]) {
                int r = reader.Next();
                EXPECT_EQ(r, static_cast<int>(expected.size()));
                EXPECT_EQ(reader.driver.GetLine(), expected);
            }
            // A chunk that completes no line must make one read return 0.
            if (c.lines[i].empty()) {
                EXPECT_EQ(reader.driver.ReadLine(AnswerTimeoutMs), 0);
            }
        }
        // After the last chunk nothing is left, so the next read times out with -5.
        EXPECT_EQ(reader.driver.ReadLine(SilenceTimeoutMs), -5);
    }
}

TEST(ReadLine, EmptyLinesAreFoundWithoutReading)
{
    PtyPair pty;
    LineReader reader(pty);
    // Two empty lines, then OK.
    pty.Write("\r\rOK\r");
    // Read everything first, so that the later calls can only be served from the buffer.
    EXPECT_EQ(reader.driver.ReadLine(2000), 0);
    EXPECT_EQ(reader.driver.GetLine(), "");
    // Any call that reads from now on meets the hang-up, so the next two results can only come
    // from the buffer.
    pty.HangUp();
    EXPECT_EQ(reader.driver.ReadLine(2000), 0);
    EXPECT_EQ(reader.driver.GetLine(), "");
    EXPECT_EQ(reader.driver.ReadLine(2000), 2);
    EXPECT_EQ(reader.driver.GetLine(), "OK");
    // Now the buffer is empty, and the next call reads and meets the hang-up.
    EXPECT_EQ(reader.driver.ReadLine(2000), -seReadFailed);
}

TEST(ReadLine, AFullBufferWithoutCarriageReturnIsOneLine)
{
    PtyPair pty;
    LineReader reader(pty);
    // RxBufferSize bytes with no carriage return come back as one line of exactly that length; the
    // bytes after it form the next line.
    const std::string full(coSerialLineDriver::RxBufferSize, 'x');
    pty.Write(full + "tail\r");
    EXPECT_EQ(reader.Next(), coSerialLineDriver::RxBufferSize);
    EXPECT_EQ(reader.driver.GetLine(), full);
    EXPECT_EQ(reader.Next(), 4);
    EXPECT_EQ(reader.driver.GetLine(), "tail");
}

// ---------------------------------------------------------------------------------------------
// The executor

// A line driver whose hooks are recorded; the run loop runs on a thread of its own.
class RecordingDriver : public coSerialLineDriver {
public:
    // Every hook runs on the worker thread and is recorded under the mutex, so the test thread can
    // read the log while the worker runs.
    void ShowText(std::string& text) override { Record("text " + text); }
    void Step(int index, int detail) override { Record("step " + std::to_string(index) + " " + std::to_string(detail)); }
    void Cancelled() override { End("cancelled"); }
    void Finished(int result) override { End("finished " + std::to_string(result)); }

    std::vector<std::string> Log()
    {
        std::lock_guard lock(mutex_);
        return log_;
    }
    // Waits until `count` lists have ended; false when the watchdog limit passes first.
    void WaitForEnds(int count)
    {
        Watchdog watch("list end");
        std::unique_lock lock(mutex_);
        // ends_ is a running total, so a caller passes the number of lists ended so far plus one.
        ended_.wait(lock, [&] { return ends_ >= count; });
    }

private:
    void Record(std::string entry)
    {
        std::lock_guard lock(mutex_);
        log_.push_back(std::move(entry));
    }
    void End(std::string entry)
    {
        {
            std::lock_guard lock(mutex_);
            log_.push_back(std::move(entry));
            ++ends_;
        }
        // Notified after the lock is released, so the woken waiter does not block on it at once.
        ended_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable ended_;
    std::vector<std::string> log_;
    int ends_ = 0;
};

class Executor : public testing::Test {
protected:
    void Start(int handshake = 1)
    {
        driver.SetPortName(pty.Path().c_str());
        driver.SetHandshake(handshake);
        driver.SetReadMode(1);
        driver.SetReplyTimeout(AnswerTimeoutMs);
        driver.SetCommandWait(SilenceTimeoutMs);
        // The run loop gets a thread of its own; runResult is written there and read only after
        // join.
        worker = std::thread([this] { runResult = driver.Run(); });
    }
    // For a test whose peer never answers or whose line is held: the worker sits each time-out
    // out in full, and sees a cancel or stop only once its read has timed out.
    void UseSilenceTimeout() { driver.SetReplyTimeout(SilenceTimeoutMs); }
    // Posts a list and waits for its end; the driver's log from the post on.
    std::vector<std::string> RunList(coSLDCmdList& list)
    {
        // Remembers the log size, so only entries from this list are returned.
        const size_t before = driver.Log().size();
        EXPECT_EQ(driver.PostCommandList(&list), 0);
        // lists counts every list ended in the test, since WaitForEnds takes a total.
        driver.WaitForEnds(++lists);
        std::vector<std::string> log = driver.Log();
        return {log.begin() + static_cast<long>(before), log.end()};
    }
    // Waits for the worker's end; its run result.
    int Join()
    {
        Watchdog watch("worker end");
        worker.join();
        return runResult;
    }
    void TearDown() override
    {
        // A test that already joined leaves the worker unjoinable; otherwise Stop ends the run
        // loop so the join cannot hang.
        if (worker.joinable()) {
            driver.Stop();
            Join();
        }
    }

    // The peer is built after the pty it serves and destroyed before it; the worker is joined in
    // TearDown, before the driver goes.
    PtyPair pty;
    ScriptedPeer peer{pty};
    RecordingDriver driver;
    std::thread worker;
    int runResult = -1;
    int lists = 0;
};

TEST_F(Executor, AnEmptyListFinishesAtOnce)
{
    Start();
    coSLDCmdList empty;
    // An empty list finishes with 0 and no step.
    EXPECT_EQ(RunList(empty), (std::vector<std::string>{"finished 0"}));
    // A null list is accepted too and also finishes with 0.
    EXPECT_EQ(driver.PostCommandList(nullptr), 0);
    driver.WaitForEnds(++lists);
    EXPECT_EQ(driver.Log().back(), "finished 0");
    EXPECT_EQ(driver.ErrorText(), "");
}

TEST_F(Executor, CommandsRunInOrderEachWithItsReply)
{
    Start();
    // The line feed after each carriage return is dropped, so the commands see the replies without
    // it.
    peer.Script({{"A-OK\r\n"}, {"B-OK\r\n"}, {"C-OK\r\n"}});
    ScriptedCommand a("A"), b("B"), c("C");
    coSLDCmdList list{&a, &b, &c};
    // One step per command, numbered from 0, each with detail -1.
    EXPECT_EQ(RunList(list), (std::vector<std::string>{"step 0 -1", "step 1 -1", "step 2 -1", "finished 0"}));
    EXPECT_EQ(peer.Requests(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(a.Log(), (std::vector<std::string>{"prepare", "request", "line A-OK", "done"}));
    EXPECT_EQ(c.Log(), (std::vector<std::string>{"prepare", "request", "line C-OK", "done"}));
    // The driver still holds the list after it has ended.
    EXPECT_EQ(driver.GetCommandList(), &list);
}

TEST_F(Executor, ACommandWithoutReplyEndsOnceItsRequestIsWritten)
{
    Start();
    // An expected-reply count of 0 from BuildRequest means no reply is read for Q, so its log has
    // no line.
    ScriptedCommand quiet("Q", 0), after("AFTER");
    // The empty first answer keeps the peer silent for Q; AFTER gets OK.
    peer.Script({{}, {"OK\r"}});
    coSLDCmdList list{&quiet, &after};
    EXPECT_EQ(RunList(list), (std::vector<std::string>{"step 0 -1", "step 1 -1", "finished 0"}));
    EXPECT_EQ(quiet.Log(), (std::vector<std::string>{"prepare", "request", "done"}));
    EXPECT_EQ(peer.Requests(), (std::vector<std::string>{"Q", "AFTER"}));
}

TEST_F(Executor, ResendWritesTheRequestAgain)
{
    Start();
    peer.Script({{"BUSY\r"}, {"OK\r"}});
    ScriptedCommand command("REQ");
    // Setting resend and returning 1 makes the driver build and write the request again; the OK to
    // the second request returns 0.
    command.onReply = [](std::string& line, int, bool& resend) {
        resend = line == "BUSY";
        return resend ? 1 : 0;
    };
    coSLDCmdList list{&command};
    RunList(list);
    EXPECT_EQ(peer.Requests(), (std::vector<std::string>{"REQ", "REQ"}));
    EXPECT_EQ(command.Log(), (std::vector<std::string>{"prepare", "request", "line BUSY", "request", "line OK", "done"}));
}

TEST_F(Executor, AReplyTimeOutIsHandedToTheCommandAsLengthMinusFive)
{
    Start();
    UseSilenceTimeout();
    // The first request gets no answer; the command asks again after the second time-out.
    peer.Script({{}, {"OK\r"}});
    ScriptedCommand command("REQ");
    int timeouts = 0;
    // The command owns the resend flag: it clears it again itself. The request sent again is
    // answered: its reply is waited for as long as any answer.
    command.onReply = [&](std::string&, int length, bool& resend) {
        // First time-out: length -5, timeouts 1, no resend, keep reading; second time-out:
        // timeouts 2, resend; the request is written again, the peer answers OK and length 2
        // returns 0, so the lengths are -5, -5, 2.
        resend = length < 0 && ++timeouts == 2;
        if (resend)
            driver.SetReplyTimeout(AnswerTimeoutMs);
        return length > 0 ? 0 : 1;
    };
    coSLDCmdList list{&command};
    EXPECT_EQ(RunList(list).back(), "finished 0");
    EXPECT_EQ(command.Lengths(), (std::vector<int>{-5, -5, 2}));
    EXPECT_EQ(peer.Requests().size(), 2u);
}

TEST_F(Executor, EmptyLinesReachNoCommand)
{
    Start();
    // The carriage returns make two empty lines, and the second one's line feed is dropped;
    // neither reaches ParseReply, and ReadUntil ends at OK.
    peer.Script({{"\r\r\nOK\r\n"}});
    ScriptedCommand command("REQ");
    command.onReply = ReadUntil("OK");
    coSLDCmdList list{&command};
    RunList(list);
    EXPECT_EQ(command.Log(), (std::vector<std::string>{"prepare", "request", "line OK", "done"}));
}

TEST_F(Executor, StaleBytesNeverReachTheNextCommand)
{
    Start();
    // The first reply carries an extra line; the second command must see only its own reply.
    peer.Script({{"ONE\rSTALE\r"}, {"TWO\r"}});
    ScriptedCommand first("1"), second("2");
    coSLDCmdList list{&first, &second};
    RunList(list);
    EXPECT_EQ(second.Log(), (std::vector<std::string>{"prepare", "request", "line TWO", "done"}));
}

TEST_F(Executor, CancelBetweenCommandsEndsTheListCancelled)
{
    Start();
    peer.Script({{"OK\r"}, {"OK\r"}});
    ScriptedCommand first("1"), second("2");
    // The cancel is raised in the first command's closing Prepare, after its reply.
    first.onPrepare = [](coSerialLineDriver* d, bool starting) {
        if (!starting)
            d->Cancel();
        return 0;
    };
    coSLDCmdList list{&first, &second};
    EXPECT_EQ(RunList(list), (std::vector<std::string>{"step 0 -1", "cancelled"}));
    EXPECT_TRUE(second.Log().empty());
    // A cancel is not an error: ErrorText stays empty.
    EXPECT_EQ(driver.ErrorText(), "");

    // The worker stays ready, and the next list is not cancelled by the old flag.
    ScriptedCommand third("3");
    coSLDCmdList next{&third};
    // The cancel flag was cleared for the new list, which finishes normally.
    EXPECT_EQ(RunList(next).back(), "finished 0");
}

TEST_F(Executor, CancelDuringAReadEndsTheListAfterThatRead)
{
    Start();
    UseSilenceTimeout();
    WaitingCommand waiting;
    ScriptedCommand never("NEVER");
    coSLDCmdList list{&waiting, &never};
    ASSERT_EQ(driver.PostCommandList(&list), 0);
    waiting.WaitUntilRequested();
    // With the short time-out, the WAIT read ends within 100 ms and the list ends cancelled.
    driver.Cancel();
    driver.WaitForEnds(++lists);
    EXPECT_EQ(driver.Log(), (std::vector<std::string>{"step 0 -1", "cancelled"}));
    EXPECT_TRUE(never.Log().empty());
    EXPECT_FALSE(driver.IsListRunning());
}

TEST_F(Executor, ACancelBeforeTheWorkerTakesTheListCountsForThatList)
{
    // The worker is not running yet: the list waits, and the cancel raised now belongs to it.
    ScriptedCommand command("1");
    coSLDCmdList list{&command};
    ASSERT_EQ(driver.PostCommandList(&list), 0);
    // Raised while the list waits for a worker that has not started.
    driver.Cancel();
    Start();
    driver.WaitForEnds(++lists);
    // Neither a step nor any command call happened.
    EXPECT_EQ(driver.Log(), (std::vector<std::string>{"cancelled"}));
    EXPECT_TRUE(command.Log().empty());
}

TEST_F(Executor, ACommandFailureEndsTheListAndTheWorkerStaysReady)
{
    Start();
    peer.Script({{"GARBAGE\r"}, {"OK\r"}});
    ScriptedCommand failing("1"), skipped("2");
    failing.onReply = [](std::string& line, int, bool&) -> int {
        throw coSerialLineDriver::cxCommandFailed("Unexpected reply: " + line);
    };
    coSLDCmdList list{&failing, &skipped};
    // The failing command gets neither its step nor its final Prepare.
    EXPECT_EQ(RunList(list), (std::vector<std::string>{"finished -104"}));
    EXPECT_EQ(driver.ErrorText(), "Unexpected reply: GARBAGE");
    // The log ends at the line: the failing command gets no closing Prepare.
    EXPECT_EQ(failing.Log(), (std::vector<std::string>{"prepare", "request", "line GARBAGE"}));
    EXPECT_TRUE(skipped.Log().empty());

    ScriptedCommand next("3");
    coSLDCmdList again{&next};
    EXPECT_EQ(RunList(again).back(), "finished 0");
    // A successful list clears ErrorText, and the port stays open: a command failure is not fatal.
    EXPECT_EQ(driver.ErrorText(), "");
    EXPECT_TRUE(driver.IsOpen());
}

TEST_F(Executor, ARequestHeldByXoffIsAFatalWriteFailure)
{
    Start(3);
    UseSilenceTimeout();
    // Make sure the worker has set the port up before the line is stopped.
    coSLDCmdList empty;
    // The empty list's end shows that Run has opened and set up the port.
    RunList(empty);
    // Stopped now, so the next request cannot be written.
    pty.StopOutput();
    ScriptedCommand command("HELD");
    coSLDCmdList list{&command};
    EXPECT_EQ(RunList(list), (std::vector<std::string>{"finished -103"}));
    EXPECT_EQ(driver.ErrorText(), "Internal Error 103:0");
    // The worker stops with the list's code, and the port is closed.
    EXPECT_EQ(Join(), seRequestNotWritten);
    EXPECT_TRUE(driver.IsClosed());
    // The closed port no longer holds the slave's exclusive-open flag.
    EXPECT_FALSE(pty.Exclusive());
    // After a fatal failure the worker has ended, and no list is accepted.
    EXPECT_EQ(driver.PostCommandList(&list), -sePostFailed);
}

TEST_F(Executor, AHangUpDuringAReadIsAFatalReadFailure)
{
    Start();
    peer.Script({{"", true}});
    ScriptedCommand command("1"), after("2");
    command.onReply = [](std::string&, int, bool&) { return 1; };
    coSLDCmdList list{&command, &after};
    EXPECT_EQ(RunList(list), (std::vector<std::string>{"step 0 -1", "finished -10"}));
    // The text adds errno EIO and its system message to the negated code.
    EXPECT_EQ(driver.ErrorText(), "Internal Error 10:" + std::to_string(EIO) + ": " + SystemErrorText(EIO));
    EXPECT_TRUE(after.Log().empty());
    // The list finished with -10; the worker ends with the positive code.
    EXPECT_EQ(Join(), seReadFailed);
    EXPECT_TRUE(driver.IsClosed());
}

TEST_F(Executor, AHangUpBetweenCommandsFailsTheListAtItsPurge)
{
    Start();
    // The peer goes away on the first request, which expects no reply.
    peer.Script({{"", true}});
    ScriptedCommand first("1", 0), second("2");
    // The closing Prepare waits until the slave sees the hang-up, so the hang-up has happened
    // before the purge for the second command; revents is reset before each poll.
    first.onPrepare = [&](coSerialLineDriver*, bool starting) {
        if (!starting) {
            Watchdog watch("hang-up");
            pollfd p{pty.Slave(), POLLIN, 0};
            while (::poll(&p, 1, 10) <= 0 || !(p.revents & POLLHUP))
                p.revents = 0;
        }
        return 0;
    };
    coSLDCmdList list{&first, &second};
    // -15 is the purge's failure; the second command is never prepared.
    EXPECT_EQ(RunList(list), (std::vector<std::string>{"step 0 -1", "finished -15"}));
    EXPECT_EQ(driver.ErrorText(), "Internal Error 15:" + std::to_string(EIO) + ": " + SystemErrorText(EIO));
    EXPECT_TRUE(second.Log().empty());
    EXPECT_EQ(Join(), sePurgeRxFailed);
}

TEST_F(Executor, StopDuringAListEndsItCancelledAndEndsTheWorker)
{
    Start();
    UseSilenceTimeout();
    WaitingCommand waiting;
    coSLDCmdList list{&waiting};
    ASSERT_EQ(driver.PostCommandList(&list), 0);
    waiting.WaitUntilRequested();
    // Stop during a read ends the list cancelled, and Run returns 0.
    driver.Stop();
    driver.WaitForEnds(++lists);
    EXPECT_EQ(driver.Log().back(), "cancelled");
    EXPECT_EQ(Join(), 0);
}

TEST_F(Executor, AListPostedWhileOneRunsIsRefused)
{
    Start();
    UseSilenceTimeout();
    WaitingCommand waiting;
    coSLDCmdList list{&waiting};
    coSerialLineDriver::ListToken first = 0, second = 0;
    ASSERT_EQ(driver.PostCommandList(&list, &first), 0);
    EXPECT_TRUE(driver.IsListRunning());
    ScriptedCommand other("OTHER");
    coSLDCmdList late{&other};
    // Refused while WAIT is still being read; a refused post takes no token.
    EXPECT_EQ(driver.PostCommandList(&late), -sePostFailed);

    driver.Cancel();
    driver.WaitForEnds(++lists);
    EXPECT_FALSE(driver.IsListRunning());
    ASSERT_EQ(driver.PostCommandList(&late, &second), 0);
    driver.WaitForEnds(++lists);
    // Nothing is scripted, so OTHER's read times out; the default reply handler returns 0 on the
    // time-out, which ends the command.
    EXPECT_EQ(other.Log(), (std::vector<std::string>{"prepare", "request", "timeout", "done"}));
    // Tokens count accepted lists from 1: the refused post took none.
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 2u);
}

TEST_F(Executor, ShowTextReachesTheHook)
{
    Start();
    peer.Script({{"OK\r"}});
    ScriptedCommand command("1");
    command.onPrepare = [](coSerialLineDriver* d, bool starting) {
        std::string text = "Reading status";
        if (starting)
            d->ShowText(text);
        return 0;
    };
    coSLDCmdList list{&command};
    EXPECT_EQ(RunList(list), (std::vector<std::string>{"text Reading status", "step 0 -1", "finished 0"}));
}

TEST_F(Executor, AFailedPrepareEndsTheListWithItsResult)
{
    Start();
    ScriptedCommand command("1");
    // A negative Prepare result ends the list with it before any request is built.
    command.onPrepare = [](coSerialLineDriver*, bool) { return -50; };
    coSLDCmdList list{&command};
    EXPECT_EQ(RunList(list), (std::vector<std::string>{"finished -50"}));
    EXPECT_EQ(driver.ErrorText(), "Internal Error 50:0");
    // The worker ends as well, with the code made positive.
    EXPECT_EQ(Join(), 50);
}

TEST(LineDriverTexts, ErrorTextComposition)
{
    EXPECT_EQ(coSerialLineDriver::ComposeErrorText(-103, 0), "Internal Error 103:0");
    // The errno follows the colon; a nonzero one adds its system text.
    EXPECT_EQ(coSerialLineDriver::ComposeErrorText(-7, ENOENT), "Internal Error 7:2: No such file or directory");
}

} // namespace
