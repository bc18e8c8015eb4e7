// The read command: request forms, measurement lines, progress, Cancel and the reply rules.
#include "Exchange.h"

#include "data/Support.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// A measurement line of both probes taken on 5 March 2024 at 14:<minute>.
std::string Measurement(int minute, const char* uac1 = "0.0123")
{
    // The line has 19 comma-separated tokens: six values for probe 1 and six for probe 2, in the
    // order Uac, Iac, Rr, Rc, Idc, Edc (as the checks on probe 2 below confirm), then day, month,
    // year, hour, minute, power and status. Only the first token and the minute vary.
    char line[200];
    std::snprintf(line, sizeof line,
                  "%s,1.50,0.2510,0.2490,0.020,-0.50,0.0124,1.60,0.2520,0.2500,0.030,-0.60,05,03,2024,14,%02d,12.6,8",
                  uac1, minute);
    return line;
}

// All runs in one test share the same command object through the fixture, so data sets, ReadCount
// and LastValues carry over from one Run call to the next unless a test resets them.
class Read : public CommandTest {
protected:
    // A counted read into data sets for both probes (or probe 1 alone), as an upload sets it up.
    void AttachDataSets(unsigned mode, int expectedCount, bool probe2 = true)
    {
        // ExpectedCount -1 makes the progress text drop its "of N" part, as the uncounted tests'
        // journals show.
        read.Mode = mode;
        read.ExpectedCount = expectedCount;
        read.Data1 = std::make_unique<coTellurACDFile>();
        read.Data1->Probe = Certificate(1);
        if (probe2) {
            read.Data2 = std::make_unique<coTellurACDFile>();
            read.Data2->Probe = Certificate(2);
        }
    }
    // These return 0 when no data set exists, so "nothing stored" can be checked whether or not a
    // data set was ever attached.
    size_t Stored1() const { return read.Data1 ? read.Data1->Measurements.size() : 0; }
    size_t Stored2() const { return read.Data2 ? read.Data2->Measurements.size() : 0; }

    coTellur::cmdRead& read = tellur.Read;
    // The expected failure entry is this prefix with the offending reply appended, so the text
    // must match it exactly.
    const std::string parseFailure = "failed An error occured while parsing measurement data:\r\n";
};

TEST_F(Read, CountedReadStoresEveryLineStepsAndSwitchesCancelOffAndOn)
{
    AttachDataSets(0, 3);
    const std::string l1 = Measurement(1), l2 = Measurement(2), l3 = Measurement(3);
    // The progress text comes before the request, and Cancel is switched off only once the request
    // is about to go out. Each stored line adds a "step" and raises the progress count. The
    // closing OK switches Cancel on before "done".
    EXPECT_EQ(Run(read, {l1, l2, l3, "OK"}),
              (Journal{"text Reading measurement 0 of 3", "cancel off", "-> READ\r", "<- " + l1, "step",
                       "text Reading measurement 1 of 3", "<- " + l2, "step", "text Reading measurement 2 of 3",
                       "<- " + l3, "step", "text Reading measurement 3 of 3", "<- OK", "cancel on", "done"}));
    EXPECT_EQ(Stored1(), 3u);
    EXPECT_EQ(Stored2(), 3u);
    EXPECT_EQ(read.ReadCount, 3);

    // Probe 2's values come from tokens 7 to 12 of the third line, the last one stored.
    const rsProbeMeasurement& m = read.Data2->Measurements.back();
    EXPECT_DOUBLE_EQ(m.Uac, 0.0124);
    EXPECT_DOUBLE_EQ(m.Iac, 1.60);
    EXPECT_DOUBLE_EQ(m.Rr, 0.2520);
    EXPECT_DOUBLE_EQ(m.Rc, 0.2500);
    EXPECT_DOUBLE_EQ(m.Idc, 0.030);
    EXPECT_DOUBLE_EQ(m.Edc, -0.60);
    // A stored thickness equals what ComputeDerivedValues gives from the data set's own probe at
    // kDefaultMaxResistance.
    rsProbeMeasurement derived = m;
    ComputeDerivedValues(derived, read.Data2->Probe, kDefaultMaxResistance);
    EXPECT_DOUBLE_EQ(m.Thickness, derived.Thickness);
    EXPECT_FALSE(IsNoValue(m.Jac));
    // Tokens 13 to 19 of the third line give 5 March 2024 14:03, power 12.6 and status 8.
    const rsMeasurementInfo& info = read.Data1->MeasurementInfos.back();
    EXPECT_EQ(info.Time, LocalTimeOf(2024, 3, 5, 14, 3));
    EXPECT_DOUBLE_EQ(info.Power, 12.6);
    EXPECT_EQ(info.Status, 8u);
}

TEST_F(Read, RequestFormsByMode)
{
    read.From = LocalTimeOf(2024, 3, 1, 0, 0);
    read.To = LocalTimeOf(2024, 3, 5, 14, 0);
    read.MarkTime = LocalTimeOf(2024, 3, 5, 13, 59, 40);
    struct sCase {
        unsigned mode;
        const char* request;
        int pendingOks;
    };
    // Modes 0 to 4 send fixed words. Mode 5 sends the local time of time 0, mode 6 From, and mode
    // 8 From and To, all to the minute. Modes 7 and 9 add "@" and ";MARK" with MarkTime (13:59:40
    // becomes 13,59) and leave one OK pending. Modes 1 and 3 read a single reading, so
    // ExpectedCount drops to 1; all other modes keep 5.
    for (const sCase c : {sCase{0, "READ\r", 0},
                          {1, "READ_FIRST\r", 0},
                          {2, "READ_ALL\r", 0},
                          {3, "READ_LAST\r", 0},
                          {4, "READ_U\r", 0},
                          {5, "READ_U 01,01,1970,01,00\r", 0},
                          {6, "READ_U 01,03,2024,00,00\r", 0},
                          {7, "@READ_U 01,03,2024,00,00;MARK 05,03,2024,13,59\r", 1},
                          {8, "READ_U 01,03,2024,00,00 05,03,2024,14,00\r", 0},
                          {9, "@READ_U 01,03,2024,00,00 05,03,2024,14,00;MARK 05,03,2024,13,59\r", 1}}) {
        SCOPED_TRACE(c.mode);
        read.Mode = c.mode;
        read.ExpectedCount = 5;
        // Requests keeps only the sent entries of the journal, so this compares the request line
        // alone.
        EXPECT_EQ(Requests(Run(read, {})), (Journal{std::string("-> ") + c.request}));
        EXPECT_EQ(read.PendingOks, c.pendingOks);
        EXPECT_EQ(read.ExpectedCount, c.mode == 1 || c.mode == 3 ? 1 : 5);
    }
    read.Mode = 10;
    // An unknown mode fails before any progress text, Cancel change or request appears in the
    // journal.
    EXPECT_EQ(Run(read, {}), (Journal{"failed Internal Error 104:22: Invalid argument"}));
}

TEST_F(Read, AllMeasurementsWhereTime0HasNoLocalTimeStartAt1970)
{
    // In this zone time 0 is 31 Dec 1969 19:00 local, which comes before 1970, so the request
    // starts at 1 January 1970 00:00 instead.
    ScopedTimeZone newYork("EST5EDT,M3.2.0,M11.1.0");
    read.Mode = 5;
    EXPECT_EQ(Requests(Run(read, {})), (Journal{"-> READ_U 01,01,1970,00,00\r"}));
}

TEST_F(Read, MarkingFormsPassOverTheFirstOk)
{
    // MarkTime is From minus 60 s, so 14:00 gives a mark of 13:59.
    AttachDataSets(7, -1);
    read.From = LocalTimeOf(2024, 3, 5, 14, 0);
    read.MarkTime = read.From - 60;
    const std::string l1 = Measurement(1);
    // The first OK belongs to the mark, so it only switches Cancel on. The read ends on the second
    // OK.
    EXPECT_EQ(Run(read, {l1, "OK", "OK"}),
              (Journal{"text Reading measurement 0", "cancel off", "-> @READ_U 05,03,2024,14,00;MARK 05,03,2024,13,59\r",
                       "<- " + l1, "step", "text Reading measurement 1", "<- OK", "cancel on", "<- OK", "cancel on",
                       "done"}));
    EXPECT_EQ(Stored1(), 1u);
}

TEST_F(Read, ErrorEmptyEndsWithNothingStored)
{
    AttachDataSets(0, 0);
    // The empty-log reply ends the read with "done" rather than a failure, after no step.
    EXPECT_EQ(Run(read, {"ERROR LOG IS EMPTY"}),
              (Journal{"text Reading measurement 0 of 0", "cancel off", "-> READ\r", "<- ERROR LOG IS EMPTY",
                       "cancel on", "done"}));
    EXPECT_EQ(Stored1(), 0u);
}

TEST_F(Read, ErrorRepeatsTheRequestUntilTheLoggerSaysWait)
{
    AttachDataSets(2, 0);
    const std::string l1 = Measurement(1);
    // An ERROR before any WAIT switches Cancel on and sends the request again, with Cancel off
    // once more. After WAIT, an ERROR only switches Cancel on; there is no resend, and the line
    // that follows is still taken.
    EXPECT_EQ(Run(read, {"ERROR", "WAIT", "ERROR", l1, "OK"}),
              (Journal{"text Reading measurement 0 of 0", "cancel off", "-> READ_ALL\r", "<- ERROR", "cancel on",
                       "text Reading measurement 0 of 0", "cancel off", "-> READ_ALL\r", "<- WAIT",
                       "text Measurement in progress", "<- ERROR", "cancel on", "<- " + l1, "step",
                       "text Reading measurement 1 of 0", "<- OK", "cancel on", "done"}));
    EXPECT_EQ(Stored1(), 1u);
}

TEST_F(Read, LastMeasurementModes)
{
    read.Mode = 3;
    const std::string l1 = Measurement(1);
    // Mode 3 has ExpectedCount 1, hence "0 of 1". A single reading ends the read on its own line
    // with no OK, and a trailing newline is accepted.
    EXPECT_EQ(Run(read, {"ERROR", l1 + "\n"}),
              (Journal{"text Reading measurement 0 of 1", "cancel off", "-> READ_LAST\r", "<- ERROR",
                       "text Reading measurement 0 of 1", "cancel off", "-> READ_LAST\r", "<- " + l1 + "\n", "done"}));
    EXPECT_EQ(read.LastInfo.Time, LocalTimeOf(2024, 3, 5, 14, 1));
    // For a single read, only the empty-log reply ends normally. OK and WAIT are taken as
    // measurement lines and fail to parse.
    EXPECT_EQ(Run(read, {"ERROR LOG IS EMPTY"}).back(), "done");
    EXPECT_EQ(Run(read, {"OK"}).back(), parseFailure + "OK");
    EXPECT_EQ(Run(read, {"WAIT"}).back(), parseFailure + "WAIT");
    read.Mode = 1;
    EXPECT_EQ(Requests(Run(read, {l1})), (Journal{"-> READ_FIRST\r"}));
}

TEST_F(Read, LinesThatDoNotParseFailAndStoreNothing)
{
    AttachDataSets(2, 0);
    const std::string full = Measurement(1, "0.5");
    // Cutting at the last comma drops the status token and leaves 18 tokens. Day 32 and month 13
    // fail the date check, and the last case has too few tokens.
    const std::string short18 = full.substr(0, full.rfind(','));
    std::string day32 = Measurement(2);
    day32.replace(day32.find(",05,03,"), 7, ",32,03,");
    std::string month13 = Measurement(3);
    month13.replace(month13.find(",05,03,"), 7, ",05,13,");
    for (const std::string& bad : {short18, day32, month13, std::string("0.1,0.2,garbage")}) {
        SCOPED_TRACE(bad);
        const Journal journal = Run(read, {bad});
        // Each failure switches Cancel on just before the failure entry.
        ASSERT_GE(journal.size(), 2u);
        EXPECT_EQ(journal[journal.size() - 2], "cancel on");
        EXPECT_EQ(journal.back(), parseFailure + bad);
        EXPECT_EQ(Stored1(), 0u);
        EXPECT_EQ(Stored2(), 0u);
    }
    // The values before the missing token were parsed all the same.
    Run(read, {short18});
    // The failing token lies after all twelve probe values, so both probes' values, up to probe
    // 2's Edc, reach LastValues.
    EXPECT_DOUBLE_EQ(read.LastValues[0].Uac, 0.5);
    EXPECT_DOUBLE_EQ(read.LastValues[1].Edc, -0.60);
}

TEST_F(Read, OverloadIsStoredAsNoValue)
{
    AttachDataSets(2, 0);
    // "OL" in the Uac token becomes no value while the rest of the line still parses, so Iac keeps
    // 1.50.
    Run(read, {Measurement(1, "OL"), "OK"});
    ASSERT_EQ(Stored1(), 1u);
    EXPECT_TRUE(IsNoValue(read.Data1->Measurements[0].Uac));
    EXPECT_DOUBLE_EQ(read.Data1->Measurements[0].Iac, 1.50);
}

TEST_F(Read, ProbeWithoutDataSetIsParsedButNotStored)
{
    AttachDataSets(2, 0, false);
    Run(read, {Measurement(1), Measurement(2), "OK"});
    EXPECT_EQ(Stored1(), 2u);
    // Without a data set, probe 2's values still land in LastValues[1].
    EXPECT_DOUBLE_EQ(read.LastValues[1].Uac, 0.0124);
    // Probe 2's six tokens must be there all the same.
    const std::string probe1Only = "0.0123,1.50,0.2510,0.2490,0.020,-0.50,05,03,2024,14,03,12.6,0";
    // This line has 13 tokens, so it fails, and probe 1's values are not stored either.
    EXPECT_EQ(Run(read, {probe1Only}).back(), parseFailure + probe1Only);
    EXPECT_EQ(Stored1(), 2u);
}

TEST_F(Read, ReferencedProbeDerivesWithTheLimitTheVersionRead)
{
    const rsProbe probe = Certificate(1);
    // With no data sets, ProbeRef1 supplies the probe for derived values. The limit comes from the
    // version read rather than from kDefaultMaxResistance.
    read.ProbeRef1 = &probe;
    read.Mode = 3;
    tellur.Version.Logger.MaxResistance = 0.2;
    Run(read, {Measurement(1)});
    rsProbeMeasurement expected = read.LastValues[0];
    // The same probe at the default limit yields a thickness, which shows that the 0.2 limit is
    // the one applied.
    ComputeDerivedValues(expected, probe, 0.2);
    rsProbeMeasurement atDefault = read.LastValues[0];
    ComputeDerivedValues(atDefault, probe, kDefaultMaxResistance);
    EXPECT_TRUE(IsNoValue(read.LastValues[0].Thickness)); // Rr 0.251 Ohm lies above 0.2
    EXPECT_TRUE(IsNoValue(expected.Thickness));
    EXPECT_FALSE(IsNoValue(atDefault.Thickness));
    EXPECT_TRUE(IsNoValue(read.LastValues[1].Thickness)); // no reference, no data set: untouched
}

TEST_F(Read, ValuesKeepTheirDecimalPointUnderACommaLocale)
{
    // German locales use a decimal comma. The parse must still read "0.0123" as 0.0123, or the
    // values would be cut at the point.
    ScopedGermanCLocale german;
    if (!german.Active())
        GTEST_SKIP() << "no German C library locale could be set";
    read.Mode = 3;
    Run(read, {Measurement(1)});
    EXPECT_DOUBLE_EQ(read.LastValues[0].Uac, 0.0123);
    EXPECT_DOUBLE_EQ(read.LastInfo.Power, 12.6);
}

// ---------------------------------------------------------------------------------------------
// Time-outs, repeats and busy replies

TEST_F(Read, TimeOutAfterWaitParsesNothingAndKeepsCancelOn)
{
    AttachDataSets(2, -1);
    const std::string l1 = Measurement(1);
    // After WAIT, each time-out only switches Cancel on. There is no resend and no parse, and the
    // later line is stored as usual.
    EXPECT_EQ(Run(read, {"WAIT", kTimeOut, kTimeOut, l1, "OK"}),
              (Journal{"text Reading measurement 0", "cancel off", "-> READ_ALL\r", "<- WAIT",
                       "text Measurement in progress", "<- time-out", "cancel on", "<- time-out", "cancel on",
                       "<- " + l1, "step", "text Reading measurement 1", "<- OK", "cancel on", "done"}));
    EXPECT_EQ(Stored1(), 1u);
}

TEST_F(Read, TimeOutAfterALineDoesNotStoreItTwice)
{
    AttachDataSets(2, 2);
    const std::string l1 = Measurement(1);
    // WAIT, the line, silence: the line handed on again by the time-out is not stored again.
    Run(read, {"WAIT", l1, kTimeOut, "OK"});
    EXPECT_EQ(Stored1(), 1u);
}

TEST_F(Read, RequestSentAgainStoresRepeatedLinesOnce)
{
    AttachDataSets(2, 3);
    const std::string l1 = Measurement(1), l2 = Measurement(2), l3 = Measurement(3);
    // A time-out after data but before any WAIT resets the progress text to 0 and sends the
    // request again without switching Cancel off. The repeated l1 and l2 give no step, and only l3
    // counts as new.
    EXPECT_EQ(Run(read, {l1, l2, kTimeOut, l1, l2, l3, "OK"}),
              (Journal{"text Reading measurement 0 of 3", "cancel off", "-> READ_ALL\r", "<- " + l1, "step",
                       "text Reading measurement 1 of 3", "<- " + l2, "step", "text Reading measurement 2 of 3",
                       "<- time-out", "cancel on", "text Reading measurement 0 of 3", "-> READ_ALL\r", "<- " + l1,
                       "<- " + l2, "<- " + l3, "step", "text Reading measurement 3 of 3", "<- OK", "cancel on",
                       "done"}));
    EXPECT_EQ(Stored1(), 3u);
    EXPECT_EQ(Stored2(), 3u);
    EXPECT_EQ(read.ReadCount, 3);
    // The third info is 14:03, so the stored order follows the lines and not the resend.
    EXPECT_EQ(read.Data1->MeasurementInfos[2].Time, LocalTimeOf(2024, 3, 5, 14, 3));

    // The next run is a new read: the same lines are stored again.
    Run(read, {l1, "OK"});
    EXPECT_EQ(Stored1(), 4u);
}

TEST_F(Read, ReadingsWithTheSameLineAroundAResendAreAllStored)
{
    // Same minute, both probes out of range: two readings give the same line.
    const std::string a = "OL,OL,OL,OL,OL,OL,OL,OL,OL,OL,OL,OL,05,03,2024,14,30,12.6,0";
    const std::string b = Measurement(31);
    // The counts show that lines after a resend are matched by position against those already
    // stored. An equal line counts as a repeat only up to the number stored so far: in the third
    // case two readings of a are stored, then three arrive after the resend, so one new a is
    // added, plus b, giving 4.
    const struct {
        const char* name;
        std::vector<sReply> replies;
        size_t stored;
        int requests;
    } cases[] = {
        {"the logger streams again from the start", {a, kTimeOut, a, a, b, "OK"}, 3, 2},
        {"two resends", {a, kTimeOut, a, a, kTimeOut, a, a, b, "OK"}, 3, 3},
        {"the same line three times", {a, a, kTimeOut, a, a, a, b, "OK"}, 4, 2},
        {"nothing stored before the resend", {kTimeOut, a, a, b, "OK"}, 3, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets fresh data sets, so the stored counts start from zero.
        AttachDataSets(2, 3);
        const Journal journal = Run(read, c.replies);
        EXPECT_EQ(journal.back(), "done");
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "-> READ_ALL\r"), c.requests);
        EXPECT_EQ(Stored1(), c.stored);
        EXPECT_EQ(Stored2(), c.stored);
    }
}

// However WAIT, busy markers and the lines mix, the lines that arrive are stored, and no OK that
// may be the handshake's ends the read: it asks again once the line is quiet.
TEST_F(Read, BusyMarkerAmongTheLinesLosesNoReading)
{
    std::vector<sReply> lines;
    for (int minute = 1; minute <= 6; ++minute)
        lines.push_back(Measurement(minute));
    // join concatenates reply groups into one script.
    const auto join = [](std::initializer_list<std::vector<sReply>> parts) {
        std::vector<sReply> all;
        for (const auto& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    const std::vector<sReply> first2(lines.begin(), lines.begin() + 2), last4(lines.begin() + 2, lines.end());
    // The handshake after a marker: its OK answered, BUSY answered with the idle state.
    const std::vector<sReply> handshake = {"OK", "0"};
    const struct {
        const char* name;
        std::vector<sReply> replies;
    } cases[] = {
        // The read's own OK arrives while the handshake has the command; a stale OK follows.
        {"WAIT, marker, lines, OK", join({{"WAIT", "IN PROGRESS"}, lines, {"OK", "OK", "0", "OK", "0", "OK"},
                                          {kTimeOut}, lines, {"OK"}})},
        {"marker first, then WAIT", join({{"IN PROGRESS", "WAIT"}, lines, handshake, {"OK", kTimeOut}, lines, {"OK"}})},
        {"marker between the lines", join({first2, {"IN PROGRESS"}, last4, handshake, {kTimeOut}, lines, {"OK"}})},
        {"the logger dropped the read", join({{"WAIT", "IN PROGRESS"}, handshake, {"OK", kTimeOut}, lines, {"OK"}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AttachDataSets(0, 6);
        const Journal journal = Run(read, c.replies);
        EXPECT_EQ(journal.back(), "done");
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "-> READ\r"), 2);
        EXPECT_EQ(Stored1(), 6u);
        EXPECT_EQ(Stored2(), 6u);
        // The assert stops the test before the loop indexes past a short info list.
        ASSERT_EQ(Stored1(), 6u);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(read.Data1->MeasurementInfos[static_cast<size_t>(k)].Time, LocalTimeOf(2024, 3, 5, 14, k + 1));
    }
}

TEST_F(Read, SingleReadsStoreIntoNoDataSet)
{
    // An upload's data sets that nobody took yet, then the status read's last reading.
    AttachDataSets(2, 1);
    Run(read, {Measurement(1), "OK"});
    ASSERT_EQ(Stored1(), 1u);
    rsProbe other = Certificate(1);
    // A changed initial thickness makes the referenced probe differ from the data set's probe, so
    // the check shows which probe derived the values.
    other.InitialThickness = 250.0;
    read.ProbeRef1 = &other;
    for (const unsigned mode : {1u, 3u}) {
        SCOPED_TRACE(mode);
        read.Mode = mode;
        EXPECT_EQ(Run(read, {Measurement(2)}).back(), "done");
        // Modes 1 and 3 leave the attached data sets untouched.
        EXPECT_EQ(Stored1(), 1u);
        EXPECT_EQ(Stored2(), 1u);
        // Its derived values come from the probe it refers to, as without data sets.
        rsProbeMeasurement expected = read.LastValues[0];
        ComputeDerivedValues(expected, other, kDefaultMaxResistance);
        EXPECT_DOUBLE_EQ(read.LastValues[0].Thickness, expected.Thickness);
    }
}

TEST_F(Read, ErrorResendAfterDataSwitchesCancelOffAgain)
{
    AttachDataSets(0, 1);
    const std::string l1 = Measurement(1);
    // A time-out before data resends with Cancel left on. An ERROR after data resends with Cancel
    // switched off again. A bare OK then ends the read with nothing further stored.
    EXPECT_EQ(Run(read, {kTimeOut, l1, "ERROR", "OK"}),
              (Journal{"text Reading measurement 0 of 1", "cancel off", "-> READ\r", "<- time-out", "cancel on",
                       "text Reading measurement 0 of 1", "-> READ\r", "<- " + l1, "step",
                       "text Reading measurement 1 of 1", "<- ERROR", "cancel on", "text Reading measurement 0 of 1",
                       "cancel off", "-> READ\r", "<- OK", "cancel on", "done"}));
}

TEST_F(Read, BusyMarkerHandsTheReadToTheHandshakeAlsoAfterWait)
{
    AttachDataSets(2, -1);
    const std::string l1 = Measurement(1);
    for (bool wait : {false, true}) {
        SCOPED_TRACE(wait ? "after WAIT" : "before WAIT");
        // Only the data set's vectors are cleared between the two passes; ReadCount is not reset.
        read.Data1->Measurements.clear();
        read.Data1->MeasurementInfos.clear();
        // On the busy marker, the read itself sends OK and then BUSY. The idle reply "0" and a
        // time-out lead to a fresh READ_ALL.
        std::vector<sReply> replies = {"IN PROGRESS", "OK", "0", kTimeOut, l1, "OK"};
        Journal expected = {"text Reading measurement 0", "cancel off", "-> READ_ALL\r", "<- IN PROGRESS", "-> OK\r",
                            "<- OK", "-> BUSY\r", "<- 0", "<- time-out", "cancel on", "text Reading measurement 0",
                            "-> READ_ALL\r", "<- " + l1, "step"};
        if (wait) {
            replies.insert(replies.begin(), "WAIT");
            // The WAIT entries go right after the request, at position 3 of the expected journal.
            expected.insert(expected.begin() + 3, {"<- WAIT", "text Measurement in progress"});
        }
        expected.insert(expected.end(), {"text Reading measurement " + std::to_string(read.ReadCount + 1), "<- OK",
                                         "cancel on", "done"});
        EXPECT_EQ(Run(read, replies), expected);
        EXPECT_EQ(Stored1(), 1u);
    }
}

} // namespace
