// The connection object's operations against a logger that is busy, answers ERROR, says nothing,
// sends what can't be read or goes away; cancels; and an operation called while the previous list
// still runs.
#include "SimLink.h"

#include "comm/Watchdog.h"
#include "tellur-sim/Readings.h"

#include <algorithm>
#include <atomic>

namespace {

using namespace tellursim;

const std::vector<std::string> kStatusRequests = {"OK", "BUSY", "STATUS", "SET_TESTMODE_ON", "TEST DCIN",
                                                  "SET_TESTMODE_OFF", "TYPE", "VERSION", "VERSION_DATE",
                                                  "SETUP_LOGPROBE", "SETUP_PROBE 1", "SETUP_PROBE 2",
                                                  "SETUP_RUNTIME", "CLOCK", "READ_LAST", "MARK"};

// The status read-out's requests with each of those named in extra served once more after it (a
// busy logger's handshake may stand between).
std::vector<std::string> StatusRequestsWith(const std::vector<std::vector<std::string>>& after)
{
    std::vector<std::string> requests;
    for (const std::string& request : kStatusRequests) {
        requests.push_back(request);
        for (const std::vector<std::string>& more : after) {
            if (more.front() == request)
                requests.insert(requests.end(), more.begin() + 1, more.end());
        }
    }
    return requests;
}

using Faults = SimLink;

TEST_F(Faults, BusyLoggerIsWaitedForOnlyWhenAsked)
{
    struct {
        const char* name;
        std::function<void(coTellur&)> operation;
        std::deque<int> script;
        std::vector<std::string> handshake;
        std::vector<unsigned> pauses;
        int state;
    } cases[] = {
        {"status, waiting", [](coTellur& t) { t.ReadLoggerStatus(true); }, {1, 3, 3},
         {"OK", "BUSY", "OK", "BUSY", "OK", "BUSY", "OK", "BUSY"}, {5000, 5000, 5000}, 2},
        {"status, not waiting", [](coTellur& t) { t.ReadLoggerStatus(false); }, {3}, {"OK", "BUSY"}, {}, 3},
        {"status, weak supply", [](coTellur& t) { t.ReadLoggerStatus(true); }, {4}, {"OK", "BUSY"}, {}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatorConfig config = WithReadings(2);
        config.logger.running = true;
        config.logger.busyScript = c.script;
        Connect(config);
        const size_t pausesBefore = timing.Pauses().size();
        EXPECT_EQ(RunOperation(c.operation).back(), "ListCompleted");
        std::vector<std::string> expected = c.handshake;
        expected.insert(expected.end(), kStatusRequests.begin() + 2, kStatusRequests.end());
        EXPECT_EQ(Served(expected.size()), expected);
        const std::vector<unsigned> pauses = timing.Pauses();
        EXPECT_EQ(std::vector<unsigned>(pauses.begin() + static_cast<long>(pausesBefore), pauses.end()), c.pauses);
        EXPECT_EQ(tellur->Busy.LoggerState, c.state);
        EXPECT_EQ(tellur->Status.TotalCount, 2);
    }
}

// Busy markers in the middle of a list, ERROR replies and silence: each request concerned goes out
// again (after the busy handshake for a busy marker), once, and the read-out completes.
TEST_F(Faults, InProgressErrorAndSilenceRepeatTheRequestConcerned)
{
    struct {
        const char* fault;
        std::vector<std::vector<std::string>> again;
    } cases[] = {
        {"SETUP_RUNTIME=busy", {{"SETUP_RUNTIME", "OK", "BUSY", "SETUP_RUNTIME"}}},
        {"VERSION=busy:ATE0", {{"VERSION", "OK", "BUSY", "VERSION"}}},
        {"READ_LAST=busy", {{"READ_LAST", "OK", "BUSY", "READ_LAST"}}},
        {"CLOCK=error", {{"CLOCK", "CLOCK"}}},
        {"SETUP_PROBE 2=error", {{"SETUP_PROBE 2", "SETUP_PROBE 2"}}},
        {"STATUS=error", {{"STATUS", "STATUS"}}},
        {"TYPE=error", {{"TYPE", "TYPE"}}},
        {"OK=silence", {{"OK", "OK"}}},
        {"SETUP_RUNTIME=silence", {{"SETUP_RUNTIME", "SETUP_RUNTIME"}}},
        {"MARK=silence", {{"MARK", "MARK"}}},
        {"SETUP_LOGPROBE=silence", {{"SETUP_LOGPROBE", "SETUP_LOGPROBE"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        SimulatorConfig config = WithReadings(3);
        config.logger.mark = config.logger.readings[0].time;
        config.faults.push_back(Rule(c.fault));
        Connect(config);
        const Events events = RunOperation([](coTellur& t) { t.ReadLoggerStatus(true); });
        EXPECT_EQ(events.back(), "ListCompleted");
        EXPECT_EQ(std::count(events.begin(), events.end(), "Step"), 8);
        const std::vector<std::string> expected = StatusRequestsWith(c.again);
        EXPECT_EQ(Served(expected.size()), expected);
        const coTellur& t = *tellur;
        EXPECT_EQ(t.Status.NewCount, 2);
        EXPECT_EQ(t.Version.Logger.SerialNo, "57-00042");
        EXPECT_EQ(t.ProbeGet.Probe2.TagNo, "TAG-02");
        EXPECT_EQ(t.RunTime.Interval, 15);
        EXPECT_EQ(t.Clock.Offset, 20);
        EXPECT_EQ(t.Read.LastInfo.Time, sim->State().readings.back().time);
        EXPECT_EQ(t.Mark.MarkTime, sim->State().readings.front().time);
    }
}

TEST_F(Faults, UploadWaitsThroughWaitLinesAndABusyMarker)
{
    for (const char* fault : {"READ_ALL=wait:2", "READ_ALL=busy"}) {
        SCOPED_TRACE(fault);
        SimulatorConfig config = WithReadings(4);
        config.faults.push_back(Rule(fault));
        Connect(config);
        ReadOutForUpload();
        coTellur& t = *tellur;
        const Events events = RunOperation([](coTellur& o) { o.UploadMeasurements(2, 9600); });
        EXPECT_EQ(events.back(), "ListCompleted");
        const bool wait = std::string(fault).find("wait") != std::string::npos;
        EXPECT_EQ(std::count(events.begin(), events.end(), "text Measurement in progress"), wait ? 2 : 0);
        EXPECT_EQ(Served(0, 16), wait ? (std::vector<std::string>{"OK", "BUSY", "SETUP_BAUDRATE 9600", "READ_ALL"})
                                      : (std::vector<std::string>{"OK", "BUSY", "SETUP_BAUDRATE 9600", "READ_ALL",
                                                                  "OK", "BUSY", "READ_ALL"}));
        std::unique_ptr<coTellurACDFile> data1, data2;
        t.TakeUploadedData(data1, data2);
        ASSERT_TRUE(data1);
        EXPECT_EQ(data1->Measurements.size(), 4u);
    }
}

TEST_F(Faults, EmptyLogReadsNothing)
{
    Connect();
    EXPECT_EQ(RunOperation([](coTellur& t) { t.ReadLoggerStatus(true); }).back(), "ListCompleted");
    coTellur& t = *tellur;
    EXPECT_EQ(t.Status.TotalCount, 0);
    EXPECT_EQ(t.Read.LastInfo.Time, -1); // "ERROR LOG IS EMPTY" to READ_LAST
    t.Read.ExpectedCount = t.Status.NewCount;
    const Events events = RunOperation([](coTellur& o) { o.UploadMeasurements(0, 9600); });
    EXPECT_EQ(events.back(), "ListCompleted");
    EXPECT_EQ(events[2], "SetTotal 0");
    EXPECT_EQ(Served(4, 16), (std::vector<std::string>{"OK", "BUSY", "SETUP_BAUDRATE 9600", "READ"}));
    std::unique_ptr<coTellurACDFile> data1, data2;
    t.TakeUploadedData(data1, data2);
    ASSERT_TRUE(data1 && data2);
    EXPECT_TRUE(data1->Measurements.empty());
    EXPECT_TRUE(data2->Measurements.empty());
    EXPECT_EQ(sim->State().mark, 0);
}

// A list that fails with a command's message leaves the worker ready for the next operation.
TEST_F(Faults, UnsupportedLoggerTypeFailsWithItsMessage)
{
    SimulatorConfig config;
    config.logger.identity.type = "XR-9";
    config.logger.running = true;
    Connect(config);
    const Events events = RunOperation([](coTellur& t) { t.ReadLoggerStatus(true); });
    EXPECT_EQ(events.back(), "ListFailed");
    EXPECT_EQ(tellur->Driver.ErrorText(), "Loggers of type XR-9 is not supported");
    EXPECT_EQ(Served(7), (std::vector<std::string>{"OK", "BUSY", "STATUS", "SET_TESTMODE_ON", "TEST DCIN",
                                                   "SET_TESTMODE_OFF", "TYPE"}));
    EXPECT_EQ(RunOperation([](coTellur& t) { t.StopLogging(true); }).back(), "ListCompleted");
    EXPECT_EQ(Served(3, 7), (std::vector<std::string>{"OK", "BUSY", "STOP_NOW"}));
    EXPECT_FALSE(sim->State().running);
    EXPECT_EQ(tellur->Driver.ErrorText(), "");
}

TEST_F(Faults, CorruptedMeasurementLineFailsTheUpload)
{
    SimulatorConfig config = WithReadings(5);
    config.faults.push_back(Rule("READ_ALL=corrupt:3"));
    Connect(config);
    ReadOutForUpload();
    coTellur& t = *tellur;
    const Events events = RunOperation([](coTellur& o) { o.UploadMeasurements(2, 9600); });
    EXPECT_EQ(events.back(), "ListFailed");
    EXPECT_EQ(std::count(events.begin(), events.end(), "Step"), 2 + 2);
    const std::string corrupted = FormatMeasurementLine(sim->State().readings[2]);
    EXPECT_EQ(t.Driver.ErrorText(),
              "An error occured while parsing measurement data:\r\n" + corrupted.substr(0, corrupted.size() / 2));
    // The sets stay with the object, which deletes them; the next operation runs.
    EXPECT_EQ(t.Read.Data1->Measurements.size(), 2u);
    EXPECT_EQ(RunOperation([](coTellur& o) { o.CheckLogger(); }).back(), "ListCompleted");
    EXPECT_EQ(t.Read.LastInfo.Time, sim->State().readings.back().time);
}

// A hang-up is a failure of the line: the list fails, the worker closes the port and ends, later
// operations are refused, and the object still deletes the data sets nobody took.
TEST_F(Faults, HangUpDuringAnUploadEndsTheWorker)
{
    SimulatorConfig config = WithReadings(5);
    config.faults.push_back(Rule("READ_ALL=hangup"));
    Connect(config);
    ReadOutForUpload();
    coTellur& t = *tellur;
    const Events events = RunOperation([](coTellur& o) { o.UploadMeasurements(2, 9600); });
    EXPECT_EQ(std::count(events.begin(), events.end(), "ListFailed"), 1);
    EXPECT_EQ(t.Driver.ErrorText().rfind("Internal Error 10:", 0), 0u) << t.Driver.ErrorText();
    DeliverUntil([&] { return t.IsFinished(); });
    EXPECT_EQ(t.WaitFor(), seReadFailed); // the code that stopped it
    EXPECT_TRUE(sim->HungUp());
    ASSERT_TRUE(t.Read.Data1);
    EXPECT_TRUE(t.Read.Data1->Measurements.empty());

    listener.Clear();
    t.StopLogging(true);
    EXPECT_EQ(t.PostedList(), 0u);
}

// The user's Cancel during a handshake that waits for a busy logger ends the real pause at once;
// the next operation runs.
TEST_F(Faults, CancelDuringABusyWait)
{
    SimulatorConfig config = WithReadings(2);
    config.logger.running = true;
    config.logger.busyScript = std::deque<int>(100, 3); // 100 waits of 5 s
    Connect(config);
    coTellur& t = *tellur;
    t.Busy.Timing = &coTellur::RealTiming();
    listener.Clear();
    t.ReadLoggerStatus(true);
    const ciProgress::ListToken token = t.PostedList();
    ASSERT_NE(token, 0u);
    DeliverUntil([&] { return listener.Has("text Measurement in progress"); });
    t.Driver.Cancel(); // as the progress dialog's Cancel does
    {
        Watchdog bound("the cancelled busy wait", std::chrono::seconds(4));
        DeliverUntil([&] { return listener.Ended(token); });
    }
    EXPECT_EQ(listener.events.back(), "ListCancelled");
    // The handshake's request that follows the pause goes out before the cancel is seen.
    EXPECT_EQ(Served(3), (std::vector<std::string>{"OK", "BUSY", "OK"}));

    const Events events = RunOperation([](coTellur& o) { o.ReadLoggerInfo(); });
    EXPECT_EQ(events.back(), "ListCompleted");
    EXPECT_EQ(t.Busy.LoggerState, 3);
    EXPECT_EQ(t.Status.TotalCount, 2);
}

// A status read cancelled while the logger is in test mode: the next one leaves test mode first.
TEST_F(Faults, StatusReadCancelledInTestModeLeavesItNextTime)
{
    std::atomic<coSerialLineDriver*> cancelTarget{nullptr};
    SimulatorConfig config = WithReadings(2);
    config.log = [&cancelTarget](const std::string& line) {
        if (line.rfind("<- SET_TESTMODE_ON", 0) == 0) {
            if (coSerialLineDriver* driver = cancelTarget.exchange(nullptr))
                driver->Cancel();
        }
    };
    Connect(config);
    cancelTarget = &tellur->Driver;
    EXPECT_EQ(RunOperation([](coTellur& t) { t.ReadLoggerInfo(); }).back(), "ListCancelled");
    EXPECT_TRUE(sim->State().testMode);

    EXPECT_EQ(RunOperation([](coTellur& t) { t.ReadLoggerInfo(); }).back(), "ListCompleted");
    EXPECT_EQ(Served(), (std::vector<std::string>{"OK", "BUSY", "TYPE", "VERSION", "VERSION_DATE", "SETUP_LOGPROBE",
                                                  "SETUP_PROBE 1", "SETUP_PROBE 2", "STATUS", "SET_TESTMODE_ON",
                                                  "OK", "BUSY", "TYPE", "VERSION", "VERSION_DATE", "SETUP_LOGPROBE",
                                                  "SETUP_PROBE 1", "SETUP_PROBE 2", "SET_TESTMODE_OFF", "STATUS",
                                                  "SET_TESTMODE_ON", "TEST DCIN", "SET_TESTMODE_OFF"}));
    EXPECT_FALSE(sim->State().testMode);
    EXPECT_DOUBLE_EQ(tellur->Status.SupplyVoltage, 12.6);
    EXPECT_FALSE(tellur->Status.TestModeOn);
    Disconnect(); // before cancelTarget goes
}

// The progress dialog gave up on a list that still runs (a silent logger) and the user tries
// again: the operation cancels that list, waits for its end and only then sets its fields and
// posts. The old list's end reaches the listener with the old token, before the new operation's
// own calls.
TEST_F(Faults, OperationWhileTheLastListStillRunsCancelsItFirst)
{
    SimulatorConfig config = WithReadings(2);
    config.faults.push_back(Rule("SETUP_RUNTIME#1x0=silence"));
    Connect(config);
    coTellur& t = *tellur;
    listener.Clear();
    t.ReadLoggerStatus(true);
    const ciProgress::ListToken stuck = t.PostedList();
    DeliverUntil([&] { return sim->Requests().size() >= 14; }); // SETUP_RUNTIME asked twice
    ASSERT_FALSE(listener.Ended(stuck));

    const Events events = RunOperation([](coTellur& o) { o.StopLogging(true); });
    EXPECT_TRUE(listener.Ended(stuck));
    EXPECT_EQ(listener.endTokens, (std::vector<ciProgress::ListToken>{stuck, t.PostedList()}));
    const auto init = std::find(events.begin(), events.end(), "text Initializing connection");
    ASSERT_NE(init, events.end());
    EXPECT_EQ(std::find(events.begin(), events.end(), "ListCancelled") + 1, init);
    EXPECT_EQ(events.back(), "ListCompleted");
    EXPECT_EQ(t.StopCmd.Mode, 1);
    const std::vector<std::string> served = Served();
    ASSERT_GE(served.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(served.end() - 3, served.end()), (std::vector<std::string>{"OK", "BUSY", "STOP_NOW"}));
}

// A list that can't end (its worker never started) is not waited for without end: the operation
// gives up, posts nothing and leaves the command fields as they were.
TEST_F(Faults, OperationGivesUpOnAListThatDoesNotEnd)
{
    coTellur t;
    coListenerRecorder quiet;
    t.SetProgress(&quiet);
    t.Driver.SetReplyTimeout(50);
    t.StopLogging(true);
    ASSERT_NE(t.PostedList(), 0u); // taken, never run
    t.Read.Mode = 2;
    {
        Watchdog bound("the wait for a list that does not end", std::chrono::seconds(10));
        t.ReadLoggerStatus(true);
    }
    EXPECT_EQ(t.PostedList(), 0u);
    EXPECT_EQ(t.Read.Mode, 2u);
    EXPECT_EQ(quiet.events, (Events{"text Initializing connection", "Started", "SetTotal 3"}));
    t.SetProgress(nullptr);
}

// The measurement check with a new set-up derives its values from the certificates it sends, not
// from those the logger held before.
TEST_F(Faults, MeasurementCheckDerivesValuesFromTheSetUpItSends)
{
    Connect(WithReadings(2));
    coTellur& t = *tellur;
    EXPECT_EQ(RunOperation([](coTellur& o) { o.ReadLoggerStatus(true); }).back(), "ListCompleted");
    t.ProbeSet.Probe1 = Certificate(1, "P-9");
    t.ProbeSet.Probe1.Area = 4.0;
    t.ProbeSet.Probe1.InitialThickness = 125.0;
    t.ProbeSet.Probe2 = t.ProbeSet.Probe1;
    t.ProbeSet.Probe2.Number = 2;
    t.ProbeSet.Probe1Logged = t.ProbeSet.Probe2Logged = true;
    EXPECT_EQ(RunOperation([](coTellur& o) { o.StartMeasurementCheck(true); }).back(), "ListCompleted");
    for (int p = 0; p < 2; ++p) {
        rsProbeMeasurement expected = t.Read.LastValues[p];
        ComputeDerivedValues(expected, p == 0 ? t.ProbeSet.Probe1 : t.ProbeSet.Probe2, t.Version.Logger.MaxResistance);
        EXPECT_FALSE(IsNoValue(expected.Thickness));
        EXPECT_DOUBLE_EQ(t.Read.LastValues[p].Thickness, expected.Thickness);
        EXPECT_DOUBLE_EQ(t.Read.LastValues[p].Jac, expected.Jac);
        EXPECT_DOUBLE_EQ(t.Read.LastValues[p].Rs, expected.Rs);
    }
    EXPECT_DOUBLE_EQ(t.ProbeGet.Probe1.Area, 4.0); // read back at the end

    // Without a set-up the logger's own (read back) set-up counts.
    EXPECT_EQ(RunOperation([](coTellur& o) { o.StartMeasurementCheck(false); }).back(), "ListCompleted");
    EXPECT_EQ(t.Read.ProbeRef1, &t.ProbeGet.Probe1);
    EXPECT_EQ(t.Read.ProbeRef2, &t.ProbeGet.Probe2);
}

} // namespace
