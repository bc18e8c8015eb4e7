// The OK/BUSY handshake: OK is answered OK, BUSY with the state digit 0-4 as a line of its own.
#include "SimTest.h"

using namespace tellursim;

namespace {

// name is used only as the gtest parameter name and in PrintTo.
struct StateCase {
    const char* name;
    std::vector<std::string> requests; // each answered OK
    std::vector<std::string> states;   // answers of the BUSY requests that follow
};

void PrintTo(const StateCase& c, std::ostream* out)
{
    *out << c.name;
}

class HandshakeStates : public SimTest, public testing::WithParamInterface<StateCase> {};

} // namespace

// Two readings in memory, and measurePolls is 2. The leading OK is checked before the case's
// requests.
TEST_P(HandshakeStates, BusyAnswersTheStateDigit)
{
    SimulatorConfig config = WithReadings(2);
    config.logger.measurePolls = 2;
    Start(config);
    EXPECT_EQ(AskOne("OK"), "OK");
    for (const std::string& request : GetParam().requests)
        EXPECT_EQ(AskOne(request), "OK") << request;
    for (const std::string& state : GetParam().states)
        EXPECT_EQ(AskOne("BUSY"), state);
}

// After START_NOW, the first two BUSY answers are 3 (measuring), then 2 (waiting). After
// START_FAST, one BUSY gives 1 before 0 returns. Both STOP forms bring the state back to 0.
INSTANTIATE_TEST_SUITE_P(
    Handshake, HandshakeStates,
    testing::Values(StateCase{"stopped", {}, {"0", "0"}},
                    StateCase{"waiting_after_start", {"START"}, {"2", "2"}},
                    StateCase{"waiting_after_start_at_a_time", {"START 06,03,2024,08,00"}, {"2"}},
                    StateCase{"measuring_after_start_now", {"START_NOW"}, {"3", "3", "2"}},
                    StateCase{"fast_check_then_stopped", {"START_FAST"}, {"1", "0"}},
                    StateCase{"stopped_after_stop", {"START_NOW", "STOP_NOW"}, {"0"}},
                    StateCase{"stopped_after_plain_stop", {"START", "STOP"}, {"0"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The script's digits are answered one per BUSY, in order, ahead of the logger's own state. Once
// they are used up, the idle 0 comes back.
TEST_F(SimTest, BusyScriptAnswersBeforeTheLoggerState)
{
    SimulatorConfig config;
    config.logger.busyScript = {3, 1, 4, 2};
    Start(config);
    for (const char* state : {"3", "1", "4", "2", "0", "0"})
        EXPECT_EQ(AskOne("BUSY"), state);
}

// With a weak supply the idle answer is 4. fastCheckPolls of 1 gives a single 1 after START_FAST
// before 4 returns.
TEST_F(SimTest, WeakSupplyIsTheIdleState)
{
    SimulatorConfig config;
    config.logger.weakSupply = true;
    config.logger.fastCheckPolls = 1;
    Start(config);
    EXPECT_EQ(AskOne("BUSY"), "4");
    EXPECT_EQ(AskOne("START_FAST"), "OK");
    EXPECT_EQ(AskOne("BUSY"), "1");
    EXPECT_EQ(AskOne("BUSY"), "4");
}

// Any text after OK or BUSY makes the request an ERROR. The plain BUSY that follows still gets 0.
TEST_F(SimTest, HandshakeRequestsTakeNoArguments)
{
    Start();
    EXPECT_EQ(AskOne("OK 1"), "ERROR");
    EXPECT_EQ(AskOne("BUSY 1"), "ERROR");
    EXPECT_EQ(AskOne("BUSY"), "0");
}
