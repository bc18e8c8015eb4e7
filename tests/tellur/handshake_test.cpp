// The busy handshake, its hand-over from the other commands, the OK delay, the baud-rate switch
// and the shared text helpers.
#include "Exchange.h"

#include "tellur/CheckedFormat.h"

#include "comm/Watchdog.h"

#include <thread>

namespace {

using Handshake = CommandTest;

// A BUSY reply of "2" ends the handshake at once; its state is kept and OkCount is reset to 0.
TEST_F(Handshake, OkThenIdleStateEndsAfterTwoRequests)
{
    EXPECT_EQ(Run(tellur.Busy, {"OK", "2"}),
              (Journal{"text Connecting", "-> OK\r", "<- OK", "text Connecting", "-> BUSY\r", "<- 2", "done"}));
    EXPECT_EQ(tellur.Busy.LoggerState, 2);
    EXPECT_EQ(tellur.Busy.OkCount, 0);
}

TEST_F(Handshake, BusyStatesWaitAndStartAgainOnlyWhenAskedTo)
{
    // States 3 and 1 wait only with WaitWhileBusy, and state 4 waits only with WaitInState4.
    // States 0 and 2 end whatever the flags say.
    struct sCase {
        const char* state;
        bool waitWhileBusy;
        bool waitInState4;
        Journal afterState; // what follows the state digit
    };
    const Journal again = {"-> OK\r", "<- OK", "-> BUSY\r", "<- 0", "done"};
    // A waiting case shows its state text, pauses 5000 ms, then runs the OK and BUSY phase again
    // until the idle reply "0".
    auto waits = [&](const char* text) {
        Journal journal = {std::string("text ") + text, "pause 5000"};
        journal.insert(journal.end(), again.begin(), again.end());
        return journal;
    };
    const sCase cases[] = {
        {"3", true, false, waits("Measurement in progress")},
        {"1", true, false, waits("Measurement check in progress")},
        {"4", false, true, waits("Weak power supply detected")},
        {"3", false, false, {"done"}},
        {"1", false, false, {"done"}},
        {"4", true, false, {"done"}},
        {"0", true, true, {"done"}},
        {"2", true, true, {"done"}},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(std::string("state ") + c.state + (c.waitWhileBusy ? ", wait while busy" : "") +
                     (c.waitInState4 ? ", wait in state 4" : ""));
        tellur.Busy.WaitWhileBusy = c.waitWhileBusy;
        tellur.Busy.WaitInState4 = c.waitInState4;
        // A case that only ends holds just "done", so a length above 1 means it waits.
        const bool waiting = c.afterState.size() > 1;
        Journal expected = {"text Connecting", "-> OK\r", "<- OK", "text Connecting", "-> BUSY\r",
                            std::string("<- ") + c.state};
        expected.insert(expected.end(), c.afterState.begin(), c.afterState.end());
        // A waiting case needs four replies, since the second OK/BUSY round reads two more.
        const std::vector<sReply> replies =
            waiting ? std::vector<sReply>{"OK", c.state, "OK", "0"} : std::vector<sReply>{"OK", c.state};
        EXPECT_EQ(Run(tellur.Busy, replies), expected);
        // After a wait the state is the final idle 0; otherwise it is the digit itself, as in '4'
        // - '0' = 4.
        EXPECT_EQ(tellur.Busy.LoggerState, waiting ? 0 : c.state[0] - '0');
        EXPECT_FALSE(tellur.Busy.Waiting);
    }
}

TEST_F(Handshake, UnexpectedRepliesRotateTheTextsAndEveryFifthSendsOkAgain)
{
    // Each unexpected reply moves one step along the texts and pauses 500 ms. After the fifth the
    // text wraps to "Connecting" and OK is sent again.
    EXPECT_EQ(Run(tellur.Busy, {"x", "x", "x", "x", "x", "OK", "0"}),
              (Journal{"text Connecting", "-> OK\r",
                       "<- x", "text Detecting connected equipment", "pause 500",
                       "<- x", "text Detecting connected equipment.", "pause 500",
                       "<- x", "text Detecting connected equipment..", "pause 500",
                       "<- x", "text Detecting connected equipment...", "pause 500",
                       "<- x", "text Connecting", "pause 500",
                       "text Connecting", "-> OK\r", "<- OK", "text Connecting", "-> BUSY\r", "<- 0", "done"}));
    EXPECT_EQ(tellur.Busy.ReplyCount, 5);
}

TEST_F(Handshake, ErrorAndTimeOutSendOkAgainAtOnce)
{
    // ERROR and a time-out resend OK with no pause, and "OK\n" counts as OK.
    EXPECT_EQ(Run(tellur.Busy, {"ERROR", kTimeOut, "OK\n", "0"}),
              (Journal{"text Connecting", "-> OK\r", "<- ERROR", "text Connecting", "-> OK\r", "<- time-out",
                       "text Connecting", "-> OK\r", "<- OK\n", "text Connecting", "-> BUSY\r", "<- 0", "done"}));
}

// An unknown state digit while waiting shows the rotating text, pauses 500 ms and starts over at
// OK.
TEST_F(Handshake, UnexpectedBusyPhaseReplyStartsOverOrReadsOn)
{
    // Waiting while busy: the rotating text, a short pause and the OK phase again.
    EXPECT_EQ(Run(tellur.Busy, {"OK", "7", "OK", "0"}),
              (Journal{"text Connecting", "-> OK\r", "<- OK", "text Connecting", "-> BUSY\r", "<- 7",
                       "text Detecting connected equipment", "pause 500", "text Connecting", "-> OK\r", "<- OK",
                       "text Connecting", "-> BUSY\r", "<- 0", "done"}));
    // Not waiting: the next line is read, in the OK phase.
    tellur.Busy.WaitWhileBusy = false;
    // The reset makes the next unexpected reply show the first rotating text.
    tellur.Busy.ReplyCount = 0;
    EXPECT_EQ(Run(tellur.Busy, {"OK", "LOGGER", "OK", "2"}),
              (Journal{"text Connecting", "-> OK\r", "<- OK", "text Connecting", "-> BUSY\r", "<- LOGGER",
                       "text Detecting connected equipment", "<- OK", "text Connecting", "-> BUSY\r", "<- 2", "done"}));
}

TEST_F(Handshake, BusyMarkerInBusyPhaseReadsOnWithoutRequest)
{
    // "IN PROGRESS" shows "Connecting" and reads the next line with no request; the OK read there
    // leads to BUSY being sent.
    EXPECT_EQ(Run(tellur.Busy, {"OK", "IN PROGRESS", "OK", "0"}),
              (Journal{"text Connecting", "-> OK\r", "<- OK", "text Connecting", "-> BUSY\r", "<- IN PROGRESS",
                       "text Connecting", "<- OK", "-> BUSY\r", "<- 0", "done"}));
}

TEST_F(Handshake, CancelledAfterItsOkTheNextRunStartsWithBusy)
{
    // When the script ends after BUSY is sent, the handshake keeps its phase, so the next run
    // sends BUSY without a new OK.
    EXPECT_EQ(Run(tellur.Busy, {"OK"}),
              (Journal{"text Connecting", "-> OK\r", "<- OK", "text Connecting", "-> BUSY\r", "script ended"}));
    EXPECT_EQ(Run(tellur.Busy, {"0"}), (Journal{"text Connecting", "-> BUSY\r", "<- 0", "done"}));
}

// Every command that hands busy replies to the handshake: after "IN PROGRESS" the handshake's
// requests replace the command's own until the logger is idle; the command's request goes out
// again after one reply time-out.
TEST_F(Handshake, BusyMarkerHandsTheCommandToTheHandshake)
{
    // These settings come before the commands run; the requests in the table are the ones expected
    // under them.
    tellur.Version.FirmwareNumber = 4003000;
    tellur.StartCmd.Mode = 0;
    tellur.StopCmd.Mode = 1;
    struct sCase {
        coTellur::cmdBusy* command;
        std::string request;
        std::string text;
        std::string marker;
    };
    // Each command has its own busy marker: "IN PROGRESS", "ATE0" or "// busy".
    const sCase cases[] = {
        {&tellur.StartCmd, "START\r", "text Starting logger", "IN PROGRESS"},
        {&tellur.StopCmd, "STOP_NOW\r", "text Stopping logger", "ATE0"},
        {&tellur.ClearCmd, "CLEAR_ALL\r", "text Clearing logger memory", "// busy"},
        {&tellur.Mark, "MARK\r", "text Retrieving mark", "IN PROGRESS"},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.request);
        // Mark's own request is answered by a time line; the others by OK.
        const std::string reply = c.command == &tellur.Mark ? "05,03,2024,12,00" : "OK";
        // After the marker comes the handshake's OK and BUSY up to "0". One time-out then brings
        // back the command's text and request, and its reply ends it.
        EXPECT_EQ(Run(*c.command, {c.marker, "OK", "0", kTimeOut, reply}),
                  (Journal{c.text, "-> " + c.request, "<- " + c.marker, "-> OK\r", "<- OK", "-> BUSY\r", "<- 0",
                           "<- time-out", c.text, "-> " + c.request, "<- " + reply, "done"}));
    }
}

// ---------------------------------------------------------------------------------------------

using OkDelay = CommandTest;

TEST_F(OkDelay, OnlyAPlainOkEndsItAndThenItPauses)
{
    tellur.OkDelay.Delay = 2000;
    // "OKAY" and "IN PROGRESS" count as unexpected and move the text along, but without the Busy
    // handshake's 500 ms pauses; only "OK\n" ends it, followed by the 2000 ms pause.
    EXPECT_EQ(Run(tellur.OkDelay, {"OKAY", "IN PROGRESS", kTimeOut, "OK\n"}),
              (Journal{"text Connecting", "-> OK\r", "<- OKAY", "text Detecting connected equipment",
                       "text Connecting", "-> OK\r", "<- IN PROGRESS", "text Detecting connected equipment.",
                       "text Connecting", "-> OK\r", "<- time-out", "text Connecting", "-> OK\r", "<- OK\n",
                       "pause 2000", "done"}));
}

// ---------------------------------------------------------------------------------------------

using Baudrate = CommandTest;

TEST_F(Baudrate, WritesTheRequestReadsNothingAndSwitchesThePort)
{
    struct sCase {
        int rate;
        unsigned interval;
    };
    // Pairs of rate and expected read interval: the slower the rate, the longer the interval, from
    // 1 at 115200 to 10 at 9600.
    for (const sCase c : {sCase{115200, 1}, {57600, 2}, {38400, 3}, {19200, 5}, {9600, 10}}) {
        SCOPED_TRACE(c.rate);
        // The port starts at 4800, so a switch to each rate is visible.
        driver.SetBaudRate(4800);
        tellur.UploadBaudrate.Rate = c.rate;
        // No reply is read: "done" follows the write at once, and the two 1000 ms pauses come
        // after.
        EXPECT_EQ(Run(tellur.UploadBaudrate, {}),
                  (Journal{"text Changing baudrate", "-> SETUP_BAUDRATE " + std::to_string(c.rate) + "\r", "done",
                           "pause 1000", "pause 1000"}));
        EXPECT_EQ(driver.GetBaudRate(), c.rate);
        EXPECT_EQ(driver.GetReadMode(), 1);
        EXPECT_EQ(driver.GetTimeouts().ReadIntervalTimeout, c.interval);
    }
}

TEST_F(Baudrate, WithoutPausesSwitchesAtOnce)
{
    // With Pauses off the journal ends at "done", with no pause entries.
    tellur.DefaultBaudrate.Pauses = false;
    tellur.DefaultBaudrate.Rate = 9600;
    EXPECT_EQ(Run(tellur.DefaultBaudrate, {}), (Journal{"text Changing baudrate", "-> SETUP_BAUDRATE 9600\r", "done"}));
    EXPECT_EQ(driver.GetBaudRate(), 9600);
}

TEST_F(Baudrate, NoRateIsRefusedBeforeAnythingIsWritten)
{
    tellur.UploadBaudrate.Rate = 0;
    // A rate of 0 fails before the request is written, so the failure is the only entry.
    EXPECT_EQ(Run(tellur.UploadBaudrate, {}),
              (Journal{"failed Changing baudrate 0:\r\nInternal Error 23:22: Invalid argument"}));
}

// ---------------------------------------------------------------------------------------------

TEST(Trim, RemovesOnlySpacesAtBothEnds)
{
    struct sCase {
        std::string text;
        std::string trimmed;
    };
    // Only spaces are removed: a leading tab stays, inner spaces stay, and an empty text stays
    // empty.
    for (const sCase& c : {sCase{"  12.5 ", "12.5"}, {"   ", " "}, {"", ""}, {"a b", "a b"}, {"\t1 ", "\t1"},
                           {" x", "x"}}) {
        std::string text = c.text;
        coTellur::Trim(text);
        EXPECT_EQ(text, c.trimmed) << '"' << c.text << '"';
    }
}

TEST(FindNextComma, SkipsCommasInsideQuotes)
{
    // The comma inside the quotes is skipped, so the first match is at index 5.
    const std::string text = "\"a,b\",c";
    EXPECT_EQ(coTellur::FindNextComma(text, 0), 5u);
    // Not found comes back as `static_cast<unsigned>(-1)`, here because no comma lies at or after
    // 6.
    EXPECT_EQ(coTellur::FindNextComma(text, 6), static_cast<unsigned>(-1));
    EXPECT_EQ(coTellur::FindNextComma("a,b", 1), 1u);
    EXPECT_EQ(coTellur::FindNextComma("\"a,b,c", 0), static_cast<unsigned>(-1)); // never closed
    // A start past the end gives not found instead of reading beyond the text.
    EXPECT_EQ(coTellur::FindNextComma("a,b", 10), static_cast<unsigned>(-1));
}

TEST(ProgressTexts, HoldTheProgramTextsOfEveryEntry)
{
    const auto& texts = coTellur::ProgressTexts();
    EXPECT_EQ(texts[0], "Connecting");
    EXPECT_EQ(texts[4], "Detecting connected equipment...");
    // Entry 14 holds two `%d` conversions that `FormatChecked` fills.
    EXPECT_EQ(texts[14], "Reading measurement %d of %d");
    EXPECT_EQ(texts[23], "Setting time");
    EXPECT_EQ(texts[24], "Weak power supply detected");
    // No entry may be empty, whatever its index.
    for (const std::string& text : texts)
        EXPECT_FALSE(text.empty());
}

// A translated text is outside input: it fills only the conversions it may hold.
TEST(FormatChecked, FillsOnlyNumberAndTextConversionsOfTheRightKind)
{
    struct sCase {
        std::string format;
        std::string expected;
    };
    const std::string type = "%s%n%d";
    // The arguments fill `%d` conversions in order: 7, then 120.
    EXPECT_EQ(FormatChecked("Reading measurement %d of %d", {7, 120}), "Reading measurement 7 of 120");
    // The argument text goes in verbatim; its own conversions are not expanded again.
    EXPECT_EQ(FormatChecked("Loggers of type %s is not supported", {type}), "Loggers of type %s%n%d is not supported");
    EXPECT_EQ(FormatChecked("%s of %d", {7}), "%s of 7");           // a number never fills %s
    EXPECT_EQ(FormatChecked("%d %d %d", {1, 2}), "1 2 %d");         // missing arguments
    // Only plain `%d` and `%s` are filled: `%x`, `%n` and `%5d` stay as written, the 1 is left
    // unused, `%%` becomes %, and a trailing % stays.
    EXPECT_EQ(FormatChecked("%x %n %5d %%d 100%", {1}), "%x %n %5d %d 100%");
    EXPECT_EQ(FormatChecked("no conversion", {1, "a"}), "no conversion");
}

// ---------------------------------------------------------------------------------------------

TEST(RealTiming, PauseEndsWhenTheListIsCancelledOrTheWorkerStopped)
{
    coSerialLineDriver cancelled;
    // The cancel comes before the pause, so the hour-long Pause has to return at once.
    cancelled.Cancel();
    {
        // The Watchdog scope carries a label naming the pause that would hang.
        Watchdog watch("a pause of a cancelled list");
        coTellur::RealTiming().Pause(&cancelled, 3600 * 1000);
    }

    coSerialLineDriver stopped;
    // The worker blocks in Pause; `Stop` from this thread must end it, or `join` would wait the
    // full hour.
    std::thread worker([&] { coTellur::RealTiming().Pause(&stopped, 3600 * 1000); });
    {
        Watchdog watch("a pause of a stopped worker");
        stopped.Stop();
        worker.join();
    }
    EXPECT_TRUE(stopped.IsStopped());
    EXPECT_TRUE(cancelled.IsCancelRequested());
}

} // namespace
