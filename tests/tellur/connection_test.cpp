// The connection object's operations end to end: each posts its fixed list through the real worker
// to the simulated logger, with the listener calls in order and the results in the command objects.
#include "SimLink.h"

#include "data/Support.h"

#include "tellur-sim/Readings.h"

#include <algorithm>

namespace {

using namespace tellursim;

// Listener texts of the commands.
const std::string kInit = "text Initializing connection";
// Every case below that opens with the OK/BUSY handshake expects this text twice in a row before
// the list's own "Started".
const std::string kConnecting = "text Connecting";
const std::string kStatus = "text Retrieving log status";
const std::string kVersion = "text Retrieving logger version";
const std::string kProbeGet = "text Retrieving probe information";
const std::string kProbeSet = "text Setting probe information";
// This text and kChecking show up in the cases where the handshake is repeated because the
// scripted logger still reports a measurement or a check; each such repeat comes with a 5000
// pause.
const std::string kMeasuring = "text Measurement in progress";
const std::string kChecking = "text Measurement check in progress";

// The probe set-ups the control panel writes into ProbeSet.
void WriteSetup(coTellur& t)
{
    // The serials and descriptions set here reappear in kSetupProbe1 and kSetupProbe2 below, so
    // changing them means changing those expected lines too; the other fields of those lines are
    // not set here.
    t.ProbeSet.Probe1 = Certificate(1, "P-7", "north");
    t.ProbeSet.Probe2 = Certificate(2, "P-8", "south");
    // With both flags set, the logging-probe request reads "SETUP_LOGPROBE 1,2"; the "StartLogging
    // now" case zeroes probe 2's Area and gets "SETUP_LOGPROBE 1" despite the flag.
    t.ProbeSet.Probe1Logged = t.ProbeSet.Probe2Logged = true;
}

// The exact text, spacing included, the simulator must receive; with Area at 0 the fourth number
// is sent as "---" instead of "1.000", as the "StartLogging now" case expects.
const char* const kSetupProbe1 = "SETUP_PROBE 1,\"ER-250\", 251.2345, 248.7654,  500.000,    1.000,\"P-7\",\"TAG-01\",\"north\"";
const char* const kSetupProbe2 = "SETUP_PROBE 2,\"ER-250\", 251.2345, 248.7654,  500.000,    1.000,\"P-8\",\"TAG-02\",\"south\"";

// One operation under test: how the simulated logger is set up, what runs first, the operation
// itself, and what it must produce (requests, listener events, final state and recorded pauses).
struct sOperationCase {
    const char* name;
    // Edits the configuration that starts as WithReadings(5); it may replace it outright, as the
    // ReadLoggerStatus case does with ReadOutLogger().
    std::function<void(SimulatorConfig&)> configure;
    // Runs before the operation (another operation, fields the caller writes); the requests it
    // makes the logger serve.
    std::function<size_t(SimLink&, coTellur&)> before;
    std::function<void(coTellur&)> operation;
    // The requests the operation alone must make, compared in order; their count is also passed to
    // Served.
    std::vector<std::string> served;
    Events events;
    std::function<void(const coTellur&, const LoggerState&)> check;
    // Pauses the operation records on the simulated timer, in milliseconds; an empty list means it
    // waits nowhere.
    std::vector<unsigned> pauses;
};

class Operations : public SimLink {
protected:
    // Each case connects anew with its own configuration, so nothing a case sends to the logger is
    // seen by the next.
    void RunCase(const sOperationCase& c)
    {
        SCOPED_TRACE(c.name);
        SimulatorConfig config = WithReadings(5);
        if (c.configure)
            c.configure(config);
        Connect(config);
        // Stays 0 when there is no preparation; otherwise it is the request count the preparation
        // reports, which both Served calls receive.
        size_t first = 0;
        if (c.before) {
            first = c.before(*this, *tellur);
            Served(0, first);
        }
        // Pauses recorded before the operation, for instance by ReadStatusFirst, are skipped so
        // only the operation's own waits are compared.
        const size_t pausesBefore = timing.Pauses().size();
        const Events events = RunOperation(c.operation);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(Served(c.served.size(), first), c.served);
        const std::vector<unsigned> pauses = timing.Pauses();
        // If the preparation recorded 2 pauses and the operation 2 more, only the last two are
        // compared; the cast gives the iterator offset a signed type.
        EXPECT_EQ(std::vector<unsigned>(pauses.begin() + static_cast<long>(pausesBefore), pauses.end()), c.pauses);
        // Receives the simulator's state after the operation, so checks see what the logger holds,
        // not only what the connection object reports.
        if (c.check)
            c.check(*tellur, sim->State());
    }

    // An operation the caller runs first; how many requests it makes.
    static size_t ReadInfoFirst(SimLink& link, coTellur&)
    {
        // RunCase passes the fixture itself as the link, so this downcast holds for every case.
        static_cast<Operations&>(link).RunOperation([](coTellur& t) { t.ReadLoggerInfo(); });
        // Matches the twelve requests of the ReadLoggerInfo case: the OK/BUSY handshake, TYPE
        // through SETUP_PROBE 2, STATUS and the three test-mode requests.
        return 12;
    }
    static size_t ReadStatusFirst(SimLink& link, coTellur&)
    {
        static_cast<Operations&>(link).RunOperation([](coTellur& t) { t.ReadLoggerStatus(true); });
        // The ReadLoggerStatus case serves 18 requests because busyScript {3} makes it repeat the
        // OK/BUSY handshake once; without that script one pair drops, leaving 16.
        return 16;
    }
};

TEST_F(Operations, ReadOutsSendTheirListsAndFillTheResults)
{
    const sOperationCase cases[] = {
        {"ReadLoggerStatus",
         [](SimulatorConfig& config) {
             // busyScript {3} makes the list hand-shake twice and wait once (the single 5000
             // pause) before reading, and kMeasuring appears between the handshakes.
             config = ReadOutLogger();
             config.logger.busyScript = {3};
         },
         nullptr, [](coTellur& t) { t.ReadLoggerStatus(true); },
         {"OK", "BUSY", "OK", "BUSY", "STATUS", "SET_TESTMODE_ON", "TEST DCIN", "SET_TESTMODE_OFF", "TYPE",
          "VERSION", "VERSION_DATE", "SETUP_LOGPROBE", "SETUP_PROBE 1", "SETUP_PROBE 2", "SETUP_RUNTIME", "CLOCK",
          "READ_LAST", "MARK"},
         {kInit, "Started", "SetTotal 9", kConnecting, kConnecting, kMeasuring, "Started", "Step",
          kStatus, kStatus, kStatus, kStatus, "Step", kVersion, kVersion, kVersion, "Step", kProbeGet, "Step",
          "text Retrieving sample rate", "Step", "text Retrieving time", "Step", "text Reading measurement 0 of 1",
          "cancel off", "Step", "text Retrieving mark", "Step", "ListCompleted"},
         [](const coTellur& t, const LoggerState& held) {
             // ReadLoggerStatus waited until the logger stopped reporting busy, so the state ends
             // at 0.
             EXPECT_EQ(t.Busy.LoggerState, 0);
             ExpectReadOutResults(t, held);
         },
         {5000}},
        {"ReadLoggerInfo", [](SimulatorConfig& config) { config.logger.busyScript = {3}; }, nullptr,
         [](coTellur& t) { t.ReadLoggerInfo(); },
         {"OK", "BUSY", "TYPE", "VERSION", "VERSION_DATE", "SETUP_LOGPROBE", "SETUP_PROBE 1", "SETUP_PROBE 2", "STATUS",
          "SET_TESTMODE_ON", "TEST DCIN", "SET_TESTMODE_OFF"},
         {kInit, "Started", "SetTotal 5", kConnecting, kConnecting, "Started", "Step", kVersion, kVersion, kVersion,
          "Step", kProbeGet, "Step", kStatus, kStatus, kStatus, kStatus, "Step", "ListCompleted"},
         [](const coTellur& t, const LoggerState&) {
             // ReadLoggerInfo keeps the state 3 the handshake reported: one handshake, no pause.
             EXPECT_EQ(t.Busy.LoggerState, 3); // not waited for
             EXPECT_EQ(t.Version.Logger.LoggerType, "TEL-57");
             EXPECT_TRUE(t.ProbeGet.Probe2Logged);
             EXPECT_EQ(t.ProbeGet.Probe1.TagNo, "TAG-01");
             // Five, the reading count the case configuration starts with.
             EXPECT_EQ(t.Status.TotalCount, 5);
         },
         {}},
        {"CheckLogger", [](SimulatorConfig& config) { config.logger.busyScript = {1}; }, nullptr,
         [](coTellur& t) { t.CheckLogger(); },
         {"OK", "BUSY", "TYPE", "VERSION", "VERSION_DATE", "STATUS", "SET_TESTMODE_ON", "TEST DCIN", "SET_TESTMODE_OFF",
          "READ_LAST", "MARK"},
         {kInit, "Started", "SetTotal 6", kConnecting, kConnecting, "Started", "Step", kVersion, kVersion, kVersion,
          "Step", kStatus, kStatus, kStatus, kStatus, "Step", "text Reading measurement 0 of 1", "cancel off", "Step",
          "text Retrieving mark", "Step", "ListCompleted"},
         [](const coTellur& t, const LoggerState& held) {
             EXPECT_EQ(t.Busy.LoggerState, 1);
             // No read mark is set, so all five readings count as new.
             EXPECT_EQ(t.Status.NewCount, 5);
             EXPECT_EQ(t.Read.LastInfo.Time, held.readings.back().time);
             EXPECT_EQ(t.Mark.MarkTime, 0); // none set
             // The read command refers to the probe information held by ProbeGet rather than
             // holding its own.
             EXPECT_EQ(t.Read.ProbeRef1, &t.ProbeGet.Probe1);
         },
         {}},
    };
    for (const sOperationCase& c : cases)
        RunCase(c);
}

TEST_F(Operations, ProgrammingOperationsReachTheLogger)
{
    // Built in local time; it reaches the logger as "START 06,03,2024,08,00", that is day, month,
    // year, hour, minute.
    const time_t start = LocalTimeOf(2024, 3, 6, 8, 0);
    const sOperationCase cases[] = {
        {"StopLogging now",
         [](SimulatorConfig& config) {
             config.logger.running = true;
             // StopLogging(true) sends STOP_NOW after a single handshake even though the logger
             // reports state 3.
             config.logger.busyScript = {3};
         },
         nullptr, [](coTellur& t) { t.StopLogging(true); }, {"OK", "BUSY", "STOP_NOW"},
         {kInit, "Started", "SetTotal 3", kConnecting, kConnecting, "Started", "Step", "text Stopping logger", "Step",
          "ListCompleted"},
         [](const coTellur& t, const LoggerState& held) {
             EXPECT_EQ(t.Busy.LoggerState, 3);
             EXPECT_FALSE(held.running);
         },
         {}},
        {"StopLogging when idle",
         [](SimulatorConfig& config) {
             config.logger.running = true;
             // With StopLogging(false) the list repeats the handshake while the logger reports
             // busy: three handshakes and two 5000 pauses, kMeasuring then kChecking, and only
             // then the plain STOP.
             config.logger.busyScript = {3, 1};
         },
         nullptr, [](coTellur& t) { t.StopLogging(false); },
         {"OK", "BUSY", "OK", "BUSY", "OK", "BUSY", "STOP"},
         {kInit, "Started", "SetTotal 3", kConnecting, kConnecting, kMeasuring, kChecking, "Started",
          "Step", "text Stopping logger", "Step", "ListCompleted"},
         [](const coTellur& t, const LoggerState& held) {
             EXPECT_EQ(t.Busy.LoggerState, 2);
             EXPECT_FALSE(held.running);
         },
         {5000, 5000}},
        {"ClearMemory all", nullptr, nullptr, [](coTellur& t) { t.ClearMemory(true); }, {"CLEAR_ALL"},
         {kInit, "Started", "SetTotal 2", "text Clearing logger memory", "Started", "Step",
          "ListCompleted"},
         [](const coTellur&, const LoggerState& held) { EXPECT_TRUE(held.readings.empty()); }, {}},
        {"ClearMemory first", nullptr, nullptr, [](coTellur& t) { t.ClearMemory(false); }, {"CLEAR_FIRST"},
         {kInit, "Started", "SetTotal 2", "text Clearing first measurement in memory", "Started", "Step",
          "ListCompleted"},
         [](const coTellur& t, const LoggerState& held) {
             // Five readings minus the first one cleared.
             EXPECT_EQ(held.readings.size(), 4u);
             // The "StartLoggingSetClock to the PC clock" case sets All to false on the same
             // grounds and expects CLEAR_FIRST.
             EXPECT_FALSE(t.ClearCmd.All); // kept for the clearing lists
         },
         {}},
        {"SendRunTime", nullptr,
         [](SimLink&, coTellur& t) -> size_t {
             // Range 1 puts Interval 2 in the middle field of "SETUP_RUNTIME 0,2,0,L", read back
             // by the simulator as two hours; Overwrite true becomes the trailing L.
             t.RunTime.Range = 1;
             t.RunTime.Interval = 2;
             t.RunTime.Overwrite = true;
             return 0;
         },
         [](coTellur& t) { t.SendRunTime(); }, {"OK", "BUSY", "SETUP_RUNTIME 0,2,0,L"},
         {kInit, "SetTotal 3", "Started", kConnecting, kConnecting, "Started", "Step", "text Setting sample rate", "Step",
          "ListCompleted"},
         [](const coTellur&, const LoggerState& held) {
             EXPECT_EQ(held.runTime.hours, 2);
             EXPECT_EQ(held.runTime.minutes, 0);
             EXPECT_TRUE(held.runTime.overwrite);
         },
         {}},
        {"SetReadMark on firmware not read yet", nullptr,
         [](SimLink&, coTellur& t) -> size_t {
             // Without a prior info read the list sends only the OK handshake and no MARK, so the
             // logger's mark stays 0.
             t.Mark.MarkTime = LocalTimeOf(2024, 3, 1, 0, 30);
             return 0;
         },
         [](coTellur& t) { t.SetReadMark(); }, {"OK"}, {kInit, "Started", "SetTotal 2", "Started", "Step", "ListCompleted"},
         [](const coTellur&, const LoggerState& held) { EXPECT_EQ(held.mark, 0); }, {}},
        {"SetReadMark", nullptr,
         [](SimLink& link, coTellur& t) -> size_t {
             // ReadLoggerInfo runs first and serves 12 requests; after it the same mark time is
             // sent as "MARK 01,03,2024,00,30".
             const size_t served = ReadInfoFirst(link, t);
             t.Mark.MarkTime = LocalTimeOf(2024, 3, 1, 0, 30);
             return served;
         },
         [](coTellur& t) { t.SetReadMark(); }, {"MARK 01,03,2024,00,30"},
         {kInit, "Started", "SetTotal 2", "text Setting mark", "Started", "Step", "ListCompleted"},
         [](const coTellur&, const LoggerState& held) {
             EXPECT_EQ(held.mark, LocalTimeOf(2024, 3, 1, 0, 30));
             // Two of the five configured readings lie after this mark.
             EXPECT_EQ(held.NewCount(), 2);
         },
         {}},
        {"StartLogging now",
         nullptr,
         [](SimLink&, coTellur& t) -> size_t {
             WriteSetup(t);
             // Zero area leaves probe 2 out of SETUP_LOGPROBE and gives its set-up line "---" in
             // the area field.
             t.ProbeSet.Probe2.Area = 0; // incomplete: not logged
             return 0;
         },
         [](coTellur& t) { t.StartLogging(0, 15, false, false, 0); },
         {"STOP_NOW", "SETUP_RUNTIME 0,0,15,H", "SETUP_LOGPROBE 1", kSetupProbe1,
          "SETUP_PROBE 2,\"ER-250\", 251.2345, 248.7654,  500.000,---,\"P-8\",\"TAG-02\",\"south\"", "START_NOW"},
         {kInit, "SetTotal 5", "Started", "text Stopping logger", "Started", "Step", "text Setting sample rate", "Step",
          kProbeSet, "Step", "text Starting logger", "Step", "ListCompleted"},
         [](const coTellur&, const LoggerState& held) {
             EXPECT_TRUE(held.running);
             // START_NOW leaves no start time on the logger, unlike the timed START case below.
             EXPECT_EQ(held.startTime, 0);
             // Five readings kept because nothing was cleared, plus one taken when logging starts.
             EXPECT_EQ(held.readings.size(), 6u); // not cleared; one taken at the start
             EXPECT_EQ(held.runTime.minutes, 15);
             EXPECT_FALSE(held.runTime.overwrite);
             EXPECT_TRUE(held.logged[0]);
             EXPECT_FALSE(held.logged[1]);
             EXPECT_EQ(held.probes[0].serial, "P-7");
         },
         {}},
        {"StartLogging cleared, at a time", nullptr,
         [](SimLink&, coTellur& t) -> size_t {
             WriteSetup(t);
             return 0;
         },
         [start](coTellur& t) { t.StartLogging(2, 1, true, true, start); },
         {"STOP_NOW", "CLEAR_ALL", "SETUP_RUNTIME 1,0,0,L", "SETUP_LOGPROBE 1,2", kSetupProbe1, kSetupProbe2,
          "START 06,03,2024,08,00"},
         {kInit, "SetTotal 6", "Started", "text Stopping logger", "Started", "Step",
          "text Clearing logger memory", "Step", "text Setting sample rate", "Step", kProbeSet, "Step",
          "text Starting logger", "Step", "ListCompleted"},
         [start](const coTellur&, const LoggerState& held) {
             EXPECT_TRUE(held.running);
             EXPECT_EQ(held.startTime, start);
             // CLEAR_ALL ran, and with a start time still to come no reading has been taken yet.
             EXPECT_TRUE(held.readings.empty());
             EXPECT_EQ(held.runTime.days, 1);
             EXPECT_TRUE(held.runTime.overwrite);
             EXPECT_EQ(held.probes[1].description, "south");
         },
         {}},
        {"StartLoggingSetClock to the PC clock, cleared",
         [](SimulatorConfig& config) { config.logger.clockOffset = 3600; },
         [](SimLink&, coTellur& t) -> size_t {
             WriteSetup(t);
             // With All false the list sends CLEAR_FIRST, so one of the five readings goes and 4
             // remain.
             t.ClearCmd.All = false; // as the last ClearMemory left it
             return 0;
         },
         [start](coTellur& t) { t.StartLoggingSetClock(1, 2, true, true, start, 0, false); },
         {"STOP_NOW", "CLEAR_FIRST", "CLOCK 05,03,2024,14,30,20", "SETUP_RUNTIME 0,2,0,L", "SETUP_LOGPROBE 1,2",
          kSetupProbe1, kSetupProbe2, "START 06,03,2024,08,00"},
         {kInit, "SetTotal 7", "Started", "text Stopping logger", "Started", "Step",
          "text Clearing first measurement in memory", "Step", "text Setting time", "Step", "text Setting sample rate",
          "Step", kProbeSet, "Step", "text Starting logger", "Step", "ListCompleted"},
         [](const coTellur&, const LoggerState& held) {
             EXPECT_EQ(held.clockOffset, 0);
             EXPECT_EQ(held.readings.size(), 4u);
             EXPECT_EQ(held.runTime.hours, 2);
         },
         {}},
        {"StartLoggingSetClock to a given time, now", nullptr,
         [](SimLink&, coTellur& t) -> size_t {
             WriteSetup(t);
             return 0;
         },
         [](coTellur& t) { t.StartLoggingSetClock(0, 10, false, false, 0, LocalTimeOf(2024, 3, 5, 14, 0, 20), true); },
         {"STOP_NOW", "CLOCK 05,03,2024,14,00,20", "SETUP_RUNTIME 0,0,10,H", "SETUP_LOGPROBE 1,2", kSetupProbe1,
          kSetupProbe2, "START_NOW"},
         {kInit, "SetTotal 6", "Started", "text Stopping logger", "Started", "Step", "text Setting time", "Step",
          "text Setting sample rate", "Step", kProbeSet, "Step", "text Starting logger", "Step", "ListCompleted"},
         [](const coTellur&, const LoggerState& held) {
             EXPECT_EQ(held.clockOffset, 1800);
             // No clearing and an immediate start: five readings plus one.
             EXPECT_EQ(held.readings.size(), 6u);
             EXPECT_TRUE(held.running);
         },
         {}},
    };
    for (const sOperationCase& c : cases)
        RunCase(c);
}

TEST_F(Operations, MeasurementsOnDemandWaitForTheLogger)
{
    const sOperationCase cases[] = {
        {"MeasureOnce", [](SimulatorConfig& config) { config.logger.busyScript = {4}; },
         [](SimLink&, coTellur& t) -> size_t {
             WriteSetup(t);
             return 0;
         },
         [](coTellur& t) { t.MeasureOnce(); },
         {"OK", "BUSY", "OK", "BUSY", "CLEAR_ALL", "SETUP_LOGPROBE 1,2", kSetupProbe1, kSetupProbe2, "START_NOW", "OK",
          "BUSY", "OK", "BUSY", "STOP_NOW"},
         {kInit, "Started", "SetTotal 7", kConnecting, kConnecting, "text Weak power supply detected", "Started", "Step",
          "text Clearing logger memory", "Step", kProbeSet, "Step", "text Starting logger", "Step",
          kConnecting, kConnecting, kMeasuring, "Step", "text Stopping logger", "Step", "ListCompleted"},
         [](const coTellur& t, const LoggerState& held) {
             // CLEAR_ALL ran first, so the one reading is the on-demand measurement.
             EXPECT_EQ(held.readings.size(), 1u);
             EXPECT_FALSE(held.running);
             EXPECT_TRUE(t.Busy.WaitInState4); // until a read-out sets it back
         },
         {5000, 5000}},
        {"StartMeasurementCheck", [](SimulatorConfig& config) { config.logger.fastCheckPolls = 2; }, nullptr,
         [](coTellur& t) { t.StartMeasurementCheck(false); },
         {"START_FAST", "OK", "OK", "BUSY", "OK", "BUSY", "OK", "BUSY", "READ_LAST", "STATUS", "SET_TESTMODE_ON",
          "TEST DCIN", "SET_TESTMODE_OFF"},
         {kInit, "Started", "SetTotal 6", "text Starting logger", "Started", "Step", kConnecting, "Step", kConnecting,
          kConnecting, kChecking, kChecking, "Step", "text Reading measurement 0 of 1", "cancel off", "Step", kStatus,
          kStatus, kStatus, kStatus, "Step", "ListCompleted"},
         [](const coTellur& t, const LoggerState& held) {
             // Five configured readings plus the one the check took.
             EXPECT_EQ(held.readings.size(), 6u);
             EXPECT_EQ(t.Status.TotalCount, 6);
             EXPECT_EQ(t.Read.LastInfo.Time, held.readings.back().time);
             // After the check the list reads the last reading, the status and the supply test in
             // that order.
             EXPECT_EQ(t.Busy.LoggerState, 0); // the check is over, the logger stopped
         },
         {100, 2000, 5000, 5000}},
        {"StartMeasurementCheck with set-up", nullptr,
         [](SimLink&, coTellur& t) -> size_t {
             WriteSetup(t);
             return 0;
         },
         [](coTellur& t) { t.StartMeasurementCheck(true); },
         {"CLEAR_ALL", "SETUP_LOGPROBE 1,2", kSetupProbe1, kSetupProbe2, "START_FAST", "OK", "OK", "BUSY", "OK", "BUSY",
          "READ_LAST", "STATUS", "SET_TESTMODE_ON", "TEST DCIN", "SET_TESTMODE_OFF", "SETUP_LOGPROBE", "SETUP_PROBE 1",
          "SETUP_PROBE 2"},
         {kInit, "Started", "SetTotal 9", "text Clearing logger memory", "Started", "Step", kProbeSet,
          "Step", "text Starting logger", "Step", kConnecting, "Step", kConnecting, kConnecting, kChecking, "Step",
          "text Reading measurement 0 of 1", "cancel off", "Step", kStatus, kStatus, kStatus, kStatus, "Step",
          kProbeGet, "Step", "ListCompleted"},
         [](const coTellur& t, const LoggerState& held) {
             // Memory was cleared before the check, so only the check's reading is left and the
             // status counts 1.
             EXPECT_EQ(held.readings.size(), 1u);
             EXPECT_EQ(t.Status.TotalCount, 1);
             // The set-up variant reads the probe set-up back at the end, so ProbeGet holds what
             // WriteSetup wrote.
             EXPECT_EQ(t.ProbeGet.Probe1.SerialNo, "P-7");
             EXPECT_EQ(t.ProbeGet.Probe2.Description, "south");
         },
         {100, 2000, 5000}},
    };
    for (const sOperationCase& c : cases)
        RunCase(c);
}

TEST_F(Operations, UploadAndResetBaudRate)
{
    const sOperationCase cases[] = {
        {"UploadMeasurements", nullptr,
         [](SimLink& link, coTellur& t) -> size_t {
             // ReadStatusFirst serves 16 requests, and the total count it reads, 5, becomes the
             // expected count the progress texts show as "of 5".
             const size_t served = ReadStatusFirst(link, t);
             t.Read.ExpectedCount = t.Status.TotalCount;
             return served;
         },
         [](coTellur& t) { t.UploadMeasurements(2, 9600); }, {"OK", "BUSY", "SETUP_BAUDRATE 9600", "READ_ALL"},
         {kInit, "Started", "SetTotal 5", kConnecting, kConnecting, "Started", "Step", "text Changing baudrate", "Step",
          "text Reading measurement 0 of 5", "cancel off", "Step", "text Reading measurement 1 of 5", "Step",
          "text Reading measurement 2 of 5", "Step", "text Reading measurement 3 of 5", "Step",
          "text Reading measurement 4 of 5", "Step", "text Reading measurement 5 of 5", "cancel on", "Step",
          "ListCompleted"},
         [](const coTellur& t, const LoggerState& held) {
             // The upload leaves both data sets in Read until a caller takes them.
             ASSERT_TRUE(t.Read.Data1 && t.Read.Data2);
             EXPECT_EQ(t.Read.Data1->Measurements.size(), 5u);
             EXPECT_EQ(t.Read.Data2->MeasurementInfos.back().Time, held.readings.back().time);
             // Reading everything moves the logger's read mark to the newest reading.
             EXPECT_EQ(held.mark, held.readings.back().time);
         },
         {1000, 1000}},
        {"ResetBaudRate", nullptr, nullptr, [](coTellur& t) { t.ResetBaudRate(); }, {"SETUP_BAUDRATE 9600"},
         {"text Changing baudrate", "Started", "Step", "ListCompleted"}, nullptr, {1000, 1000}},
    };
    for (const sOperationCase& c : cases)
        RunCase(c);
}

} // namespace
