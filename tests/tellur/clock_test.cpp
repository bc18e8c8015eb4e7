// The clock and run-time sequence commands.
#include "Exchange.h"

namespace {

using Clock = CommandTest;

TEST_F(Clock, SetRequestCarriesTheTimeToTheSecond)
{
    tellur.Clock.SetMode = true;
    tellur.Clock.AbsoluteTime = true;
    tellur.Clock.Time = LocalTimeOf(2009, 3, 5, 7, 4, 9);
    // An ERROR reply makes the command show its text and send the same request again. Fields are
    // zero-padded to two digits, and the year is written in full.
    EXPECT_EQ(Run(tellur.Clock, {"ERROR", "OK"}),
              (Journal{"text Setting time", "-> CLOCK 05,03,2009,07,04,09\r", "<- ERROR", "text Setting time",
                       "-> CLOCK 05,03,2009,07,04,09\r", "<- OK", "done"}));
}

TEST_F(Clock, RelativeTimeFollowsThePcClockOnEveryRequest)
{
    tellur.Clock.SetMode = true;
    tellur.Clock.AbsoluteTime = false;
    tellur.Clock.Time = 0;
    // With relative time, Time is a number of seconds taken off the PC clock at each request: 0
    // gives 14:30:20 and 3600 gives 13:30:20.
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
    // After "// Changing" the command keeps reading: the two time-outs send nothing, and the OK
    // that follows ends it.
    EXPECT_EQ(Run(tellur.Clock, {"// Changing", kTimeOut, kTimeOut, "OK"}),
              (Journal{"text Setting time", "-> CLOCK 05,03,2009,07,04,09\r", "<- // Changing", "<- time-out",
                       "<- time-out", "<- OK", "done"}));
}

TEST_F(Clock, ReadGivesTheOffsetOfThePcClock)
{
    timing.Clock = LocalTimeOf(2009, 3, 5, 7, 4, 30);
    // The first reply has four fields, too few, so CLOCK goes out again. The second reads 07:04:00
    // against the PC's 07:04:30, an offset of +30 s.
    EXPECT_EQ(Run(tellur.Clock, {"5,3,2009,7", "5,3,2009,7,4"}),
              (Journal{"text Retrieving time", "-> CLOCK\r", "<- 5,3,2009,7", "text Retrieving time", "-> CLOCK\r",
                       "<- 5,3,2009,7,4", "done"}));
    EXPECT_EQ(tellur.Clock.Offset, 30);
    Run(tellur.Clock, {"05,03,2009,07,00,59,extra"}); // six fields and more: the first five count
    // 07:00 against 07:04:30 gives 270 s.
    EXPECT_EQ(tellur.Clock.Offset, 270);
    // The trailing newline is tolerated. 08:04 lies 3570 s after 07:04:30, so the offset is
    // negative.
    Run(tellur.Clock, {"5,3,2009,8,4\n"});
    EXPECT_EQ(tellur.Clock.Offset, -3570);
}

TEST_F(Clock, LoggerClockBefore1970CountsAsItsStart)
{
    // Central European time: the first hour of 1970 lies before its start in UTC.
    Run(tellur.Clock, {"1,1,1970,0,30"});
    // The logger's time counts as 0, so the offset is the whole PC clock value.
    EXPECT_EQ(tellur.Clock.Offset, static_cast<int>(timing.Clock));
}

// A field that no clock reads makes the reply malformed: no offset is taken and the request goes
// out again, as after a reply with too few fields. Every field at and beyond its ends, and numbers
// that saturate on reading.
TEST_F(Clock, ReplyWithAFieldOutOfRangeIsRefused)
{
    // The good reply, 14:30 on 5 March 2024, gives an offset of 20 s against the PC's 14:30:20.
    const std::string good[5] = {"5", "3", "2024", "14", "30"};
    const struct {
        int field;
        std::vector<std::string> refused;
        std::vector<std::string> taken;
    } fields[] = {
        {0, {"0", "32", "-1", "x", ""}, {"1", "31"}},
        {1, {"0", "13", "-1", "x", ""}, {"1", "12"}},
        {2, {"1969", "2201", "0", "-1900", "-2147481748", "-2147481749", "x"}, {"1970", "2200"}},
        {3, {"24", "-1"}, {"0", "23", "x", ""}}, // a field without digits reads as 0
        {4, {"60", "-1"}, {"0", "59", "x", ""}},
    };
    const std::vector<std::string> anyField = {"-9999999999", "9999999999", "-2147483648", "2147483647",
                                               "-2147483649", "2147483648"};
    for (const auto& f : fields) {
        // The good reply with this field's value replaced.
        const auto replyWith = [&](const std::string& value) {
            std::string reply;
            for (int field = 0; field < 5; ++field)
                reply += (field > 0 ? "," : "") + (field == f.field ? value : good[field]);
            return reply;
        };
        std::vector<std::string> refused = f.refused;
        refused.insert(refused.end(), anyField.begin(), anyField.end());
        for (const std::string& value : refused) {
            const std::string reply = replyWith(value);
            SCOPED_TRACE(reply);
            // The offset is set to a marker before each run, so a refused reply that wrote it
            // would show.
            tellur.Clock.Offset = 12345;
            // Followed by a good reply, the refused one costs one resend, and the good one sets
            // the offset to 20.
            EXPECT_EQ(Requests(Run(tellur.Clock, {reply, "5,3,2024,14,30"})),
                      (Journal{"-> CLOCK\r", "-> CLOCK\r"}));
            EXPECT_EQ(tellur.Clock.Offset, 20);
            tellur.Clock.Offset = 12345;
            // On its own, the refused reply leaves the command waiting for another reply and the
            // marker untouched.
            EXPECT_EQ(Run(tellur.Clock, {reply}).back(), "script ended");
            EXPECT_EQ(tellur.Clock.Offset, 12345);
        }
        for (const std::string& value : f.taken) {
            const std::string reply = replyWith(value);
            SCOPED_TRACE(reply);
            // Each accepted value ends the command on its first reply.
            EXPECT_EQ(Run(tellur.Clock, {reply}).back(), "done");
        }
    }
}

// A reply with control bytes before the day and a month or a year too large for an int (it
// saturates on reading) is refused: no offset is taken, and the command waits for another reply.
TEST_F(Clock, ReplyThatSaturatesAFieldIsRefused)
{
    // The explicit length keeps the zero byte, where the const char* constructor would stop.
    const std::string prefix("\x07\x00", 2);
    for (const char* fields : {"1,-9999999999,2009,1,1", "1,1,-9999999999,1,1"}) {
        const std::string reply = prefix + fields;
        SCOPED_TRACE(fields);
        tellur.Clock.Offset = 12345;
        EXPECT_EQ(Run(tellur.Clock, {reply}).back(), "script ended");
        EXPECT_EQ(tellur.Clock.Offset, 12345);
    }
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
    // Overwrite goes out as L and its absence as H. Range 0 puts the interval in the third field,
    // 1 in the second and 2 in the first, so {1, 2, true} becomes 0,2,0,L.
    for (const sCase c : {sCase{0, 15, false, "SETUP_RUNTIME 0,0,15,H\r"}, {1, 2, true, "SETUP_RUNTIME 0,2,0,L\r"},
                          {2, 1, false, "SETUP_RUNTIME 1,0,0,H\r"}, {0, -3, true, "SETUP_RUNTIME 0,0,-3,L\r"}}) {
        tellur.RunTime.Range = c.range;
        tellur.RunTime.Interval = c.interval;
        tellur.RunTime.Overwrite = c.overwrite;
        EXPECT_EQ(Run(tellur.RunTime, {"ERROR", "OK"}),
                  (Journal{"text Setting sample rate", std::string("-> ") + c.request, "<- ERROR",
                           "text Setting sample rate", std::string("-> ") + c.request, "<- OK", "done"}));
    }
    // Range 3 has no field and fails before any text or request.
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
    // The smallest unit with a non-zero count wins: "1,2,30,H" gives range 0 with interval 30, and
    // all zeros give range 2 with interval 0. Only an exact L means overwrite, so a trailing space
    // reads as false, while an extra field is ignored.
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
    // Too few fields, ERROR and a time-out each send the request again, and the fourth reply is
    // taken.
    EXPECT_EQ(Requests(Run(tellur.RunTime, {"0,0,15", "ERROR", kTimeOut, "0,0,5,H"})),
              (Journal{"-> SETUP_RUNTIME\r", "-> SETUP_RUNTIME\r", "-> SETUP_RUNTIME\r", "-> SETUP_RUNTIME\r"}));
    EXPECT_EQ(tellur.RunTime.Interval, 5);
}

// A count that is negative or too long for a number makes the reply malformed: nothing is taken
// and the request goes out again.
TEST_F(Sequence, ReplyWithACountOutOfRangeIsRefused)
{
    tellur.RunTime.Range = 1;
    tellur.RunTime.Interval = 7;
    // 2147483647 is refused while 2147483646 is taken below. Each refused reply keeps the fields
    // at 1 and 7 and costs one resend before the script runs out.
    for (const char* reply : {"0,0,-5,H", "-1,0,0,H", "0,-2147483648,0,L", "0,0,9999999999,H", "9999999999,0,0,H",
                              "0,0,2147483647,H", "0,-9999999999,15,L"}) {
        SCOPED_TRACE(reply);
        EXPECT_EQ(Requests(Run(tellur.RunTime, {reply})), (Journal{"-> SETUP_RUNTIME\r", "-> SETUP_RUNTIME\r"}));
        EXPECT_EQ(tellur.RunTime.Range, 1);
        EXPECT_EQ(tellur.RunTime.Interval, 7);
    }
    // The largest counts a number holds are taken.
    Run(tellur.RunTime, {"2147483646,0,0,H"});
    // Range 2, because only the first field, the largest unit, holds a count.
    EXPECT_EQ(tellur.RunTime.Range, 2);
    EXPECT_EQ(tellur.RunTime.Interval, 2147483646);
}

} // namespace
