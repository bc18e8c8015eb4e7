/*
 * Sets up the SimLink fixture. Each test gets a Simulator on a pseudo-terminal and a coTellur
 * whose worker talks to it. Pauses go through coSimTiming, which records them and may wait for the
 * simulator instead of sleeping. Connect builds both and waits for the port to open. RunList and
 * RunOperation post work, then deliver the listener's calls on the test thread until the list
 * ends. Served reads back what the simulator received. Every member that touches tellur or sim
 * needs Connect first.
 */
#include "SimLink.h"

#include "comm/LineTestSupport.h"
#include "comm/ReplyTimeouts.h"
#include "comm/Watchdog.h"

#include <algorithm>
#include <chrono>
#include <memory>

using namespace tellursim;

// A rule that does not parse is reported as a failure with the parser's message, and a default
// FaultRule is returned so the test goes on.
FaultRule Rule(const char* written)
{
    std::string error;
    const std::optional<FaultRule> rule = ParseFaultRule(written, error);
    EXPECT_TRUE(rule) << written << ": " << error;
    return rule.value_or(FaultRule{});
}

// ---------------------------------------------------------------------------------------------
// coSimTiming

void coSimTiming::Pause(coSerialLineDriver*, unsigned ms)
{
    {
        // Pause runs on the worker while Pauses is read on the test thread, so both take the
        // mutex.
        std::lock_guard lock(mutex);
        pauses.push_back(ms);
    }
    // OnPause is called outside the lock, so a hook that waits for the simulator never holds up
    // Pauses.
    if (OnPause)
        OnPause(ms);
}

std::vector<unsigned> coSimTiming::Pauses() const
{
    std::lock_guard lock(mutex);
    return pauses;
}

// ---------------------------------------------------------------------------------------------
// SimLink

SimLink::SimLink()
{
    // The zone must be set before the first LocalTimeOf, since the fixed PC clock below is
    // computed in it.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    timing.Clock = LocalTimeOf(2024, 3, 5, 14, 30, 20);
}

SimLink::~SimLink()
{
    Disconnect();
    // The streamed message, and so front(), is only evaluated when the expectation fails, that is
    // when the list is not empty.
    EXPECT_TRUE(listener.offThread.empty()) << listener.offThread.front() << " came on another thread";
}

SimulatorConfig SimLink::WithReadings(int count)
{
    SimulatorConfig config;
    GeneratorOptions options;
    options.count = count;
    options.firstTime = LocalTimeOf(2024, 3, 1, 0, 0);
    const std::vector<Reading> readings = GenerateReadings(options, config.logger.probes);
    config.logger.readings.assign(readings.begin(), readings.end());
    return config;
}

SimulatorConfig SimLink::ReadOutLogger()
{
    // The five readings fall at 00:00, 00:15, 00:30, 00:45 and 01:00. The mark at 00:30 leaves
    // 00:45 and 01:00 as the 2 new ones checked below.
    SimulatorConfig config = WithReadings(5);
    config.logger.identity.type = "TEL-57 /500";
    config.logger.clockOffset = 90;
    config.logger.mark = LocalTimeOf(2024, 3, 1, 0, 30);
    return config;
}

void SimLink::ExpectReadOutResults(const coTellur& t, const LoggerState& held)
{
    EXPECT_EQ(t.Status.TotalCount, 5);
    EXPECT_EQ(t.Status.NewCount, 2);
    EXPECT_EQ(t.Status.FreeCount, 16000 - 5);
    EXPECT_DOUBLE_EQ(t.Status.SupplyVoltage, 12.6);
    EXPECT_EQ(t.Version.Logger.LoggerType, "TEL-57 /500");
    EXPECT_EQ(t.Version.Logger.SerialNo, "57-00042");
    EXPECT_EQ(t.Version.Logger.Firmware, "SW VERSION 4.3.0 (2010)");
    EXPECT_DOUBLE_EQ(t.Version.Logger.MaxResistance, 0.5);
    EXPECT_EQ(t.Version.FirmwareNumber, 4003000);
    EXPECT_TRUE(t.ProbeGet.Probe1Logged && t.ProbeGet.Probe2Logged);
    EXPECT_EQ(t.ProbeGet.Probe1.SerialNo, "P-1001");
    EXPECT_DOUBLE_EQ(t.ProbeGet.Probe1.CertRr, 251.2345);
    EXPECT_EQ(t.ProbeGet.Probe2.Description, "Pipeline km 14, crossing");
    EXPECT_DOUBLE_EQ(t.ProbeGet.Probe2.CertRc, 252.25);
    EXPECT_EQ(t.RunTime.Range, 0);
    EXPECT_EQ(t.RunTime.Interval, 15);
    EXPECT_FALSE(t.RunTime.Overwrite);
    // 14:30:20 less the logger's 14:28:00 gives 140 s.
    EXPECT_EQ(t.Clock.Offset, 140); // the logger's 14:28:50, read to the minute
    EXPECT_EQ(t.Mark.MarkTime, LocalTimeOf(2024, 3, 1, 0, 30));
    // The last reading, its derived values through the certificates just read.
    const Reading& last = held.readings.back();
    EXPECT_EQ(t.Read.LastInfo.Time, last.time);
    EXPECT_NEAR(t.Read.LastValues[1].Rr, last.values[1][2], 1e-9);
    rsProbeMeasurement expected = t.Read.LastValues[1];
    // Recomputed from the second probe's certificate and the MaxResistance of 0.5 expected above,
    // the values must match what the read-out stored.
    ComputeDerivedValues(expected, t.ProbeGet.Probe2, 0.5);
    EXPECT_FALSE(IsNoValue(expected.Thickness));
    EXPECT_DOUBLE_EQ(t.Read.LastValues[1].Thickness, expected.Thickness);
    EXPECT_DOUBLE_EQ(t.Read.LastValues[1].Jac, expected.Jac);
}

void SimLink::Connect(SimulatorConfig config)
{
    Disconnect();
    const std::time_t now = timing.Clock;
    // The simulator runs on the same fixed time as the PC clock, so offsets and new-reading counts
    // come out the same on every run.
    config.now = [now] { return now; };
    sim = std::make_unique<Simulator>(std::move(config));
    std::string error;
    // ASSERT_TRUE only returns from Connect, so the test carries on with tellur still null.
    ASSERT_TRUE(sim->Start(error)) << error;
    tellur = std::make_unique<coTellur>();
    tellur->Driver.SetPortName(sim->DevicePath().c_str());
    tellur->Driver.SetReplyTimeout(LoggerReplyTimeoutMs);
    tellur->SetTiming(&timing);
    tellur->SetProgress(&listener);
    // The hook is set before Start because OnPause is read on the worker once it runs.
    SwitchAfterEachBaudRequest();
    tellur->Start();
    DeliverUntil([&] { return listener.Has("Completed"); });
    // Clearing here leaves each test only the events of its own operations.
    listener.Clear();
}

void SimLink::Disconnect()
{
    if (tellur) {
        Watchdog watch("worker end");
        // The worker is ended and joined before the simulator is reset, so it is no longer using
        // the line when the terminal goes.
        tellur->Terminate();
        tellur->WaitFor();
        tellur.reset();
    }
    sim.reset();
}

void SimLink::DeliverUntil(const std::function<bool()>& done)
{
    ::DeliverUntil(*tellur, done);
}

Events SimLink::RunList(std::initializer_list<coTellur::ciCommand*> commands)
{
    listener.Clear();
    coSLDCmdList list(commands);
    ciProgress::ListToken token = 0;
    EXPECT_EQ(tellur->PostCommandList(&list, &token), 0);
    // A token of 0 means nothing was posted, so there is no end to wait for.
    DeliverUntil([&] { return token == 0 || listener.Ended(token); });
    return listener.events;
}

Events SimLink::RunOperation(const std::function<void(coTellur&)>& operation)
{
    listener.Clear();
    operation(*tellur);
    const ciProgress::ListToken token = tellur->PostedList();
    EXPECT_NE(token, 0u) << "the operation posted no list";
    DeliverUntil([&] { return token == 0 || listener.Ended(token); });
    return listener.events;
}

void SimLink::ReadOutForUpload()
{
    EXPECT_EQ(RunOperation([](coTellur& t) { t.ReadLoggerStatus(true); }).back(), "ListCompleted");
    // The status read-out makes 16 requests. Waiting for all of them lets later Served(…, 16)
    // calls see only the upload's requests.
    Served(0, 16);
    tellur->Read.ExpectedCount = tellur->Status.TotalCount;
}

std::vector<std::string> SimLink::Served(size_t count, size_t first) const
{
    EXPECT_TRUE(sim->WaitForRequests(first + count, 10000)) << first + count;
    std::vector<std::string> texts;
    const std::vector<RequestRecord> records = sim->Requests();
    for (size_t i = first; i < records.size(); ++i)
        texts.push_back((records[i].understood ? "" : "?") + records[i].text);
    return texts;
}

void SimLink::ExpectServed(const std::vector<std::string>& expected) const
{
    // Served starts at the first record, so the expected list must match the whole log.
    EXPECT_EQ(Served(expected.size()), expected);
}

size_t SimLink::ServedCount() const
{
    return sim->Requests().size();
}

void SimLink::SwitchAfterServed(size_t count)
{
    // Only 1000 ms pauses wait; every other pause returns at once.
    timing.OnPause = [this, count](unsigned ms) {
        if (ms == 1000)
            sim->WaitForRequests(count, 10000);
    };
}

void SimLink::SwitchAfterEachBaudRequest()
{
    // Each switch pauses twice, before and after the port changes speed.
    auto pauses = std::make_shared<int>(0);
    timing.OnPause = [this, pauses](unsigned ms) {
        if (ms != 1000 || (*pauses)++ % 2 != 0)
            return;
        // Only the first of each pair of 1000 ms pauses gets here. The first sees *pauses at 1 and
        // waits for 1 SETUP_BAUDRATE; the third sees 3 and waits for 3/2+1 = 2.
        const long switches = *pauses / 2 + 1;
        const auto baudRequests = [this] {
            const std::vector<std::string> texts = sim->RequestTexts();
            return std::count_if(texts.begin(), texts.end(),
                                 [](const std::string& text) { return text.rfind("SETUP_BAUDRATE", 0) == 0; });
        };
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The loop polls each millisecond and gives up after 10 s, letting the switch go ahead
        // anyway.
        while (baudRequests() < switches && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
}

void SimLink::AttachDataSets(unsigned mode, int expectedCount)
{
    tellur->Read.Mode = mode;
    tellur->Read.ExpectedCount = expectedCount;
    tellur->Read.Data1 = std::make_unique<coTellurACDFile>();
    // The sets take their certificates from ProbeGet, so a probe read must have filled it first.
    tellur->Read.Data1->Probe = tellur->ProbeGet.Probe1;
    tellur->Read.Data2 = std::make_unique<coTellurACDFile>();
    tellur->Read.Data2->Probe = tellur->ProbeGet.Probe2;
}
