// The probe set-up command: set and get.
#include "Exchange.h"

#include "data/Support.h"

namespace {

// Both certificates are complete and both probes logged, so each test starts from a request that
// lists 1,2.
class ProbeSet : public CommandTest {
protected:
    ProbeSet()
    {
        probe.Probe1 = Certificate(1, "P-1001", "Pipeline km 12");
        probe.Probe2 = Certificate(2, "P-1002", "Pipeline km 14, crossing");
        probe.Probe1Logged = probe.Probe2Logged = true;
    }

    coTellur::cmdProbe& probe = tellur.ProbeSet;
    // Numbers are written right-aligned in fields of 9: resistances with four decimals, thickness
    // and area with three. Texts go in double quotes, so the description's comma travels inside
    // them.
    const std::string probe1 = "SETUP_PROBE 1,\"ER-250\", 251.2345, 248.7654,  500.000,    1.000,\"P-1001\",\"TAG-01\","
                               "\"Pipeline km 12\"\r";
    const std::string probe2 = "SETUP_PROBE 2,\"ER-250\", 251.2345, 248.7654,  500.000,    1.000,\"P-1002\",\"TAG-02\","
                               "\"Pipeline km 14, crossing\"\r";
};

TEST_F(ProbeSet, BothProbesSendTheLoggedListAndBothCertificates)
{
    // First the logged list, then each certificate, each answered by OK.
    EXPECT_EQ(Run(probe, {"OK", "OK", "OK"}),
              (Journal{"text Setting probe information", "-> SETUP_LOGPROBE 1,2\r", "<- OK", "-> " + probe1, "<- OK",
                       "-> " + probe2, "<- OK", "done"}));
    // After a completed run Step is back at 0, ready for the next run.
    EXPECT_EQ(probe.Step, 0);
}

TEST_F(ProbeSet, NumbersKeepTheirDecimalPointUnderACommaLocale)
{
    // Under a locale with a decimal comma the requests must be byte for byte the same; the test
    // skips if no such locale can be set.
    ScopedGermanCLocale german;
    if (!german.Active())
        GTEST_SKIP() << "no German C library locale could be set";
    EXPECT_EQ(Requests(Run(probe, {"OK", "OK", "OK"})),
              (Journal{"-> SETUP_LOGPROBE 1,2\r", "-> " + probe1, "-> " + probe2}));
}

TEST_F(ProbeSet, IncompleteCertificateIsNotLoggedButStillSent)
{
    // An area of 0.0 is written as "---" and drops probe 2 from the logged list, while a CertRr
    // that is not a number is also written as "---".
    probe.Probe2.Area = 0.0;
    probe.Probe1.CertRr = NotANumber();
    const Journal requests = Requests(Run(probe, {"OK", "OK", "OK"}));
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0], "-> SETUP_LOGPROBE 1\r");
    EXPECT_EQ(requests[1], "-> SETUP_PROBE 1,\"ER-250\",---, 248.7654,  500.000,    1.000,\"P-1001\",\"TAG-01\","
                           "\"Pipeline km 12\"\r");
    EXPECT_EQ(requests[2], "-> SETUP_PROBE 2,\"ER-250\", 251.2345, 248.7654,  500.000,---,\"P-1002\",\"TAG-02\","
                           "\"Pipeline km 14, crossing\"\r");
    EXPECT_TRUE(probe.Probe1Logged); // NaN is not 0.0
    EXPECT_FALSE(probe.Probe2Logged);

    probe.Probe2Logged = true;
    probe.Probe2.Area = 1.0;
    // A CertRc of 0.0 drops probe 1 in the same way, leaving only 2 in the list.
    probe.Probe1.CertRc = 0.0;
    EXPECT_EQ(Requests(Run(probe, {"OK", "OK", "OK"}))[0], "-> SETUP_LOGPROBE 2\r");
}

TEST_F(ProbeSet, NoProbeLeftFailsBeforeAnythingIsWritten)
{
    // With probe 1 not logged and probe 2 lacking its thickness, no probe is left, and the run
    // fails with nothing written.
    probe.Probe1Logged = false;
    probe.Probe2.InitialThickness = 0.0;
    EXPECT_EQ(Run(probe, {}),
              (Journal{"failed An error occured while setting probe information\r\n\r\nNo probes has been selected"}));
}

TEST_F(ProbeSet, ErrorRepeatsTheSameRequest)
{
    // ERROR and a time-out each resend the same request before moving on.
    EXPECT_EQ(Requests(Run(probe, {"OK", "ERROR", "OK", kTimeOut, "OK"})),
              (Journal{"-> SETUP_LOGPROBE 1,2\r", "-> " + probe1, "-> " + probe1, "-> " + probe2, "-> " + probe2}));
}

// A text that would end the request early or close its quotes is refused, for either probe,
// before the first request is written.
TEST_F(ProbeSet, TextThatCannotTravelInQuotesIsRefused)
{
    struct sCase {
        std::string rsProbe::*field;
        const char* name;
    };
    const sCase fields[] = {{&rsProbe::ProbeType, "probe type"},
                            {&rsProbe::SerialNo, "serial number"},
                            {&rsProbe::TagNo, "tag number"},
                            {&rsProbe::Description, "description"}};
    for (const sCase& field : fields) {
        // Covers CR, LF, a double quote, control bytes and 0x81 and 0x9D. Each is checked in every
        // field of either probe.
        for (const char* bad : {"a\rSTART_NOW", "a\nb", "say \"hi\"", "\x01", "\x7F", "x\x81", "\x9D"}) {
            for (int number : {1, 2}) {
                SCOPED_TRACE(std::string(field.name) + " of probe " + std::to_string(number));
                probe.Probe1 = Certificate(1, "P-1001", "Pipeline km 12");
                probe.Probe2 = Certificate(2, "P-1002", "Pipeline km 14, crossing");
                probe.Probe1Logged = true;
                probe.Probe2Logged = false; // a probe that is not logged is still sent
                (number == 1 ? probe.Probe1 : probe.Probe2).*field.field = bad;
                // The three scripted replies are never read, which shows the refusal comes before
                // the first write.
                EXPECT_EQ(Run(probe, {"OK", "OK", "OK"}),
                          (Journal{"failed An error occured while setting probe information\r\n\r\nProbe " +
                                       std::to_string(number) + ": the " + field.name +
                                       " holds a character that can't be sent to the logger (a control character, "
                                       "a double quote or a character outside its character set)",
                                   "replies left over"}));
            }
        }
    }
    // Bytes of code page 1252 above 0x7F are ordinary text.
    probe.Probe1 = Certificate(1, "P-1001", "\xB5m \xB0 k\xE4lte");
    // The other probe's certificate is reset, so only probe 1's accented text is in question.
    probe.Probe2 = Certificate(2, "P-1002", "Pipeline km 14, crossing");
    EXPECT_EQ(Run(probe, {"OK", "OK", "OK"}).back(), "done");
}

// ---------------------------------------------------------------------------------------------

using ProbeGet = CommandTest;

// Field order: type, CertRr, CertRc, initial thickness, area, serial number, tag number,
// description.
const char* const kCertificate1 = "\"ER-250\",251.2345,248.7654,500.000,1.000,\"P-1001\",\"TAG-01\",\"Pipeline km 12\"";
// "---" in place of a number, and a comma inside the quoted description.
const char* const kCertificate2 = "\"ER-10\",---,2.5,250.5,0.5,\"P-2\",\"T2\",\"km 14, crossing\"";

TEST_F(ProbeGet, ReadsTheLoggedProbesAndBothCertificates)
{
    EXPECT_EQ(Run(tellur.ProbeGet, {"1,2", kCertificate1, kCertificate2}),
              (Journal{"text Retrieving probe information", "-> SETUP_LOGPROBE\r", "<- 1,2", "-> SETUP_PROBE 1\r",
                       std::string("<- ") + kCertificate1, "-> SETUP_PROBE 2\r", std::string("<- ") + kCertificate2,
                       "done"}));
    EXPECT_TRUE(tellur.ProbeGet.Probe1Logged);
    EXPECT_TRUE(tellur.ProbeGet.Probe2Logged);
    const rsProbe& p1 = tellur.ProbeGet.Probe1;
    EXPECT_EQ(p1.Number, 1);
    EXPECT_EQ(p1.ProbeType, "ER-250");
    EXPECT_DOUBLE_EQ(p1.CertRr, 251.2345);
    EXPECT_DOUBLE_EQ(p1.CertRc, 248.7654);
    EXPECT_DOUBLE_EQ(p1.InitialThickness, 500.0);
    EXPECT_DOUBLE_EQ(p1.Area, 1.0);
    EXPECT_EQ(p1.SerialNo, "P-1001");
    EXPECT_EQ(p1.TagNo, "TAG-01");
    EXPECT_EQ(p1.Description, "Pipeline km 12");
    const rsProbe& p2 = tellur.ProbeGet.Probe2;
    EXPECT_EQ(p2.Number, 2);
    // "---" is read as 0.0.
    EXPECT_EQ(p2.CertRr, 0.0); // "---"
    EXPECT_EQ(p2.Description, "km 14, crossing");
}

TEST_F(ProbeGet, LoggedProbeReplies)
{
    struct sCase {
        const char* reply;
        bool probe1, probe2;
    };
    // "x,y" is accepted and leaves both probes logged.
    for (const sCase c : {sCase{"1,2", true, true}, {"2", false, true}, {"1", true, false}, {"x,y", true, true}}) {
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(Run(tellur.ProbeGet, {c.reply, kCertificate1, kCertificate1}).back(), "done");
        EXPECT_EQ(tellur.ProbeGet.Probe1Logged, c.probe1);
        EXPECT_EQ(tellur.ProbeGet.Probe2Logged, c.probe2);
    }
    // "12" and "OK" are no valid list, so SETUP_LOGPROBE is asked again until "2" arrives. Both
    // certificates are still requested.
    EXPECT_EQ(Requests(Run(tellur.ProbeGet, {"12", "OK", "2", kCertificate1, kCertificate1})),
              (Journal{"-> SETUP_LOGPROBE\r", "-> SETUP_LOGPROBE\r", "-> SETUP_LOGPROBE\r", "-> SETUP_PROBE 1\r",
                       "-> SETUP_PROBE 2\r"}));
    // A probe number other than 1 or 2 fails the list with the number in the text.
    EXPECT_EQ(Run(tellur.ProbeGet, {"3"}).back(),
              "failed An error occured while retrieving probe information\r\n\r\nUnknown probe number: 3");
}

TEST_F(ProbeGet, ShortOrErrorCertificateIsAskedForAgain)
{
    // An OK, a reply that starts with ERROR and a time-out each ask for the same certificate
    // again.
    EXPECT_EQ(Requests(Run(tellur.ProbeGet, {"1", "OK", "ERROR \"x\",1,2,3,4,\"\",\"\",\"\"", kCertificate1,
                                             kTimeOut, kCertificate1})),
              (Journal{"-> SETUP_LOGPROBE\r", "-> SETUP_PROBE 1\r", "-> SETUP_PROBE 1\r", "-> SETUP_PROBE 1\r",
                       "-> SETUP_PROBE 2\r", "-> SETUP_PROBE 2\r"}));
}

// Probe texts are the user's: a busy marker or ERROR inside the quotes is text, not a reply word.
TEST_F(ProbeGet, MarkersInsideQuotedTextsAreText)
{
    // The markers sit inside quotes, so they are read as field text and not as busy or error
    // replies.
    const std::string certificate =
        "\"ER // ATE0\",1.5,2.5,3.5,4.5,\"IN PROGRESS\",\"ERROR\",\"see http://example.org\"";
    EXPECT_EQ(Requests(Run(tellur.ProbeGet, {"1", certificate, kCertificate1})),
              (Journal{"-> SETUP_LOGPROBE\r", "-> SETUP_PROBE 1\r", "-> SETUP_PROBE 2\r"}));
    EXPECT_EQ(tellur.ProbeGet.Probe1.ProbeType, "ER // ATE0");
    EXPECT_EQ(tellur.ProbeGet.Probe1.SerialNo, "IN PROGRESS");
    EXPECT_EQ(tellur.ProbeGet.Probe1.TagNo, "ERROR");
    EXPECT_EQ(tellur.ProbeGet.Probe1.Description, "see http://example.org");
    // Outside the quotes they still count.
    EXPECT_EQ(Requests(Run(tellur.ProbeGet, {"1", "IN PROGRESS", "OK", "0", kTimeOut, kCertificate1, kCertificate1})),
              (Journal{"-> SETUP_LOGPROBE\r", "-> SETUP_PROBE 1\r", "-> OK\r", "-> BUSY\r", "-> SETUP_PROBE 1\r",
                       "-> SETUP_PROBE 2\r"}));
}

TEST_F(ProbeGet, CertificateWithFewerFieldsLeavesTheRestEmpty)
{
    // Probe 1 gets three fields only. Probe 2's opening quote never closes, so the whole line
    // becomes its type.
    Run(tellur.ProbeGet, {"1", "\"ER-250\",251.5,248.5", "\"unclosed,1,2,3,4,\"a\",\"b\",\"c\""});
    EXPECT_EQ(tellur.ProbeGet.Probe1.ProbeType, "ER-250");
    EXPECT_DOUBLE_EQ(tellur.ProbeGet.Probe1.CertRc, 248.5);
    // Fields the reply does not reach are left at 0.0 or empty.
    EXPECT_EQ(tellur.ProbeGet.Probe1.InitialThickness, 0.0);
    EXPECT_EQ(tellur.ProbeGet.Probe1.SerialNo, "");
    EXPECT_EQ(tellur.ProbeGet.Probe1.Description, "");
    EXPECT_EQ(tellur.ProbeGet.Probe2.ProbeType, "unclosed,1,2,3,4,\"a\",\"b\",\"c"); // a quote hides the commas
    EXPECT_EQ(tellur.ProbeGet.Probe2.CertRr, 0.0);
}

} // namespace
