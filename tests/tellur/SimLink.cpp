#include "SimLink.h"

#include "comm/Watchdog.h"

#include <algorithm>
#include <chrono>

using namespace tellursim;

FaultRule Rule(const char* spec)
{
    std::string error;
    const std::optional<FaultRule> rule = ParseFaultRule(spec, error);
    EXPECT_TRUE(rule) << spec << ": " << error;
    return rule.value_or(FaultRule{});
}

// ---------------------------------------------------------------------------------------------
// coRecordingListener

void coRecordingListener::Record(std::string event)
{
    EXPECT_EQ(std::this_thread::get_id(), owner) << event << " came on another thread";
    events.push_back(std::move(event));
}

void coRecordingListener::End(const char* event, ListToken token)
{
    Record(event);
    endTokens.push_back(token);
}

void coRecordingListener::Clear()
{
    events.clear();
    endTokens.clear();
}

bool coRecordingListener::Has(const std::string& event) const
{
    return std::count(events.begin(), events.end(), event) > 0;
}

bool coRecordingListener::Ended(ListToken token) const
{
    return std::count(endTokens.begin(), endTokens.end(), token) > 0;
}

// ---------------------------------------------------------------------------------------------
// coSimTiming

void coSimTiming::Pause(coSerialLineDriver*, unsigned ms)
{
    {
        std::lock_guard lock(mutex);
        pauses.push_back(ms);
    }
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
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    timing.Clock = LocalTimeOf(2024, 3, 5, 14, 30, 20);
}

SimLink::~SimLink()
{
    Disconnect();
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

void SimLink::Connect(SimulatorConfig config)
{
    Disconnect();
    const std::time_t now = timing.Clock;
    config.now = [now] { return now; };
    sim = std::make_unique<Simulator>(std::move(config));
    std::string error;
    ASSERT_TRUE(sim->Start(error)) << error;
    tellur = std::make_unique<coTellur>();
    tellur->Driver.SetPortName(sim->DevicePath().c_str());
    tellur->Driver.SetReplyTimeout(kReplyTimeoutMs);
    tellur->SetTiming(&timing);
    tellur->SetProgress(&listener);
    tellur->Start();
    DeliverUntil([&] { return listener.Has("Completed"); });
    listener.Clear();
}

void SimLink::Disconnect()
{
    if (tellur) {
        Watchdog watch("worker end");
        tellur->Terminate();
        tellur->WaitFor();
        tellur.reset();
    }
    sim.reset();
}

void SimLink::DeliverUntil(const std::function<bool()>& done)
{
    Watchdog watch("the worker's report");
    while (!done()) {
        tellur->Dispatcher().drain();
        if (!done())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

Events SimLink::RunList(std::initializer_list<coTellur::ciCommand*> commands)
{
    listener.Clear();
    coSLDCmdList list(commands);
    ciProgress::ListToken token = 0;
    EXPECT_EQ(tellur->PostCommandList(&list, &token), 0);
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
    EXPECT_EQ(Served(expected.size()), expected);
}

size_t SimLink::ServedCount() const
{
    return sim->Requests().size();
}

void SimLink::SwitchAfterServed(size_t count)
{
    timing.OnPause = [this, count](unsigned ms) {
        if (ms == 1000)
            sim->WaitForRequests(count, 10000);
    };
}

void SimLink::AttachDataSets(unsigned mode, int expectedCount)
{
    tellur->Read.Mode = mode;
    tellur->Read.ExpectedCount = expectedCount;
    tellur->Read.Data1 = std::make_unique<coTellurACDFile>();
    tellur->Read.Data1->Probe = tellur->ProbeGet.Probe1;
    tellur->Read.Data2 = std::make_unique<coTellurACDFile>();
    tellur->Read.Data2->Probe = tellur->ProbeGet.Probe2;
}
