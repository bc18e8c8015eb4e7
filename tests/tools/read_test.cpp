// Every READ form: the measurement lines as the program parses them, the closing OK, the read mark,
// and "ERROR LOG IS EMPTY" for an empty memory.
#include "ProgramParsing.h"
#include "SimTest.h"

#include "tellur-sim/Readings.h"
#include "tellur-sim/WireText.h"

#include <cmath>

using namespace tellursim;
namespace pp = programparsing;

namespace {

// Reply of a READ form: the measurement lines before the closing OK, whose presence is checked.
std::vector<std::string> Measurements(std::vector<std::string> reply)
{
    // pop_back on an empty vector is undefined, so an empty reply is recorded as a failure and
    // returned as it is instead of being trimmed.
    EXPECT_FALSE(reply.empty());
    if (reply.empty())
        return reply;
    // The last line is removed even when it is not OK, so a wrong closing line shows up both here
    // and as one missing measurement in the caller's size check.
    EXPECT_EQ(reply.back(), "OK");
    reply.pop_back();
    return reply;
}

// A line that fails to parse still adds an entry, so the result always has one time per line and
// comparisons against expected lists keep their positions.
std::vector<time_t> TimesOf(const std::vector<std::string>& lines)
{
    std::vector<time_t> times;
    for (const std::string& line : lines) {
        pp::MeasurementLine parsed;
        EXPECT_TRUE(pp::ParseMeasurementLine(line, parsed)) << line;
        times.push_back(parsed.time);
    }
    return times;
}

// The argument order is day, month, year, hour, minute, second, with the month fixed to March
// 2024; for example At(0, 15) is 00:15 on 1 March 2024 and At(14, 30, 5) is 14:30 on 5 March.
time_t At(int hour, int minute, int day = 1)
{
    return LocalTime({day, 3, 2024, hour, minute, 0});
}

void ExpectSameValue(double parsed, double stored, const std::string& line)
{
    // NaN never compares equal, not even to itself, so an overloaded or unlogged value is matched
    // by testing both sides for NaN.
    if (std::isnan(stored))
        EXPECT_TRUE(std::isnan(parsed)) << line;
    else
        EXPECT_NEAR(parsed, stored, 1e-9) << line;
}

} // namespace

TEST_F(SimTest, MeasurementLinesCarryEveryStoredReading)
{
    // The five readings are at 00:00, 00:15, 00:30, 00:45 and 01:00 on 1 March 2024, as the
    // time-selection cases below show.
    SimulatorConfig config = WithReadings(5);
    auto& readings = config.logger.readings;
    readings[1].values[0][1] = std::nan("");      // Iac of probe 1 overloaded
    readings[1].values[1][4] = std::nan("");      // Idc of probe 2 overloaded
    readings[2].measured[1] = false;              // probe 2 not logged
    readings[3].status = kStatusPowerWeak | 0x81; // weak supply, two more fault bits
    readings[3].power = 5.8;
    Start(config);

    // Six lines are awaited: five measurement lines and the closing OK.
    const std::vector<std::string> lines = Measurements(Ask("READ_ALL", 6));
    ASSERT_EQ(lines.size(), 5u);
    for (size_t i = 0; i < lines.size(); ++i) {
        pp::MeasurementLine parsed;
        ASSERT_TRUE(pp::ParseMeasurementLine(lines[i], parsed)) << lines[i];
        const Reading& stored = readings[i];
        for (size_t p = 0; p < 2; ++p) {
            for (size_t k = 0; k < 6; ++k) {
                // A probe that was not logged must read back as NaN in all six places, whatever
                // its values array holds.
                const double expected = stored.measured[p] ? stored.values[p][k] : std::nan("");
                ExpectSameValue(parsed.values[p][k], expected, lines[i]);
            }
        }
        EXPECT_EQ(parsed.time, stored.time) << lines[i];
        EXPECT_NEAR(parsed.power, stored.power, 1e-9) << lines[i];
        EXPECT_EQ(parsed.status, stored.status) << lines[i];
    }
    // On the wire an overloaded value is the token OL and an unlogged probe is written as -.-,
    // which the parser turns back into NaN.
    EXPECT_NE(lines[1].find(",OL,"), std::string::npos);
    EXPECT_NE(lines[2].find("-.-"), std::string::npos);
    ExpectNoMoreLines();
}

TEST_F(SimTest, ReadMovesTheMarkAndReadUnmarkedLeavesIt)
{
    SimulatorConfig config = WithReadings(5);
    // The mark is at the second reading, 00:15, so only the three later readings count as new.
    config.logger.mark = config.logger.readings[1].time;
    Start(config);

    // READ_U sends the readings after the mark and leaves the mark where it was.
    EXPECT_EQ(TimesOf(Measurements(Ask("READ_U", 4))), (std::vector<time_t>{At(0, 30), At(0, 45), At(1, 0)}));
    EXPECT_EQ(sim->State().mark, At(0, 15));
    // READ sends the same three readings and then moves the mark to the last one sent.
    EXPECT_EQ(TimesOf(Measurements(Ask("READ", 4))), (std::vector<time_t>{At(0, 30), At(0, 45), At(1, 0)}));
    EXPECT_EQ(sim->State().mark, At(1, 0));
    // With the mark on the newest reading, READ answers with the closing OK alone.
    EXPECT_EQ(AskOne("READ"), "OK"); // nothing new
    // Field 1 of STATUS is the count of new readings, which is now zero.
    EXPECT_EQ(pp::Atol(pp::CommaFields(AskOne("STATUS"), 8)[1]), 0);

    EXPECT_EQ(AskOne("MARK 00,00,0000,00,00"), "OK");
    // After the all-zero MARK, READ_ALL still sends all five readings, and the mark is expected at
    // the last reading, 01:00.
    EXPECT_EQ(Measurements(Ask("READ_ALL", 6)).size(), 5u);
    EXPECT_EQ(sim->State().mark, At(1, 0));
    ExpectNoMoreLines();
}

TEST_F(SimTest, ReadFirstAndLastSendOneLineWithoutOk)
{
    Start(WithReadings(3));
    const LoggerState state = sim->State();
    // READ_FIRST and READ_LAST answer with a single measurement line and no OK, formatted exactly
    // as FormatMeasurementLine writes the stored reading.
    EXPECT_EQ(AskOne("READ_FIRST"), FormatMeasurementLine(state.readings.front()));
    ExpectNoMoreLines();
    EXPECT_EQ(AskOne("READ_LAST"), FormatMeasurementLine(state.readings.back()));
    ExpectNoMoreLines();
    // Neither form touches the mark.
    EXPECT_EQ(sim->State().mark, 0);
}

TEST_F(SimTest, ReadUnmarkedSelectsByTime)
{
    struct Case {
        const char* request;
        std::vector<time_t> times;
    };
    // One date selects readings from that time on, including it, and two dates select an inclusive
    // range. Equal bounds that fall between readings, or a start after the last reading, give only
    // the OK. A 1970 start gives all five.
    const Case cases[] = {
        {"READ_U 01,03,2024,00,30", {At(0, 30), At(0, 45), At(1, 0)}},
        {"READ_U 01,03,2024,00,15 01,03,2024,00,45", {At(0, 15), At(0, 30), At(0, 45)}},
        {"READ_U 01,03,2024,00,20 01,03,2024,00,20", {}},
        {"READ_U 01,01,1970,00,00", {At(0, 0), At(0, 15), At(0, 30), At(0, 45), At(1, 0)}},
        {"READ_U 02,03,2024,00,00", {}},
    };
    Start(WithReadings(5));
    for (const Case& c : cases)
        EXPECT_EQ(TimesOf(Measurements(Ask(c.request, c.times.size() + 1))), c.times) << c.request;
    // No READ_U form moves the mark.
    EXPECT_EQ(sim->State().mark, 0);
    // Refused: day 32, a date with a missing field, trailing text, and more than two dates.
    for (const char* bad : {"READ_U 32,03,2024,00,00", "READ_U 01,03,2024,00", "READ_U 01,03,2024,00,00 x",
                            "READ_U 01,03,2024,00,00 01,03,2024,00,00 01,03,2024,00,00"})
        EXPECT_EQ(AskOne(bad), "ERROR") << bad;
    ExpectNoMoreLines();
}

TEST_F(SimTest, ReadWithMarkAnswersOkTwice)
{
    Start(WithReadings(5));
    // The @ form runs READ_U and MARK, separated by ';', in one request: three measurements and OK
    // for the read, then OK for the mark, five lines in all.
    std::vector<std::string> reply = Ask("@READ_U 01,03,2024,00,30;MARK 01,03,2024,00,29", 5);
    ASSERT_EQ(reply.size(), 5u);
    EXPECT_EQ(reply.back(), "OK");
    reply.pop_back();
    EXPECT_EQ(TimesOf(Measurements(reply)), (std::vector<time_t>{At(0, 30), At(0, 45), At(1, 0)}));
    // The mark takes the time given to MARK, 00:29, not the time of the last reading sent.
    EXPECT_EQ(sim->State().mark, At(0, 29));

    // The inclusive range 00:00 to 00:15 gives two readings: two lines, the read's OK and the
    // mark's OK.
    reply = Ask("@READ_U 01,03,2024,00,00 01,03,2024,00,15;MARK 01,03,2024,00,15", 4);
    ASSERT_EQ(reply.size(), 4u);
    EXPECT_EQ(reply.back(), "OK");
    reply.pop_back();
    EXPECT_EQ(TimesOf(Measurements(reply)), (std::vector<time_t>{At(0, 0), At(0, 15)}));
    EXPECT_EQ(sim->State().mark, At(0, 15));
    ExpectNoMoreLines();
}

TEST_F(SimTest, EmptyMemoryAnswersErrorLogIsEmpty)
{
    Start();
    // Every READ form gives the single error line on an empty memory, with or without dates.
    for (const char* request : {"READ", "READ_FIRST", "READ_ALL", "READ_LAST", "READ_U",
                                "READ_U 01,01,1970,00,00", "READ_U 01,03,2024,00,00 02,03,2024,00,00"}) {
        const std::string reply = AskOne(request);
        EXPECT_EQ(reply, "ERROR LOG IS EMPTY") << request;
        ExpectNoMoreLines();
    }
    // The mark part of a combined request is still served.
    EXPECT_EQ(Ask("@READ_U 01,03,2024,00,30;MARK 01,03,2024,00,29", 2),
              (std::vector<std::string>{"ERROR LOG IS EMPTY", "OK"}));
    ExpectNoMoreLines();
}

TEST_F(SimTest, ReadingsTakenWhileSimulatedAreRead)
{
    SimulatorConfig config;
    config.logger.logged = {true, false};
    Start(config);
    // START_FAST appends a reading taken at the logger clock. With no offset that clock is at
    // 14:30:20 on 5 March 2024, and the reading keeps only the minute, 14:30.
    EXPECT_EQ(AskOne("START_FAST"), "OK");
    pp::MeasurementLine parsed;
    ASSERT_TRUE(pp::ParseMeasurementLine(AskOne("READ_LAST"), parsed));
    EXPECT_EQ(parsed.time, At(14, 30, 5));
    EXPECT_FALSE(std::isnan(parsed.values[0][0]));
    EXPECT_TRUE(std::isnan(parsed.values[1][0])); // probe 2 not logged
}
