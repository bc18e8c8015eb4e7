// SETUP_BAUDRATE: no reply, and from then on only requests at the new speed are understood.
#include "SimTest.h"

using namespace tellursim;

TEST_F(SimTest, BaudRateSwitchLeavesOnlyTheNewSpeedUnderstood)
{
    Start();
    ASSERT_TRUE(client.Send("SETUP_BAUDRATE 115200"));
    ASSERT_TRUE(sim->WaitForRequests(1, SimClient::kTimeoutMs));
    EXPECT_EQ(sim->State().baud, 115200);

    // Still at 9600: garbage to the logger, no answer.
    ASSERT_TRUE(client.Send("STATUS"));
    ASSERT_TRUE(sim->WaitForRequests(2, SimClient::kTimeoutMs));
    ASSERT_TRUE(client.SetBaud(115200));
    EXPECT_EQ(AskOne("OK"), "OK"); // the first line to arrive answers this request

    // And back: the switch itself is sent at the speed in force.
    ASSERT_TRUE(client.Send("SETUP_BAUDRATE 9600"));
    ASSERT_TRUE(sim->WaitForRequests(4, SimClient::kTimeoutMs));
    ASSERT_TRUE(client.SetBaud(9600));
    EXPECT_EQ(AskOne("BUSY"), "0");

    ASSERT_TRUE(sim->WaitForRequests(5, SimClient::kTimeoutMs));
    const std::vector<RequestRecord> log = sim->Requests();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0].text, "SETUP_BAUDRATE 115200");
    EXPECT_TRUE(log[0].understood);
    EXPECT_EQ(log[1].text, "STATUS");
    EXPECT_FALSE(log[1].understood);
    EXPECT_TRUE(log[2].understood);
    EXPECT_TRUE(log[3].understood);
    EXPECT_TRUE(log[4].understood);
}

TEST_F(SimTest, UnknownBaudRateIsRefusedAtTheOldSpeed)
{
    Start();
    for (const char* bad :
         {"SETUP_BAUDRATE 12345", "SETUP_BAUDRATE", "SETUP_BAUDRATE 9600x", "SETUP_BAUDRATE -9600"})
        EXPECT_EQ(AskOne(bad), "ERROR") << bad;
    EXPECT_EQ(sim->State().baud, 9600);
    ExpectNoMoreLines();
}

TEST_F(SimTest, HostAtAnotherSpeedGetsNoAnswer)
{
    SimulatorConfig config;
    config.logger.baud = 19200;
    Start(config); // the client opens at 9600
    ASSERT_TRUE(client.Send("OK"));
    ASSERT_TRUE(sim->WaitForRequests(1, SimClient::kTimeoutMs));
    ASSERT_TRUE(client.SetBaud(19200));
    EXPECT_EQ(AskOne("BUSY"), "0");
    EXPECT_FALSE(sim->Requests().front().understood);
}
