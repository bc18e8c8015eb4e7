// The control panel on scripted logger results: what it shows, its bounds and enabled states, the
// probe set-up on the form and its change tests, the identity checks and the probe files.
#include "PanelTesting.h"

#include "controls/DUVLabel.h"
#include "controls/FileDialogs.h"
#include "controls/showing.h"
#include "platform/Strings.h"
#include "platform/FileText.h"
#include "tellurui/ProbeMemo.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

namespace {

using Op = eLoggerOperation;

TEST_F(PanelTest, ShowsWhatTheLoggerReported)
{
    Show();
    EXPECT_EQ(Caption("lblLoggerType"), "TEL-57 /500");
    EXPECT_EQ(Caption("lblLoggerSerialNo"), "57-00042");
    EXPECT_EQ(Caption("lblLoggerFirmware"), "SW VERSION 4.3.0 (2010)");
    EXPECT_EQ(Caption("lblLoggerPower"), "12.6");
    EXPECT_EQ(Caption("lblLoggerDatasets"), "5");
    EXPECT_EQ(Caption("lblLoggerUnread"), "2");
    EXPECT_EQ(Caption("lblLoggerMemAvail"), "15995");
    EXPECT_EQ(Caption("lblProbe1SerialNo"), "P-1001");
    EXPECT_EQ(Caption("lblProbe2Type"), "ER");
    EXPECT_EQ(Caption("lblProbe1Area"), "10.0");
    EXPECT_EQ(Caption("lblProbe1Thickness"), "250");
    EXPECT_EQ(Caption("lblProbe1Rr"), "251.23");
    EXPECT_EQ(Caption("lblProbe2Rr"), "1.50");
    EXPECT_EQ(Child<QLineEdit>("edProbe1Tag")->text(), "T1");
    EXPECT_EQ(Child<TProbeMemo>("edProbe2Description")->Text(), "Pipeline km 14, crossing");
    EXPECT_TRUE(Child<QCheckBox>("cbProbe1")->isChecked());
    EXPECT_EQ(Child<QComboBox>("cboxRange")->currentIndex(), 0);
    EXPECT_EQ(Child<QSpinBox>("sedInterval")->value(), 15);
    EXPECT_TRUE(Child<QRadioButton>("rbStopLogging")->isChecked());
    EXPECT_EQ(panel_.ClockOffset, 140);
    EXPECT_NEAR(static_cast<double>(panel_.LoggerClock), static_cast<double>(std::time(nullptr) - 140), 2.0);
    // The logger clock shown ticks in whole seconds from the value read.
    const std::time_t before = panel_.LoggerClock;
    panel_.TimerSignal();
    EXPECT_EQ(panel_.LoggerClock, before + 1);
    EXPECT_EQ(Caption("lblLoggerTime"), appLocalization().TimeToText(before + 1, true));
    // Shown unchanged: nothing to ask when closing, and nothing was sent.
    EXPECT_FALSE(panel_.ConfigurationChanged());
    EXPECT_TRUE(runner_.Runs.empty());
    EXPECT_TRUE(Enabled("btnPrint") && Enabled("btnStatus"));
    // The read-marker row stays hidden, also for a firmware that has the mark.
    EXPECT_FALSE(Child<QWidget>("btnMark")->isVisibleTo(&panel_));
}

TEST(PanelTimeFormat, SecondsAreCutFromThePickersFormat)
{
    const struct {
        const char* format;
        char separator;
        const char* expected;
    } cases[] = {
        {"HH:mm:ss", ':', "HH:mm"},
        {"h:mm:ss AP", ':', "h:mm AP"},
        {"HH.mm.ss", '.', "HH.mm"},
        {"HH:mm", ':', ""},
        {"HH.mm.ss", ':', ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimeFormatWithoutSeconds(c.format, QLatin1Char(c.separator)), c.expected) << c.format;
}

TEST_F(PanelTest, RangePullsTheIntervalIntoItsBounds)
{
    const struct {
        int range;
        int interval;
        int expected;
    } cases[] = {
        {0, 3, 10},    {0, 600000, 525600}, {0, 15, 15},  {1, 9000, 8760}, {1, 5, 5},
        {2, 400, 365}, {2, 5, 5},           {2, 1, 1},
    };
    Show();
    auto* range = Child<QComboBox>("cboxRange");
    auto* interval = Child<QSpinBox>("sedInterval");
    for (const auto& c : cases) {
        // Wide bounds first, so that the value under test can be set.
        range->setCurrentIndex(0);
        interval->setRange(1, 1000000);
        interval->setValue(c.interval);
        range->setCurrentIndex(c.range);
        panel_.cboxRangeChange();
        EXPECT_EQ(interval->value(), c.expected) << "range " << c.range << ", interval " << c.interval;
    }
}

TEST_F(PanelTest, ALoggerOfTwoDaysAndFourHundredShowsTheYearAndCountsAsChanged)
{
    session_.RunTime.Range = 2;
    session_.RunTime.Interval = 400;
    Show();
    EXPECT_EQ(Child<QSpinBox>("sedInterval")->value(), 365);
    EXPECT_TRUE(panel_.ConfigurationChanged());
}

TEST_F(PanelTest, AnIntervalBelowTenMinutesBecomesOneHour)
{
    const struct {
        const char* name;
        int interval;
        int sendResult;          // -1: nothing is sent
        bool warned;
        bool changedAfterwards;  // what the close question sees
    } cases[] = {
        {"ten minutes stay", 10, -1, false, false},
        {"five minutes, sent", 5, lrDone, true, false},
        {"five minutes, send failed", 5, lrFailed, false, true},
        {"five minutes, send cancelled", 5, lrCancelled, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadKnownLogger(session_);
        session_.RunTime.Interval = c.interval;
        runner_.Runs.clear();
        if (c.sendResult >= 0)
            runner_.Then(Op::SendRunTime, c.sendResult);
        PopupRecorder popups;
        Show();
        const bool sent = c.sendResult >= 0;
        ASSERT_EQ(runner_.Runs.size(), sent ? 1u : 0u);
        ASSERT_EQ(popups.Requests().size(), c.warned ? 1u : 0u);
        if (c.warned) {
            EXPECT_EQ(popups.Requests()[0].Type, ePopupType::Warning);
            EXPECT_EQ(popups.Requests()[0].Text, LoadStr(10219));
        }
        EXPECT_EQ(Child<QComboBox>("cboxRange")->currentIndex(), sent ? 1 : 0);
        EXPECT_EQ(Child<QSpinBox>("sedInterval")->value(), sent ? 1 : 10);
        if (sent) {
            EXPECT_EQ(session_.RunTime.Range, 1);
            EXPECT_EQ(session_.RunTime.Interval, 1);
        }
        EXPECT_EQ(panel_.ConfigurationChanged(), c.changedAfterwards);
    }
}

TEST_F(PanelTest, LoggerStatesDecideTheStartAndStopButtons)
{
    const struct {
        int state;
        const char* text;   // nullptr: the label keeps what it showed
        int okCaption;      // 0: the button keeps its caption and enabled state
        bool stop;
        bool measure;
    } cases[] = {
        {0, "Stopped", 10122, false, true},
        {1, "Fast check", 10034, true, false},
        {2, "Waiting", 10034, true, false},
        {3, "Measuring", 10034, true, false},
        {4, "Power Weak", 0, false, false},
        {7, nullptr, 10034, true, false},
    };
    Show();
    auto* ok = Child<QPushButton>("btnOk");
    auto* stop = Child<QPushButton>("btnStop");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        // Before: a logger that measures.
        session_.Busy.LoggerState = 3;
        panel_.ShowLoggerState();
        ok->setText(QStringLiteral("before"));
        ok->setEnabled(false);
        stop->setEnabled(false);
        session_.Busy.LoggerState = c.state;
        panel_.ShowLoggerState();
        EXPECT_EQ(Caption("lblLoggerState"), c.text ? QString(c.text) : QString("Measuring"));
        EXPECT_EQ(ok->text(), c.okCaption ? LoadStr(c.okCaption) : QString("before"));
        EXPECT_EQ(ok->isEnabled(), c.okCaption != 0);
        EXPECT_EQ(stop->isEnabled(), c.stop);
        EXPECT_EQ(Enabled("btnERReaderMeasure"), c.measure);
    }
}

TEST_F(PanelTest, ProbeBoxesEnableTheirFieldsAndStartAndCheck)
{
    Show();
    auto* probe1 = Child<QCheckBox>("cbProbe1");
    auto* probe2 = Child<QCheckBox>("cbProbe2");
    probe1->setChecked(false);
    EXPECT_FALSE(Enabled("btnProbe1Browse") || Enabled("edProbe1Tag") || Enabled("edProbe1Description"));
    EXPECT_TRUE(Enabled("btnOk") && Enabled("btnCheck"));
    probe2->setChecked(false);
    EXPECT_FALSE(Enabled("btnOk") || Enabled("btnCheck"));
    EXPECT_FALSE(Enabled("btnProbe2Browse"));
    probe2->setChecked(true);
    EXPECT_TRUE(Enabled("btnOk") && Enabled("btnCheck"));
    EXPECT_TRUE(Enabled("btnProbe2Browse") && Enabled("edProbe2Tag") && Enabled("edProbe2Description"));
    EXPECT_FALSE(Enabled("edProbe1Tag"));
}

TEST_F(PanelTest, NoProbeLoggedAtTheFirstShowingLeavesTheFieldsEnabled)
{
    session_.ProbeGet.Probe1Logged = false;
    session_.ProbeGet.Probe2Logged = false;
    Show();
    // The boxes did not change, so their handlers did not run.
    for (const char* name : {"btnProbe1Browse", "edProbe1Tag", "edProbe2Description", "btnOk", "btnCheck"})
        EXPECT_TRUE(Enabled(name)) << name;
}

TEST_F(PanelTest, ChangeTestsCompareTheRecords)
{
    const struct {
        const char* name;
        std::function<void(coTellur&)> logger;      // the logger's set-up differs in this way
        std::function<void(TdlgTellurControl&)> form; // or the form is changed in this way
        bool changed;
    } cases[] = {
        {"identical", {}, {}, false},
        {"tag", {}, [](TdlgTellurControl& p) { p.findChild<QLineEdit*>("edProbe2Tag")->setText("T9"); }, true},
        {"description", {},
         [](TdlgTellurControl& p) { p.findChild<TProbeMemo*>("edProbe1Description")->SetText("South wall"); }, true},
        {"box", {}, [](TdlgTellurControl& p) { p.findChild<QCheckBox*>("cbProbe2")->setChecked(false); }, true},
        // 251.2345 mOhm is shown as 251.23 but kept whole: not a change.
        {"certificate at full precision", [](coTellur& s) { s.ProbeGet.Probe1.CertRr = 251.2345; }, {}, false},
        {"certificate in the last decimal", {},
         [](TdlgTellurControl& p) {
             rsProbe probe = p.FormProbe(0);
             probe.CertRr = 251.2346;
             p.ShowProbe1(probe);
         },
         true},
        // An unconfigured probe 2: no value on both sides is no change.
        {"no value on both sides",
         [](coTellur& s) {
             s.ProbeGet.Probe2 = rsProbe{};
             s.ProbeGet.Probe2Logged = false;
         },
         {}, false},
        {"a value against no value", {},
         [](TdlgTellurControl& p) {
             rsProbe probe = p.FormProbe(1);
             probe.Area = NotANumber();
             p.ShowProbe2(probe);
         },
         true},
        {"serial number", {},
         [](TdlgTellurControl& p) {
             rsProbe probe = p.FormProbe(0);
             probe.SerialNo = "P-1009";
             p.ShowProbe1(probe);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadKnownLogger(session_);
        if (c.logger)
            c.logger(session_);
        Show();
        if (c.form)
            c.form(panel_);
        EXPECT_EQ(panel_.ProbeSettingsChanged(), c.changed);
        EXPECT_EQ(panel_.ConfigurationChanged(), c.changed);
    }
}

TEST_F(PanelTest, RunTimeChoicesCountAsConfigurationChanges)
{
    Show();
    Child<QSpinBox>("sedInterval")->setValue(20);
    EXPECT_TRUE(panel_.ConfigurationChanged());
    EXPECT_FALSE(panel_.ProbeSettingsChanged());
    Child<QSpinBox>("sedInterval")->setValue(15);
    Child<QRadioButton>("rbOverwrite")->setChecked(true);
    EXPECT_TRUE(panel_.ConfigurationChanged());
    Child<QRadioButton>("rbStopLogging")->setChecked(true);
    Child<QComboBox>("cboxRange")->setCurrentIndex(1);
    EXPECT_TRUE(panel_.ConfigurationChanged());
}

TEST_F(PanelTest, ApplyProbeSettingsSendsTheFormsRecords)
{
    Show();
    Child<QLineEdit>("edProbe1Tag")->setText(QStringLiteral("Tag\u00b5"));
    Child<QCheckBox>("cbProbe2")->setChecked(false);
    session_.ProbeSet.Probe1.Number = 1;
    panel_.ApplyProbeSettings();
    const rsProbe& sent = session_.ProbeSet.Probe1;
    EXPECT_EQ(sent.Number, 1);
    EXPECT_EQ(sent.TagNo, "Tag\xB5");
    EXPECT_EQ(sent.CertRr, 251.2345);
    EXPECT_EQ(sent.Description, "North wall");
    EXPECT_TRUE(session_.ProbeSet.Probe1Logged);
    EXPECT_FALSE(session_.ProbeSet.Probe2Logged);
    EXPECT_EQ(session_.ProbeGet.Probe1.TagNo, "Tag\xB5");
    // The logger's set-up as read stays what the form is compared with.
    EXPECT_EQ(panel_.LoggerProbes[0].TagNo, "T1");
    EXPECT_TRUE(panel_.ProbeSettingsChanged());
}

// The identity checks: what each read result and each logger gives, and the warning's arguments.
TEST_F(PanelTest, SameLoggerCheck)
{
    const struct {
        const char* name;
        int result;
        bool other;
        int expected;
    } cases[] = {
        {"same logger", lrDone, false, 1},
        {"another logger", lrDone, true, 0},
        {"read failed", lrFailed, true, 0},
        {"read cancelled", lrCancelled, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadKnownLogger(session_);
        Show();
        session_.Status.TotalCount = 9;
        runner_.Runs.clear();
        runner_.Then(Op::CheckLogger, c.result, [&](coTellur& s) {
            if (c.other)
                ConnectOtherLogger(s);
        });
        PopupRecorder popups;
        EXPECT_EQ(panel_.CheckSameLogger(LoadStr(10220)), c.expected);
        EXPECT_EQ(runner_.Operations(), std::vector<Op>{Op::CheckLogger});
        const bool warned = c.other && c.result == lrDone;
        ASSERT_EQ(popups.Requests().size(), warned ? 1u : 0u);
        if (warned) {
            EXPECT_EQ(popups.Requests()[0].Type, ePopupType::Warning);
            EXPECT_EQ(popups.Requests()[0].Text,
                      "Another datalogger has been connected!\r\n\r\nPush the Refresh button to read the settings "
                      "of the connected S/N 57-00777.\r\n\r\nOr reconnect the previous connected S/N 57-00042");
        }
        // Only the same logger refreshes the display.
        EXPECT_EQ(Caption("lblLoggerDatasets"), c.expected == 1 ? "9" : "5");
        EXPECT_EQ(Caption("lblLoggerSerialNo"), "57-00042");
    }
}

TEST_F(PanelTest, OtherLoggerCheck)
{
    const QString format = QStringLiteral("%0:s|%1:s|%2:s|%3:s");
    const struct {
        const char* name;
        int result;
        bool other;
        bool sameSetup;
        int answer; // 0: no question
        int expected;
    } cases[] = {
        {"same logger", lrDone, false, false, 0, 1},
        {"read failed", lrFailed, true, false, 0, 0},
        {"another logger with the form's set-up", lrDone, true, true, 0, 1},
        {"another logger, overwrite", lrDone, true, false, mrYes, -1},
        {"another logger, stop", lrDone, true, false, mrNo, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadKnownLogger(session_);
        Show();
        runner_.Runs.clear();
        runner_.Then(Op::ReadLoggerInfo, c.result, [&](coTellur& s) {
            if (!c.other)
                return;
            ConnectOtherLogger(s);
            if (!c.sameSetup)
                s.ProbeGet.Probe1.TagNo = "OTHER";
        });
        PopupRecorder popups(c.answer ? std::vector<int>{c.answer} : std::vector<int>{});
        EXPECT_EQ(panel_.CheckOtherLogger(format), c.expected);
        ASSERT_EQ(popups.Requests().size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(popups.Requests()[0].Text, "57-00777|TEL-57|57-00042|TEL-57 /500");
        }
        // An equal set-up counts as the same logger: the labels switch to it.
        const bool switched = c.other && c.sameSetup;
        EXPECT_EQ(Caption("lblLoggerSerialNo"), switched ? "57-00777" : "57-00042");
    }
}

TEST_F(PanelTest, ProbeFiles)
{
    const struct {
        const char* name;
        const char* fixture; // nullptr: the dialog is cancelled
        int probe;
        ePopupType box;     // Information: no box
        const char* serialNo;
        const char* tag;
        int result;
    } cases[] = {
        {"valid", "probe/P1234.prb", 1, ePopupType::Information, "P1234", "T1", 4},
        {"bad header", "probe/header-upper-case.prb", 0, ePopupType::Error, "P-1001", "T1", 7},
        {"long texts", "probe/long-texts.prb", 0, ePopupType::Warning, "P123456789", "TAG-1234", 4},
        {"cancelled", nullptr, 0, ePopupType::Information, "P-1001", "T1", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadKnownLogger(session_);
        panel_.ProbeFolder = QStringLiteral("/probes");
        int lastResult = 7;
        panel_.LastProbeOpenResult = &lastResult;
        Show();
        const QString path = c.fixture ? QString::fromStdString(FixturePath(c.fixture)) : QString();
        std::vector<sFileDialog> asked;
        ScopedFileDialogHandler dialogs([&](const sFileDialog& dialog) {
            asked.push_back(dialog);
            return path;
        });
        PopupRecorder popups;
        Click(c.probe == 0 ? "btnProbe1Browse" : "btnProbe2Browse");
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].InitialDir, "/probes");
        EXPECT_EQ(asked[0].Mode, sFileDialog::eMode::Open);
        const bool boxed = c.box != ePopupType::Information;
        ASSERT_EQ(popups.Requests().size(), boxed ? 1u : 0u);
        if (c.box == ePopupType::Error) {
            EXPECT_EQ(popups.Requests()[0].Text, LoadStr(10027) + path);
        }
        if (c.box == ePopupType::Warning) {
            EXPECT_EQ(popups.Requests()[0].Text, LoadStr(10089));
        }
        const char* serial = c.probe == 0 ? "lblProbe1SerialNo" : "lblProbe2SerialNo";
        EXPECT_EQ(Caption(serial), c.serialNo);
        EXPECT_EQ(Child<QLineEdit>(c.probe == 0 ? "edProbe1Tag" : "edProbe2Tag")->text(), c.tag);
        EXPECT_EQ(lastResult, c.result);
        // A file read into the form disables the reports, which describe the logger's set-up.
        EXPECT_EQ(Enabled("btnPrint"), c.result != 4);
        EXPECT_EQ(panel_.ProbeSettingsChanged(), c.result == 4);
    }
}

TEST_F(PanelTest, ProbeFileOfTheFormShowsItsValues)
{
    Show();
    ScopedFileDialogHandler dialogs([](const sFileDialog&) {
        return QString::fromStdString(FixturePath("probe/P1234.prb"));
    });
    panel_.OpenProbeDialog(1);
    EXPECT_EQ(Caption("lblProbe2Type"), "ER");
    EXPECT_EQ(Caption("lblProbe2Area"), "1.0");
    EXPECT_EQ(Caption("lblProbe2Thickness"), "250");
    EXPECT_EQ(Caption("lblProbe2Rr"), "1.50");
    EXPECT_EQ(Caption("lblProbe2Rc"), "2.25");
    EXPECT_EQ(Child<TProbeMemo>("edProbe2Description")->Text(), "north wall");
}

// Start, Check and Measure refuse a typed text the logger can't take, before any operation runs:
// the error box names the quote (10211) or the character, and the field gets the character selected.
TEST_F(PanelTest, TypedTextsTheLoggerCantTakeAreRefusedBeforeAnythingIsSent)
{
    const struct {
        const char* field;
        QString text;
        int at;
        QString message;
    } cases[] = {
        {"edProbe1Tag", QStringLiteral("T\"1"), 1, LoadStr(10211)},
        {"edProbe2Tag", QStringLiteral("ab\tc"), 2, "The character U+0009 is not allowed in this field"},
        {"edProbe1Description", QStringLiteral("say \"hello\""), 4, LoadStr(10211)},
        // Characters Windows-1252 does not hold, which would reach the logger as "?".
        {"edProbe1Tag", QString::fromUtf8("\u03a9 wall"), 0, QString::fromUtf8("The character \"\u03a9\" (U+03A9) is not allowed in this field")},
        {"edProbe2Description", QString::fromUtf8("east \U0001F600"), 5,
         QString::fromUtf8("The character \"\U0001F600\" (U+1F600) is not allowed in this field")},
        {"edProbe2Description", QString::fromUtf8("a\u0080"), 1, "The character U+0080 is not allowed in this field"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.text.toStdString());
        QWidget* field = Child<QWidget>(c.field);
        const auto type = [&] {
            if (auto* edit = qobject_cast<QLineEdit*>(field))
                edit->setText(c.text);
            else
                static_cast<TProbeMemo*>(field)->SetText(c.text);
        };
        ExpectEachCheckingButtonRefuses(ePress::Click, type, c.message, [&] {
            if (auto* edit = qobject_cast<QLineEdit*>(field)) {
                EXPECT_EQ(edit->selectionStart(), c.at);
                EXPECT_EQ(edit->selectedText().size(), 1);
            }
        });
    }
}

// A probe type or serial number from a probe file (or the logger) that the logger can't take, and a
// set-up that logs no probe, are refused before any operation runs, naming the probe and the text.
TEST_F(PanelTest, ASetupTheLoggerWouldRefuseIsRefusedBeforeAnythingIsSent)
{
    const QString noProbe = LoadStr(10246);
    const auto unsendable = [](int probe, const char* text) {
        return QStringLiteral("Probe %1: the %2 holds a character that can't be sent to the logger (a control "
                              "character, a double quote or a character outside its character set)")
            .arg(probe)
            .arg(QString::fromLatin1(text));
    };
    // What the probe file loaded into probe (1 or 2) holds, and the two boxes.
    const struct {
        int probe;
        std::string rsProbe::*text;
        const char* value;
        double rsProbe::*zero;
        bool checked1, checked2;
        QString message;
    } cases[] = {
        {1, &rsProbe::ProbeType, "ER\x01X", nullptr, true, true, unsendable(1, "probe type")},
        {2, &rsProbe::SerialNo, "P\"2", nullptr, true, true, unsendable(2, "serial number")},
        // Both certificates travel, also that of a probe that is not logged.
        {2, &rsProbe::ProbeType, "ER\x81", nullptr, true, false, unsendable(2, "probe type")},
        {1, nullptr, "", nullptr, false, false, noProbe},
        // The only checked probe has a certificate that can't be complete.
        {1, nullptr, "", &rsProbe::Area, true, false, noProbe},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        const auto load = [&] {
            rsProbe probe = KnownProbe(c.probe);
            if (c.text)
                probe.*c.text = c.value;
            if (c.zero)
                probe.*c.zero = 0;
            c.probe == 1 ? panel_.ShowProbe1(probe) : panel_.ShowProbe2(probe);
            Child<QCheckBox>("cbProbe1")->setChecked(c.checked1);
            Child<QCheckBox>("cbProbe2")->setChecked(c.checked2);
        };
        // Start stays enabled with both boxes unchecked in some states; the action is run as the
        // button's click runs it.
        ExpectEachCheckingButtonRefuses(ePress::Action, load, c.message);
    }
}

TEST_F(PanelTest, LeavingAFieldWithAQuoteTellsTheUser)
{
    Show();
    auto* tag = Child<QLineEdit>("edProbe2Tag");
    tag->setText(QStringLiteral("a\"b"));
    const struct {
        Qt::FocusReason reason;
        bool told;
    } cases[] = {{Qt::TabFocusReason, true}, {Qt::MouseFocusReason, true}, {Qt::ActiveWindowFocusReason, false}};
    for (const auto& c : cases) {
        PopupRecorder popups;
        QFocusEvent leave(QEvent::FocusOut, c.reason);
        QApplication::sendEvent(tag, &leave);
        QApplication::processEvents();
        ASSERT_EQ(popups.Requests().size(), c.told ? 1u : 0u) << c.reason;
        if (c.told) {
            EXPECT_EQ(popups.Requests()[0].Text, LoadStr(10211));
            EXPECT_EQ(tag->selectedText(), "\"");
        }
    }
}

// A quote typed into a tag, the panel shown and active, and the focus still in the field: a mouse
// click on Start, Check or Measure takes the focus from the field and is refused with one error box,
// nothing sent, the field focused again with the quote selected. Leaving the field by Tab tells the
// user once; the click that follows is a refusal of its own, again with one box.
TEST_F(PanelTest, EachRefusalOfATypedFieldShowsOneBox)
{
    Show();
    ASSERT_TRUE(ShowExposed(panel_));
    auto* tag = Child<QLineEdit>("edProbe1Tag");
    const auto expectRefused = [&](const PopupRecorder& popups, std::size_t boxes) {
        ASSERT_EQ(popups.Requests().size(), boxes);
        EXPECT_EQ(popups.Requests().back().Type, ePopupType::Error);
        EXPECT_EQ(popups.Requests().back().Text, LoadStr(10211));
        EXPECT_TRUE(tag->hasFocus());
        EXPECT_EQ(tag->selectionStart(), 1);
        EXPECT_EQ(tag->selectedText(), "\"");
        EXPECT_TRUE(runner_.Runs.empty());
        EXPECT_EQ(panel_.result(), 0);
    };
    for (const sCheckingButton& button : kCheckingButtons) {
        for (const bool byTab : {false, true}) {
            SCOPED_TRACE(std::string(button.Name) + (byTab ? " after Tab" : ""));
            tag->setFocus();
            tag->clear();
            QTest::keyClicks(tag, QStringLiteral("T\"1"));
            ASSERT_TRUE(tag->hasFocus());
            runner_.Runs.clear();
            PopupRecorder popups;
            std::size_t boxes = 0;
            if (byTab) {
                QTest::keyClick(tag, Qt::Key_Tab);
                QApplication::processEvents();
                expectRefused(popups, ++boxes);
            }
            QTest::mouseClick(Child<QPushButton>(button.Name), Qt::LeftButton);
            QApplication::processEvents();
            expectRefused(popups, ++boxes);
        }
    }
}

// Two fields with a quote left one after the other before either check ran: the first is refused
// with one box, and while that box is open (its own event loop runs) the second field's check does
// not open another; it comes again when that field is left or sent.
TEST_F(PanelTest, FieldsLeftTogetherAreRefusedOneBoxAtATime)
{
    Show();
    ASSERT_TRUE(ShowExposed(panel_));
    auto* tag = Child<QLineEdit>("edProbe1Tag");
    tag->setText(QStringLiteral("T\"1"));
    auto* description = Child<TProbeMemo>("edProbe1Description");
    description->SetText(QStringLiteral("say \"hi\""));
    tag->setFocus();
    QApplication::processEvents();
    std::vector<QString> boxes;
    // Each box runs an event loop of its own while it is open, as a modal box does.
    ScopedPopupHandler modal([&boxes](const sPopupRequest& request) {
        boxes.push_back(request.Text);
        QEventLoop open;
        QTimer::singleShot(0, &open, &QEventLoop::quit);
        open.exec();
        return int(mrOk);
    });
    description->setFocus(Qt::TabFocusReason);
    Child<QLineEdit>("edProbe2Tag")->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], LoadStr(10211));
    EXPECT_TRUE(tag->hasFocus());
    EXPECT_EQ(tag->selectedText(), "\"");
}

TEST_F(PanelTest, DescriptionKeepsOneLineOfEightyCharacters)
{
    Show();
    auto* memo = Child<TProbeMemo>("edProbe1Description");
    memo->moveCursor(QTextCursor::End);
    memo->insertPlainText(QStringLiteral("\nsecond line\r\nthird"));
    EXPECT_EQ(memo->Text(), "North wallsecond linethird");
    memo->SetText(QString(100, QLatin1Char('d')));
    EXPECT_EQ(memo->Text(), QString(80, QLatin1Char('d')));
    EXPECT_TRUE(panel_.CheckValidCharEdit(memo));
}

TEST(PanelFormat, IndexedPlaceholders)
{
    const struct {
        const char* format;
        const char* expected;
    } cases[] = {
        {"%0:s and %2:s", "a and c"},
        {"%3:s%1:s", "db"},
        {"100%% %0:s", "100% a"},
        {"%9:s|%s|%x", "|%s|%x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatIndexed(c.format, {"a", "b", "c", "d"}), c.expected) << c.format;
    // An argument is never read as a placeholder.
    EXPECT_EQ(FormatIndexed("%0:s %1:s", {"%1:s", "x"}), "%1:s x");
}

} // namespace
