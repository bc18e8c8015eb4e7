// The clock and run-time sequence commands.
#include "Exchange.h"

namespace {

using Clock = CommandTest;

TEST_F(Clock, SetRequestCarriesTheTimeToTheSecond)
{
    tellur.Clock.SetMode = true;
    tellur.Clock.AbsoluteTime = true;
    tellur.Clock.Time = LocalTimeOf(2009, 3, 5, 7, 4, 9);
    EXPECT_EQ(Run(tellur.Clock, {"ERROR", "OK"}),
              (Journal{"text Setting time", "-> CLOCK 05,03,2009,07,04,09\r", "<- ERROR", "text Setting time",
                       "-> CLOCK 05,03,2009,07,04,09\r", "<- OK", "done"}));
}

TEST_F(Clock, RelativeTimeFollowsThePcClockOnEveryRequest)
{
    tellur.Clock.SetMode = true;
    tellur.Clock.AbsoluteTime = false;
    tellur.Clock.Time = 0;
    EXPECT_EQ(Requests(Run(tellur.Clock, {"OK"})), (Journal{"-> CLOCK 05,03,2024,14,30,20\r"}));
    tellur.Clock.Time = 3600;
    EXPECT_EQ(Requests(Run(tellur.Clock, {"OK"})), (Journal{"-> CLOCK 05,03,2024,13,30,20\r"}));
}

TEST_F(Clock, TimeWithoutLocalTimeFailsBeforeAnythingIsWritten)
{
    tellur.Clock.SetMode = true;
    const struct {
        bool absolute;
        std::time_t time;
    } cases[] = {{true, -86400}, {true, -1}, {false, timing.Clock + 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        tellur.Clock.AbsoluteTime = c.absolute;
        tellur.Clock.Time = c.time;
        EXPECT_EQ(Run(tellur.Clock, {}), (Journal{"failed Internal Error 104:22: Invalid argument"}));
    }
}

TEST_F(Clock, ChangingLineWaitsThroughTimeOutsWithoutSendingAgain)
{
    tellur.Clock.SetMode = true;
    tellur.Clock.AbsoluteTime = true;
    tellur.Clock.Time = LocalTimeOf(2009, 3, 5, 7, 4, 9);
    EXPECT_EQ(Run(tellur.Clock, {"// Changing", kTimeOut, kTimeOut, "OK"}),
              (Journal{"text Setting time", "-> CLOCK 05,03,2009,07,04,09\r", "<- // Changing", "<- time-out",
                       "<- time-out", "<- OK", "done"}));
}

TEST_F(Clock, ReadGivesTheOffsetOfThePcClock)
{
    timing.Clock = LocalTimeOf(2009, 3, 5, 7, 4, 30);
    EXPECT_EQ(Run(tellur.Clock, {"5,3,2009,7", "5,3,2009,7,4"}),
              (Journal{"text Retrieving time", "-> CLOCK\r", "<- 5,3,2009,7", "text Retrieving time", "-> CLOCK\r",
                       "<- 5,3,2009,7,4", "done"}));
    EXPECT_EQ(tellur.Clock.Offset, 30);
    Run(tellur.Clock, {"05,03,2009,07,00,59,extra"}); // six fields and more: the first five count
    EXPECT_EQ(tellur.Clock.Offset, 270);
    Run(tellur.Clock, {"5,3,2009,8,4\n"});
    EXPECT_EQ(tellur.Clock.Offset, -3570);
}

TEST_F(Clock, LoggerClockBefore1970CountsAsItsStart)
{
    Run(tellur.Clock, {"0,0,0,0,0"});
    EXPECT_EQ(tellur.Clock.Offset, static_cast<int>(timing.Clock));
}

// ---------------------------------------------------------------------------------------------

using Sequence = CommandTest;

TEST_F(Sequence, SetRequestPutsTheIntervalIntoTheFieldOfItsUnit)
{
    struct sCase {
        int range, interval;
        bool overwrite;
        const char* request;
    };
    tellur.RunTime.SetMode = true;
    for (const sCase c : {sCase{0, 15, false, "SETUP_RUNTIME 0,0,15,H\r"}, {1, 2, true, "SETUP_RUNTIME 0,2,0,L\r"},
                          {2, 1, false, "SETUP_RUNTIME 1,0,0,H\r"}, {0, -3, true, "SETUP_RUNTIME 0,0,-3,L\r"}}) {
        tellur.RunTime.Range = c.range;
        tellur.RunTime.Interval = c.interval;
        tellur.RunTime.Overwrite = c.overwrite;
        EXPECT_EQ(Run(tellur.RunTime, {"ERROR", "OK"}),
                  (Journal{"text Setting sample rate", std::string("-> ") + c.request, "<- ERROR",
                           "text Setting sample rate", std::string("-> ") + c.request, "<- OK", "done"}));
    }
    tellur.RunTime.Range = 3;
    EXPECT_EQ(Run(tellur.RunTime, {}), (Journal{"failed Internal Error 104:22: Invalid argument"}));
}

TEST_F(Sequence, ReadTakesTheSmallestUnitWithAValue)
{
    struct sCase {
        const char* reply;
        int range, interval;
        bool overwrite;
    };
    for (const sCase c : {sCase{"0,0,15,L", 0, 15, true}, {"0,2,0,H", 1, 2, false}, {"3,0,0,H", 2, 3, false},
                          {"1,2,30,H", 0, 30, false}, {"0,0,0,L", 2, 0, true}, {"0,0,15,L ", 0, 15, false},
                          {"0,0,15,L,x", 0, 15, true}}) {
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(Run(tellur.RunTime, {c.reply}),
                  (Journal{"text Retrieving sample rate", "-> SETUP_RUNTIME\r", std::string("<- ") + c.reply, "done"}));
        EXPECT_EQ(tellur.RunTime.Range, c.range);
        EXPECT_EQ(tellur.RunTime.Interval, c.interval);
        EXPECT_EQ(tellur.RunTime.Overwrite, c.overwrite);
    }
    EXPECT_EQ(Requests(Run(tellur.RunTime, {"0,0,15", "ERROR", kTimeOut, "0,0,5,H"})),
              (Journal{"-> SETUP_RUNTIME\r", "-> SETUP_RUNTIME\r", "-> SETUP_RUNTIME\r", "-> SETUP_RUNTIME\r"}));
    EXPECT_EQ(tellur.RunTime.Interval, 5);
}

} // namespace
