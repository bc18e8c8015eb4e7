// The replies to status, version, probe, clock, run-time, start, stop, clear and mark requests, each
// read back the way the program reads it.
#include "ProgramParsing.h"
#include "SimTest.h"

#include "data/Tokenizer.h"
#include "tellur-sim/WireText.h"

#include <cmath>

using namespace tellursim;
namespace pp = programparsing;

TEST_F(SimTest, StatusSequenceGivesCountsClockAndSupply)
{
    SimulatorConfig config = WithReadings(120);
    // readings[104] is the 105th of 120, so readings 106 to 120, fifteen of them, come after the
    // mark.
    config.logger.mark = config.logger.readings[104].time; // 15 readings after the mark
    config.logger.capacity = 4000;
    config.logger.clockOffset = 3600;
    config.logger.supplyVoltage = 12.6;
    Start(config);

    const std::vector<std::string> status = pp::CommaFields(AskOne("STATUS"), 8);
    ASSERT_EQ(status.size(), 8u);
    EXPECT_EQ(pp::Atol(status[0]), 120);                        // TotalCount
    EXPECT_EQ(pp::Atol(status[1]), 15);                         // NewCount
    // Here field 2 reads 4000, so its difference from the total, 4000 − 120, matches the free
    // space.
    EXPECT_EQ(pp::Atol(status[2]) - pp::Atol(status[0]), 3880); // FreeCount
    // year, month, day, hour, minute of the logger clock, an hour behind the PC
    EXPECT_EQ((std::vector<std::string>(status.begin() + 3, status.end())),
              (std::vector<std::string>{"2024", "3", "5", "13", "30"}));

    // Test-mode replies only need to contain OK somewhere.
    EXPECT_NE(AskOne("SET_TESTMODE_ON").find("OK"), std::string::npos);
    EXPECT_DOUBLE_EQ(pp::Atof(AskOne("TEST DCIN")), 12.6);
    EXPECT_NE(AskOne("SET_TESTMODE_OFF").find("OK"), std::string::npos);
}

TEST_F(SimTest, SupplyTestNeedsTestMode)
{
    Start();
    EXPECT_EQ(AskOne("TEST DCIN"), "ERROR");
    EXPECT_EQ(AskOne("SET_TESTMODE_ON"), "OK");
    // Test mode does not open other TEST arguments: VOLTAGE is refused.
    EXPECT_EQ(AskOne("TEST VOLTAGE"), "ERROR");
    EXPECT_EQ(AskOne("SET_TESTMODE_OFF"), "OK");
    EXPECT_EQ(AskOne("TEST DCIN"), "ERROR");
}

TEST_F(SimTest, IdentityRepliesAreQuotedTexts)
{
    struct Case {
        Identity identity;
        double maxResistance;
        int firmwareNumber;
    };
    // The firmware number is major × 1000000 + minor × 1000 + patch, with a missing part counting
    // as zero: 4.3.0 gives 4003000, 4.2.15-3 gives 4002015 and 12.1 gives 12000000. A type
    // containing /500 caps resistance at 0.5, and the others at 0.64.
    const Case cases[] = {
        {{"TEL-57", "57-00042", "SW VERSION 4.3.0 (2010)", true}, 0.64, 4003000},
        {{"TEL-57 /500", "A 17", "SW VERSION 4.2.15-3 x", true}, 0.5, 4002015},
        {{"Tellur 2", "x", "SW VERSION 12.1 x", true}, 0.64, 12000000},
    };
    for (const Case& c : cases) {
        SimulatorConfig config;
        config.logger.identity = c.identity;
        Start(config);
        const std::string type = pp::QuotedText(AskOne("TYPE"));
        EXPECT_EQ(type, c.identity.type);
        EXPECT_DOUBLE_EQ(pp::MaxResistance(type), c.maxResistance) << type;
        EXPECT_EQ(pp::QuotedText(AskOne("VERSION")), c.identity.serial);
        const std::string firmware = pp::QuotedText(AskOne("VERSION_DATE"));
        EXPECT_EQ(firmware, c.identity.firmware);
        EXPECT_EQ(pp::FirmwareNumber(firmware), c.firmwareNumber) << firmware;
        // TearDown runs inside the loop so that the next Start begins on a fresh simulator.
        TearDown();
    }
}

TEST_F(SimTest, LoggedProbesAreReadAndSet)
{
    struct Case {
        std::array<bool, 2> logged;
        const char* reply;
    };
    // The reply lists the logged probe numbers separated by commas, or 0 when none is logged.
    for (const Case& c : {Case{{true, true}, "1,2"}, Case{{true, false}, "1"}, Case{{false, true}, "2"},
                          Case{{false, false}, "0"}}) {
        SimulatorConfig config;
        config.logger.logged = c.logged;
        Start(config);
        EXPECT_EQ(AskOne("SETUP_LOGPROBE"), c.reply);
        TearDown();
    }

    Start();
    EXPECT_EQ(AskOne("SETUP_LOGPROBE 2"), "OK");
    EXPECT_EQ(AskOne("SETUP_LOGPROBE"), "2");
    EXPECT_EQ(AskOne("SETUP_LOGPROBE 1,2"), "OK");
    EXPECT_EQ(AskOne("SETUP_LOGPROBE"), "1,2");
    // Refused: no probe 3, a descending list, a trailing comma and a non-number. None of them
    // changes the setting.
    for (const char* bad :
         {"SETUP_LOGPROBE 3", "SETUP_LOGPROBE 2,1", "SETUP_LOGPROBE 1,", "SETUP_LOGPROBE x"})
        EXPECT_EQ(AskOne(bad), "ERROR") << bad;
    EXPECT_EQ(AskOne("SETUP_LOGPROBE"), "1,2");
}

TEST_F(SimTest, ProbeCertificateLineSplitsIntoEightFields)
{
    SimulatorConfig config;
    // The struct order is type, serial, tag, description, then four numbers. The wire line puts
    // the quoted type first, then the four numbers, then serial, tag and description.
    config.logger.probes[1] = {"ER, 250", "P-2", "T 9", "crossing, north side", 12.5, 13.25, 480, 2.5};
    Start(config);

    const std::string line = AskOne("SETUP_PROBE 2");
    EXPECT_GE(line.size(), 19u);
    EXPECT_EQ(line.find("ERROR"), std::string::npos);
    // The commas inside the quoted type and description must not split fields.
    const std::vector<std::string> f = pp::CertificateFields(line);
    ASSERT_EQ(f.size(), 8u) << line;
    EXPECT_EQ(pp::QuotedField(f[0]), "ER, 250");
    EXPECT_DOUBLE_EQ(pp::Atof(f[1]), 12.5);
    EXPECT_DOUBLE_EQ(pp::Atof(f[2]), 13.25);
    EXPECT_DOUBLE_EQ(pp::Atof(f[3]), 480);
    EXPECT_DOUBLE_EQ(pp::Atof(f[4]), 2.5);
    EXPECT_EQ(pp::QuotedField(f[5]), "P-2");
    EXPECT_EQ(pp::QuotedField(f[6]), "T 9");
    EXPECT_EQ(pp::QuotedField(f[7]), "crossing, north side");
}

TEST_F(SimTest, EmptyCertificateIsStillACertificateLine)
{
    SimulatorConfig config;
    // A certificate with every field defaulted still comes out as eight fields.
    config.logger.probes[0] = {};
    Start(config);
    const std::string line = AskOne("SETUP_PROBE 1");
    EXPECT_GE(line.size(), 19u) << line;
    EXPECT_EQ(pp::CertificateFields(line).size(), 8u);
}

TEST_F(SimTest, ProbeSetRequestAsTheProgramWritesItIsStored)
{
    Start();
    // Numbers "%#9.4f" / "%#9.3f", padded with blanks; a value that is not above zero as "---".
    EXPECT_EQ(
        AskOne("SETUP_PROBE 2,\"ER-100\",  12.3456,      ---,  500.000,    2.500,\"S 7\",\"TAG\",\"a, b\""),
        "OK");
    const ProbeCertificate stored = sim->State().probes[1];
    EXPECT_EQ(stored.type, "ER-100");
    EXPECT_DOUBLE_EQ(stored.certRr, 12.3456);
    // A "---" number is stored as zero.
    EXPECT_DOUBLE_EQ(stored.certRc, 0.0);
    EXPECT_DOUBLE_EQ(stored.initialThickness, 500.0);
    EXPECT_DOUBLE_EQ(stored.area, 2.5);
    EXPECT_EQ(stored.serial, "S 7");
    EXPECT_EQ(stored.tag, "TAG");
    EXPECT_EQ(stored.description, "a, b");

    const std::vector<std::string> f = pp::CertificateFields(AskOne("SETUP_PROBE 2"));
    ASSERT_EQ(f.size(), 8u);
    EXPECT_DOUBLE_EQ(pp::Atof(f[1]), 12.3456);
    EXPECT_EQ(pp::QuotedField(f[7]), "a, b");
    // Writing probe 2 leaves probe 1's default serial as it was.
    EXPECT_EQ(sim->State().probes[0].serial, "P-1001"); // probe 1 untouched
}

TEST_F(SimTest, MalformedProbeSetRequestsAreRefused)
{
    Start();
    const ProbeCertificate before = sim->State().probes[0];
    for (const char* bad : {
             "SETUP_PROBE 3,\"T\",1.0,1.0,1.0,1.0,\"S\",\"G\",\"D\"",       // no such probe
             "SETUP_PROBE 1,\"T\",1.0,1.0,1.0,\"S\",\"G\",\"D\"",           // a field missing
             "SETUP_PROBE 1,T,1.0,1.0,1.0,1.0,\"S\",\"G\",\"D\"",           // text not quoted
             "SETUP_PROBE 1,\"T\",abc,1.0,1.0,1.0,\"S\",\"G\",\"D\"",       // not a number
             "SETUP_PROBE 1,\"T\",1.0,1.0,1.0,1.0,\"S\",\"G\",\"D\",\"E\"", // one too many
             "SETUP_PROBE 1,\"T\",inf,1.0,1.0,1.0,\"S\",\"G\",\"D\"",       // no infinities
             "SETUP_PROBE 0",
         })
        EXPECT_EQ(AskOne(bad), "ERROR") << bad;
    // None of the refused requests changed probe 1.
    EXPECT_EQ(sim->State().probes[0].serial, before.serial);
}

TEST_F(SimTest, ClockIsReadAndSet)
{
    SimulatorConfig config;
    config.logger.clockOffset = 30;
    // A 30-second offset puts the logger 30 seconds behind the PC.
    Start(config);

    // The program takes five fields and counts the PC time minus their time, seconds 0.
    const std::vector<std::string> f = pp::CommaFields(AskOne("CLOCK"), 5);
    ASSERT_EQ(f.size(), 5u);
    tm local{};
    local.tm_mday = static_cast<int>(pp::Atol(f[0]));
    local.tm_mon = static_cast<int>(pp::Atol(f[1])) - 1;
    local.tm_year = static_cast<int>(pp::Atol(f[2])) - 1900;
    local.tm_hour = static_cast<int>(pp::Atol(f[3]));
    local.tm_min = static_cast<int>(pp::Atol(f[4]));
    // -1 lets mktime decide whether daylight time applies to the date.
    local.tm_isdst = -1;
    // The reply carries seconds too, but only five fields are read. The PC is at 14:30:20 and the
    // logger at 14:29:50, read as 14:29:00, which makes 80 seconds.
    EXPECT_EQ(Now() - mktime(&local), 80); // the logger shows 14:29:50, read as 14:29

    EXPECT_EQ(AskOne("CLOCK 05,03,2009,07,04,09"), "OK");
    EXPECT_EQ(AskOne("CLOCK"), "05,03,2009,07,04,09");
    // Refused: no seconds, day 32, second 60, year 1969 and an extra field. The clock keeps its
    // last setting.
    for (const char* bad :
         {"CLOCK 05,03,2009,07,04", "CLOCK 32,03,2009,07,04,09", "CLOCK 05,03,2009,07,04,60",
          "CLOCK 5,3,1969,7,4,9", "CLOCK 05,03,2009,07,04,09,1"})
        EXPECT_EQ(AskOne(bad), "ERROR") << bad;
    EXPECT_EQ(AskOne("CLOCK"), "05,03,2009,07,04,09");
}

TEST_F(SimTest, RunTimeIsReadAndSet)
{
    Start();
    // The fields are days, hours, minutes and a flag: L overwrites the oldest reading when memory
    // is full, and H does not.
    EXPECT_EQ(AskOne("SETUP_RUNTIME"), "0,0,15,H");
    struct Case {
        const char* request;
        int range; // 0 minutes, 1 hours, 2 days, as the program reads the reply
        long interval;
        bool overwrite;
    };
    for (const Case& c :
         {Case{"SETUP_RUNTIME 0,0,15,H", 0, 15, false}, Case{"SETUP_RUNTIME 0,2,0,L", 1, 2, true},
          Case{"SETUP_RUNTIME 3,0,0,H", 2, 3, false}, Case{"SETUP_RUNTIME 0,0,0,L", 2, 0, true}}) {
        EXPECT_EQ(AskOne(c.request), "OK") << c.request;
        const std::vector<std::string> f = pp::CommaFields(AskOne("SETUP_RUNTIME"), 4);
        ASSERT_EQ(f.size(), 4u);
        const long d = pp::Atol(f[0]), h = pp::Atol(f[1]), m = pp::Atol(f[2]);
        // The interval unit follows the first nonzero field from minutes upward, and all zeros
        // count as days. For example, 0,2,0,L gives hours with an interval of 2, and 0,0,0,L gives
        // days with an interval of 0.
        const int range = m >= 1 ? 0 : h >= 1 ? 1 : 2;
        EXPECT_EQ(range, c.range) << c.request;
        EXPECT_EQ(range == 0 ? m : range == 1 ? h : d, c.interval) << c.request;
        EXPECT_EQ(f[3] == "L", c.overwrite) << c.request;
    }
    // Refused: no flag, an unknown flag, a negative hour, a non-number and an extra field. The
    // last accepted setting, 0,0,0,L, stays.
    for (const char* bad : {"SETUP_RUNTIME 0,0,15", "SETUP_RUNTIME 0,0,15,X", "SETUP_RUNTIME 0,-1,15,H",
                            "SETUP_RUNTIME 0,0,a,H", "SETUP_RUNTIME 0,0,15,L,1"})
        EXPECT_EQ(AskOne(bad), "ERROR") << bad;
    EXPECT_EQ(AskOne("SETUP_RUNTIME"), "0,0,0,L");
}

TEST_F(SimTest, StartAndStopChangeTheRunState)
{
    Start();
    EXPECT_EQ(AskOne("START 05,03,2024,09,07"), "OK");
    EXPECT_TRUE(sim->State().running);
    EXPECT_EQ(sim->State().startTime, LocalTime({5, 3, 2024, 9, 7, 0}));
    EXPECT_EQ(AskOne("STOP"), "OK");
    EXPECT_FALSE(sim->State().running);
    // Refused: a start without minutes, month 13, and arguments to START_NOW or STOP_NOW. The
    // logger stays stopped.
    for (const char* bad : {"START 05,03,2024,09", "START 05,13,2024,09,07", "START_NOW 1", "STOP_NOW x"})
        EXPECT_EQ(AskOne(bad), "ERROR") << bad;
    EXPECT_FALSE(sim->State().running);
}

TEST_F(SimTest, StartNowAndStartFastTakeAReadingAtTheLoggerClock)
{
    SimulatorConfig config = WithReadings(3);
    // The logger runs at 14:28:20 and each reading keeps the minute, 14:28. Each command appends
    // one reading, taking three to five.
    config.logger.clockOffset = 120;
    Start(config);
    EXPECT_EQ(AskOne("START_FAST"), "OK");
    EXPECT_EQ(AskOne("START_NOW"), "OK");
    const LoggerState state = sim->State();
    ASSERT_EQ(state.readings.size(), 5u);
    EXPECT_EQ(state.readings[3].time, LocalTime({5, 3, 2024, 14, 28, 0}));
    EXPECT_EQ(state.readings[4].time, LocalTime({5, 3, 2024, 14, 28, 0}));
}

TEST_F(SimTest, FullMemoryOverwritesOrStops)
{
    SimulatorConfig config = WithReadings(3);
    config.logger.capacity = 3;
    // Memory is full at 3. With overwrite on, the oldest reading is dropped, so the former second
    // reading moves to the front.
    config.logger.runTime.overwrite = true;
    Start(config);
    const time_t second = sim->State().readings[1].time;
    EXPECT_EQ(AskOne("START_NOW"), "OK");
    EXPECT_EQ(sim->State().readings.size(), 3u);
    EXPECT_EQ(sim->State().readings.front().time, second);

    // With H, a full memory takes no new reading and logging stops instead.
    EXPECT_EQ(AskOne("SETUP_RUNTIME 0,0,15,H"), "OK");
    EXPECT_EQ(AskOne("START_NOW"), "OK");
    EXPECT_EQ(sim->State().readings.size(), 3u);
    EXPECT_EQ(sim->State().readings.front().time, second);
    EXPECT_FALSE(sim->State().running);
}

TEST_F(SimTest, ClearRemovesTheOldestOrAll)
{
    Start(WithReadings(3));
    const time_t second = sim->State().readings[1].time;
    EXPECT_EQ(AskOne("CLEAR_FIRST"), "OK");
    ASSERT_EQ(sim->State().readings.size(), 2u);
    EXPECT_EQ(sim->State().readings.front().time, second);
    EXPECT_EQ(AskOne("CLEAR_ALL"), "OK");
    EXPECT_TRUE(sim->State().readings.empty());
    // CLEAR_FIRST on an empty memory still answers OK.
    EXPECT_EQ(AskOne("CLEAR_FIRST"), "OK");
    EXPECT_EQ(pp::Atol(pp::CommaFields(AskOne("STATUS"), 8)[0]), 0);
}

TEST_F(SimTest, MarkIsReadAndSet)
{
    Start(WithReadings(4));
    time_t mark = -1;
    std::string reply = AskOne("MARK");
    // Before any MARK request the mark parses as 0.
    EXPECT_TRUE(ParseOptionalDateFields(mark, reply));
    EXPECT_EQ(mark, 0);

    EXPECT_EQ(AskOne("MARK 01,03,2024,00,15"), "OK");
    reply = AskOne("MARK");
    EXPECT_TRUE(ParseOptionalDateFields(mark, reply));
    EXPECT_EQ(mark, LocalTime({1, 3, 2024, 0, 15, 0}));
    // With four readings, 00:00 to 00:45, a mark at 00:15 leaves 00:30 and 00:45 as new.
    EXPECT_EQ(pp::Atol(pp::CommaFields(AskOne("STATUS"), 8)[1]), 2); // 00:30 and 00:45 are new

    // An all-zero date is accepted and read back as zeros.
    EXPECT_EQ(AskOne("MARK 00,00,0000,00,00"), "OK");
    EXPECT_EQ(AskOne("MARK"), "00,00,0000,00,00");
    // Refused: no minute field, hour 24 and text that is not a date.
    for (const char* bad : {"MARK 01,03,2024,00", "MARK 01,03,2024,24,00", "MARK x"})
        EXPECT_EQ(AskOne(bad), "ERROR") << bad;
}

TEST_F(SimTest, FirmwareWithoutMarkRefusesIt)
{
    SimulatorConfig config;
    // Without mark support, both reading and setting the mark are refused, and the mark stays 0.
    config.logger.identity.hasMark = false;
    Start(config);
    EXPECT_EQ(AskOne("MARK"), "ERROR");
    EXPECT_EQ(AskOne("MARK 01,03,2024,00,15"), "ERROR");
    EXPECT_EQ(sim->State().mark, 0);
}

TEST_F(SimTest, UnknownRequestsAndStrayArgumentsAreErrors)
{
    Start();
    // Refused: an unknown name, arguments on requests that take none, an empty line, a lone @ and
    // lower-case text.
    for (const char* bad : {"HELLO", "STATUS 1", "TYPE X", "READ_ALL 1", "CLEAR_ALL now", "", "@", "ok"})
        EXPECT_EQ(AskOne(bad), "ERROR") << '"' << bad << '"';
    ExpectNoMoreLines();
}
