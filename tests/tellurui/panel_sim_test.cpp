// The control panel end to end: a real connection object on the simulated logger (tellur-sim on a
// pseudo-terminal), the real progress dialog and listener, message boxes and file dialogs answered
// by the test.
#include "PanelTesting.h"

#include "controls/DUVLabel.h"
#include "controls/FileDialogs.h"
#include "controls/Popupmsg.h"
#include "controls/Progress.h"
#include "controls/ProgressListener.h"
#include "data/LocalTime.h"
#include "data/Support.h"
#include "platform/Strings.h"
#include "tellur/Tellur.h"
#include "tellurui/LoggerRunner.h"
#include "tellurui/MeasurementCheck.h"
#include "tellurui/ProbeMemo.h"
#include "tellurui/TellurControl.h"

#include "controls/HTMLViewer.h"
#include "controls/PrintPreview.h"
#include "controls/ReportTesting.h"

#include "tellur-sim/Readings.h"
#include "tellur-sim/Simulator.h"

#include "comm/ReplyTimeouts.h"
#include "support/SilenceTicks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

using namespace tellursim;

namespace {

// The PC clock of the test: 5 March 2024 14:30:20 in central European time.
constexpr std::time_t kNow = 1709645420;

// Pauses that do not sleep, and the test's PC clock.
class NoPauses : public coTellur::ciTiming {
public:
    void Pause(coSerialLineDriver*, unsigned) override {}
    std::time_t Now() override { return kNow; }
};

// The program's runner; after a measurement check it closes the check dialog, as the user would.
class ClosingRunner : public ciLoggerRunner {
public:
    ClosingRunner(TdlgProgress& dialog, coProgress& listener) : runner_(dialog, listener) {}

    int Run(coTellur& session, const sLoggerOperation& operation) override
    {
        const int result = runner_.Run(session, operation);
        Results.push_back(result);
        if (operation.Operation == eLoggerOperation::StartMeasurementCheck && Check) {
            TdlgMeasurementCheck* check = Check;
            QTimer::singleShot(0, check, [check] { check->done(mrCancel); });
        }
        return result;
    }
    bool TimedOut() const override { return runner_.TimedOut(); }
    QString ErrorText(coTellur& session) const override { return runner_.ErrorText(session); }

    TdlgMeasurementCheck* Check = nullptr;
    std::vector<int> Results;

private:
    coProgressRunner runner_;
};

class PanelSimTest : public testing::Test {
protected:
    PanelSimTest()
    {
        GeneratorOptions options;
        options.count = 5;
        options.firstTime = 1709247600; // 1 March 2024 00:00 CET
        const std::vector<Reading> readings = GenerateReadings(options, config_.logger.probes);
        config_.logger.readings.assign(readings.begin(), readings.end());
        config_.logger.clockOffset = 90;
        config_.now = [] { return kNow; };
        dialog_.SetTickSource(std::make_unique<SilenceTicks>([this] { return FaultsOf(sim_); }));
    }
    ~PanelSimTest() override
    {
        if (session_) {
            session_->Terminate();
            session_->WaitFor();
        }
    }

    // Starts the simulated logger, connects to it and reads it out as the main window does before
    // it shows the panel; then shows the panel (without its modal loop).
    void Connect()
    {
        sim_ = std::make_unique<Simulator>(config_);
        std::string error;
        ASSERT_TRUE(sim_->Start(error)) << error;
        session_ = std::make_unique<coTellur>();
        session_->Driver.SetPortName(sim_->DevicePath().c_str());
        session_->Driver.SetReplyTimeout(LoggerReplyTimeoutMs);
        session_->SetTiming(&timing_);
        session_->SetProgress(&listener_);
        session_->Start();
        ASSERT_EQ(dialog_.exec(), mrOk) << "the port opened";
        sLoggerOperation read;
        read.Operation = eLoggerOperation::ReadLoggerStatus;
        ASSERT_EQ(runner_.Run(*session_, read), lrDone);
        panel_.Session = session_.get();
        panel_.SetRunner(&runner_);
        runner_.Check = panel_.MeasurementCheck();
        panel_.FormShow();
    }

    template <typename T>
    T* Child(const char* name) const
    {
        return ChildOf<T>(panel_, name);
    }
    QString Caption(const char* label) const { return CaptionOf(panel_, label); }
    void Click(const char* button) { Child<QPushButton>(button)->click(); }
    std::vector<std::string> Requests() const { return sim_->RequestTexts(); }
    bool Sent(const std::string& request) const
    {
        const std::vector<std::string> texts = Requests();
        return std::find(texts.begin(), texts.end(), request) != texts.end();
    }

    ScopedTimeZone timeZone_{"CET-1CEST,M3.5.0,M10.5.0/3"};
    ScopedAppLocalization localization_{1033};
    SimulatorConfig config_;
    NoPauses timing_;
    TdlgProgress dialog_;
    TdlgProgress* dialogPointer_ = &dialog_;
    coProgress listener_{dialogPointer_};
    ClosingRunner runner_{dialog_, listener_};
    std::unique_ptr<Simulator> sim_;
    std::unique_ptr<coTellur> session_;
    TdlgTellurControl panel_;
};

TEST_F(PanelSimTest, ShowsTheLoggerAsReadOut)
{
    Connect();
    EXPECT_EQ(Caption("lblLoggerSerialNo"), "57-00042");
    EXPECT_EQ(Caption("lblLoggerState"), "Stopped");
    EXPECT_EQ(Caption("lblLoggerDatasets"), "5");
    EXPECT_EQ(Caption("lblProbe1Rr"), "251.23");
    EXPECT_EQ(Child<QLineEdit>("edProbe2Tag")->text(), "TAG-02");
    EXPECT_EQ(Child<QSpinBox>("sedInterval")->value(), 15);
    EXPECT_FALSE(panel_.ConfigurationChanged());
}

TEST_F(PanelSimTest, StartProgramsTheLoggerWithWhatThePanelShows)
{
    Connect();
    // Probe 1 from a probe file with a tag and description of the user's; probe 2 not logged.
    ScopedFileDialogHandler files([](const sFileDialog&) {
        return QString::fromStdString(FixturePath("probe/P1234.prb"));
    });
    Click("btnProbe1Browse");
    Child<QLineEdit>("edProbe1Tag")->setText("T-9");
    Child<TProbeMemo>("edProbe1Description")->SetText(QString::fromUtf8("Tank <3> \u00b5 north"));
    Child<QCheckBox>("cbProbe2")->setChecked(false);
    Child<QComboBox>("cboxRange")->setCurrentIndex(1);
    panel_.cboxRangeChange();
    Child<QSpinBox>("sedInterval")->setValue(2);
    Child<QRadioButton>("rbOverwrite")->setChecked(true);
    Child<QRadioButton>("rbFixed")->setChecked(true);
    const QDateTime clock(QDate(2024, 3, 5), QTime(9, 5, 33));
    Child<QDateTimeEdit>("dtpNewDate")->setDateTime(clock);
    Child<QDateTimeEdit>("dtpNewTime")->setDateTime(clock);
    Child<QRadioButton>("bFixedTimeStart")->setChecked(true);
    const QDateTime start(QDate(2024, 4, 12), QTime(14, 37, 10));
    Child<QDateTimeEdit>("dtpDateStart")->setDateTime(start);
    Child<QDateTimeEdit>("dtpTimeStart")->setDateTime(start);

    PopupRecorder popups({mrYes});
    Click("btnOk");
    ASSERT_EQ(popups.Requests().size(), 1u);
    EXPECT_EQ(popups.Requests()[0].Text, LoadStr(10140));
    EXPECT_EQ(runner_.Results, (std::vector<int>{lrDone, lrDone, lrDone, lrDone}));

    // What went over the line, byte for byte.
    EXPECT_TRUE(Sent("SETUP_PROBE 1,\"ER\",   1.5000,   2.2500,  250.000,    1.000,\"P1234\",\"T-9\",\"Tank <3> \xB5 north\""));
    EXPECT_TRUE(Sent("SETUP_LOGPROBE 1"));
    EXPECT_TRUE(Sent("SETUP_RUNTIME 0,2,0,L"));
    EXPECT_TRUE(Sent("CLOCK 05,03,2024,09,05,33"));
    EXPECT_TRUE(Sent("START 12,04,2024,14,37"));
    EXPECT_TRUE(Sent("CLEAR_ALL"));

    // What the logger holds now.
    const LoggerState held = sim_->State();
    EXPECT_EQ(held.probes[0].serial, "P1234");
    EXPECT_EQ(held.probes[0].type, "ER");
    EXPECT_EQ(held.probes[0].tag, "T-9");
    EXPECT_EQ(held.probes[0].description, "Tank <3> \xB5 north");
    EXPECT_DOUBLE_EQ(held.probes[0].certRr, 1.5);
    EXPECT_DOUBLE_EQ(held.probes[0].certRc, 2.25);
    EXPECT_DOUBLE_EQ(held.probes[0].initialThickness, 250);
    EXPECT_DOUBLE_EQ(held.probes[0].area, 1.0);
    EXPECT_EQ(held.logged, (std::array<bool, 2>{true, false}));
    EXPECT_EQ(held.runTime.hours, 2);
    EXPECT_EQ(held.runTime.minutes, 0);
    EXPECT_TRUE(held.runTime.overwrite);
    EXPECT_EQ(held.clockOffset, kNow - MakeLocalTime(2024, 3, 5, 9, 5, 33));
    EXPECT_EQ(held.startTime, MakeLocalTime(2024, 4, 12, 14, 37, 0));
    EXPECT_TRUE(held.running);
    EXPECT_TRUE(held.readings.empty());

    // The panel shows what it read back: nothing left to send.
    EXPECT_EQ(Caption("lblLoggerState"), "Waiting");
    EXPECT_EQ(Child<QPushButton>("btnOk")->text(), "Continue");
    EXPECT_EQ(Child<QComboBox>("cboxRange")->currentIndex(), 1);
    EXPECT_FALSE(panel_.ConfigurationChanged());
}

TEST_F(PanelSimTest, StopAndClearMemory)
{
    config_.logger.running = true;
    Connect();
    EXPECT_EQ(Caption("lblLoggerState"), "Waiting");
    Click("btnStop");
    EXPECT_TRUE(Sent("STOP_NOW"));
    EXPECT_FALSE(sim_->State().running);
    EXPECT_EQ(Caption("lblLoggerState"), "Stopped");

    PopupRecorder popups({mrYes});
    Click("btnClearMemory");
    ASSERT_EQ(popups.Requests().size(), 1u);
    EXPECT_EQ(popups.Requests()[0].Text, LoadStr(10181));
    EXPECT_TRUE(sim_->State().readings.empty());
    EXPECT_EQ(Caption("lblLoggerDatasets"), "0");
}

TEST_F(PanelSimTest, CheckShowsTheFastCheckReading)
{
    Connect();
    Click("btnCheck");
    EXPECT_TRUE(Sent("START_FAST"));
    const LoggerState held = sim_->State();
    ASSERT_EQ(held.readings.size(), 6u);
    const Reading& reading = held.readings.back();
    auto* grid = panel_.MeasurementCheck()->findChild<TCheckGrid*>("sgridMeasurements");
    EXPECT_EQ(grid->Cell(1, 1), QString::number(reading.values[0][0], 'f', 2));
    EXPECT_EQ(grid->Cell(1, 2), QString::number(reading.values[1][0], 'f', 2));
    EXPECT_EQ(Caption("lblLoggerDatasets"), "6");
}

TEST_F(PanelSimTest, MeasureHandsTheFormsSetupToTheOneShotMeasurement)
{
    Connect();
    Child<QLineEdit>("edProbe2Tag")->setText("NEW");
    PopupRecorder popups({mrYes, mrNo});
    Click("btnERReaderMeasure");
    // The memory question, then the close question (the form differs from the logger), answered No.
    ASSERT_EQ(popups.Requests().size(), 2u);
    EXPECT_EQ(popups.Requests()[0].Text, LoadStr(10210));
    EXPECT_EQ(popups.Requests()[1].Text, LoadStr(10223));
    EXPECT_EQ(panel_.result(), TdlgTellurControl::resMeasure);
    EXPECT_EQ(session_->ProbeSet.Probe2.TagNo, "NEW");
    // The main window's one-shot measurement with that set-up.
    session_->MeasureOnce();
    ASSERT_NE(session_->PostedList(), 0u);
    listener_.ExpectList(session_->PostedList());
    EXPECT_EQ(dialog_.exec(), mrOk);
    EXPECT_EQ(sim_->State().probes[1].tag, "NEW");
    EXPECT_EQ(sim_->State().readings.size(), 1u);
}

TEST_F(PanelSimTest, ASilentLoggerEndsInTheTimeOutMessageAndThePanelStaysUsable)
{
    std::string error;
    const std::optional<FaultRule> silence = ParseFaultRule("START_FASTx0=silence", error);
    ASSERT_TRUE(silence) << error;
    config_.faults.push_back(*silence);
    Connect();
    dialog_.SetTimeoutMax(2);
    std::vector<QString> messages;
    ScopedPopupHandler popups([&](const sPopupRequest& request) {
        messages.push_back(request.Text);
        return int(mrOk);
    });
    Click("btnCheck");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], LoadStr(10024));
    // The check's list gave up waiting; the next operation ends it and reads the logger.
    dialog_.SetTimeoutMax(100);
    session_->Busy.LoggerState = 9;
    Click("btnLoggerStatus");
    EXPECT_EQ(runner_.Results.back(), lrDone);
    EXPECT_EQ(Caption("lblLoggerState"), "Stopped");
    EXPECT_EQ(Caption("lblLoggerDatasets"), "5");
}

// A probe set-up the logger would refuse is refused before anything goes to the logger: a probe
// file whose type holds a control byte, loaded into a logger that is logging, and a start with no
// probe checked (through the close question, where Start is not a button). The logger keeps
// logging with its readings; its request log holds nothing after the read-out.
TEST_F(PanelSimTest, ASetupTheLoggerWouldRefuseStopsNothing)
{
    config_.logger.running = true;
    QTemporaryDir folder;
    const QString probeFile = folder.filePath("bad.prb");
    {
        QFile file(probeFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("serialno\tprobetype\tarea\td0\trr\trc\ttagno\tusertext\n"
                   "\"P9\"\t\"ER\x01X\"\t\"1.0\"\t\"250\"\t\"1.50\"\t\"2.25\"\t\"T9\"\t\"north\"\n");
    }
    Connect();
    const std::size_t readOut = Requests().size();
    ScopedFileDialogHandler files([&](const sFileDialog&) { return probeFile; });
    Click("btnProbe1Browse");

    const QString refusedType = QStringLiteral("Probe 1: the probe type holds a character that can't be sent to the "
                                               "logger (a control character, a double quote or a character outside "
                                               "its character set)");
    // Measure is for a stopped logger only.
    EXPECT_FALSE(Child<QPushButton>("btnERReaderMeasure")->isEnabled());
    for (const char* button : {"btnOk", "btnCheck"}) {
        SCOPED_TRACE(button);
        PopupRecorder popups({mrYes});
        Click(button);
        ASSERT_EQ(popups.Requests().size(), 1u);
        EXPECT_EQ(popups.Requests()[0].Type, ePopupType::Error);
        EXPECT_EQ(popups.Requests()[0].Text, refusedType);
    }

    // The probe file's probe unchecked, and the other too: the close question's Yes starts nothing.
    Child<QCheckBox>("cbProbe1")->setChecked(false);
    Child<QCheckBox>("cbProbe2")->setChecked(false);
    {
        PopupRecorder popups({mrYes, mrOk});
        panel_.done(TdlgTellurControl::resClose);
        ASSERT_EQ(popups.Requests().size(), 2u);
        EXPECT_EQ(popups.Requests()[0].Text, LoadStr(10223));
        // Both certificates travel: the unchecked probe's type is refused first.
        EXPECT_EQ(popups.Requests()[1].Text, refusedType);
    }
    rsProbe good = session_->ProbeGet.Probe1;
    panel_.ShowProbe1(good);
    {
        PopupRecorder popups({mrYes, mrOk});
        panel_.done(TdlgTellurControl::resClose);
        ASSERT_EQ(popups.Requests().size(), 2u);
        EXPECT_EQ(popups.Requests()[1].Text, LoadStr(10246));
        EXPECT_FALSE(panel_.isVisible());
        EXPECT_EQ(panel_.result(), 0); // the panel stays open
    }

    EXPECT_EQ(Requests().size(), readOut);
    EXPECT_FALSE(Sent("STOP_NOW"));
    EXPECT_FALSE(Sent("CLEAR_ALL"));
    const LoggerState held = sim_->State();
    EXPECT_TRUE(held.running);
    EXPECT_EQ(held.readings.size(), 5u);
}

// A start that fails after the logger was stopped and cleared is told, with what the logger holds
// now as read back.
TEST_F(PanelSimTest, AStartThatFailsAfterTheClearIsTold)
{
    config_.logger.running = true;
    std::string error;
    const std::optional<FaultRule> silence = ParseFaultRule("START_NOWx0=silence", error);
    ASSERT_TRUE(silence) << error;
    config_.faults.push_back(*silence);
    Connect();
    Child<QLineEdit>("edProbe1Tag")->setText("NEW");
    dialog_.SetTimeoutMax(2);
    PopupRecorder popups({mrYes, mrOk});
    Click("btnOk");
    EXPECT_TRUE(Sent("STOP_NOW"));
    EXPECT_TRUE(Sent("CLEAR_ALL"));
    ASSERT_EQ(popups.Requests().size(), 2u);
    EXPECT_EQ(popups.Requests()[0].Text, LoadStr(10140));
    EXPECT_EQ(popups.Requests()[1].Type, ePopupType::Error);
    EXPECT_EQ(popups.Requests()[1].Text, QStringLiteral("The logger could not be started:\r\n\r\n") + LoadStr(10024) +
                                             QStringLiteral("\r\n\r\nThe logger now reads: Stopped, 0 datasets stored."));
    EXPECT_EQ(Caption("lblLoggerState"), "Stopped");
    EXPECT_EQ(Caption("lblLoggerDatasets"), "0");
}

// The panel on the simulated logger and the logger's status report in a PDF file. Set
// TARVOS_SCREENSHOT to a folder to keep them (docs/logger-panel.png and docs/logger-status-report.pdf
// are made this way).
TEST_F(PanelSimTest, PictureOfThePanelAndItsStatusReport)
{
    config_.logger.running = true;
    config_.logger.probes[1].description = "Pipeline km 14, crossing <north side>";
    Connect();
    panel_.TemplateFolder = QStringLiteral(TARVOS_SOURCE_DIR "/resources/template");
    panel_.show();
    QApplication::processEvents();
    const QImage shot = panel_.grab().toImage();
    EXPECT_EQ(shot.size(), panel_.size());

    TestPdfPrinter pdf;
    TdlgPrintPreview preview;
    preview.SetLayoutPrinter(&pdf.Printer());
    panel_.PrintPreview = &preview;
    int pages = 0;
    // The preview shows after the logger check's own wait.
    QTimer whenShown;
    QObject::connect(&whenShown, &QTimer::timeout, &preview, [&] {
        if (!preview.isVisible())
            return;
        whenShown.stop();
        pages = preview.Viewer->Print(1, 9, pdf.Printer());
        preview.done(mrCancel);
    });
    whenShown.start(10);
    Click("btnStatus");
    EXPECT_EQ(pages, 1);
    const QString text = pdf.PageTexts().join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains("TEL-57 Status"));
    EXPECT_TRUE(text.contains("57-00042"));
    EXPECT_TRUE(text.contains("Waiting"));
    EXPECT_TRUE(text.contains("<north side>"));
    panel_.hide();

    const QString folder = qEnvironmentVariable("TARVOS_SCREENSHOT");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(shot.save(folder + "/logger-panel.png"));
        QFile::remove(folder + "/logger-status-report.pdf");
        EXPECT_TRUE(QFile::copy(pdf.FilePath(), folder + "/logger-status-report.pdf"));
    }
}

} // namespace
