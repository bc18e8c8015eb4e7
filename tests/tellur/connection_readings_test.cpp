// No reading lost or put where it does not belong: uploads against a logger that repeats itself,
// mixes busy markers into its readings, or is asked while a list still runs; data sets nobody took
// yet; start and clock times the logger can't be given.
#include "SimLink.h"

#include "tellur-sim/Readings.h"

#include <cmath>

namespace {

using namespace tellursim;

class NoLoss : public SimLink {
protected:
    // Two readings whose lines are the same (the same minute, every input overloaded), then another.
    static SimulatorConfig TwinReadings()
    {
        SimulatorConfig config = WithReadings(3);
        Reading twin;
        for (auto& probe : twin.values)
            probe.fill(std::nan(""));
        twin.time = config.logger.readings[0].time;
        config.logger.readings[0] = twin;
        config.logger.readings[1] = twin;
        return config;
    }
};

TEST_F(NoLoss, ReadingsWithTheSameLineAroundAResendAreAllStored)
{
    SimulatorConfig config = TwinReadings();
    // The first READ_ALL is answered with the first line alone; after the time-out the logger
    // streams everything.
    config.faults.push_back(Rule(("READ_ALL=reply:" + FormatMeasurementLine(config.logger.readings[0])).c_str()));
    Connect(config);
    ReadOutForUpload();
    coTellur& t = *tellur;
    EXPECT_EQ(RunOperation([](coTellur& o) { o.UploadMeasurements(2, 9600); }).back(), "ListCompleted");
    EXPECT_EQ(Served(5, 16), (std::vector<std::string>{"OK", "BUSY", "SETUP_BAUDRATE 9600", "READ_ALL", "READ_ALL"}));
    std::unique_ptr<coTellurACDFile> data1, data2;
    t.TakeUploadedData(data1, data2);
    ASSERT_TRUE(data1 && data2);
    EXPECT_EQ(data1->Measurements.size(), 3u);
    EXPECT_EQ(data2->Measurements.size(), 3u);
}

// The logger answers with WAIT, a busy marker, its readings and OK in one reply, and moves its read
// mark: every reading reaches the data sets, and the read is asked for again rather than ended by
// an OK that may be the handshake's.
TEST_F(NoLoss, BusyMarkerBeforeTheReadingsLosesNone)
{
    for (const auto& [mode, request] : {std::pair{0, "READ"}, {2, "READ_ALL"}}) {
        SCOPED_TRACE(request);
        SimulatorConfig config = WithReadings(6);
        config.faults.push_back(Rule((std::string(request) + "=wait").c_str()));
        config.faults.push_back(Rule((std::string(request) + "=note:IN PROGRESS").c_str()));
        Connect(config);
        ReadOutForUpload();
        coTellur& t = *tellur;
        const int m = mode;
        EXPECT_EQ(RunOperation([m](coTellur& o) { o.UploadMeasurements(m, 9600); }).back(), "ListCompleted");
        const std::vector<std::string> served = Served(0, 16);
        EXPECT_EQ(std::count(served.begin(), served.end(), request), 2);
        EXPECT_EQ(served.back(), request);
        std::unique_ptr<coTellurACDFile> data1, data2;
        t.TakeUploadedData(data1, data2);
        ASSERT_TRUE(data1 && data2);
        EXPECT_EQ(data1->Measurements.size(), 6u);
        EXPECT_EQ(data2->Measurements.size(), 6u);
        EXPECT_EQ(sim->State().mark, sim->State().readings.back().time);
    }
}

// An upload's data sets wait for their taker; the single reads of later operations leave them be.
TEST_F(NoLoss, LaterSingleReadsLeaveTheUploadsDataSetsAlone)
{
    Connect(WithReadings(4));
    ReadOutForUpload();
    coTellur& t = *tellur;
    t.Read.ExpectedCount = -1;
    EXPECT_EQ(RunOperation([](coTellur& o) { o.UploadMeasurements(4, 9600); }).back(), "ListCompleted");
    ASSERT_TRUE(t.Read.Data1);
    ASSERT_EQ(t.Read.Data1->Measurements.size(), 4u);
    EXPECT_EQ(RunOperation([](coTellur& o) { o.ReadLoggerStatus(true); }).back(), "ListCompleted");
    EXPECT_EQ(RunOperation([](coTellur& o) { o.CheckLogger(); }).back(), "ListCompleted");
    EXPECT_EQ(RunOperation([](coTellur& o) { o.StartMeasurementCheck(false); }).back(), "ListCompleted");
    EXPECT_EQ(t.Read.LastInfo.Time, sim->State().readings.back().time);
    std::unique_ptr<coTellurACDFile> data1, data2;
    t.TakeUploadedData(data1, data2);
    ASSERT_TRUE(data1 && data2);
    EXPECT_EQ(data1->Measurements.size(), 4u);
    EXPECT_EQ(data2->Measurements.size(), 4u);
}

// Taking the data sets while the upload still runs gives none and leaves the upload running.
TEST_F(NoLoss, TakingWhileTheUploadRunsGivesNothingAndCancelsNothing)
{
    SimulatorConfig config = WithReadings(3);
    config.faults.push_back(Rule("READ_ALL#1x2=silence"));
    Connect(config);
    ReadOutForUpload();
    coTellur& t = *tellur;
    listener.Clear();
    t.UploadMeasurements(2, 9600);
    const ciProgress::ListToken token = t.PostedList();
    ASSERT_NE(token, 0u);
    DeliverUntil([&] { return sim->Requests().size() >= 16 + 4; }); // the first READ_ALL, unanswered
    std::unique_ptr<coTellurACDFile> data1, data2;
    t.TakeUploadedData(data1, data2);
    EXPECT_FALSE(data1 || data2);
    EXPECT_TRUE(t.IsListRunning());

    DeliverUntil([&] { return listener.Ended(token); });
    EXPECT_EQ(listener.events.back(), "ListCompleted");
    EXPECT_EQ(Served(0, 16), (std::vector<std::string>{"OK", "BUSY", "SETUP_BAUDRATE 9600", "READ_ALL", "READ_ALL",
                                                       "READ_ALL"}));
    t.TakeUploadedData(data1, data2);
    ASSERT_TRUE(data1 && data2);
    EXPECT_EQ(data1->Measurements.size(), 3u);
}

// A start or clock time before 1970 (in local time) is not replaced by the PC's time: the list fails
// with an internal error before anything reaches the logger.
TEST_F(NoLoss, StartAndClockTimesWithoutLocalTimeAreRefused)
{
    Connect(WithReadings(2));
    coTellur& t = *tellur;
    const std::time_t now = timing.Clock;
    const struct {
        const char* name;
        std::function<void(coTellur&)> operation;
    } cases[] = {
        {"start time", [](coTellur& o) { o.StartLogging(0, 15, false, false, -60); }},
        {"start time, clock set", [](coTellur& o) { o.StartLoggingSetClock(0, 15, false, true, -60, 0, false); }},
        {"absolute clock", [](coTellur& o) { o.StartLoggingSetClock(0, 15, false, false, 0, -1, true); }},
        {"relative clock", [now](coTellur& o) { o.StartLoggingSetClock(0, 15, false, false, 0, now + 60, false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Events events = RunOperation(c.operation);
        EXPECT_EQ(events.back(), "ListFailed");
        EXPECT_EQ(t.Driver.ErrorText(), "Internal Error 104:22: Invalid argument");
        EXPECT_TRUE(sim->Requests().empty());
    }
}

} // namespace
