// The control panel's status and print reports: the tag values, the tag event, and the reports of a
// known logger printed headless into a PDF file and read back.
#include "PanelTesting.h"

#include "controls/HTMLViewer.h"
#include "controls/PageProducer.h"
#include "controls/PrintPreview.h"
#include "controls/ReportTags.h"
#include "platform/Strings.h"
#include "tellurui/ProbeMemo.h"

#include "controls/ReportTesting.h"

#include <QCheckBox>
#include <QTimer>

namespace {

using Op = eLoggerOperation;

// Gives every report test a panel that reads the report templates from the source tree and prints
// only into pdf_, so anything printed, whether directly or from the preview, can be read back as
// text.
class ReportTest : public PanelTest {
protected:
    ReportTest()
    {
        panel_.TemplateFolder = QStringLiteral(TARVOS_SOURCE_DIR "/resources/template");
        // The preview gets the same printer as the panel, so a Print pressed inside the preview
        // lands in the same PDF that PrintedText reads.
        panel_.Printer = &pdf_.Printer();
        preview_.SetLayoutPrinter(&pdf_.Printer());
        // With the panel's preview set to preview_, a test can reach the open preview through
        // preview_ and close it with done().
        panel_.PrintPreview = &preview_;
    }

    // The text of tag as the page producer's event gives it.
    QString Tag(const QString& tag, const TTagParams& params = {})
    {
        // The handler writes into this string, so a tag it does not handle comes back as an empty
        // string.
        QString text;
        panel_.ppHTMLHTMLTag(tag, params, text);
        return text;
    }
    // Joining the pages gives one string, so a value can be found whether it was printed on the
    // first page or the second.
    QString PrintedText() const { return pdf_.PageTexts().join(QLatin1Char('\n')); }

    // Declared before preview_, so it is built first and destroyed after it; preview_ keeps a
    // pointer to its printer.
    TestPdfPrinter pdf_;
    TdlgPrintPreview preview_;
};

// The cut counts characters before escaping, one line at a time. For example, 19 'a' followed by
// "<&>" is 22 characters: the first line is the 19 a's and '<', which becomes "&lt;", and the
// second line "&>" becomes "&amp;&gt;". The micro sign counts as one character even though it is
// two bytes in UTF-8.
TEST_F(ReportTest, WrappedValuesAreCutIntoLinesOfTwentyCharacters)
{
    const struct {
        QString value;
        const char* expected;
    } cases[] = {
        {QString(20, 'a'), "aaaaaaaaaaaaaaaaaaaa"},
        {QString(21, 'a'), "aaaaaaaaaaaaaaaaaaaa<br>a"},
        {QString(40, 'a') + "bbbbb", "aaaaaaaaaaaaaaaaaaaa<br>aaaaaaaaaaaaaaaaaaaa<br>bbbbb"},
        {QString(), ""},
        // Escaped line by line: an entity is never cut.
        {QString(19, 'a') + "<&>", "aaaaaaaaaaaaaaaaaaa&lt;<br>&amp;&gt;"},
        {QString::fromUtf8("\u00b5") + QString(20, 'm'), "\xC2\xB5mmmmmmmmmmmmmmmmmmm<br>m"},
    };
    for (const auto& c : cases) {
        // This test relies on slot 15 holding the value that Probe1Description reads; toStdString
        // stores it as UTF-8.
        panel_.ReportValues[15] = c.value.toStdString();
        EXPECT_EQ(panel_.GetWrappedReportValue("Probe1Description"), c.expected) << c.value.toStdString();
    }
    // An unknown tag name gives an empty string rather than an error.
    EXPECT_EQ(panel_.GetWrappedReportValue("NoSuchTag"), "");
}

// The lookup is case sensitive, and the leading letter matters: B and C return the HTML-escaped
// value, while A, D, a lowercase b, an unknown name or an empty tag give empty text. The print
// time comes only through BPRINT_TIME.
TEST_F(ReportTest, TagEvent)
{
    Show();
    // The description is changed after Show, and FillReportValues then runs again, so the tag
    // values are taken from the session as it is now.
    session_.ProbeGet.Probe1.Description = "Tank <3> & co";
    panel_.FillReportValues();
    TTagParams none;
    const struct {
        const char* tag;
        QString expected;
    } cases[] = {
        {"BLoggerSerialNo", "57-00042"},
        {"Bloggerserialno", ""},
        {"bLoggerSerialNo", ""},
        {"BProbe1Description", "Tank &lt;3&gt; &amp; co"},
        {"CProbe1Description", "Tank &lt;3&gt; &amp; co"},
        {"BLoggerPower", "12.6"},
        {"BLoggerState", "Stopped"},
        {"BDatasetMemAvail", "15995"},
        {"BProbe1Rr", "251.23"},
        {"BMeasure1Rr", "251.20"},
        {"BMeasureStatus", "logger ok"},
        {"CPRINT_TIME", ""},
        {"ANYTHING", ""},
        {"APRINT", ""},
        {"DLoggerType", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tag(c.tag), c.expected) << c.tag;
    // Before any APRINT tag has set a format, the print time uses the format held in string
    // resource 10182.
    EXPECT_EQ(Tag("BPRINT_TIME"), PrintTimeText(LoadStr(10182)));
}

// APRINT writes no text of its own. Its scale and TIME parameters are stored on the viewer and the
// panel, and every later BPRINT_TIME uses the stored format.
TEST_F(ReportTest, PrintTagSetsTheScaleAndTheTimeFormatOfLaterTags)
{
    TTagParams params;
    params.Add(QStringLiteral("scale"), QStringLiteral("0.8"));
    params.Add(QStringLiteral("TIME"), QStringLiteral("yyyy"));
    const QString before = Tag("BPRINT_TIME");
    EXPECT_EQ(Tag("APRINT", params), "");
    EXPECT_DOUBLE_EQ(panel_.ReportViewer().PrintScale, 0.8);
    EXPECT_EQ(panel_.PrintTimeFormat, "yyyy");
    EXPECT_EQ(Tag("BPRINT_TIME"), PrintTimeText("yyyy"));
    // This check holds only as long as the default print-time format gives different text than
    // "yyyy".
    EXPECT_NE(before, Tag("BPRINT_TIME"));
}

// FillReportValues clears a slot instead of keeping its earlier value: Probe2SerialNo was filled
// before the box was unchecked. The test takes state 7 as a state with no text.
TEST_F(ReportTest, UncheckedProbesAndUnknownStatesLeaveTheirValuesEmpty)
{
    Show();
    panel_.FillReportValues();
    EXPECT_EQ(panel_.GetReportValue("Probe2SerialNo"), "P-1002");
    Child<QCheckBox>("cbProbe2")->setChecked(false);
    // Set after the first fill, so an empty LoggerState shows that the earlier state text was
    // replaced.
    session_.Busy.LoggerState = 7;
    panel_.FillReportValues();
    for (int number = 16; number <= 23; ++number)
        EXPECT_EQ(panel_.ReportValues[static_cast<std::size_t>(number)], "") << number;
    for (int number = 34; number <= 43; ++number)
        EXPECT_EQ(panel_.ReportValues[static_cast<std::size_t>(number)], "") << number;
    EXPECT_EQ(panel_.GetReportValue("Probe1SerialNo"), "P-1001");
    // Never the state of the report before.
    EXPECT_EQ(panel_.GetReportValue("LoggerState"), "");
    // Compared with the localization's own formatting of the time, so the expected text follows
    // whatever locale is in use.
    EXPECT_EQ(panel_.GetReportValue("MeasureTime"), appLocalization().TimeToText(1709250300, false).toStdString());
}

// Print checks the logger exactly once before printing. The description containing "<", "&" and
// ">" appears in the PDF as the raw characters, so the report's escaping is undone when the HTML
// is rendered.
TEST_F(ReportTest, PrintReportOfAKnownLoggerIntoAPdf)
{
    session_.ProbeGet.Probe2.Description = "Tank <3> & co";
    Show();
    Click("btnPrint");
    EXPECT_EQ(runner_.Operations(), std::vector<Op>{Op::CheckLogger});
    const QStringList pages = pdf_.PageTexts();
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_LE(pages.size(), 2);
    const QString text = pages.join(QLatin1Char('\n'));
    for (const char* value : {"TEL-57 Logger Report", "57-00042", "SW VERSION 4.3.0 (2010)", "12.6", "15995",
                              "P-1001", "P-1002", "North wall", "251.23", "252.25", "Stopped", "logger ok"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(value))) << value;
    EXPECT_TRUE(text.contains("Tank <3> & co"));
}

// A preview result of 1 is taken as Print and 2 as closing without printing. Show and the cleared
// runs start each case from the same point, so Operations counts only this click.
TEST_F(ReportTest, StatusReportInThePreviewPrintsOnlyOnPrint)
{
    const struct {
        int answer;
        bool printed;
    } cases[] = {{2, false}, {1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        Show();
        runner_.Runs.clear();
        QString title;
        QString shown;
        // A zero-delay timer fires once the preview's modal loop is running, so the lambda sees
        // the open dialog, records what it shows and closes it.
        QTimer::singleShot(0, &preview_, [&] {
            title = preview_.Title;
            shown = panel_.ReportViewer().DocumentText();
            preview_.done(c.answer);
        });
        Click("btnStatus");
        EXPECT_EQ(title, LoadStr(10057));
        EXPECT_TRUE(shown.contains("TEL-57 Status"));
        EXPECT_TRUE(shown.contains("57-00042"));
        // Print checks the logger again and prints the print report.
        EXPECT_EQ(runner_.Operations(), c.printed ? (std::vector<Op>{Op::CheckLogger, Op::CheckLogger})
                                                  : std::vector<Op>{Op::CheckLogger});
        EXPECT_EQ(PrintedText().contains("TEL-57 Logger Report"), c.printed);
    }
}

// After CheckLogger completes, the hook connects a logger with another serial number, so Status
// refuses with a popup that names that number. Each PopupRecorder is scoped, so the second one
// sees only the popup from Print.
TEST_F(ReportTest, NoReportOnAnotherLoggerOrWithoutTemplate)
{
    Show();
    runner_.Then(Op::CheckLogger, lrDone, [](coTellur& s) { ConnectOtherLogger(s); });
    {
        PopupRecorder popups;
        Click("btnStatus");
        ASSERT_EQ(popups.Requests().size(), 1u);
        EXPECT_TRUE(popups.Requests()[0].Text.contains("S/N 57-00777"));
    }
    // The known logger is loaded again so that the later failure comes only from the missing
    // template folder.
    LoadKnownLogger(session_);
    panel_.TemplateFolder = QStringLiteral("/nonexistent-templates");
    PopupRecorder popups;
    Click("btnPrint");
    ASSERT_EQ(popups.Requests().size(), 1u);
    EXPECT_EQ(popups.Requests()[0].Type, ePopupType::Error);
    EXPECT_TRUE(popups.Requests()[0].Text.contains("pTellur"));
    EXPECT_TRUE(pdf_.PageTexts().isEmpty());
}

// Before any logger has been loaded, every connected logger counts as another one; LoadLogger
// alone, without Show, is enough for Status to build the report.
TEST_F(ReportTest, StatusOfAPanelThatIsNotShown)
{
    // No logger shown yet: any connected logger is another one.
    {
        PopupRecorder popups;
        panel_.btnStatusClick();
        ASSERT_EQ(popups.Requests().size(), 1u);
        EXPECT_TRUE(popups.Requests()[0].Text.contains("connected S/N 57-00042"));
    }
    // Loaded without showing, the panel makes the report.
    panel_.LoadLogger();
    EXPECT_FALSE(panel_.isVisible());
    QString shown;
    QTimer::singleShot(0, &preview_, [&] {
        shown = panel_.ReportViewer().DocumentText();
        preview_.done(2);
    });
    panel_.btnStatusClick();
    EXPECT_TRUE(shown.contains("57-00042"));
}

// DisableReports turns off both report buttons, and FormShow turns them back on.
TEST_F(ReportTest, ReportsAreDisabledAfterAProbeFileIsLoaded)
{
    Show();
    EXPECT_TRUE(Enabled("btnPrint") && Enabled("btnStatus"));
    panel_.DisableReports();
    EXPECT_FALSE(Enabled("btnPrint") || Enabled("btnStatus"));
    panel_.FormShow();
    EXPECT_TRUE(Enabled("btnPrint") && Enabled("btnStatus"));
}

} // namespace
