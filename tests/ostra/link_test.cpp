// The Ostra connection through its real worker against the simulated unit on a pseudo-terminal.
#include "SimLink.h"

#include "comm/PtyPair.h"
#include "comm/ReplyTimeouts.h"

#include "ostra-sim/Faults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>

namespace {

using Link = TModemConnection;

ostrasim::SimulatorConfig WithFaults(std::initializer_list<const char*> rules)
{
    ostrasim::SimulatorConfig config = SimLink::Config();
    for (const char* written : rules) {
        std::string error;
        const auto rule = ostrasim::ParseFaultRule(written, error);
        EXPECT_TRUE(rule) << written << ": " << error;
        if (rule)
            config.faults.push_back(*rule);
    }
    return config;
}

bool Contains(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// How the reply lines of one get or one plain command are read.
TEST(OstraLink, ReplyFraming)
{
    const struct {
        const char* What;
        std::vector<const char*> Faults;
        char Kind;
        const char* Address;
        int ExtraLines;
        const char* End;
        const char* Reply;        // the item's reply (completed) or LastReply (failed)
    } cases[] = {
        {"value after one blank", {}, 'G', "08", 0, "completed", "25"},
        {"OK alone", {"G08=reply:OK"}, 'G', "08", 0, "completed", ""},
        {"two blanks", {"G08=reply:OK  25"}, 'G', "08", 0, "completed", " 25"},
        {"OKAY begins with OK", {"G08=reply:OKAY"}, 'G', "08", 0, "completed", "Y"},
        {"lower case is no OK", {"G08=reply:ok"}, 'G', "08", 0, "failed", "ok"},
        {"ERROR", {"G08=error"}, 'G', "08", 0, "failed", "ERROR"},
        {"control bytes blanked in LastReply", {"G08=reply:ERR\x07OR"}, 'G', "08", 0, "failed", "ERR OR"},
        {"BUSY between request and OK", {"G08=busy:3"}, 'G', "08", 0, "completed", "25"},
        {"a line holding BUSY", {"G08=reply:xxBUSYxx|OK 25"}, 'G', "08", 0, "completed", "25"},
        {"LF before CR", {"G08=lfcr"}, 'G', "08", 0, "completed", "25"},
        {"a line split over a pause longer than the slice", {"G08=split:250"}, 'G', "08", 0, "completed", "25"},
        {"byte by byte", {"G08=bytes:2"}, 'G', "08", 0, "completed", "25"},
        {"an empty line is skipped", {"G08=reply:|OK 25"}, 'G', "08", 0, "completed", "25"},
        {"a plain command is only acknowledged", {}, 'C', "09", 0, "completed", ""},
        {"a plain command collects one line", {}, 'C', "09", 1, "completed", "Vint=3.71,Vext=12.05"},
        {"two lines in one chunk", {"C10=coalesce"}, 'C', "10\rSTOP", 2, "completed", "10:-75 dBm"},
        {"BUSY between the two signal lines", {"STOP=busy"}, 'C', "10\rSTOP", 2, "completed", "10:-75 dBm"},
        {"a second line that fails", {"STOP=error"}, 'C', "10\rSTOP", 2, "failed", "ERROR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        ostrasim::SimulatorConfig config = SimLink::Config();
        for (const char* rule : c.Faults) {
            std::string error;
            config.faults.push_back(*ostrasim::ParseFaultRule(rule, error));
        }
        SimLink link(config);
        ASSERT_TRUE(link.Connect());
        TestValue value(c.Address, "", c.ExtraLines);
        Link::CmdList list;
        list.Add(c.Kind, &value);
        EXPECT_EQ(link.Run(list), c.End);
        if (std::string(c.End) == "completed") {
            EXPECT_EQ(list.Items[0].Reply, c.Reply);
            EXPECT_EQ(list.ParseReplies(), 1);
            if (c.Kind == 'G' || c.ExtraLines > 0) {
                EXPECT_EQ(value.Reply, c.Reply);
            }
        } else {
            EXPECT_EQ(link.Link().GetLastReply(), c.Reply);
            EXPECT_EQ(link.Link().GetReturnValue(), Link::rcReplyRejected);
        }
        EXPECT_EQ(link.Disconnect(), std::string(c.End) == "completed" ? 0 : Link::rcReplyRejected);
    }
}

TEST(OstraLink, AFailedListLeavesTheLinkWorking)
{
    SimLink link(WithFaults({"G01=error"}));
    ASSERT_TRUE(link.Connect());
    TestValue center("01");
    TestValue apn("02");
    TestValue port("08");
    Link::CmdList list;
    list.Add('G', &center);
    list.Add('G', &apn);
    EXPECT_EQ(link.Run(list), "failed");
    EXPECT_EQ(link.Link().GetLastReply(), "ERROR");
    EXPECT_FALSE(Contains(link.Requests(), "G02"));

    Link::CmdList next;
    next.Add('G', &apn);
    next.Add('G', &port);
    next.Add('G', &center);
    EXPECT_EQ(link.Run(next), "completed");
    EXPECT_EQ(next.ParseReplies(), 3);
    EXPECT_EQ(apn.Reply, "internet");
    EXPECT_EQ(port.Reply, "25");
    EXPECT_EQ(center.Reply, "");
    EXPECT_EQ(link.listener.events.end() - std::find(link.listener.events.begin(), link.listener.events.end(), "SetTotal 3"),
              5);   // SetTotal, three steps and the end
}

// After a list the unit rejected, the next list tells its own reason or none: a message about a
// list that timed out never shows the rejection of an earlier one.
TEST(OstraLink, EachListStartsWithoutAReason)
{
    SimLink link(WithFaults({"G01x0=error", "G02=silence"}));
    ASSERT_TRUE(link.Connect());
    OneGet rejected("01");
    OneGet answered("08");
    OneGet silent("02");
    EXPECT_EQ(link.Run(rejected.List), "failed");
    EXPECT_EQ(link.Link().GetLastReply(), "ERROR");
    EXPECT_EQ(link.Run(answered.List), "completed");
    EXPECT_EQ(link.Link().GetLastReply(), "");

    EXPECT_EQ(link.Run(rejected.List), "failed");
    const auto token = link.Post(silent.List);
    ASSERT_TRUE(link.WaitUntil([&] { return link.CountOf("G02") == 1; }));
    // The list times out: its waiter finds no reason while the list still runs, nor after it left.
    EXPECT_EQ(link.Link().GetLastReply(), "");
    link.Link().Cancel();
    EXPECT_EQ(link.WaitForEnd(token), "cancelled");
    EXPECT_EQ(link.Link().GetLastReply(), "");
}

TEST(OstraLink, HandshakeAnswersTheAnnouncementOnce)
{
    ostrasim::SimulatorConfig config = SimLink::Config();
    config.announceText = "xxBUSYyy";
    SimLink link(config);
    ASSERT_TRUE(link.Connect());
    TestValue status("00");
    Link::CmdList list;
    list.Add('G', &status);
    EXPECT_EQ(link.Run(list), "completed");
    EXPECT_EQ(link.Requests(), (std::vector<std::string>{"*PC*", "G00"}));
    EXPECT_EQ(link.Disconnect(), 0);
    EXPECT_TRUE(link.LastRequestIs("C00QUIT"));
}

TEST(OstraLink, AnUnopenablePortFailsWith101AndWritesNothing)
{
    coEndRecorder listener;
    Link link;
    link.AttachProgress(&listener);
    link.Serial.SetPortName("/nonexistent/ttyOstra");
    link.Resume();
    EXPECT_EQ(link.WaitFor(), Link::rcOpenFailed);
    EXPECT_EQ(link.GetOpenOSError(), ENOENT);
    EXPECT_EQ(listener.EndOf(link.HandshakeToken()), "failed");
    EXPECT_EQ(link.GetLastReply(), "");
    TestValue status("00");
    Link::CmdList list;
    list.Add('G', &status);
    EXPECT_EQ(link.PostCmdList(list), Link::prEnded);
}

TEST(OstraLink, EmptyListsAndPostsWhileAListRuns)
{
    SimLink link(WithFaults({"G01=silence"}));
    ASSERT_TRUE(link.Connect());
    Link::CmdList empty;
    EXPECT_EQ(link.Link().PostCmdList(empty), Link::prEmpty);
    EXPECT_FALSE(link.Link().IsListRunning());

    TestValue center("01");
    Link::CmdList slow;
    slow.Add('G', &center);
    const auto token = link.Post(slow);
    ASSERT_NE(token, 0u);
    ASSERT_TRUE(link.Sim().WaitForRequests(2, 5000));
    OneGet port("08");
    Link::CmdList& next = port.List;
    // A list is never switched mid-run: the caller cancels and waits for the end first.
    EXPECT_EQ(link.Link().PostCmdList(next), Link::prBusy);
    link.Link().Cancel();
    EXPECT_EQ(link.WaitForEnd(token), "cancelled");
    EXPECT_EQ(link.Link().GetReturnValue(), Link::rcCancelled);
    EXPECT_EQ(link.Run(next), "completed");
    EXPECT_EQ(next.Items[0].Reply, "25");
}

TEST(OstraLink, ACancelBelongsToItsListAndACancelWhileIdleIsIgnored)
{
    SimLink link(WithFaults({"G01=silence"}));
    ASSERT_TRUE(link.Connect());
    TestValue center("01");
    Link::CmdList slow;
    slow.Add('G', &center);
    const auto token = link.Post(slow);
    ASSERT_TRUE(link.Sim().WaitForRequests(2, 5000));
    link.Link().Cancel();
    EXPECT_EQ(link.WaitForEnd(token), "cancelled");
    // No list runs: this cancel has nothing to cancel.
    link.Link().Cancel();
    // Two keep-alives fall due while idle; neither ends the link.
    EXPECT_TRUE(link.WaitUntil([&] { return link.CountOf("C00") >= 2; }, 4 * Link::KeepAliveSlices * SimLink::SliceMs));
    EXPECT_FALSE(link.Link().IsFinished());
    OneGet port("08");
    Link::CmdList& next = port.List;
    EXPECT_EQ(link.Run(next), "completed");
    EXPECT_EQ(link.Disconnect(), Link::rcCancelled);   // the last failure since the start
    EXPECT_TRUE(link.LastRequestIs("C00QUIT"));
}

TEST(OstraLink, KeepAlivesComeEveryTenthIdleSliceAndAreAnswered)
{
    SimLink link;
    ASSERT_TRUE(link.Connect());
    // Slices can only take longer than asked, never shorter: none falls due within four of them.
    EXPECT_FALSE(link.WaitUntil([&] { return link.CountOf("C00") > 0; }, 4 * SimLink::SliceMs));
    ASSERT_TRUE(link.WaitUntil([&] { return link.CountOf("C00") == 2; }, 10 * Link::KeepAliveSlices * SimLink::SliceMs));
    EXPECT_FALSE(link.Link().IsFinished());
    OneGet port("08");
    EXPECT_EQ(link.Run(port.List), "completed");
}

TEST(OstraLink, AnUnansweredKeepAliveEndsTheLink)
{
    ostrasim::SimulatorConfig config = WithFaults({"C00=silence"});
    // One announcement a second: the link's answer reaches the unit before it announces again, so
    // no late announcement can stand in for the keep-alive's reply.
    config.announceMs = 1000;
    SimLink link(config);
    // The keep-alive's wait is sat out in full here.
    link.timing.KeepAliveReplyMs = SilenceTimeoutMs;
    ASSERT_TRUE(link.Connect());
    ASSERT_TRUE(link.WaitUntil([&] { return link.Link().IsFinished(); }, 5 * Link::KeepAliveSlices * SimLink::SliceMs));
    EXPECT_EQ(link.Link().WaitFor(), 0);
    EXPECT_TRUE(link.LastRequestIs("C00QUIT"));
    EXPECT_EQ(link.Requests(), (std::vector<std::string>{"*PC*", "C00", "C00QUIT"}));
    OneGet port("08");
    Link::CmdList& list = port.List;
    EXPECT_EQ(link.Link().PostCmdList(list), Link::prEnded);
}

TEST(OstraLink, AKeepAliveAnsweredWithBusyIsAnsweredAndEndsNoWait)
{
    SimLink link;
    ASSERT_TRUE(link.Connect());
    OneGet port("08");
    Link::CmdList& list = port.List;
    const auto token = link.Post(list);
    ASSERT_EQ(link.WaitForEnd(token), "completed");
    // The unit restarted behind the program's back: it answers the keep-alive with BUSY.
    link.Sim().ChangeUnit([](ostrasim::UnitModel& unit) { unit.Handle("C00QUIT"); });
    ASSERT_TRUE(link.WaitUntil([&] { return link.CountOf("*PC*") == 2; }, 5 * Link::KeepAliveSlices * SimLink::SliceMs));
    ASSERT_TRUE(link.WaitUntil([&] { return link.listener.ends.size() == 3; }));
    // That end carries a token of its own: neither the handshake's nor the list's.
    for (const auto& [endToken, how] : link.listener.ends) {
        if (endToken != token && endToken != link.Link().HandshakeToken()) {
            EXPECT_EQ(how, "completed");
        }
    }
    EXPECT_EQ(link.Run(list), "completed");
}

TEST(OstraLink, RestartEndsTheConnectionWithTheRestartCommand)
{
    SimLink link;
    ASSERT_TRUE(link.Connect());
    link.Link().SetRestart(true);
    EXPECT_EQ(link.Disconnect(), 0);
    EXPECT_TRUE(link.LastRequestIs("C00RESTART"));
    EXPECT_EQ(link.Requests(), (std::vector<std::string>{"*PC*", "C00RESTART"}));
    EXPECT_EQ(link.Sim().Unit().Restarts(), 1);
}

// Set modem time with a reboot ends the connection with the restart command and connects again at
// once: the new connection's start must not drop the command of the one before. The unit's side
// holds so much unread that the terminal keeps every command on its way until the end, when
// everything is read: a purge of the output when a connection starts would drop it.
TEST(OstraLink, TheLastCommandOfAConnectionReachesTheUnitWhenTheNextOneStartsAtOnce)
{
    constexpr int kConnections = 3;
    PtyPair pty;
    const std::size_t filler = pty.HoldOutput();
    for (int i = 0; i < kConnections; ++i) {
        Link link;
        link.SetTiming(SimLink::Timing());
        link.Serial.SetPortName(pty.Path().c_str());
        link.SetRestart(true);
        link.Resume();
        link.Terminate();
        ASSERT_EQ(link.WaitFor(), 0);
    }
    std::string commands;
    for (int i = 0; i < kConnections; ++i)
        commands += "C00RESTART\r";
    EXPECT_EQ(pty.Read(filler + commands.size()), std::string(filler, PtyPair::kHeldFiller) + commands);
}

TEST(OstraLink, AHangUpInAListFailsItWith102AndItsErrorText)
{
    SimLink link(WithFaults({"G08=hangup"}));
    ASSERT_TRUE(link.Connect());
    OneGet port("08");
    Link::CmdList& list = port.List;
    EXPECT_EQ(link.Run(list), "failed");
    EXPECT_EQ(link.Link().GetReturnValue(), Link::rcReadFailed);
    EXPECT_EQ(link.Link().GetLastReply().rfind("Internal Error #102:5\r\n\"", 0), 0u) << link.Link().GetLastReply();
    // The next keep-alive finds the line gone and ends the link; its text keeps the earlier one.
    ASSERT_TRUE(link.WaitUntil([&] { return link.Link().IsFinished(); }, 5 * Link::KeepAliveSlices * SimLink::SliceMs));
    EXPECT_NE(link.Link().WaitFor(), 0);
    EXPECT_NE(link.Link().GetLastReply().find("[Internal Error #102:5"), std::string::npos) << link.Link().GetLastReply();
}

// A unit that never announces itself: the user cancels the wait, or the line goes away.
TEST(OstraLink, ASilentUnitEndsTheHandshake)
{
    for (const bool hangUp : {false, true}) {
        SCOPED_TRACE(hangUp ? "hang-up" : "cancel");
        ostrasim::SimulatorConfig config = SimLink::Config();
        config.announce = false;
        auto writes = std::make_shared<std::atomic<int>>(0);
        config.log = [writes](const std::string& line) {
            if (line.rfind("-> ", 0) == 0)
                ++*writes;
        };
        SimLink link(config);
        ASSERT_TRUE(link.Start());
        // A few silent slices go by, each ending with the input purged.
        EXPECT_FALSE(link.WaitUntil([] { return false; }, 3 * SimLink::SliceMs));
        if (hangUp)
            link.Sim().Stop();
        else
            link.Link().Cancel();
        EXPECT_EQ(link.WaitForEnd(link.Link().HandshakeToken()), hangUp ? "failed" : "cancelled");
        if (hangUp) {
            EXPECT_EQ(link.Link().GetLastReply().rfind("Internal Error #102:", 0), 0u);
            // The quit command finds no line either; that code is seen only through WaitFor.
            EXPECT_EQ(link.Link().WaitFor(), Link::rcQuitShort);
        } else {
            EXPECT_EQ(link.Link().WaitFor(), 0);
            EXPECT_TRUE(link.LastRequestIs("C00QUIT"));
            EXPECT_EQ(link.Requests(), std::vector<std::string>{"C00QUIT"});
            EXPECT_EQ(link.Link().GetLastReply(), "");
            // Not even the quit gets a BUSY line, which the next connect would take for an
            // announcement.
            ASSERT_TRUE(link.Sim().WaitForRequests(1, 5000));
            EXPECT_EQ(*writes, 0);
        }
    }
}

TEST(OstraLink, ALineLongerThanTheBufferWaitsForTheCancel)
{
    SimLink link(WithFaults({"G08=long:1500"}));
    ASSERT_TRUE(link.Connect());
    OneGet port("08");
    Link::CmdList& list = port.List;
    const auto token = link.Post(list);
    EXPECT_FALSE(link.WaitUntil([&] { return !link.listener.EndOf(token).empty(); }, 5 * SimLink::SliceMs));
    link.Link().Cancel();
    EXPECT_EQ(link.WaitForEnd(token), "cancelled");
    // The next list starts with an empty buffer.
    EXPECT_EQ(link.Run(list), "completed");
    EXPECT_EQ(list.Items[0].Reply, "25");
}

TEST(OstraLink, ASetValueThatCannotBeSentFailsTheListBeforeItIsWritten)
{
    SimLink link;
    ASSERT_TRUE(link.Connect());
    TestValue apn("02", "internet\rS0412");
    TestValue port("08", "587");
    Link::CmdList list;
    list.Add('S', &port);
    list.Add('S', &apn);
    EXPECT_EQ(link.Run(list), "failed");
    EXPECT_EQ(link.Link().GetReturnValue(), Link::rcValueRefused);
    EXPECT_EQ(link.Link().GetLastReply(),
              "The value for address 02 was not sent: it holds a line break, a control character or a character "
              "that Ostra can't store");
    EXPECT_EQ(link.Requests(), (std::vector<std::string>{"*PC*", "S08587"}));
    EXPECT_EQ(link.Sim().Unit().Working("02"), "internet");
}

TEST(OstraLink, ListenerCallsComeOnTheWaitingThreadAndADetachedLinkTellsNobody)
{
    SimLink link;
    ASSERT_TRUE(link.Connect());
    OneGet port("08");
    Link::CmdList& list = port.List;
    EXPECT_EQ(link.Run(list), "completed");
    EXPECT_TRUE(link.listener.offThread.empty());

    coEndRecorder other;
    link.listener.recordNotifications = true;
    link.Link().AttachProgress(&other);
    EXPECT_TRUE(link.listener.Has("SetNotification none"));
    link.Link().AttachProgress(nullptr);
    const auto token = link.Post(list);
    ASSERT_NE(token, 0u);
    EXPECT_TRUE(link.WaitUntil([&] { return !link.Link().IsListRunning(); }));
    EXPECT_EQ(other.EndOf(token), "");
    EXPECT_EQ(link.listener.EndOf(token), "");
}

} // namespace
