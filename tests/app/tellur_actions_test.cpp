// The logger menu's actions end to end: the main window, the real progress dialog and the real
// protocol stack against the simulated logger.
#include "TellurActionTesting.h"

#include "app/TellurActions.h"
#include "controls/DUVLabel.h"
#include "controls/FileDialogs.h"
#include "controls/Popupmsg.h"
#include "controls/PrintPreview.h"
#include "ostra/ModemConnection.h"
#include "platform/FileText.h"
#include "platform/Strings.h"
#include "tellurui/TellurControl.h"
#include "tellurui/UploadSelected.h"

#include <QAbstractButton>
#include <QDateTimeEdit>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProgressBar>

#include <algorithm>
#include <cmath>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

using tellursim::Reading;

// The readings of a data window equal the simulator's of probe (0 or 1), in order.
void ExpectReadings(const TMDIChild& window, const std::vector<Reading>& held, int probe)
{
    // ASSERT failures here end only this helper and leave the calling test running. Times must
    // match exactly, while column 0 of the chosen probe is compared with Uac and column 4 with
    // Idc, each within 0.0005.
    ASSERT_TRUE(window.Data);
    ASSERT_EQ(window.Data->MeasurementInfos.size(), held.size());
    for (size_t i = 0; i < held.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(window.Data->MeasurementInfos[i].Time, held[i].time);
        EXPECT_NEAR(window.Data->Measurements[i].Uac, held[i].values[size_t(probe)][0], 0.0005);
        EXPECT_NEAR(window.Data->Measurements[i].Idc, held[i].values[size_t(probe)][4], 0.0005);
    }
}

// Takes a snapshot of the readings the simulator holds at the moment of the call, so callers take
// it after the action under test.
std::vector<Reading> Held(const tellursim::Simulator& sim)
{
    const tellursim::LoggerState state = sim.State();
    return {state.readings.begin(), state.readings.end()};
}

using UploadNew = TellurActionTest;

TEST_F(UploadNew, TwoProbesOpenTwoUnsavedWindowsProbeOneFirstAndMoveTheReadMark)
{
    StartLogger(WithReadings(6));
    auto form = LoggerForm();
    PopupRecorder popups;
    Action(*form, "LoggerUploadNew")->trigger();

    const std::vector<TMDIChild*> windows = DataWindows(*form);
    ASSERT_EQ(windows.size(), 2u);
    // Six readings 15 minutes apart from 00:00 end at 01:15, which gives the range in both
    // proposed names. Each name starts with its probe's serial number, and probe 1 comes first.
    EXPECT_EQ(windows[0]->windowTitle(), "P-1001-from-2024-03-01-0000-to-2024-03-01-0115.acd");
    EXPECT_EQ(windows[1]->windowTitle(), "P-1002-from-2024-03-01-0000-to-2024-03-01-0115.acd");
    for (int probe = 0; probe < 2; ++probe) {
        SCOPED_TRACE(probe);
        EXPECT_TRUE(windows[size_t(probe)]->Unsaved);
        EXPECT_EQ(windows[size_t(probe)]->Data->Probe.Number, probe + 1);
        ExpectReadings(*windows[size_t(probe)], Held(*sim_), probe);
    }
    ASSERT_EQ(popups.Requests().size(), 1u);
    EXPECT_EQ(popups.Requests()[0].Type, ePopupType::Information);
    EXPECT_EQ(popups.Requests()[0].Text, "There are 6 new measurement(s) uploaded from the logger");
    // A new-count of zero means the upload moved the read mark past every reading; the last
    // request starting with READ is the plain form.
    EXPECT_EQ(sim_->State().NewCount(), 0);
    EXPECT_EQ(Requests("READ").back(), "READ");
    EXPECT_TRUE(Action(*form, "FileSaveACDAs")->isEnabled());
    // The session is released once the action ends; the later tests check the same after
    // successes, failures and cancels.
    EXPECT_EQ(form->TellurActions.LoggerSession(), nullptr);
}

TEST_F(UploadNew, OnlyProbeTwoLoggedOpensOneWindow)
{
    // Probe 1 is off, so the one window holds probe 2, whose values sit in column 1 of each
    // reading.
    tellursim::SimulatorConfig config = WithReadings(3, {false, true});
    // The serial number becomes the proposed file name: it names no other folder.
    config.logger.probes[1].serial = "../P/2";
    StartLogger(config);
    auto form = LoggerForm();
    PopupRecorder popups;
    Action(*form, "LoggerUploadNew")->trigger();

    const std::vector<TMDIChild*> windows = DataWindows(*form);
    ASSERT_EQ(windows.size(), 1u);
    // Each dot and slash of ../P/2 is replaced by an underscore, giving ___P_2, while the probe
    // record keeps the serial as read. Three readings 15 minutes apart end at 00:30.
    EXPECT_EQ(windows[0]->windowTitle(), "___P_2-from-2024-03-01-0000-to-2024-03-01-0030.acd");
    EXPECT_EQ(windows[0]->Data->Probe.SerialNo, "../P/2");
    ExpectReadings(*windows[0], Held(*sim_), 1);
    ASSERT_EQ(popups.Requests().size(), 1u);
    EXPECT_EQ(popups.Requests()[0].Text, "There are 3 new measurement(s) uploaded from the logger");
}

TEST_F(UploadNew, NothingNewOpensNothingAndSaysSo)
{
    tellursim::SimulatorConfig config = WithReadings(4);
    // Putting the mark on the last reading's time leaves no reading newer than the mark.
    config.logger.mark = config.logger.readings.back().time;
    StartLogger(config);
    auto form = LoggerForm();
    PopupRecorder popups;
    Action(*form, "LoggerUploadNew")->trigger();

    EXPECT_TRUE(DataWindows(*form).empty());
    ASSERT_EQ(popups.Requests().size(), 1u);
    EXPECT_EQ(popups.Requests()[0].Type, ePopupType::Information);
    EXPECT_EQ(popups.Requests()[0].Text, LoadStr(10130));
    // Saving stays disabled because no data window was opened.
    EXPECT_FALSE(Action(*form, "FileSaveACDAs")->isEnabled());
}

TEST_F(UploadNew, FasterLineIsSetBackTo9600Afterwards)
{
    StartLogger(WithReadings(2));
    auto form = LoggerForm();
    // The configured maximum makes the upload raise the line to 115200 first; afterwards it must
    // send a second switch so that the logger ends at 9600.
    form->Config.LoggerMaxBaudRate = 115200;
    PopupRecorder popups;
    Action(*form, "LoggerUploadNew")->trigger();

    EXPECT_EQ(DataWindows(*form).size(), 2u);
    EXPECT_EQ(Requests("SETUP_BAUDRATE"), (std::vector<std::string>{"SETUP_BAUDRATE 115200", "SETUP_BAUDRATE 9600"}));
    EXPECT_EQ(sim_->State().baud, 9600);
    ASSERT_EQ(popups.Requests().size(), 1u);
    EXPECT_EQ(popups.Requests()[0].Text, "There are 2 new measurement(s) uploaded from the logger");
}

TEST_F(UploadNew, HangUpDuringTheReadKeepsWhatArrivedInIncompleteUnsavedWindows)
{
    tellursim::SimulatorConfig config = WithReadings(3000);
    // 3000 paced readings make the read last long enough for the timer below to stop the simulator
    // in the middle of it.
    config.pace = true;
    StartLogger(config);
    auto form = LoggerForm();
    // The logger goes away once a few readings have arrived.
    QTimer watch;
    // The timer checks every 5 ms. It can fire only while the action waits in an event loop,
    // because trigger() returns only once the action is over.
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Past the read-out: the upload has switched the line and is reading.
        if (progress_.IsWaiting() && !Requests("SETUP_BAUDRATE").empty() && progress_.GetProgressPosition() >= 8) {
            watch.stop();
            // Stopping the simulator acts as the hang-up; the timer is stopped first so the stop
            // happens once.
            sim_->Stop();
        }
    });
    watch.start();
    PopupRecorder popups;
    Action(*form, "LoggerUploadNew")->trigger();

    const std::vector<TMDIChild*> windows = DataWindows(*form);
    ASSERT_EQ(windows.size(), 2u);
    // How many readings arrived is not fixed, so the count is taken from the first window and then
    // required of both: at least one reading and fewer than all 3000.
    const size_t kept = windows[0]->Data->MeasurementInfos.size();
    EXPECT_GE(kept, 1u);
    EXPECT_LT(kept, 3000u);
    const std::vector<Reading> held = Held(*sim_);
    for (int probe = 0; probe < 2; ++probe) {
        TMDIChild& window = *windows[size_t(probe)];
        EXPECT_TRUE(window.Unsaved);
        EXPECT_TRUE(window.windowTitle().endsWith("-incomplete.acd")) << window.windowTitle().toStdString();
        // Both windows must hold the logger's first kept readings in order, each window from its
        // own probe column.
        ExpectReadings(window, std::vector<Reading>(held.begin(), held.begin() + long(kept)), probe);
    }
    ASSERT_EQ(popups.Requests().size(), 1u);
    EXPECT_EQ(popups.Requests()[0].Type, ePopupType::Error);
    const QString text = popups.Requests()[0].Text;
    EXPECT_TRUE(text.startsWith(LoadStr(10019))) << text.toStdString();
    // The error text begins with string 10019 and ends with string 10301, where %d is replaced by
    // the number of readings kept.
    EXPECT_TRUE(text.endsWith(QString(LoadStr(10301)).replace("%d", QString::number(kept)))) << text.toStdString();
    // The program goes on: no connection is left, the windows can be saved.
    EXPECT_EQ(form->TellurActions.LoggerSession(), nullptr);
    EXPECT_TRUE(Action(*form, "FileSaveACDAs")->isEnabled());
}

// ---- Upload Selected Data

struct sSelection {
    const char* Name;
    std::function<void(TdlgUploadSelected&)> Choose;
    std::string Request; // the read request the logger gets
    size_t Readings;     // per window
};

void Click(TdlgUploadSelected& dialog, const char* name)
{
    // Finds the button by object name anywhere in the dialog; clicking a radio button also selects
    // it and runs its handlers.
    dialog.findChild<QAbstractButton*>(name)->click();
}

void SetRange(TdlgUploadSelected& dialog, bool to)
{
    // From 00:30 (reading 3) to 01:00 (reading 5) on 1 March 2024.
    dialog.findChild<QDateTimeEdit*>("dtFromDate")->setDate(QDate(2024, 3, 1));
    dialog.findChild<QDateTimeEdit*>("dtFromTime")->setTime(QTime(0, 30));
    dialog.findChild<QDateTimeEdit*>("dtToDate")->setDate(QDate(2024, 3, 1));
    dialog.findChild<QDateTimeEdit*>("dtToTime")->setTime(QTime(1, 0));
    // Clicking rbFromTo chooses the range mode, and cbTo then decides whether the end time goes
    // into the request, as the expected requests of the selection test show.
    Click(dialog, "rbFromTo");
    dialog.findChild<QAbstractButton*>("cbTo")->setChecked(to);
}

class UploadSelected : public TellurActionTest {
protected:
    // The last read request the logger was sent.
    std::string LastRead() const
    {
        // Walks the requests from the newest. rfind at position 0 is a starts-with test, and @READ
        // counts too because a read that also marks is sent that way.
        const std::vector<std::string> texts = sim_->RequestTexts();
        for (auto text = texts.rbegin(); text != texts.rend(); ++text) {
            if (text->rfind("READ", 0) == 0 || text->rfind("@READ", 0) == 0)
                return *text;
        }
        // Empty when no read request was ever sent.
        return {};
    }
};

// Dates in a request are day, month, year, hour, minute. A marking read starts with @ and adds
// ;MARK. Marking at the from time puts the mark one minute earlier, at 00:29, so the 00:30 reading
// stays new, while marking at the end puts it at 01:00. Reading all without a mark asks from 1
// January 1970, and reading all with a mark is the single READ_ALL.
TEST_F(UploadSelected, EachReadModeAsksTheLoggerForItsReadAndOpensWhatCame)
{
    // Those that leave the read mark come first: each reads what the one before left.
    const sSelection selections[] = {
        {"all, no mark", [](TdlgUploadSelected& d) { Click(d, "rbAll"); d.findChild<QAbstractButton*>("cbMarkAll")->setChecked(false); }, "READ_U 01,01,1970,00,00", 8},
        {"new, no mark", [](TdlgUploadSelected& d) { Click(d, "rbNew"); d.findChild<QAbstractButton*>("cbMarkNew")->setChecked(false); }, "READ_U", 8},
        {"from, no mark", [](TdlgUploadSelected& d) { SetRange(d, false); Click(d, "rbDontMark"); }, "READ_U 01,03,2024,00,30", 6},
        {"from to, no mark", [](TdlgUploadSelected& d) { SetRange(d, true); Click(d, "rbDontMark"); }, "READ_U 01,03,2024,00,30 01,03,2024,01,00", 3},
        {"from, mark", [](TdlgUploadSelected& d) { SetRange(d, false); Click(d, "rbMarkFrom"); }, "@READ_U 01,03,2024,00,30;MARK 01,03,2024,00,29", 6},
        {"from to, mark at to", [](TdlgUploadSelected& d) { SetRange(d, true); Click(d, "rbMarkTo"); }, "@READ_U 01,03,2024,00,30 01,03,2024,01,00;MARK 01,03,2024,01,00", 3},
        {"all, mark", [](TdlgUploadSelected& d) { Click(d, "rbAll"); d.findChild<QAbstractButton*>("cbMarkAll")->setChecked(true); }, "READ_ALL", 8},
    };
    // Eight readings run from 00:00 to 01:45. From 00:30 on covers readings 3 to 8, six in all,
    // and 00:30 to 01:00 includes both ends, three in all. All and new give eight, new because no
    // earlier case moved the mark.
    StartLogger(WithReadings(8));
    auto form = LoggerForm();
    for (const sSelection& selection : selections) {
        SCOPED_TRACE(selection.Name);
        // The previous case's windows are deleted so that DataWindows counts only this case's
        // upload.
        for (QMdiSubWindow* window : Area(*form)->subWindowList())
            delete window;
        PopupRecorder popups;
        // The handler runs each time the dialog shows, and Shown counts the showings, proving the
        // action asked exactly once.
        WhenDialogShows<TdlgUploadSelected> dialog([&](TdlgUploadSelected& d) {
            selection.Choose(d);
            Click(d, "btnOk");
        });
        Action(*form, "LoggerUploadAll")->trigger();
        EXPECT_EQ(dialog.Shown, 1);
        EXPECT_EQ(LastRead(), selection.Request);
        const std::vector<TMDIChild*> windows = DataWindows(*form);
        ASSERT_EQ(windows.size(), 2u);
        EXPECT_EQ(windows[0]->Data->MeasurementInfos.size(), selection.Readings);
        ASSERT_EQ(popups.Requests().size(), 1u);
        // A selected upload reports string 10131, where %d is replaced by the number of readings
        // per window.
        EXPECT_EQ(popups.Requests()[0].Text, QString(LoadStr(10131)).replace("%d", QString::number(selection.Readings)));
    }
}

TEST_F(UploadSelected, CancelledSelectionReadsNothingAndSaysNothing)
{
    StartLogger(WithReadings(3));
    auto form = LoggerForm();
    PopupRecorder popups;
    WhenDialogShows<TdlgUploadSelected> dialog([](TdlgUploadSelected& d) { Click(d, "btnCancel"); });
    Action(*form, "LoggerUploadAll")->trigger();
    EXPECT_EQ(dialog.Shown, 1);
    // An upload begins with the line switch.
    EXPECT_TRUE(Requests("SETUP_BAUDRATE").empty());
    EXPECT_TRUE(DataWindows(*form).empty());
    EXPECT_TRUE(popups.Requests().empty());
    EXPECT_EQ(form->TellurActions.LoggerSession(), nullptr);
}

TEST_F(UploadSelected, EmptyLoggerSaysThereAreNoMeasurements)
{
    StartLogger(WithReadings(0));
    auto form = LoggerForm();
    PopupRecorder popups;
    WhenDialogShows<TdlgUploadSelected> dialog([](TdlgUploadSelected& d) {
        Click(d, "rbAll");
        Click(d, "btnOk");
    });
    Action(*form, "LoggerUploadAll")->trigger();
    ASSERT_EQ(popups.Requests().size(), 1u);
    // An empty logger gives message 10129 and opens no window.
    EXPECT_EQ(popups.Requests()[0].Text, LoadStr(10129));
}

// ---- Connecting, stopping, a silent logger

using LoggerLink = TellurActionTest;

TEST_F(LoggerLink, PortThatCannotBeOpenedIsNamedWithTheSystemsReasonAndNoRetry)
{
    // A regular file opens, but the system rejects the terminal setup on it, which is reported
    // with the ENOTTY text.
    const QString notALine = home.Path("not-a-line");
    QFile file(notALine);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A line that another program holds.
    StartLogger(WithReadings(0));
    // O_NOCTTY keeps the test process from taking the line as its controlling terminal. The
    // exclusive non-blocking flock then makes the third case fail with the EWOULDBLOCK text.
    const int held = ::open(sim_->DevicePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    const struct {
        QString Port;
        const char* Reason;
    } cases[] = {{"/dev/tarvos-no-such-port", "No such file or directory"},
                 {notALine, "Inappropriate ioctl for device"},
                 {LoggerPath(), "Resource temporarily unavailable"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Port.toStdString());
        // Each form is made with only the port under test configured.
        auto form = MakeForm({c.Port});
        PopupRecorder popups;
        Action(*form, "LoggerStop")->trigger();
        ASSERT_EQ(popups.Requests().size(), 1u);
        const sPopupRequest& box = popups.Requests()[0];
        EXPECT_EQ(box.Type, ePopupType::Error);
        EXPECT_EQ(box.Buttons.size(), 1u);
        // The box holds the port-open message naming the port, a line break and the system's error
        // text. It has one button because a failed open offers no retry.
        EXPECT_EQ(box.Text.toStdString(),
                  (TextWithFileName(10049, c.Port) + "\r\n" + c.Reason).toStdString());
        EXPECT_EQ(form->TellurActions.LoggerSession(), nullptr);
    }
    ::close(held);
}

TEST_F(LoggerLink, StopTellsTheUserToStartTheLoggerAgain)
{
    tellursim::SimulatorConfig config = WithReadings(1);
    // The logger starts out running, so Stop has something to stop.
    config.logger.running = true;
    StartLogger(config);
    auto form = LoggerForm();
    PopupRecorder popups;
    Action(*form, "LoggerStop")->trigger();
    EXPECT_FALSE(sim_->State().running);
    ASSERT_EQ(popups.Requests().size(), 1u);
    EXPECT_EQ(popups.Requests()[0].Text, LoadStr(10136));
}

TEST_F(LoggerLink, SilentLoggerTimesOutWithRetryForStopAndAnErrorForAnUpload)
{
    tellursim::SimulatorConfig config = WithReadings(1);
    std::string error;
    // ParseFaultRule fills error when a rule cannot be parsed; only its parsed rule is handed to
    // the simulator.
    config.faults.push_back(*tellursim::ParseFaultRule("*x0=silence", error));
    StartLogger(config);
    auto form = LoggerForm();
    {
        // The recorder answers Cancel to the time-out box, so Stop ends after one offer to retry;
        // the two buttons show that retry was offered.
        PopupRecorder popups({mrCancel});
        Action(*form, "LoggerStop")->trigger();
        ASSERT_EQ(popups.Requests().size(), 1u);
        EXPECT_EQ(popups.Requests()[0].Text, LoadStr(10024));
        EXPECT_EQ(popups.Requests()[0].Buttons.size(), 2u);
    }
    {
        PopupRecorder popups;
        // An upload under the same fault ends in a single error box with string 10026.
        Action(*form, "LoggerUploadNew")->trigger();
        ASSERT_EQ(popups.Requests().size(), 1u);
        EXPECT_EQ(popups.Requests()[0].Text, LoadStr(10026));
    }
    EXPECT_EQ(form->TellurActions.LoggerSession(), nullptr);
}

TEST_F(LoggerLink, EveryLoggerActionWaitsForAPortName)
{
    // The form has no port configured.
    auto form = MakeForm({});
    PopupRecorder popups;
    for (const char* name : {"LoggerStart", "LoggerStatus", "LoggerStop", "LoggerUploadNew", "LoggerUploadAll"}) {
        EXPECT_FALSE(Action(*form, name)->isEnabled()) << name;
        // Calling the upload entry directly while no port is set must still do nothing visible: no
        // box and no session. It is called once per listed action.
        form->TellurActions.UploadLoggerData(true);
    }
    // Stop called directly behaves the same.
    form->TellurActions.LoggerStopExecute();
    EXPECT_TRUE(popups.Requests().empty());
    EXPECT_EQ(form->TellurActions.LoggerSession(), nullptr);
}

TEST_F(LoggerLink, ActionsHaveTheirKeys)
{
    auto form = MakeForm();
    const struct {
        const char* Name;
        const char* Key;
    } actions[] = {{"LoggerStart", "Ctrl+F2"},      {"LoggerStatus", "Ctrl+F5"},    {"LoggerStop", "Ctrl+F3"},       {"LoggerUploadNew", "Ctrl+F7"}, {"LoggerUploadAll", "Ctrl+F8"},
                   {"SettingsTellur", "F9"},         {"SettingsProbe", "F10"}};
    // SettingsProbe stays hidden until the form is activated, and the keys are checked only after
    // that.
    EXPECT_FALSE(Action(*form, "SettingsProbe")->isVisible());
    Activate(*form);
    EXPECT_TRUE(Action(*form, "SettingsProbe")->isVisible());
    for (const auto& action : actions) {
        EXPECT_TRUE(Action(*form, action.Name)->isEnabled()) << action.Name;
        EXPECT_EQ(Action(*form, action.Name)->shortcut().toString(), action.Key) << action.Name;
    }
}

} // namespace

namespace {

// The data windows of an upload from the simulated logger. Set TARVOS_SCREENSHOT to a folder to
// keep the picture (docs/upload-data-windows.png is made this way).
TEST_F(UploadNew, ScreenshotOfTheDataWindowsOfAnUpload)
{
    StartLogger(WithReadings(24));
    auto form = LoggerForm();
    form->show();
    Activate(*form);
    PopupRecorder popups;
    Action(*form, "LoggerUploadNew")->trigger();
    ASSERT_EQ(DataWindows(*form).size(), 2u);
    // The column-width scan runs its later steps when idle.
    QApplication::processEvents();
    // grab renders the form as it would be painted. The picture is written only when the
    // environment variable names a folder; otherwise the test only checks that it is not empty.
    const QImage shot = form->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    const QString folder = qEnvironmentVariable("TARVOS_SCREENSHOT");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(shot.save(folder + "/upload-data-windows.png"));
    }
}

} // namespace

namespace {

// ---- Start (the control panel) and Status

using ControlPanel = TellurActionTest;

TEST_F(ControlPanel, RefreshReadsTheLoggerAgainAndMeasureUploadsTheNewReading)
{
    // One reading, already read: the measurement needs no question about clearing it.
    tellursim::SimulatorConfig config = WithReadings(1);
    config.logger.mark = config.logger.readings.back().time;
    StartLogger(config);
    auto form = LoggerForm();
    PopupRecorder popups;
    std::vector<QString> serials;
    // The first showing clicks Refresh and the second Measure. Each showing records the serial on
    // the panel, which must read the same both times.
    WhenDialogShows<TdlgTellurControl> panel([&](TdlgTellurControl& d) {
        serials.push_back(d.findChild<TGDELabel*>("lblLoggerSerialNo")->Caption());
        d.findChild<QAbstractButton*>(serials.size() == 1 ? "btnRefresh" : "btnERReaderMeasure")->click();
    });
    Action(*form, "LoggerStart")->trigger();

    EXPECT_EQ(panel.Shown, 2);
    EXPECT_EQ(serials, (std::vector<QString>{"57-00042", "57-00042"}));
    // Each showing follows a read-out of its own, and so does the upload.
    EXPECT_EQ(Requests("TYPE").size(), 3u);
    EXPECT_EQ(Requests("START_NOW").size(), 1u);
    // The one measurement is uploaded as new data.
    const std::vector<TMDIChild*> windows = DataWindows(*form);
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0]->Data->MeasurementInfos.size(), 1u);
    ASSERT_EQ(popups.Requests().size(), 1u);
    EXPECT_EQ(popups.Requests()[0].Text, "There are 1 new measurement(s) uploaded from the logger");
    EXPECT_EQ(form->TellurActions.LoggerSession(), nullptr);
}

// A measurement that fails after it cleared the logger is told with what could be read back: here
// the logger goes away at the start, so nothing can.
TEST_F(ControlPanel, AMeasurementThatFailsAfterTheClearIsTold)
{
    tellursim::SimulatorConfig config = WithReadings(1);
    config.logger.mark = config.logger.readings.back().time;
    std::string error;
    // The hang-up is bound to START_NOW, which comes after the clear: CLEAR_ALL was sent once and
    // the simulator holds no readings.
    config.faults.push_back(*tellursim::ParseFaultRule("START_NOW=hangup", error));
    StartLogger(config);
    auto form = LoggerForm();
    // The recorder answers Cancel to the two-button box that the failure raises.
    PopupRecorder popups({mrCancel});
    WhenDialogShows<TdlgTellurControl> panel(
        [](TdlgTellurControl& d) { d.findChild<QAbstractButton*>("btnERReaderMeasure")->click(); });
    Action(*form, "LoggerStart")->trigger();
    EXPECT_EQ(Requests("CLEAR_ALL").size(), 1u);
    EXPECT_TRUE(sim_->State().readings.empty());
    ASSERT_EQ(popups.Requests().size(), 1u);
    const QString told = popups.Requests()[0].Text;
    EXPECT_TRUE(told.startsWith(LoadStr(10018))) << told.toStdString();
    // The text begins with string 10018 and ends with a blank line followed by string 10249.
    EXPECT_TRUE(told.endsWith(QStringLiteral("\r\n\r\n") + LoadStr(10249))) << told.toStdString();
    EXPECT_EQ(popups.Requests()[0].Buttons.size(), 2u);
    EXPECT_TRUE(DataWindows(*form).empty());
    EXPECT_EQ(form->TellurActions.LoggerSession(), nullptr);
}

TEST_F(ControlPanel, ClosedPanelEndsTheActionWithoutAMessage)
{
    StartLogger(WithReadings(2));
    auto form = LoggerForm();
    PopupRecorder popups;
    // Closing the panel with resClose ends Start quietly: no box, no windows and no session.
    WhenDialogShows<TdlgTellurControl> panel([](TdlgTellurControl& d) { d.done(TdlgTellurControl::resClose); });
    Action(*form, "LoggerStart")->trigger();
    EXPECT_EQ(panel.Shown, 1);
    EXPECT_TRUE(popups.Requests().empty());
    EXPECT_TRUE(DataWindows(*form).empty());
    EXPECT_EQ(form->TellurActions.LoggerSession(), nullptr);
}

TEST_F(ControlPanel, BrowseStartsInTheConfiguredProbeFolderMadeWhenMissing)
{
    StartLogger(WithReadings(1));
    auto form = LoggerForm();
    const QString folder = home.Path("site/probes");
    // The probe folder does not exist yet; browsing must create it and start the file dialog
    // there.
    form->Config.PRBFolder = folder;
    std::vector<sFileDialog> asked;
    ScopedFileDialogHandler dialogs([&](const sFileDialog& dialog) {
        asked.push_back(dialog);
        // Returning an empty name acts as a cancelled dialog, so no probe file is opened and
        // LastProbeOpenResult is 0.
        return QString();
    });
    PopupRecorder popups;
    WhenDialogShows<TdlgTellurControl> panel([](TdlgTellurControl& d) {
        d.findChild<QAbstractButton*>("btnProbe2Browse")->click();
        d.done(TdlgTellurControl::resClose);
    });
    Action(*form, "LoggerStart")->trigger();

    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].InitialDir, folder);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(asked[0].Filter, "Harnvik Probe Files (*prb)|*.prb");
    EXPECT_EQ(form->LastProbeOpenResult(), 0);
    EXPECT_TRUE(popups.Requests().empty());
}

TEST_F(ControlPanel, StatusReadsTheLoggerFirstAndShowsItsReportWithoutThePanel)
{
    StartLogger(WithReadings(2));
    auto form = LoggerForm();
    // Printing goes to a PDF inside the test home, so no real printer is involved.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(home.Path("report.pdf"));
    TdlgPrintPreview preview;
    preview.SetLayoutPrinter(&printer);
    TdlgTellurControl& controlPanel = form->LoggerPanelActions.ControlPanel();
    // The report is built from the templates in the source tree.
    controlPanel.TemplateFolder = QStringLiteral(TARVOS_SOURCE_DIR "/resources/template");
    controlPanel.PrintPreview = &preview;
    PopupRecorder popups;
    WhenDialogShows<TdlgTellurControl> panel([](TdlgTellurControl& d) { d.done(TdlgTellurControl::resClose); });
    QString title;
    WhenDialogShows<TdlgPrintPreview> report([&](TdlgPrintPreview& d) {
        title = d.Title;
        EXPECT_NE(d.Viewer, nullptr);
        d.done(mrCancel);
    });
    Action(*form, "LoggerStatus")->trigger();

    // Status reads the logger and shows its report directly: the panel never opens, and the
    // preview is shown once with a title and a viewer.
    EXPECT_EQ(panel.Shown, 0);
    EXPECT_EQ(report.Shown, 1);
    EXPECT_FALSE(title.isEmpty());
    // No warning about another logger.
    EXPECT_TRUE(popups.Requests().empty());
    EXPECT_EQ(form->TellurActions.LoggerSession(), nullptr);
}

} // namespace

namespace {

// An Ostra connection that is open stays out of the progress dialog while a logger action runs,
// also when the logger connection fails.
TEST_F(LoggerLink, OstraConnectionIsDetachedWhileALoggerActionRuns)
{
    StartLogger(WithReadings(2));
    // ostraListener is the progress the Ostra connection must hold before and after the logger
    // action.
    coProgress ostraListener(dlgProgress);
    TModemConnection ostra;
    ostra.AttachProgress(&ostraListener);
    for (const QString& port : {LoggerPath(), QStringLiteral("/dev/tarvos-no-such-port")}) {
        SCOPED_TRACE(port.toStdString());
        auto form = MakeForm({port});
        form->Connection = &ostra;
        std::vector<ciProgress*> duringWaits;
        QTimer watch;
        watch.setInterval(2);
        // Samples the Ostra connection's progress every 2 ms while the progress dialog waits.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (progress_.IsWaiting())
                duringWaits.push_back(ostra.GetProgress());
        });
        watch.start();
        PopupRecorder popups;
        Action(*form, "LoggerStop")->trigger();
        // The form is detached from ostra before the form is destroyed at the end of this pass.
        form->Connection = nullptr;
        // The wait of a port that fails to open may end before anyone looks.
        if (port == LoggerPath()) {
            ASSERT_FALSE(duringWaits.empty());
        }
        // Every sample must be null; with no samples, as may happen for the missing port, the
        // count check holds trivially. Afterwards the original listener must be back.
        EXPECT_EQ(std::count(duringWaits.begin(), duringWaits.end(), nullptr), long(duringWaits.size()));
        EXPECT_EQ(ostra.GetProgress(), &ostraListener);
        EXPECT_EQ(popups.Requests().size(), 1u);
    }
}

} // namespace

namespace {

// A progress dialog whose every wait times out at once, before any report of the worker arrives.
class TimingOutProgress : public TdlgProgress {
public:
    // Counts the wait and reports it as timed out at once, without showing anything.
    int exec() override
    {
        ++Waits;
        return mrAbort;
    }
    int Waits = 0;
};

// A connect that times out while the port is still being opened (a worker that has not finished)
// offers Retry, which waits again with the short time-out; nothing waits without end.
TEST_F(LoggerLink, ConnectThatTimesOutOffersRetryAndEndsBounded)
{
    StartLogger(WithReadings(1));
    auto form = LoggerForm();
    TimingOutProgress timingOut;
    // The global progress dialog is swapped for the timing-out one for this action only and is put
    // back right after it.
    dlgProgress = &timingOut;
    // The answers are Retry, then Cancel, which gives exactly two waits and two boxes.
    PopupRecorder popups({mrRetry, mrCancel});
    Action(*form, "LoggerStop")->trigger();
    dlgProgress = &progress_;

    EXPECT_EQ(timingOut.Waits, 2);
    ASSERT_EQ(popups.Requests().size(), 2u);
    for (const sPopupRequest& box : popups.Requests()) {
        EXPECT_EQ(box.Text, LoadStr(10166));
        EXPECT_EQ(box.Buttons.size(), 2u);
    }
    // The dialog's timeout maximum is left at 20, the short time-out that the retry waits with.
    EXPECT_EQ(timingOut.GetTimeoutMax(), 20);
    // Nothing was asked of the logger.
    EXPECT_TRUE(sim_->RequestTexts().empty());
    EXPECT_EQ(form->TellurActions.LoggerSession(), nullptr);
}

} // namespace
