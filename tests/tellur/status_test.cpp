// The status and version commands.
#include "Exchange.h"

#include "data/Support.h"

#include <climits>

namespace {

using Status = CommandTest;

TEST_F(Status, FullRunSendsTheFourRequestsAndReadsCountsAndSupply)
{
    // The STATUS reply is a comma list whose first three fields feed the counts. Each of the four
    // steps logs the progress text before its request, and the command ends with "done".
    EXPECT_EQ(Run(tellur.Status, {"120,15,4000,2010,5,3,14,7", "OK", "12.6", "OK"}),
              (Journal{"text Retrieving log status", "-> STATUS\r", "<- 120,15,4000,2010,5,3,14,7",
                       "text Retrieving log status", "-> SET_TESTMODE_ON\r", "<- OK", "text Retrieving log status",
                       "-> TEST DCIN\r", "<- 12.6", "text Retrieving log status", "-> SET_TESTMODE_OFF\r", "<- OK",
                       "done"}));
    EXPECT_EQ(tellur.Status.TotalCount, 120);
    EXPECT_EQ(tellur.Status.NewCount, 15);
    // Free space is the third field less the first: 4000 - 120 = 3880.
    EXPECT_EQ(tellur.Status.FreeCount, 3880);
    EXPECT_DOUBLE_EQ(tellur.Status.SupplyVoltage, 12.6);
    // Step is back at 0 once the last request is answered, and the next Run begins again with
    // STATUS.
    EXPECT_EQ(tellur.Status.Step, 0);
}

TEST_F(Status, ShortStatusLineLeavesTheMissingFieldsEmpty)
{
    Run(tellur.Status, {"120,15", "OK", "12.6", "OK"});
    EXPECT_EQ(tellur.Status.TotalCount, 120);
    // A missing third field counts as 0, so free space is 0 - 120.
    EXPECT_EQ(tellur.Status.FreeCount, -120);
    Run(tellur.Status, {"2147483647,0,-2147483647", "OK", "12.6", "OK"});
    // -2147483647 - 2147483647 would be -4294967294, which is below INT_MIN.
    EXPECT_EQ(tellur.Status.FreeCount, INT_MIN); // saturated, not wrapped
}

TEST_F(Status, RejectedRepliesRepeatTheirRequestExceptTheSupplyTest)
{
    // Trace: ERROR to STATUS repeats it and "1,1,10" is taken. ERROR repeats SET_TESTMODE_ON and
    // OK is taken. ERROR to TEST DCIN moves on anyway. DONE is not OK, so SET_TESTMODE_OFF is sent
    // again and OK ends it.
    const Journal journal = Run(tellur.Status, {"ERROR", "1,1,10", "ERROR", "OK", "ERROR", "DONE", "OK"});
    EXPECT_EQ(Requests(journal), (Journal{"-> STATUS\r", "-> STATUS\r", "-> SET_TESTMODE_ON\r", "-> SET_TESTMODE_ON\r",
                                 "-> TEST DCIN\r", "-> SET_TESTMODE_OFF\r", "-> SET_TESTMODE_OFF\r"}));
    EXPECT_EQ(journal.back(), "done");
    EXPECT_EQ(tellur.Status.SupplyVoltage, 0); // "ERROR" to TEST DCIN
}

TEST_F(Status, TimeOutRepeatsTheRequestOfTheCurrentStep)
{
    const std::string text = "text Retrieving log status";
    // The time-out is logged as "<- time-out" and the progress text is written again before
    // SET_TESTMODE_ON is repeated; STATUS is not sent a second time.
    EXPECT_EQ(Run(tellur.Status, {"1,1,10", kTimeOut, "OK", "12.6", "OK"}),
              (Journal{text, "-> STATUS\r", "<- 1,1,10", text, "-> SET_TESTMODE_ON\r", "<- time-out", text,
                       "-> SET_TESTMODE_ON\r", "<- OK", text, "-> TEST DCIN\r", "<- 12.6", text,
                       "-> SET_TESTMODE_OFF\r", "<- OK", "done"}));
}

TEST_F(Status, SupplyIsReadWithADecimalPointUnderACommaLocale)
{
    // Under a locale whose decimal separator is a comma, a locale-dependent parse of "12.6" would
    // stop at the point. The check shows the reply is read with a decimal point regardless.
    ScopedGermanCLocale german;
    if (!german.Active())
        GTEST_SKIP() << "no German C library locale could be set";
    Run(tellur.Status, {"1,1,10", "OK", "12.6", "OK"});
    EXPECT_DOUBLE_EQ(tellur.Status.SupplyVoltage, 12.6);
}

// ---------------------------------------------------------------------------------------------

using Version = CommandTest;

TEST_F(Version, ReadsTypeSerialAndFirmware)
{
    // The TYPE reply is unquoted and trimmed of its outer blanks, as the stored type shows.
    EXPECT_EQ(Run(tellur.Version, {"\" TEL-57 /500 \"", "\"57-00042\"", "\"SW VERSION 4.3.0 (2010)\""}),
              (Journal{"text Retrieving logger version", "-> TYPE\r", "<- \" TEL-57 /500 \"",
                       "text Retrieving logger version", "-> VERSION\r", "<- \"57-00042\"",
                       "text Retrieving logger version", "-> VERSION_DATE\r", "<- \"SW VERSION 4.3.0 (2010)\"",
                       "done"}));
    EXPECT_EQ(tellur.Version.Logger.LoggerType, "TEL-57 /500");
    EXPECT_EQ(tellur.Version.Logger.SerialNo, "57-00042");
    EXPECT_EQ(tellur.Version.Logger.Firmware, "SW VERSION 4.3.0 (2010)");
    // The number after the slash in the type, 500, gives a limit of 500 / 1000 = 0.5.
    EXPECT_DOUBLE_EQ(tellur.Version.Logger.MaxResistance, 0.5);
    // 4.3.0 becomes 4 * 1000000 + 3 * 1000 + 0.
    EXPECT_EQ(tellur.Version.FirmwareNumber, 4003000);
}

TEST_F(Version, TypeTextGivesTheResistanceLimit)
{
    struct sCase {
        const char* type;
        double limit;
    };
    // A blank before the slash followed by 5, 250 or 500 gives that value over 1000. No blank,
    // 700, 0, a negative value, no slash or another model name each leave the default 0.64.
    for (const sCase c : {sCase{"TEL-57 /500", 0.5}, {"TEL-57/500", 0.64}, {"TEL-57 /700", 0.64},
                          {"TEL-57 /0", 0.64}, {"TEL-57 /-5", 0.64}, {"TEL-57", 0.64}, {"TEL-57 /250", 0.25},
                          {"Tellur 2 /500", 0.64},
                          // As an ACD file of the data will hold it: the control byte as a blank.
                          {"TEL-57 /\x01" "5", 0.005}}) {
        SCOPED_TRACE(c.type);
        // This is reset to 0.1 each round, so a limit left by the previous case cannot pass for
        // this one.
        tellur.Version.Logger.MaxResistance = 0.1;
        // The VERSION and VERSION_DATE replies are minimal quoted texts; only the limit taken from
        // TYPE is checked.
        EXPECT_EQ(Run(tellur.Version, {std::string("\"") + c.type + "\"", "\"1\"", "\"v\""}).back(), "done");
        EXPECT_DOUBLE_EQ(tellur.Version.Logger.MaxResistance, c.limit);
    }
}

TEST_F(Version, UnsupportedModelFailsWithItsTypeText)
{
    // A format conversion in the logger's text stays text.
    EXPECT_EQ(Run(tellur.Version, {"\"X %s%n\""}),
              (Journal{"text Retrieving logger version", "-> TYPE\r", "<- \"X %s%n\"",
                       "failed Loggers of type X %s%n is not supported"}));
    // The type is stored before the model is refused, and no further request is sent.
    EXPECT_EQ(tellur.Version.Logger.LoggerType, "X %s%n");
}

TEST_F(Version, ShortAndErrorRepliesAskAgainButAShortFirmwareEndsTheCommand)
{
    tellur.Version.FirmwareNumber = 4002000;
    tellur.Version.Logger.Firmware = "SW VERSION 4.2.0";
    // Trace: an empty quoted type and ERROR both repeat TYPE, then "Tellur" is taken. "ER" repeats
    // VERSION, then "S1" is taken. ERROR repeats VERSION_DATE, and the empty firmware text ends
    // the command with "done" instead of asking again.
    const Journal journal =
        Run(tellur.Version, {"\"\"", "ERROR", "\"Tellur\"", "ER", "\"S1\"", "ERROR", "\"\""});
    EXPECT_EQ(Requests(journal), (Journal{"-> TYPE\r", "-> TYPE\r", "-> TYPE\r", "-> VERSION\r", "-> VERSION\r",
                                 "-> VERSION_DATE\r", "-> VERSION_DATE\r"}));
    EXPECT_EQ(journal.back(), "done");
    // The empty firmware reply leaves the earlier text and number untouched.
    EXPECT_EQ(tellur.Version.Logger.Firmware, "SW VERSION 4.2.0");
    EXPECT_EQ(tellur.Version.FirmwareNumber, 4002000);
}

TEST(FirmwareNumber, IsTakenFromTheVersionText)
{
    struct sCase {
        const char* text;
        int number;
    };
    // Traced cases: "4.2.15-3 x" gives 4002015. "4.3.7" ending the text gives 4003000, and "12.1
    // x" gives 12000000. Text without the "SW VERSION " prefix gives 0, and a number too large for
    // int clamps to INT_MAX.
    for (const sCase c : {sCase{"SW VERSION 4.3.0 (2010)", 4003000}, {"SW VERSION 4.2.15-3 x", 4002015},
                          {"SW VERSION 4.3.7", 4003000}, {"SW VERSION 4", 0}, {"SW VERSION 12.1 x", 12000000},
                          {"SW VERSION 4.3.0", 4003000}, {"4.3.0", 0}, {"SW 4.3", 0}, {"", 0},
                          {"SW VERSION ", 0}, {"SW VERSION 99999.999.999 x", INT_MAX}}) {
        EXPECT_EQ(coTellur::cmdVersion::FirmwareNumberOf(c.text), c.number) << c.text;
    }
}

} // namespace
