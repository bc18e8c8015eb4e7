// The control panel's logger buttons and its close question on scripted logger results: which
// operations run with which arguments, which questions are asked, what the panel shows afterwards.
#include "PanelTesting.h"

#include "controls/DUVLabel.h"
#include "data/LocalTime.h"
#include "platform/Strings.h"
#include "tellurui/MeasurementCheck.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

namespace {

using Op = eLoggerOperation;

// The status read after the start returns range 1, interval 6 and overwrite, the same as the form.
// That is why ConfigurationChanged is false at the end.
TEST_F(PanelTest, StartWithUnchangedProbesAsksNothingAndKeepsTheMemory)
{
    Show();
    Child<QComboBox>("cboxRange")->setCurrentIndex(1);
    // The handler is called directly after setCurrentIndex so that the panel takes in the new
    // range.
    panel_.cboxRangeChange();
    Child<QSpinBox>("sedInterval")->setValue(6);
    Child<QRadioButton>("rbOverwrite")->setChecked(true);
    runner_.Then(Op::ReadLoggerStatus, lrDone, [](coTellur& s) {
        s.Busy.LoggerState = 2;
        s.RunTime.Range = 1;
        s.RunTime.Interval = 6;
        s.RunTime.Overwrite = true;
    });
    PopupRecorder popups;
    EXPECT_TRUE(panel_.StartLogger());
    EXPECT_TRUE(popups.Requests().empty());
    // Order: the info read first, then the start, then a status read to show the result.
    EXPECT_EQ(runner_.Operations(), (std::vector<Op>{Op::ReadLoggerInfo, Op::StartLogging, Op::ReadLoggerStatus}));
    const sLoggerOperation start = runner_.Last(Op::StartLogging);
    EXPECT_EQ(start.Range, 1);
    EXPECT_EQ(start.Interval, 6);
    EXPECT_TRUE(start.Overwrite);
    // Unchanged probes keep the stored measurements. A StartTime of 0 is the immediate start, as
    // the clock test below also shows.
    EXPECT_FALSE(start.ClearFirst);
    EXPECT_EQ(start.StartTime, 0);
    EXPECT_FALSE(runner_.Last(Op::ReadLoggerStatus).Flag);
    // The probe set-up went into the connection, and the panel shows the logger's new state.
    EXPECT_EQ(session_.ProbeSet.Probe2.Description, "Pipeline km 14, crossing");
    // The OK button's caption follows the logger's new state.
    EXPECT_EQ(Child<QPushButton>("btnOk")->text(), LoadStr(10034));
    EXPECT_TRUE(Enabled("btnStop"));
    EXPECT_FALSE(panel_.ConfigurationChanged());
}

TEST_F(PanelTest, StartWithAChangedTagAsksAndClearsTheMemory)
{
    const struct {
        int answer;
        bool started;
    } cases[] = {{mrYes, true}, {mrNo, false}};
    for (const auto& c : cases) {
        // Each case reloads and re-shows the panel so that it starts from an unchanged form.
        // Clearing Runs makes Operations list only this case's runs.
        LoadKnownLogger(session_);
        Show();
        // A changed tag alone counts as a changed probe and brings the question.
        Child<QLineEdit>("edProbe1Tag")->setText("T9");
        runner_.Runs.clear();
        PopupRecorder popups({c.answer});
        EXPECT_EQ(panel_.StartLogger(), c.started);
        ASSERT_EQ(popups.Requests().size(), 1u);
        EXPECT_EQ(popups.Requests()[0].Text, LoadStr(10140));
        if (c.started) {
            EXPECT_TRUE(runner_.Last(Op::StartLogging).ClearFirst);
            EXPECT_EQ(session_.ProbeSet.Probe1.TagNo, "T9");
        } else {
            EXPECT_EQ(runner_.Operations(), std::vector<Op>{Op::ReadLoggerInfo});
        }
    }
}

TEST_F(PanelTest, StartTimeAndClockChoices)
{
    // Summer time on 12 April 2024, winter time when the button is pressed (or the other way
    // round): the fixed times are local times of their own dates.
    const struct {
        const char* name;
        const char* clock;  // radio button of the clock row
        bool fixedStart;
        Op operation;
        bool absolute;
    } cases[] = {
        {"immediately, clock unchanged", "rbDontChangeTime", false, Op::StartLogging, false},
        {"fixed start, clock unchanged", "rbDontChangeTime", true, Op::StartLogging, false},
        {"PC clock", "rbSyncPC", false, Op::StartLoggingSetClock, false},
        {"fixed clock and start", "rbFixed", true, Op::StartLoggingSetClock, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadKnownLogger(session_);
        Show();
        runner_.Runs.clear();
        Child<QRadioButton>(c.clock)->setChecked(true);
        // A fixed start takes its value from the date and time pickers; an immediate start sends
        // StartTime 0.
        Child<QRadioButton>(c.fixedStart ? "bFixedTimeStart" : "rbImmediately")->setChecked(true);
        const QDateTime startAt(QDate(2024, 4, 12), QTime(14, 37, 45));
        // Both start pickers get the same date and time. The start sent drops the seconds:
        // 14:37:45 becomes 14:37:00.
        Child<QDateTimeEdit>("dtpDateStart")->setDateTime(startAt);
        Child<QDateTimeEdit>("dtpTimeStart")->setDateTime(startAt);
        const QDateTime clockAt(QDate(2024, 10, 30), QTime(9, 5, 33));
        Child<QDateTimeEdit>("dtpNewDate")->setDateTime(clockAt);
        Child<QDateTimeEdit>("dtpNewTime")->setDateTime(clockAt);
        EXPECT_TRUE(panel_.StartLogger());
        // rbDontChangeTime runs StartLogging, while rbSyncPC and rbFixed run StartLoggingSetClock.
        // Last fails the case if the expected operation did not run.
        const sLoggerOperation start = runner_.Last(c.operation);
        EXPECT_EQ(start.StartTime, c.fixedStart ? MakeLocalTime(2024, 4, 12, 14, 37, 0) : 0);
        if (c.operation == Op::StartLoggingSetClock) {
            EXPECT_EQ(start.ClockIsAbsolute, c.absolute);
            // Only rbFixed sends an absolute clock time, and it keeps its seconds (09:05:33). PC
            // sync sends ClockTime 0.
            EXPECT_EQ(start.ClockTime, c.absolute ? MakeLocalTime(2024, 10, 30, 9, 5, 33) : 0);
        }
    }
    // Each a local time of its own date, whatever the date today: 12:37 UTC in summer time, 08:05:33
    // UTC in winter time.
    EXPECT_EQ(MakeLocalTime(2024, 4, 12, 14, 37, 0), 1712925420);
    EXPECT_EQ(MakeLocalTime(2024, 10, 30, 9, 5, 33), 1730275533);
}

TEST_F(PanelTest, TheNewClockPickersRunUnlessAFixedTimeIsChosen)
{
    Show();
    auto* time = Child<QDateTimeEdit>("dtpNewTime");
    // With the default clock choice the new-time picker is disabled but still runs: each
    // TimerSignal adds one second.
    EXPECT_FALSE(time->isEnabled());
    const QDateTime set(QDate(2024, 3, 5), QTime(10, 0, 0));
    time->setDateTime(set);
    panel_.TimerSignal();
    EXPECT_EQ(time->dateTime(), set.addSecs(1));
    // Choosing rbFixed enables the picker and stops the step, so the second TimerSignal leaves it
    // at 10:00:01.
    Child<QRadioButton>("rbFixed")->setChecked(true);
    EXPECT_TRUE(time->isEnabled());
    panel_.TimerSignal();
    EXPECT_EQ(time->dateTime(), set.addSecs(1));
    Child<QRadioButton>("rbImmediately")->setChecked(false);
    Child<QRadioButton>("bFixedTimeStart")->setChecked(true);
    // Checking the fixed start enables its pickers.
    EXPECT_TRUE(Enabled("dtpDateStart"));
    Child<QRadioButton>("rbImmediately")->setChecked(true);
    // Going back to the immediate start disables both start pickers again.
    EXPECT_FALSE(Enabled("dtpDateStart") || Enabled("dtpTimeStart"));
}

TEST_F(PanelTest, StartOnAnotherLoggerAsksTwiceAndProgramsIt)
{
    Show();
    // The info read reports a different logger, with probe 2 not logged.
    runner_.Then(Op::ReadLoggerInfo, lrDone, [](coTellur& s) {
        ConnectOtherLogger(s);
        s.ProbeGet.Probe2Logged = false;
    });
    PopupRecorder popups({mrYes, mrYes});
    EXPECT_TRUE(panel_.StartLogger());
    ASSERT_EQ(popups.Requests().size(), 2u);
    // The first question names the source and target serial numbers. The second is the same
    // question a changed tag brings.
    EXPECT_TRUE(popups.Requests()[0].Text.contains("configuration from S/N 57-00042 into S/N 57-00777"));
    EXPECT_EQ(popups.Requests()[1].Text, LoadStr(10140));
    EXPECT_TRUE(runner_.Last(Op::StartLogging).ClearFirst);
    // Probe 2 is logged afterwards: the form's set-up, not the other logger's, goes into the
    // session.
    EXPECT_TRUE(session_.ProbeSet.Probe2Logged);
}

// The start may have stopped the logger and cleared it before it failed: the failure is told with
// what the status read that follows found, or that it found nothing. A cancelled start says nothing.
TEST_F(PanelTest, AFailedStartIsFollowedByAStatusReadAndTold)
{
    const struct {
        int started;
        bool timedOut;
        int read;
        const char* told; // empty: nothing
    } cases[] = {
        {lrFailed, false, lrFailed,
         "The logger could not be started:\r\n\r\nline lost\r\n\r\nWhat the logger now holds could not be read."},
        {lrFailed, false, lrDone,
         "The logger could not be started:\r\n\r\nline lost\r\n\r\nThe logger now reads: Stopped, 0 datasets stored."},
        {lrFailed, true, lrDone,
         "The logger could not be started:\r\n\r\nA communication timeout has occured\r\n\r\nThe logger now reads: "
         "Stopped, 0 datasets stored."},
        {lrCancelled, false, lrDone, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told);
        LoadKnownLogger(session_);
        // The state starts at 3. The scripted status read sets it to 0, so the label shows
        // "Stopped" after a read that succeeds and keeps "Measuring" after one that fails.
        session_.Busy.LoggerState = 3;
        Show();
        runner_.Runs.clear();
        // "line lost" appears in the message unless the runner reports a timeout; then the timeout
        // text takes its place.
        runner_.Error = QStringLiteral("line lost");
        runner_.TimedOutAnswer = c.timedOut;
        runner_.Then(Op::StartLogging, c.started);
        runner_.Then(Op::ReadLoggerStatus, c.read, [](coTellur& s) {
            s.Busy.LoggerState = 0;
            s.Status.TotalCount = 0;
        });
        PopupRecorder popups;
        // StartLogger returns true even when the start fails or is cancelled.
        EXPECT_TRUE(panel_.StartLogger());
        // The status read follows every start, including a cancelled one.
        EXPECT_EQ(runner_.Operations(), (std::vector<Op>{Op::ReadLoggerInfo, Op::StartLogging, Op::ReadLoggerStatus}));
        // An empty text marks the cancelled case: no box is expected, and its state label is not
        // checked.
        if (*c.told == 0) {
            EXPECT_TRUE(popups.Requests().empty());
            continue;
        }
        ASSERT_EQ(popups.Requests().size(), 1u);
        EXPECT_EQ(popups.Requests()[0].Type, ePopupType::Error);
        EXPECT_EQ(popups.Requests()[0].Text, QString::fromLatin1(c.told));
        EXPECT_EQ(Caption("lblLoggerState"), c.read == lrDone ? "Stopped" : "Measuring");
    }
}

TEST_F(PanelTest, StopClearAndStatusCheckTheLoggerFirst)
{
    const struct {
        const char* button;
        bool other;
        int answer; // of the clear question; 0: none asked
        std::vector<Op> operations;
    } cases[] = {
        {"btnStop", false, 0, {Op::CheckLogger, Op::StopLogging, Op::CheckLogger}},
        {"btnStop", true, 0, {Op::CheckLogger}},
        {"btnClearMemory", false, mrYes, {Op::CheckLogger, Op::ClearMemory, Op::CheckLogger}},
        {"btnClearMemory", false, mrNo, {Op::CheckLogger}},
        {"btnClearMemory", true, 0, {Op::CheckLogger}},
        {"btnLoggerStatus", false, 0, {Op::CheckLogger}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.other ? " on another logger" : ""));
        LoadKnownLogger(session_);
        session_.Busy.LoggerState = 3;
        Show();
        runner_.Runs.clear();
        // The lambda captures the case by reference. In the other-logger cases the check finds a
        // different logger, and the button stops after the check with one warning and no question.
        runner_.Then(Op::CheckLogger, lrDone, [&](coTellur& s) {
            if (c.other)
                ConnectOtherLogger(s);
        });
        runner_.Then(Op::StopLogging, lrDone, [](coTellur& s) { s.Busy.LoggerState = 0; });
        // The recorder gets an answer only in the cases that expect the clear question.
        PopupRecorder popups(c.answer ? std::vector<int>{c.answer} : std::vector<int>{});
        Click(c.button);
        EXPECT_EQ(runner_.Operations(), c.operations);
        if (c.other) {
            ASSERT_EQ(popups.Requests().size(), 1u);
            EXPECT_EQ(popups.Requests()[0].Type, ePopupType::Warning);
        }
        if (c.answer) {
            EXPECT_EQ(popups.Requests().at(0).Text, LoadStr(10181));
        }
        for (const sLoggerOperation& run : runner_.Runs) {
            if (run.Operation == Op::StopLogging || run.Operation == Op::ClearMemory) {
                EXPECT_TRUE(run.Flag) << "stop at once, clear every measurement";
            }
        }
        // Scripted answers left unused in this case, such as the stop answer, are dropped so that
        // they cannot answer an operation in the next case.
        runner_.Script.clear();
    }
}

TEST_F(PanelTest, StopShowsTheStoppedLogger)
{
    session_.Busy.LoggerState = 3;
    Show();
    runner_.Then(Op::StopLogging, lrDone, [](coTellur& s) { s.Busy.LoggerState = 0; });
    Click("btnStop");
    EXPECT_EQ(Caption("lblLoggerState"), "Stopped");
    // After the stop, Stop is disabled and the OK button reads "Start".
    EXPECT_FALSE(Enabled("btnStop"));
    EXPECT_EQ(Child<QPushButton>("btnOk")->text(), "Start");
}

TEST_F(PanelTest, MeasureAsksOnlyWithTwoOrMoreStoredMeasurements)
{
    const struct {
        int stored;
        int answer;
        int result;
    } cases[] = {{1, 0, TdlgTellurControl::resMeasure}, {2, mrYes, TdlgTellurControl::resMeasure}, {2, mrNo, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        LoadKnownLogger(session_);
        session_.Status.TotalCount = c.stored;
        Show();
        // The result is reset so that only this case's outcome shows.
        panel_.setResult(0);
        // Probe 1 is emptied so the test can see the form's probe copied back into the session.
        // Its serial "P-1001" returns only when the measurement goes ahead.
        session_.ProbeSet.Probe1 = rsProbe{};
        PopupRecorder popups(c.answer ? std::vector<int>{c.answer} : std::vector<int>{});
        Click("btnERReaderMeasure");
        ASSERT_EQ(popups.Requests().size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(popups.Requests()[0].Text, LoadStr(10210));
        }
        EXPECT_EQ(panel_.result(), c.result);
        EXPECT_EQ(session_.ProbeSet.Probe1.SerialNo, c.result ? "P-1001" : "");
        // Measure runs no logger operation itself; it only sets the panel's result.
        EXPECT_TRUE(runner_.Runs.empty());
    }
}

TEST_F(PanelTest, CloseQuestion)
{
    const struct {
        const char* name;
        bool changeInterval;
        int result;  // the closing asked for
        int answer;  // 0: no question
        bool closes;
        bool starts;
    } cases[] = {
        {"unchanged", false, TdlgTellurControl::resClose, 0, true, false},
        {"interval changed, Yes", true, TdlgTellurControl::resClose, mrYes, true, true},
        {"interval changed, No", true, TdlgTellurControl::resClose, mrNo, true, false},
        {"interval changed, Cancel", true, TdlgTellurControl::resClose, mrCancel, false, false},
        {"refresh with changes", true, TdlgTellurControl::resRefresh, 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadKnownLogger(session_);
        Show();
        panel_.setResult(0);
        runner_.Runs.clear();
        if (c.changeInterval)
            Child<QSpinBox>("sedInterval")->setValue(30);
        PopupRecorder popups(c.answer ? std::vector<int>{c.answer} : std::vector<int>{});
        // done goes through the close question. A refused close leaves the result at 0.
        panel_.done(c.result);
        // A refresh is never asked about, even with a changed interval, and it closes at once.
        ASSERT_EQ(popups.Requests().size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(popups.Requests()[0].Text, LoadStr(10223));
        }
        EXPECT_EQ(panel_.result(), c.closes ? c.result : 0);
        if (c.starts) {
            // Yes starts the logger with the changed interval of 30.
            EXPECT_EQ(runner_.Last(Op::StartLogging).Interval, 30);
        } else {
            EXPECT_TRUE(runner_.Runs.empty());
        }
    }
}

TEST_F(PanelTest, YesToTheCloseQuestionWithARefusedStartKeepsThePanelOpen)
{
    Show();
    panel_.setResult(0);
    Child<QLineEdit>("edProbe1Tag")->setText("T2");
    // The start that Yes leads to fails at the info read, so the panel does not close and the
    // result stays 0.
    runner_.Then(Op::ReadLoggerInfo, lrFailed);
    PopupRecorder popups({mrYes});
    panel_.done(TdlgTellurControl::resClose);
    EXPECT_EQ(panel_.result(), 0);
}

TEST_F(PanelTest, CheckOpensTheMeasurementCheckOnTheFormsSetup)
{
    Show();
    Child<QLineEdit>("edProbe2Tag")->setText("T7");
    TdlgMeasurementCheck* check = panel_.MeasurementCheck();
    bool probesChanged = false;
    // This lambda runs inside the check dialog's modal loop. It records ProbesChanged and then
    // queues done(2), so the check's loop ends after the runner returns.
    runner_.Then(Op::StartMeasurementCheck, lrDone, [&](coTellur&) {
        probesChanged = check->ProbesChanged;
        QTimer::singleShot(0, check, [check] { check->done(2); });
    });
    // The logger check after the dialog closes reads one dataset, and the panel's label shows it.
    runner_.Then(Op::CheckLogger, lrDone, [](coTellur& s) { s.Status.TotalCount = 1; });
    PopupRecorder popups({mrYes});
    Click("btnCheck");
    // The info read comes first, so the form's set-up is compared with the logger before the check
    // runs.
    EXPECT_EQ(runner_.Operations(), (std::vector<Op>{Op::ReadLoggerInfo, Op::StartMeasurementCheck, Op::CheckLogger}));
    EXPECT_TRUE(probesChanged);
    // With a changed tag the check starts with its flag set, unlike the check a plain FormShow
    // starts.
    EXPECT_TRUE(runner_.Last(Op::StartMeasurementCheck).Flag);
    EXPECT_EQ(check->Session, &session_);
    // The form's tag reaches the session before the check runs.
    EXPECT_EQ(session_.ProbeSet.Probe2.TagNo, "T7");
    EXPECT_EQ(Caption("lblLoggerDatasets"), "1");
}

TEST_F(PanelTest, ReadMarkerSetsTheMarkAndShowsTheLoggersMark)
{
    Show();
    const QDateTime mark(QDate(2024, 3, 4), QTime(8, 15, 40));
    Child<QDateTimeEdit>("dtpMarkDate")->setDateTime(mark);
    Child<QDateTimeEdit>("dtpMarkTime")->setDateTime(mark);
    runner_.Then(Op::SetReadMark, lrDone, [](coTellur& s) { s.Mark.MarkTime = 1709536500; }); // 08:15 CET
    panel_.btnMarkClick();
    // The mark sent drops the seconds: 08:15:40 becomes 08:15:00.
    EXPECT_EQ(session_.Read.MarkTime, MakeLocalTime(2024, 3, 4, 8, 15, 0));
    EXPECT_EQ(runner_.Operations(), (std::vector<Op>{Op::SetReadMark, Op::CheckLogger}));
    // After the mark, the pickers show the logger's mark as read back, 08:15:00.
    EXPECT_EQ(Child<QDateTimeEdit>("dtpMarkTime")->dateTime(), QDateTime(QDate(2024, 3, 4), QTime(8, 15, 0)));

    // A failed mark leaves the pickers as they are.
    runner_.Then(Op::SetReadMark, lrFailed);
    // The picker is set back to 08:15:40, so the next check shows that a failed mark does not
    // touch the seconds.
    Child<QDateTimeEdit>("dtpMarkTime")->setDateTime(mark);
    panel_.btnMarkClick();
    EXPECT_EQ(Child<QDateTimeEdit>("dtpMarkTime")->dateTime(), mark);
}

} // namespace
