// The start, stop, clear and mark commands.
#include "Exchange.h"

namespace {

using RunState = CommandTest;

TEST_F(RunState, StartRequestsByMode)
{
    struct sCase {
        int mode;
        bool absolute;
        std::time_t time;
        const char* request;
    };
    const std::time_t at = LocalTimeOf(2024, 3, 5, 9, 7, 45);
    // Mode 3 with an absolute time sends that time to the minute (09:07:45 becomes 09,07). Without
    // AbsoluteTime, Time is seconds before the test clock: 0 gives 14:30, and 7200 gives 12:30.
    for (const sCase c : {sCase{0, false, 0, "START\r"}, {1, false, 0, "START_NOW\r"},
                          {3, true, at, "START 05,03,2024,09,07\r"}, {3, false, 0, "START 05,03,2024,14,30\r"},
                          {3, false, 7200, "START 05,03,2024,12,30\r"}}) {
        SCOPED_TRACE(c.request);
        tellur.StartCmd.Mode = c.mode;
        tellur.StartCmd.AbsoluteTime = c.absolute;
        tellur.StartCmd.Time = c.time;
        EXPECT_EQ(Run(tellur.StartCmd, {"OK"}),
                  (Journal{"text Starting logger", std::string("-> ") + c.request, "<- OK", "done"}));
    }
}

TEST_F(RunState, FastStartEndsAPauseAfterItsOk)
{
    tellur.StartCmd.Mode = 2;
    // ERROR repeats the request with its progress text. Only after OK does the command pause 100
    // ms.
    EXPECT_EQ(Run(tellur.StartCmd, {"ERROR", "OK"}),
              (Journal{"text Starting logger", "-> START_FAST\r", "<- ERROR", "text Starting logger", "-> START_FAST\r",
                       "<- OK", "pause 100", "done"}));
}

TEST_F(RunState, StopAndClear)
{
    // Stop's default mode sends STOP_NOW, and mode 0 sends STOP. A time-out repeats the request.
    EXPECT_EQ(Run(tellur.StopCmd, {"OK"}), (Journal{"text Stopping logger", "-> STOP_NOW\r", "<- OK", "done"}));
    tellur.StopCmd.Mode = 0;
    EXPECT_EQ(Requests(Run(tellur.StopCmd, {kTimeOut, "OK"})), (Journal{"-> STOP\r", "-> STOP\r"}));
    // Clear with All sends CLEAR_ALL, and without it CLEAR_FIRST. ERROR repeats it.
    EXPECT_EQ(Run(tellur.ClearCmd, {"OK"}),
              (Journal{"text Clearing logger memory", "-> CLEAR_ALL\r", "<- OK", "done"}));
    tellur.ClearCmd.All = false;
    EXPECT_EQ(Run(tellur.ClearCmd, {"ERROR", "OK"}),
              (Journal{"text Clearing first measurement in memory", "-> CLEAR_FIRST\r", "<- ERROR",
                       "text Clearing first measurement in memory", "-> CLEAR_FIRST\r", "<- OK", "done"}));
}

TEST_F(RunState, ModeWithoutRequestFailsBeforeAnythingIsWritten)
{
    tellur.StartCmd.Mode = 4;
    // Start mode 4 and stop mode -1 have no request, so only the failure appears.
    EXPECT_EQ(Run(tellur.StartCmd, {}), (Journal{"failed Internal Error 104:22: Invalid argument"}));
    tellur.StopCmd.Mode = -1;
    EXPECT_EQ(Run(tellur.StopCmd, {}), (Journal{"failed Internal Error 104:22: Invalid argument"}));
    // A start time that has no local time (before 1970) is no request either.
    tellur.StartCmd.Mode = 3;
    // Absolute -60 lies before 1970. Relative Clock + 3600 lands at Clock minus (Clock + 3600) =
    // -3600, also before 1970.
    for (const auto& [absolute, time] : {std::pair{true, std::time_t{-60}}, {false, timing.Clock + 3600}}) {
        SCOPED_TRACE(time);
        tellur.StartCmd.AbsoluteTime = absolute;
        tellur.StartCmd.Time = time;
        EXPECT_EQ(Run(tellur.StartCmd, {}), (Journal{"failed Internal Error 104:22: Invalid argument"}));
    }
}

// ---------------------------------------------------------------------------------------------

using Mark = CommandTest;

TEST_F(Mark, FirmwareBeforeTheMarkSendsOnlyOk)
{
    // Firmware numbers 0 and 4002999 both fall below 4003000.
    for (int firmware : {0, 4002999}) {
        SCOPED_TRACE(firmware);
        tellur.Version.FirmwareNumber = firmware;
        for (std::time_t mark : {std::time_t{0}, LocalTimeOf(2024, 3, 5, 9, 7)}) {
            tellur.Mark.MarkTime = mark;
            // MarkTime is left as it was, whether zero or set.
            EXPECT_EQ(Run(tellur.Mark, {"OK"}), (Journal{"-> OK\r", "<- OK", "done"}));
            EXPECT_EQ(tellur.Mark.MarkTime, mark);
        }
    }
}

TEST_F(Mark, ReadTakesTheMarkOrNone)
{
    tellur.Version.FirmwareNumber = 4003000;
    tellur.Mark.MarkTime = 0;
    // With MarkTime 0 the mark is read. The reply sets MarkTime, and no OK is expected afterwards.
    EXPECT_EQ(Run(tellur.Mark, {"05,03,2024,09,07"}),
              (Journal{"text Retrieving mark", "-> MARK\r", "<- 05,03,2024,09,07", "done"}));
    EXPECT_EQ(tellur.Mark.MarkTime, LocalTimeOf(2024, 3, 5, 9, 7));
    EXPECT_EQ(tellur.Mark.ExpectOk, 0);

    tellur.Mark.MarkTime = 0;
    // ERROR and a short reply repeat the read, each after a detection text that gains a dot on the
    // second try. An all-zero date leaves MarkTime at 0.
    EXPECT_EQ(Run(tellur.Mark, {"ERROR", "5,3", "00,00,0000,00,00"}),
              (Journal{"text Retrieving mark", "-> MARK\r", "<- ERROR", "text Detecting connected equipment",
                       "text Retrieving mark", "-> MARK\r", "<- 5,3", "text Detecting connected equipment.",
                       "text Retrieving mark", "-> MARK\r", "<- 00,00,0000,00,00", "done"}));
    EXPECT_EQ(tellur.Mark.MarkTime, 0);
}

TEST_F(Mark, SetSendsTheMarkToTheMinute)
{
    tellur.Version.FirmwareNumber = 4003000;
    tellur.Mark.MarkTime = LocalTimeOf(2024, 3, 5, 9, 7, 30);
    // Seconds are dropped, so 09:07:30 goes out as 09,07. An echoed date is not taken as success
    // and the request is repeated; only OK ends it, leaving one expected OK.
    EXPECT_EQ(Run(tellur.Mark, {"05,03,2024,09,07", "OK"}),
              (Journal{"text Setting mark", "-> MARK 05,03,2024,09,07\r", "<- 05,03,2024,09,07",
                       "text Detecting connected equipment", "text Setting mark", "-> MARK 05,03,2024,09,07\r", "<- OK",
                       "done"}));
    EXPECT_EQ(tellur.Mark.ExpectOk, 1);
    // A mark without local time sends the PC's time.
    tellur.Mark.MarkTime = -5;
    // A negative MarkTime has no local time, so the test clock's 14:30 is sent.
    EXPECT_EQ(Requests(Run(tellur.Mark, {"OK"})), (Journal{"-> MARK 05,03,2024,14,30\r"}));
}

} // namespace
