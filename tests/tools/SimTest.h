// Fixture of the simulator tests: a simulated logger on a pseudo-terminal with its clock fixed,
// central European time, and a client connected at 9600 baud.
#pragma once

#include "SimClient.h"

#include "tellur-sim/Simulator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class SimTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The PC clock of every simulated logger here: 5 March 2024 14:30:20 local time.
    static time_t Now();
    // A configuration whose logger holds count generated readings, 15 minutes apart from
    // 1 March 2024 00:00 local time.
    static tellursim::SimulatorConfig WithReadings(int count);

    // Starts the simulator (its clock set to Now unless the configuration has one) and connects.
    void Start(tellursim::SimulatorConfig config = {});
    // Sends request and reads the given number of reply lines; a missing line fails the test.
    std::vector<std::string> Ask(const std::string& request, size_t lines);
    // Sends request and reads its one reply line.
    std::string AskOne(const std::string& request);
    // Nothing else is on its way: a following OK request is answered by the very next line.
    void ExpectNoMoreLines();

    std::unique_ptr<tellursim::Simulator> sim;
    SimClient client;
};
