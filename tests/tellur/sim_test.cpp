// The logger commands against the simulated logger over a pseudo-terminal, run by the connection
// object's own worker and line driver.
#include "SimLink.h"

#include "tellur-sim/WireText.h"

#include <algorithm>

namespace {

using namespace tellursim;

TEST_F(SimLink, ReadOutSequenceReadsWhatTheLoggerHolds)
{
    Connect(ReadOutLogger());
    coTellur& t = *tellur;
    t.Read.Mode = 3;
    t.Read.ExpectedCount = 1;
    t.Read.ProbeRef1 = &t.ProbeGet.Probe1;
    t.Read.ProbeRef2 = &t.ProbeGet.Probe2;
    // Each of the eight commands gives one "Step" event.
    const Events events = RunList({&t.Busy, &t.Status, &t.Version, &t.ProbeGet, &t.RunTime, &t.Clock, &t.Read, &t.Mark});
    EXPECT_EQ(events.back(), "ListCompleted");
    EXPECT_EQ(std::count(events.begin(), events.end(), "Step"), 8);

    // The served order shows each command's requests: Busy sends OK and BUSY; Status sends STATUS
    // and a test-mode DCIN check; Version sends three queries; ProbeGet sends three setup reads;
    // Read in mode 3 sends READ_LAST.
    ExpectServed({"OK", "BUSY", "STATUS", "SET_TESTMODE_ON", "TEST DCIN",
                                                  "SET_TESTMODE_OFF", "TYPE", "VERSION", "VERSION_DATE",
                                                  "SETUP_LOGPROBE", "SETUP_PROBE 1", "SETUP_PROBE 2", "SETUP_RUNTIME",
                                                  "CLOCK", "READ_LAST", "MARK"});
    EXPECT_EQ(t.Busy.LoggerState, 0);
    ExpectReadOutResults(t, sim->State());
}

TEST_F(SimLink, UploadRunsAtTheUploadRateAndTheLinkReturnsTo9600)
{
    Connect(WithReadings(20));
    coTellur& t = *tellur;
    AttachDataSets(2, 20);
    t.UploadBaudrate.Rate = 115200;
    // SwitchAfterServed counts requests from the start of the link. The fifth one served is
    // SETUP_BAUDRATE 9600, which explains the 5 further down.
    SwitchAfterServed(3); // OK, BUSY, SETUP_BAUDRATE
    Events events = RunList({&t.Busy, &t.UploadBaudrate, &t.Read});
    EXPECT_EQ(events.back(), "ListCompleted");
    EXPECT_TRUE(listener.Has("text Changing baudrate"));
    EXPECT_TRUE(listener.Has("text Reading measurement 20 of 20"));
    // There is one step per command plus one per reading: 3 + 20 = 23.
    EXPECT_EQ(std::count(events.begin(), events.end(), "Step"), 3 + 20);
    EXPECT_EQ(sim->State().baud, 115200);
    EXPECT_EQ(t.Driver.GetBaudRate(), 115200);
    // At the upload rate, the driver's interval time-out is 1.
    EXPECT_EQ(t.Driver.GetTimeouts().ReadIntervalTimeout, 1u);
    ASSERT_EQ(t.Read.Data1->Measurements.size(), 20u);
    ASSERT_EQ(t.Read.Data2->Measurements.size(), 20u);
    const LoggerState held = sim->State();
    EXPECT_EQ(t.Read.Data1->MeasurementInfos[19].Time, held.readings[19].time);
    // Probe 2's Uac is compared with the simulator's reading to within 1e-3.
    EXPECT_NEAR(t.Read.Data2->Measurements[7].Uac, held.readings[7].values[1][0], 1e-3);

    SwitchAfterServed(5);
    t.DefaultBaudrate.Rate = 9600;
    EXPECT_EQ(RunList({&t.DefaultBaudrate}).back(), "ListCompleted");
    EXPECT_EQ(sim->State().baud, 9600);
    EXPECT_EQ(t.Driver.GetBaudRate(), 9600);
    timing.OnPause = nullptr;
    EXPECT_EQ(RunList({&t.Busy}).back(), "ListCompleted");
    ExpectServed({"OK", "BUSY", "SETUP_BAUDRATE 115200", "READ_ALL",
                                                  "SETUP_BAUDRATE 9600", "OK", "BUSY"});
    EXPECT_EQ(timing.Pauses(), (std::vector<unsigned>{1000, 1000, 1000, 1000}));
}

// The logger understands nothing at another speed: the handshake repeats its OK after every
// reply time-out, with Cancel on, until the user cancels.
TEST_F(SimLink, LoggerAtAnotherSpeedAnswersNothingAndTheListStaysCancellable)
{
    SimulatorConfig config;
    config.logger.baud = 19200;
    Connect(config);
    coTellur& t = *tellur;
    // The list is posted to the worker directly, so the test can cancel it while it runs.
    coSLDCmdList list{&t.Busy};
    ASSERT_EQ(t.PostCommandList(&list), 0);
    DeliverUntil([&] { return sim->Requests().size() >= 3; });
    t.Driver.Cancel();
    DeliverUntil([&] { return listener.Has("ListCancelled"); });
    const std::vector<std::string> served = Served();
    ASSERT_GE(served.size(), 3u);
    // Every request the simulator recorded is the same "?OK" entry, so nothing but the handshake's
    // OK was ever sent.
    EXPECT_TRUE(std::all_of(served.begin(), served.end(), [](const std::string& s) { return s == "?OK"; }));
}

TEST_F(SimLink, RateThePortCannotTakeIsRefusedBeforeTheLoggerHearsIt)
{
    Connect();
    coTellur& t = *tellur;
    t.UploadBaudrate.Rate = 12345;
    EXPECT_EQ(RunList({&t.Busy, &t.UploadBaudrate}).back(), "ListFailed");
    // The rate is refused on the PC side. The driver stays at 9600, and the logger never receives
    // SETUP_BAUDRATE.
    EXPECT_EQ(t.Driver.ErrorText(), "Changing baudrate 12345:\r\nInternal Error 23:22: Invalid argument");
    EXPECT_EQ(t.Driver.GetBaudRate(), 9600);
    // The worker and the link are still there.
    EXPECT_EQ(RunList({&t.Busy}).back(), "ListCompleted");
    ExpectServed({"OK", "BUSY", "OK", "BUSY"});
    EXPECT_EQ(sim->State().baud, 9600);
}

TEST_F(SimLink, WaitLinesBeforeTheDataAreWaitedThrough)
{
    SimulatorConfig config = WithReadings(4);
    // The simulator sends two WAIT lines before the readings. Each gives one progress text, and
    // the single READ_ALL is not repeated.
    config.faults.push_back(Rule("READ_ALL=wait:2"));
    Connect(config);
    coTellur& t = *tellur;
    AttachDataSets(2, 4);
    const Events events = RunList({&t.Read});
    EXPECT_EQ(events.back(), "ListCompleted");
    EXPECT_EQ(std::count(events.begin(), events.end(), "text Measurement in progress"), 2);
    EXPECT_EQ(t.Read.Data1->Measurements.size(), 4u);
    ExpectServed({"READ_ALL"});
}

TEST_F(SimLink, BusyLinesHandTheCommandToTheHandshake)
{
    // For every form of the busy line, the handshake sends OK and BUSY and then repeats STATUS,
    // and the status values still come through.
    for (const char* fault : {"STATUS=busy", "STATUS=busy:ATE0", "STATUS=busy://", "STATUS=busy:// Changing"}) {
        SCOPED_TRACE(fault);
        SimulatorConfig config;
        config.faults.push_back(Rule(fault));
        Connect(config);
        coTellur& t = *tellur;
        EXPECT_EQ(RunList({&t.Status}).back(), "ListCompleted");
        ExpectServed({"STATUS", "OK", "BUSY", "STATUS", "SET_TESTMODE_ON",
                                                      "TEST DCIN", "SET_TESTMODE_OFF"});
        EXPECT_EQ(t.Status.TotalCount, 0);
        EXPECT_EQ(t.Status.FreeCount, 16000);
    }
}

TEST_F(SimLink, CorruptedMeasurementLineFailsTheUpload)
{
    SimulatorConfig config = WithReadings(5);
    // The second reading's line arrives cut to half its length. The read fails on it after the
    // first reading is stored.
    config.faults.push_back(Rule("READ_ALL=corrupt:2"));
    Connect(config);
    coTellur& t = *tellur;
    AttachDataSets(2, 5);
    const Events events = RunList({&t.Read});
    EXPECT_EQ(events.back(), "ListFailed");
    // Cancel is switched on before the failure.
    EXPECT_EQ(events[events.size() - 2], "cancel on");
    const std::string corrupted = FormatMeasurementLine(sim->State().readings[1]);
    EXPECT_EQ(t.Driver.ErrorText(), "An error occured while parsing measurement data:\r\n" +
                                        corrupted.substr(0, corrupted.size() / 2));
    EXPECT_EQ(t.Read.Data1->Measurements.size(), 1u);
    // A failed command leaves the worker ready.
    EXPECT_EQ(RunList({&t.Busy}).back(), "ListCompleted");
}

TEST_F(SimLink, SplitLinesAndASilentReplyAreReadThrough)
{
    SimulatorConfig config;
    // A silent DCIN reply makes the command send TEST DCIN again, and the voltage from the second
    // reply is kept.
    config.faults.push_back(Rule("*x0=split"));
    config.faults.push_back(Rule("TEST DCIN=silence"));
    config.logger.supplyVoltage = 11.8;
    Connect(config);
    coTellur& t = *tellur;
    EXPECT_EQ(RunList({&t.Busy, &t.Status}).back(), "ListCompleted");
    ExpectServed({"OK", "BUSY", "STATUS", "SET_TESTMODE_ON", "TEST DCIN",
                                                  "TEST DCIN", "SET_TESTMODE_OFF"});
    EXPECT_DOUBLE_EQ(t.Status.SupplyVoltage, 11.8);
}

TEST_F(SimLink, EmptyLogEndsTheUploadWithNothing)
{
    Connect();
    coTellur& t = *tellur;
    // The simulator holds no readings by default, so the counted read with 0 expected completes
    // empty.
    AttachDataSets(0, 0);
    EXPECT_EQ(RunList({&t.Read}).back(), "ListCompleted");
    EXPECT_TRUE(t.Read.Data1->Measurements.empty());
}

TEST_F(SimLink, ProgrammingAndStartReachTheLogger)
{
    Connect(WithReadings(3));
    coTellur& t = *tellur;
    t.StopCmd.Mode = 1;
    t.ClearCmd.All = true;
    t.Clock.SetMode = true;
    t.Clock.AbsoluteTime = false;
    // A relative clock time of 0 sets the logger to the PC's time, which leaves an offset of 0.
    t.Clock.Time = 0;
    t.RunTime.SetMode = true;
    t.RunTime.Range = 1;
    t.RunTime.Interval = 2;
    t.RunTime.Overwrite = true;
    t.ProbeSet.Probe1Logged = t.ProbeSet.Probe2Logged = true;
    t.ProbeSet.Probe1.ProbeType = "ER-500";
    t.ProbeSet.Probe1.SerialNo = "S-1";
    t.ProbeSet.Probe1.TagNo = "T-1";
    t.ProbeSet.Probe1.Description = "north, \xB5 side";
    t.ProbeSet.Probe1.CertRr = 501.25;
    t.ProbeSet.Probe1.CertRc = 499.5;
    t.ProbeSet.Probe1.InitialThickness = 250;
    t.ProbeSet.Probe1.Area = 2.5;
    t.ProbeSet.Probe2 = t.ProbeSet.Probe1;
    // Probe 2 is marked logged, but the logger records it as not logged because its area is 0.
    t.ProbeSet.Probe2.Area = 0.0; // not logged
    t.StartCmd.Mode = 3;
    t.StartCmd.AbsoluteTime = true;
    t.StartCmd.Time = LocalTimeOf(2024, 3, 6, 8, 0);
    EXPECT_EQ(RunList({&t.StopCmd, &t.ClearCmd, &t.Clock, &t.RunTime, &t.ProbeSet, &t.StartCmd}).back(),
              "ListCompleted");
    const LoggerState held = sim->State();
    // CLEAR_ALL, sent with All set, empties the three readings.
    EXPECT_TRUE(held.readings.empty());
    EXPECT_EQ(held.clockOffset, 0);
    EXPECT_EQ(held.runTime.hours, 2);
    EXPECT_EQ(held.runTime.minutes, 0);
    EXPECT_TRUE(held.runTime.overwrite);
    EXPECT_TRUE(held.logged[0]);
    EXPECT_FALSE(held.logged[1]);
    EXPECT_EQ(held.probes[0].description, "north, \xB5 side");
    EXPECT_DOUBLE_EQ(held.probes[0].certRr, 501.25);
    EXPECT_EQ(held.probes[1].area, 0.0);
    EXPECT_TRUE(held.running);
    EXPECT_EQ(held.startTime, LocalTimeOf(2024, 3, 6, 8, 0));

    // The mark, on firmware that knows it.
    t.Version.FirmwareNumber = 4003000;
    t.Mark.MarkTime = LocalTimeOf(2024, 3, 5, 12, 0);
    EXPECT_EQ(RunList({&t.Mark}).back(), "ListCompleted");
    EXPECT_EQ(sim->State().mark, LocalTimeOf(2024, 3, 5, 12, 0));
}

TEST_F(SimLink, ProbeTextThatCannotTravelIsRefusedBeforeAnythingIsSent)
{
    Connect();
    coTellur& t = *tellur;
    // Every numeric field is set to 1, so the description is the only thing that can fail.
    t.ProbeSet.Probe1.CertRr = t.ProbeSet.Probe1.CertRc = t.ProbeSet.Probe1.InitialThickness = t.ProbeSet.Probe1.Area = 1;
    t.ProbeSet.Probe1.Description = "km 12\rCLEAR_ALL";
    t.ProbeSet.Probe1Logged = true;
    EXPECT_EQ(RunList({&t.ProbeSet}).back(), "ListFailed");
    EXPECT_EQ(t.Driver.ErrorText(), "An error occured while setting probe information\r\n\r\nProbe 1: the description "
                                    "holds a character that can't be sent to the logger (a control character, a "
                                    "double quote or a character outside its character set)");
    // Only the later Busy list reaches the logger; the probe command sent nothing.
    EXPECT_EQ(RunList({&t.Busy}).back(), "ListCompleted");
    ExpectServed({"OK", "BUSY"});
}

TEST_F(SimLink, UploadFromATimeSetsTheMark)
{
    Connect(WithReadings(8));
    coTellur& t = *tellur;
    AttachDataSets(7, -1);
    t.Read.From = LocalTimeOf(2024, 3, 1, 1, 0);
    t.Read.MarkTime = t.Read.From - 60;
    EXPECT_EQ(RunList({&t.Read}).back(), "ListCompleted");
    // Of the eight readings, the ones from From onwards are stored. The mark set by the same
    // request is From minus one minute.
    EXPECT_EQ(t.Read.Data1->Measurements.size(), 4u); // 01:00 to 01:45
    EXPECT_EQ(sim->State().mark, LocalTimeOf(2024, 3, 1, 0, 59));
    ExpectServed({"@READ_U 01,03,2024,01,00;MARK 01,03,2024,00,59"});
}

// The measurement check: fast start, OK delay, a handshake that waits while the check runs, and
// the fresh reading.
TEST_F(SimLink, MeasurementCheckWaitsForTheFastCheck)
{
    SimulatorConfig config;
    config.logger.fastCheckPolls = 2;
    Connect(config);
    coTellur& t = *tellur;
    t.StartCmd.Mode = 2;
    t.OkDelay.Delay = 2000;
    t.Read.Mode = 3;
    // The OK and BUSY pairs repeat while the check runs, once per configured poll.
    EXPECT_EQ(RunList({&t.StartCmd, &t.OkDelay, &t.Busy, &t.Read, &t.Status}).back(), "ListCompleted");
    ExpectServed({"START_FAST", "OK", "OK", "BUSY", "OK", "BUSY", "OK", "BUSY",
                                                  "READ_LAST", "STATUS", "SET_TESTMODE_ON", "TEST DCIN",
                                                  "SET_TESTMODE_OFF"});
    // The pauses are 100 ms after the fast start, 2000 ms from OkDelay, and 5000 ms for each
    // handshake wait during the check.
    EXPECT_EQ(timing.Pauses(), (std::vector<unsigned>{100, 2000, 5000, 5000}));
    EXPECT_TRUE(listener.Has("text Measurement check in progress"));
    EXPECT_EQ(t.Status.TotalCount, 1);
    // The read returns the simulator's newest reading, the one the check has just made.
    EXPECT_EQ(t.Read.LastInfo.Time, sim->State().readings.back().time);
}

} // namespace
