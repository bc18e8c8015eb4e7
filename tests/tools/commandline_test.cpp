// The tellur-sim program's options, and the program itself: it prints the device, links it and
// ends cleanly on SIGTERM.
#include "SimClient.h"
#include "SimProgram.h"

#include "tellur-sim/CommandLine.h"
#include "tellur-sim/WireText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tellursim;

namespace {

// Parses arguments that must be accepted; on failure the error text is added to the test's failure
// and the returned value is used anyway.
CommandLine Parse(const std::vector<std::string>& arguments)
{
    CommandLine commandLine;
    std::string error;
    EXPECT_TRUE(ParseCommandLine(arguments, commandLine, error)) << error;
    return commandLine;
}

} // namespace

TEST(CommandLine, DefaultsGiveAPlausibleLogger)
{
    // The argument list is empty, so every value checked here comes from the defaults.
    const CommandLine c = Parse({});
    const LoggerState& logger = c.config.logger;
    EXPECT_EQ(logger.readings.size(), 20u);
    EXPECT_EQ(logger.mark, 0);
    EXPECT_EQ(logger.baud, 9600);
    EXPECT_EQ(logger.identity.type, "TEL-57");
    EXPECT_GT(logger.probes[0].area, 0);
    EXPECT_EQ(logger.readings[1].time - logger.readings[0].time, 15 * 60);
    EXPECT_TRUE(c.config.crlf);
    EXPECT_FALSE(c.config.pace);
    EXPECT_TRUE(c.linkPath.empty());
}

TEST(CommandLine, OptionsFillTheConfiguration)
{
    // Options come both as a separate value and in the --name=value form (--type). The probe text
    // holds a quoted description containing a comma, which must stay one field.
    const CommandLine c = Parse({"--link",
                                 "/tmp/x",
                                 "--type=TEL-57 /500",
                                 "--serial",
                                 "S1",
                                 "--firmware",
                                 "SW VERSION 4.2.0",
                                 "--no-mark",
                                 "--probe",
                                 "2,\"T\",1.5,2.5,300.0,1.25,\"S\",\"G\",\"a, b\"",
                                 "--logged",
                                 "1",
                                 "--clock-offset",
                                 "-60",
                                 "--runtime",
                                 "0,1,0,L",
                                 "--readings",
                                 "4",
                                 "--seed",
                                 "7",
                                 "--weak-every",
                                 "2",
                                 "--overload-every",
                                 "3",
                                 "--mark-after",
                                 "1",
                                 "--capacity",
                                 "100",
                                 "--supply",
                                 "11.5",
                                 "--weak-supply",
                                 "--busy-script",
                                 "3,3,1",
                                 "--fast-polls",
                                 "2",
                                 "--measure-polls",
                                 "0",
                                 "--baud",
                                 "19200",
                                 "--fault",
                                 "STATUS=error",
                                 "--fault",
                                 "READ_ALL=wait:2",
                                 "--wait-ms",
                                 "5",
                                 "--split-ms",
                                 "6",
                                 "--cr-only",
                                 "--pace",
                                 "--verbose",
                                 "--log",
                                 "/tmp/log"});
    const LoggerState& l = c.config.logger;
    EXPECT_EQ(c.linkPath, "/tmp/x");
    EXPECT_EQ(c.logPath, "/tmp/log");
    EXPECT_TRUE(c.verbose);
    EXPECT_EQ(l.identity.type, "TEL-57 /500");
    EXPECT_EQ(l.identity.serial, "S1");
    EXPECT_EQ(l.identity.firmware, "SW VERSION 4.2.0");
    EXPECT_FALSE(l.identity.hasMark);
    EXPECT_EQ(l.probes[1].description, "a, b");
    EXPECT_DOUBLE_EQ(l.probes[1].area, 1.25);
    // --logged 1 is expected to mark only the first of the two probes as logged.
    EXPECT_EQ(l.logged, (std::array<bool, 2>{true, false}));
    EXPECT_EQ(l.clockOffset, -60);
    EXPECT_EQ(l.runTime.hours, 1);
    EXPECT_TRUE(l.runTime.overwrite);
    ASSERT_EQ(l.readings.size(), 4u);
    EXPECT_EQ(l.readings[1].time - l.readings[0].time, 3600); // spaced as the run time says
    EXPECT_FALSE(l.readings[0].measured[1]);                  // probe 2 not logged
    // With --weak-every 2 the second reading carries the weak-power flag, and with
    // --overload-every 3 the third reading has a NaN value.
    EXPECT_EQ(l.readings[1].status & kStatusPowerWeak, kStatusPowerWeak);
    EXPECT_TRUE(std::isnan(l.readings[2].values[0][1]));
    // --mark-after 1 puts the mark at the first reading's time.
    EXPECT_EQ(l.mark, l.readings[0].time);
    EXPECT_EQ(l.capacity, 100);
    EXPECT_DOUBLE_EQ(l.supplyVoltage, 11.5);
    EXPECT_TRUE(l.weakSupply);
    EXPECT_EQ(l.busyScript, (std::deque<int>{3, 3, 1}));
    EXPECT_EQ(l.fastCheckPolls, 2);
    EXPECT_EQ(l.measurePolls, 0);
    EXPECT_EQ(l.baud, 19200);
    ASSERT_EQ(c.config.faults.size(), 2u);
    EXPECT_EQ(c.config.faults[1].kind, FaultKind::Wait);
    EXPECT_EQ(c.config.waitPauseMs, 5);
    EXPECT_EQ(c.config.splitPauseMs, 6);
    EXPECT_FALSE(c.config.crlf);
    EXPECT_TRUE(c.config.pace);
}

TEST(CommandLine, FirstReadingIsLocalTime)
{
    // The zone is set before parsing because --first-reading is read as local time, and LocalTime
    // takes day, month, year, hour, minute and second in the same order as the option.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    const CommandLine c = Parse({"--first-reading", "05,03,2024,14,30", "--readings", "2"});
    EXPECT_EQ(c.config.logger.readings[0].time, LocalTime({5, 3, 2024, 14, 30, 0}));
}

TEST(CommandLine, BadArgumentsAreRefusedWithAReason)
{
    // Each case breaks one rule, such as an unknown option, a count that is missing, not a number
    // or negative, a value given to a plain flag, an unsupported baud rate, an unknown fault, an
    // impossible day, a mark after more readings than exist, or a stray word.
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"--readings"},
        {"--readings", "many"},
        {"--readings", "-1"},
        {"--verbose=yes"},
        {"--logged", "3"},
        {"--runtime", "0,0,15"},
        {"--probe", "1,T,1,1,1,1,S,G,D"},
        {"--baud", "12345"},
        {"--busy-script", "3,5"},
        {"--fault", "STATUS=explode"},
        {"--supply", "twelve"},
        {"--first-reading", "32,03,2024,00,00"},
        {"--readings", "2", "--mark-after", "3"},
        {"stray"},
    };
    for (const auto& arguments : cases) {
        CommandLine c;
        std::string error;
        // The first argument names the case in a failure message, and a refusal must always come
        // with a reason.
        EXPECT_FALSE(ParseCommandLine(arguments, c, error)) << arguments.front();
        EXPECT_FALSE(error.empty()) << arguments.front();
    }
}

TEST(CommandLine, HelpNamesEveryOptionAndFault)
{
    EXPECT_TRUE(Parse({"--help"}).help);
    // Besides the options, the help must name every fault kind (silence, error, busy, reply, wait,
    // split, corrupt and hangup).
    const std::string help = HelpText();
    for (const char* word :
         {"--link", "--fault", "--busy-script", "--pace", "--cr-only", "--probe", "--mark-after", "silence",
          "error", "busy", "reply", "wait", "split", "corrupt", "hangup"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
}

TEST(Program, PrintsTheDeviceLinksItAndEndsOnSigterm)
{
    // The process id in the link name keeps test runs that overlap from sharing one link.
    const std::string link =
        std::string(TARVOS_BINARY_DIR) + "/tellur-sim-test-link-" + std::to_string(getpid());
    const StartedProgram started =
        StartSimProgram(TELLUR_SIM_PROGRAM, {"--link", link, "--readings", "2"}, STDOUT_FILENO);
    const pid_t pid = started.pid;
    ASSERT_NE(pid, 0);

    std::string device;
    char c = 0;
    // The program's first output line is the device path; reading byte by byte stops at the
    // newline or when the pipe ends.
    while (read(started.output, &c, 1) == 1 && c != '\n')
        device.push_back(c);
    close(started.output);
    EXPECT_EQ(device.rfind("/dev/pts/", 0), 0u) << device;

    std::string target(256, '\0');
    // readlink adds no terminating zero, so only the n bytes it reports are compared, and a failed
    // call (n is -1) compares the empty text.
    const ssize_t n = readlink(link.c_str(), target.data(), target.size());
    EXPECT_EQ(target.substr(0, n > 0 ? static_cast<size_t>(n) : 0), device);

    SimClient client;
    ASSERT_TRUE(client.Open(link));
    ASSERT_TRUE(client.Send("OK"));
    // One OK round trip through the link shows that the link leads to a device that answers.
    EXPECT_EQ(client.ReadLine(), "OK");
    client.Close();

    // SIGTERM must make the program exit with status 0 and take its link away.
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    struct stat info {};
    EXPECT_NE(lstat(link.c_str(), &info), 0); // the link is gone with the device
}
