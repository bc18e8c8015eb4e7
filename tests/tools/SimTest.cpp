/*
 * Fixture methods of the simulator tests. SetUp fixes the time zone before any date is turned into
 * a time. Start builds the simulator and opens the client on its device. Ask and AskOne send a
 * request and collect its reply lines. TearDown closes the client before the simulator is
 * destroyed.
 */
#include "SimTest.h"

#include "tellur-sim/WireText.h"

#include <cstdlib>
#include <ctime>

using namespace tellursim;

void SimTest::SetUp()
{
    // This POSIX rule gives one hour east of UTC, with summer time from the last Sunday of March
    // to 03:00 on the last Sunday of October, so LocalTime gives the same times on every machine.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
}

void SimTest::TearDown()
{
    client.Close();
    sim.reset();
}

time_t SimTest::Now()
{
    return LocalTime({5, 3, 2024, 14, 30, 20});
}

SimulatorConfig SimTest::WithReadings(int count)
{
    SimulatorConfig config;
    GeneratorOptions options;
    options.count = count;
    options.firstTime = LocalTime({1, 3, 2024, 0, 0, 0});
    const std::vector<Reading> readings = GenerateReadings(options, config.logger.probes);
    config.logger.readings.assign(readings.begin(), readings.end());
    return config;
}

void SimTest::Start(SimulatorConfig config)
{
    // A configuration that brings its own clock keeps it.
    if (!config.now)
        config.now = &SimTest::Now;
    sim = std::make_unique<Simulator>(std::move(config));
    std::string error;
    // On failure ASSERT_TRUE ends only Start, not the calling test, which goes on with the failure
    // recorded.
    ASSERT_TRUE(sim->Start(error)) << error;
    ASSERT_TRUE(client.Open(sim->DevicePath())) << sim->DevicePath();
}

std::vector<std::string> SimTest::Ask(const std::string& request, size_t lines)
{
    std::vector<std::string> reply;
    EXPECT_TRUE(client.Send(request));
    for (size_t i = 0; i < lines; ++i) {
        const auto line = client.ReadLine();
        // A missing line stops the reading, so reply may hold fewer than lines entries.
        if (!line) {
            ADD_FAILURE() << "reply line " << i + 1 << " of " << request << " missing";
            break;
        }
        reply.push_back(*line);
    }
    return reply;
}

std::string SimTest::AskOne(const std::string& request)
{
    const std::vector<std::string> reply = Ask(request, 1);
    return reply.empty() ? std::string() : reply.front();
}

void SimTest::ExpectNoMoreLines()
{
    // If an earlier reply were still on its way, that line would arrive before the answer to OK
    // and the comparison would fail.
    EXPECT_EQ(AskOne("OK"), "OK");
}
