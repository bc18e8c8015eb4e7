/*
 * Builds the state of one known logger into a connection object and drives the control panel on it
 * for the panel tests. LoadKnownLogger fills the version, status, probe, run-time, clock, mark and
 * last-reading fields. The PanelTest constructor loads it before handing the session and the
 * scripted runner to the panel. ExpectEachCheckingButtonRefuses reloads that state before each
 * checking button, so what one button's case changed does not carry into the next.
 */
#include "PanelTesting.h"

#include "controls/DUVLabel.h"

#include <QPushButton>

rsProbe KnownProbe(int number)
{
    // Number 1 gives the first probe's texts and certificate value; any other number gives the
    // second's.
    rsProbe probe;
    probe.Number = number;
    probe.SerialNo = number == 1 ? "P-1001" : "P-1002";
    probe.ProbeType = "ER";
    probe.TagNo = number == 1 ? "T1" : "T2";
    probe.Description = number == 1 ? "North wall" : "Pipeline km 14, crossing";
    probe.Area = 10;
    probe.InitialThickness = 250;
    probe.CertRr = number == 1 ? 251.2345 : 1.5;
    probe.CertRc = 252.25;
    return probe;
}

void LoadKnownLogger(coTellur& session)
{
    session.Busy.LoggerState = 0;
    session.Version.Logger.LoggerType = "TEL-57 /500";
    session.Version.Logger.SerialNo = "57-00042";
    session.Version.Logger.Firmware = "SW VERSION 4.3.0 (2010)";
    // This matches the "/500" in the type (500 / 1000), and the firmware number is what
    // FirmwareNumberOf makes of "4.3.0".
    session.Version.Logger.MaxResistance = 0.5;
    session.Version.FirmwareNumber = 4003000;
    session.Status.TotalCount = 5;
    session.Status.NewCount = 2;
    // Free and total count add up to 15995 + 5 = 16000.
    session.Status.FreeCount = 15995;
    session.Status.SupplyVoltage = 12.6;
    session.ProbeGet.Probe1 = KnownProbe(1);
    session.ProbeGet.Probe2 = KnownProbe(2);
    session.ProbeGet.Probe1Logged = true;
    session.ProbeGet.Probe2Logged = true;
    session.RunTime.Range = 0;
    session.RunTime.Interval = 15;
    session.RunTime.Overwrite = false;
    session.Clock.Offset = 140;
    session.Mark.MarkTime = 1709249400; // 2024-03-01 00:30 CET
    rsProbeMeasurement m;
    m.Uac = 0.52;
    m.Iac = 1.25;
    m.Rr = 0.2512;
    m.Rc = 0.2522;
    m.Idc = 0.012;
    m.Edc = -0.65;
    session.Read.LastValues[0] = m;
    session.Read.LastValues[1] = m;
    // The probes are assigned above first because the derived values are completed from each
    // probe's set-up and the 0.5 limit; the same raw reading is completed once per probe.
    ComputeDerivedValues(session.Read.LastValues[0], session.ProbeGet.Probe1, 0.5);
    ComputeDerivedValues(session.Read.LastValues[1], session.ProbeGet.Probe2, 0.5);
    // This is 900 s after the mark, one logging interval of 15 minutes.
    session.Read.LastInfo.Time = 1709250300; // 2024-03-01 00:45 CET
    session.Read.LastInfo.Power = 12.5;
    session.Read.LastInfo.Status = 0;
}

void ConnectOtherLogger(coTellur& session)
{
    // Only the identity changes; the counts, probes and readings stay those of the known logger.
    session.Version.Logger.SerialNo = "57-00777";
    session.Version.Logger.LoggerType = "TEL-57";
}

PanelTest::PanelTest()
{
    // The session is filled before the panel is pointed at it and given the runner.
    LoadKnownLogger(session_);
    panel_.Session = &session_;
    panel_.SetRunner(&runner_);
}

void PanelTest::Show()
{
    panel_.FormShow();
}

QString CaptionOf(const QObject& parent, const char* label)
{
    TGDELabel* shown = ChildOf<TGDELabel>(parent, label);
    // Returns an empty text when the label is missing; ChildOf has already failed the test.
    return shown ? shown->Caption() : QString();
}

bool PanelTest::Enabled(const char* widget) const
{
    QWidget* shown = Child<QWidget>(widget);
    // Also false for a missing widget.
    return shown && shown->isEnabled();
}

void PanelTest::Click(const char* button)
{
    if (QPushButton* pushed = Child<QPushButton>(button))
        pushed->click();
}

const PanelTest::sCheckingButton PanelTest::kCheckingButtons[3] = {
    {"btnOk", &TdlgTellurControl::btnOkClick},
    {"btnCheck", &TdlgTellurControl::btnCheckClick},
    {"btnERReaderMeasure", &TdlgTellurControl::btnERReaderMeasureClick},
};

void PanelTest::ExpectEachCheckingButtonRefuses(ePress press, const std::function<void()>& prepare,
                                                const QString& message, const std::function<void()>& afterwards)
{
    for (const sCheckingButton& button : kCheckingButtons) {
        SCOPED_TRACE(button.Name);
        LoadKnownLogger(session_);
        Show();
        prepare();
        // Cleared after Show and prepare, so only operations started by the press are counted.
        runner_.Runs.clear();
        // Created after prepare, so only boxes raised by the press are recorded.
        PopupRecorder popups;
        if (press == ePress::Click)
            Click(button.Name);
        else
            (panel_.*button.Action)();
        // A fatal assertion returns from the whole method, so the remaining buttons are not tried.
        ASSERT_EQ(popups.Requests().size(), 1u);
        EXPECT_EQ(popups.Requests()[0].Type, ePopupType::Error);
        EXPECT_EQ(popups.Requests()[0].Text, message);
        EXPECT_TRUE(runner_.Runs.empty());
        // The dialog's result stays 0 after the refusal.
        EXPECT_EQ(panel_.result(), 0);
        if (afterwards)
            afterwards();
    }
}
