// Fault injection: what each fault does to a reply, which requests a rule hits, and the rule syntax.
#include "ProgramParsing.h"
#include "SimTest.h"

#include "tellur-sim/Faults.h"
#include "tellur-sim/Readings.h"

#include <mutex>

using namespace tellursim;
namespace pp = programparsing;

namespace {

// Parses one written rule. A refusal fails the current test with the written text and the parser's
// reason, and still returns a default FaultRule so the caller can go on building its config.
FaultRule Rule(const std::string& written)
{
    std::string error;
    const auto rule = ParseFaultRule(written, error);
    EXPECT_TRUE(rule) << written << ": " << error;
    return rule.value_or(FaultRule{});
}

// Takes the config by value and appends one parsed rule per written form to config.faults, in the
// order given. Callers can then chain it after WithReadings.
SimulatorConfig WithFaults(SimulatorConfig config, std::initializer_list<const char*> writtenRules)
{
    for (const char* written : writtenRules)
        config.faults.push_back(Rule(written));
    return config;
}

// Collects the simulator's log lines for people.
struct LogCapture {
    // Guards lines, so Sink's appends and Lines' copy never overlap while the simulator may still
    // be logging.
    std::mutex mutex;
    std::vector<std::string> lines;

    // The returned callable captures this, so the LogCapture must outlive the simulator's use of
    // it. Each test here declares the capture before calling Start.
    std::function<void(const std::string&)> Sink()
    {
        return [this](const std::string& line) {
            std::lock_guard lock(mutex);
            lines.push_back(line);
        };
    }
    // Returns a copy taken under the lock, so the caller can compare it after the lock is
    // released.
    std::vector<std::string> Lines()
    {
        std::lock_guard lock(mutex);
        return lines;
    }
};

// name becomes the gtest parameter name, written is the rule text, and reply holds the exact lines
// expected in place of the normal reply, in order.
struct ReplacementCase {
    const char* name;
    const char* written;
    std::vector<std::string> reply;
};

// Prints the rule text, so a failing instance shows which rule it ran.
void PrintTo(const ReplacementCase& c, std::ostream* out)
{
    *out << c.written;
}

class ReplacingFaults : public SimTest, public testing::WithParamInterface<ReplacementCase> {};

} // namespace

// Memory starts with three readings. The rule has no #first or xtimes, so it defaults to hitting
// the first CLEAR_ALL once. Exactly reply.size() lines are read, and zero for silence.
// ExpectNoMoreLines then proves nothing else followed. The count staying at 3 shows the faulted
// request was not carried out. The second CLEAR_ALL is past the rule's single hit, so it empties
// memory.
TEST_P(ReplacingFaults, ReplaceTheReplyAndLeaveTheRequestUndone)
{
    Start(WithFaults(WithReadings(3), {GetParam().written}));
    EXPECT_EQ(Ask("CLEAR_ALL", GetParam().reply.size()), GetParam().reply);
    ExpectNoMoreLines();
    EXPECT_EQ(sim->State().readings.size(), 3u);
    EXPECT_EQ(AskOne("CLEAR_ALL"), "OK"); // only the first one went wrong
    EXPECT_TRUE(sim->State().readings.empty());
}

// Plain busy gives "IN PROGRESS" and busy:text gives the text verbatim. reply: splits its text at
// each | into separate lines, e.g. "12|OK 3" gives "12" then "OK 3".
INSTANTIATE_TEST_SUITE_P(
    Faults, ReplacingFaults,
    testing::Values(ReplacementCase{"error", "CLEAR_ALL=error", {"ERROR"}},
                    ReplacementCase{"in_progress", "CLEAR_ALL=busy", {"IN PROGRESS"}},
                    ReplacementCase{"ate0", "CLEAR_ALL=busy:ATE0", {"ATE0"}},
                    ReplacementCase{"slashes", "CLEAR_ALL=busy://", {"//"}},
                    ReplacementCase{"changing", "CLEAR_ALL=busy:// Changing", {"// Changing"}},
                    ReplacementCase{"reply_lines", "CLEAR_ALL=reply:12|OK 3", {"12", "OK 3"}},
                    ReplacementCase{"silence", "CLEAR_ALL=silence", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each key keeps its own count. STATUS#2x2 hits the 2nd and 3rd STATUS but neither the 1st nor the
// 4th. TYPE#3x0 lets two TYPE requests through and still hits the 3rd, 4th and 5th. The TYPE count
// starts at the first TYPE, not at the first request overall.
TEST_F(SimTest, FaultRulesCountTheRequestsTheyWatch)
{
    Start(WithFaults(
        {}, {"STATUS#2x2=error", "TYPE#3x0=error", "SETUP_PROBE 2=error", "START=error", "READ_U=error"}));
    const std::vector<std::string> status = {AskOne("STATUS"), AskOne("STATUS"), AskOne("STATUS"),
                                             AskOne("STATUS")};
    EXPECT_NE(status[0], "ERROR");
    EXPECT_EQ(status[1], "ERROR");
    EXPECT_EQ(status[2], "ERROR");
    EXPECT_NE(status[3], "ERROR");
    for (int i = 0; i < 2; ++i)
        EXPECT_NE(AskOne("TYPE"), "ERROR");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(AskOne("TYPE"), "ERROR");

    // A key with an argument watches only that exact text. SETUP_PROBE 1 passes and SETUP_PROBE 2
    // is hit.
    EXPECT_NE(AskOne("SETUP_PROBE 1"), "ERROR");
    EXPECT_EQ(AskOne("SETUP_PROBE 2"), "ERROR");
    // READ_U does not watch "@READ_U ..."
    EXPECT_EQ(Ask("@READ_U 01,03,2024,00,00;MARK 01,03,2024,00,00", 2),
              (std::vector<std::string>{"ERROR LOG IS EMPTY", "OK"}));
    EXPECT_EQ(AskOne("START_NOW"), "OK"); // START watches START and "START d,m,Y,H,M" only
    EXPECT_EQ(AskOne("START 06,03,2024,00,00"), "ERROR");

    // Requests() lists the requests in arrival order, each with the written form of every rule
    // that hit it. The first STATUS carries none; the second carries the STATUS rule.
    const std::vector<RequestRecord> log = sim->Requests();
    ASSERT_GE(log.size(), 2u);
    EXPECT_TRUE(log[0].faults.empty());
    EXPECT_EQ(log[1].faults, (std::vector<std::string>{"STATUS#2x2=error"}));
}

// The key * watches every request, the handshake included. The OK is request 1 and passes. The
// first BUSY is request 2 and gets "IN PROGRESS". The third request is past the single hit and
// gets the state digit 0.
TEST_F(SimTest, EveryRequestRuleHitsHandshakeToo)
{
    Start(WithFaults({}, {"*#2=busy"}));
    EXPECT_EQ(AskOne("OK"), "OK");
    EXPECT_EQ(AskOne("BUSY"), "IN PROGRESS");
    EXPECT_EQ(AskOne("BUSY"), "0");
}

// Two WAIT lines, two reading lines and OK make five. waitPauseMs of 1 keeps the pauses between
// WAIT lines short.
TEST_F(SimTest, WaitLinesComeBeforeTheData)
{
    SimulatorConfig config = WithFaults(WithReadings(2), {"READ_ALL=wait:2"});
    config.waitPauseMs = 1;
    Start(config);
    const std::vector<std::string> reply = Ask("READ_ALL", 5);
    ASSERT_EQ(reply.size(), 5u);
    EXPECT_EQ(reply[0], "WAIT");
    EXPECT_EQ(reply[1], "WAIT");
    pp::MeasurementLine parsed;
    EXPECT_TRUE(pp::ParseMeasurementLine(reply[2], parsed));
    EXPECT_TRUE(pp::ParseMeasurementLine(reply[3], parsed));
    EXPECT_EQ(reply[4], "OK");
    ExpectNoMoreLines();
}

// The note rule is listed before the wait rule, yet WAIT still comes first, then the note's lines
// split at |, then the data. Unlike busy, note does not replace the reply.
TEST_F(SimTest, NoteLinesFollowTheWaitLinesAndTheRequestIsCarriedOut)
{
    SimulatorConfig config = WithFaults(WithReadings(2), {"READ=note:IN PROGRESS|//", "READ=wait"});
    config.waitPauseMs = 1;
    Start(config);
    const std::vector<std::string> reply = Ask("READ", 6);
    ASSERT_EQ(reply.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(reply.begin(), reply.begin() + 3),
              (std::vector<std::string>{"WAIT", "IN PROGRESS", "//"}));
    pp::MeasurementLine parsed;
    EXPECT_TRUE(pp::ParseMeasurementLine(reply[3], parsed));
    EXPECT_TRUE(pp::ParseMeasurementLine(reply[4], parsed));
    EXPECT_EQ(reply[5], "OK");
    ExpectNoMoreLines();
    // The read was carried out: the mark has moved past both readings.
    EXPECT_EQ(AskOne("READ"), "OK");
}

// The state is taken before the request, so the expected lines are formatted from the same
// readings. corrupt:2 cuts only the second measurement line to its first size/2 characters. The
// first and third lines pass unchanged.
TEST_F(SimTest, CorruptedMeasurementLineFailsTheProgramsParse)
{
    Start(WithFaults(WithReadings(3), {"READ_ALL=corrupt:2"}));
    const LoggerState state = sim->State();
    const std::vector<std::string> reply = Ask("READ_ALL", 4);
    ASSERT_EQ(reply.size(), 4u);
    pp::MeasurementLine parsed;
    EXPECT_EQ(reply[0], FormatMeasurementLine(state.readings[0]));
    const std::string clean = FormatMeasurementLine(state.readings[1]);
    EXPECT_EQ(reply[1], clean.substr(0, clean.size() / 2));
    EXPECT_FALSE(pp::ParseMeasurementLine(reply[1], parsed)) << reply[1];
    EXPECT_EQ(reply[2], FormatMeasurementLine(state.readings[2]));
    EXPECT_EQ(reply[3], "OK");
}

// With no measurement line in the reply, corrupt halves the first line instead.
TEST_F(SimTest, CorruptWithoutMeasurementLinesCutsTheFirstLine)
{
    Start(WithFaults({}, {"TYPE=corrupt"}));
    EXPECT_EQ(AskOne("TYPE"), "\"TEL"); // "TEL-57" with its quotes, halved
}

// split writes a line in two parts. The log shows "<-" for the request with the rules that hit it,
// then one "->" per write. With CRLF line ends, the cut falls between \r and \n.
// WaitForRequests(2) makes sure both requests were handled before the log is read. The last entry
// shows READ_LAST was split the same way.
TEST_F(SimTest, SplitLinesGoOutInTwoWrites)
{
    LogCapture capture;
    SimulatorConfig config = WithFaults(WithReadings(1), {"READ_LAST=split", "OK=split"});
    config.splitPauseMs = 1;
    config.log = capture.Sink();
    Start(config);
    EXPECT_EQ(AskOne("OK"), "OK");
    const std::string line = AskOne("READ_LAST");
    pp::MeasurementLine parsed;
    EXPECT_TRUE(pp::ParseMeasurementLine(line, parsed)) << line;
    ASSERT_TRUE(sim->WaitForRequests(2, SimClient::kTimeoutMs));

    const std::vector<std::string> lines = capture.Lines();
    const std::vector<std::string> expected = {"<- OK    (faults: OK=split)", "-> OK\\r", "-> \\n"};
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3), expected);
    EXPECT_EQ(lines.back(), "-> \\n");
}

// With crlf false, a line ends in a lone CR, so the cut leaves the text in the first write and the
// CR in the second.
TEST_F(SimTest, SplitWithCrOnlyLineEndsCutsBeforeTheCr)
{
    LogCapture capture;
    SimulatorConfig config = WithFaults({}, {"BUSY=split"});
    config.crlf = false;
    config.splitPauseMs = 1;
    config.log = capture.Sink();
    Start(config);
    EXPECT_EQ(AskOne("BUSY"), "0");
    ASSERT_TRUE(sim->WaitForRequests(1, SimClient::kTimeoutMs));
    EXPECT_EQ(capture.Lines(),
              (std::vector<std::string>{"<- BUSY    (faults: BUSY=split)", "-> 0", "-> \\r"}));
}

// The first BUSY is answered normally and the second closes the device. Send is used instead of
// Ask because no reply is expected. Both requests are still recorded.
TEST_F(SimTest, HangUpClosesTheDevice)
{
    Start(WithFaults({}, {"BUSY#2=hangup"}));
    EXPECT_EQ(AskOne("BUSY"), "0");
    ASSERT_TRUE(client.Send("BUSY"));
    EXPECT_TRUE(client.WaitForHangUp());
    EXPECT_TRUE(sim->HungUp());
    EXPECT_EQ(sim->RequestTexts(), (std::vector<std::string>{"BUSY", "BUSY"}));
}

// Pacing is on with 115200 baud on both ends. The test checks that a four-line reply still arrives
// complete, ending in OK.
TEST_F(SimTest, PacedRepliesArriveWhole)
{
    SimulatorConfig config = WithReadings(3);
    config.pace = true;
    config.logger.baud = 115200;
    Start(config);
    ASSERT_TRUE(client.SetBaud(115200));
    EXPECT_EQ(Ask("READ_ALL", 4).back(), "OK");
}

// An unknown request is answered ERROR. The log writes control and non-ASCII bytes as \xNN and
// line ends as \r\n. RequestTexts keeps the raw bytes.
TEST_F(SimTest, LogShowsRequestsAndEscapedWrites)
{
    LogCapture capture;
    SimulatorConfig config;
    config.log = capture.Sink();
    Start(config);
    EXPECT_EQ(AskOne("X\x01\xB5"), "ERROR");
    ASSERT_TRUE(sim->WaitForRequests(1, SimClient::kTimeoutMs));
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"<- X\\x01\\xB5", "-> ERROR\\r\\n"}));
    EXPECT_EQ(sim->RequestTexts(), (std::vector<std::string>{"X\x01\xB5"}));
}

// Omitted parts take defaults: first 1, times 1, count 1. Busy with no text gets "IN PROGRESS".
// For corrupt and wait, the number after the colon goes to count and text stays empty. Reply and
// note keep their text with the | marks. written keeps the input unchanged.
TEST(FaultRules, WrittenFormsAreRead)
{
    struct Case {
        const char* written;
        const char* key;
        int first;
        int times;
        FaultKind kind;
        const char* text;
        int count;
    };
    const Case cases[] = {
        {"STATUS=error", "STATUS", 1, 1, FaultKind::Error, "", 1},
        {"SETUP_PROBE 1#2x3=silence", "SETUP_PROBE 1", 2, 3, FaultKind::Silence, "", 1},
        {"*x0=split", "*", 1, 0, FaultKind::Split, "", 1},
        {"READ#4=corrupt:7", "READ", 4, 1, FaultKind::Corrupt, "", 7},
        {"READ_ALL=wait:3", "READ_ALL", 1, 1, FaultKind::Wait, "", 3},
        {"CLOCK=busy:// Changing", "CLOCK", 1, 1, FaultKind::Busy, "// Changing", 1},
        {"TYPE=reply:\"X\"|OK", "TYPE", 1, 1, FaultKind::Reply, "\"X\"|OK", 1},
        {"@READ_U=hangup", "@READ_U", 1, 1, FaultKind::HangUp, "", 1},
        {"BUSY=busy", "BUSY", 1, 1, FaultKind::Busy, "IN PROGRESS", 1},
        {"READ=note:IN PROGRESS|//", "READ", 1, 1, FaultKind::Note, "IN PROGRESS|//", 1},
    };
    for (const Case& c : cases) {
        const FaultRule rule = Rule(c.written);
        EXPECT_EQ(rule.key, c.key) << c.written;
        EXPECT_EQ(rule.first, c.first) << c.written;
        EXPECT_EQ(rule.times, c.times) << c.written;
        EXPECT_EQ(rule.kind, c.kind) << c.written;
        EXPECT_EQ(rule.text, c.text) << c.written;
        EXPECT_EQ(rule.count, c.count) << c.written;
        EXPECT_EQ(rule.written, c.written);
    }
}

// Refused in turn: no "=", empty key, empty kind, unknown kind, first of 0, a non-numeric first,
// wait:0, a non-numeric corrupt count, an argument to silence, a # with no key, and note with no
// text or empty text. Each refusal must come with a non-empty reason.
TEST(FaultRules, MalformedFormsAreRefusedWithAReason)
{
    for (const char* bad :
         {"STATUS", "=error", "STATUS=", "STATUS=explode", "STATUS#0=error", "STATUS#x=error",
          "STATUS=wait:0", "STATUS=corrupt:x", "STATUS=silence:1", "#2=error", "READ=note", "READ=note:"}) {
        std::string error;
        EXPECT_FALSE(ParseFaultRule(bad, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}
