// Shared pieces of the control panel tests: a runner that answers logger operations from a script,
// a connection object that holds what a known logger reported, and a panel shown on it.
#pragma once

#include "controls/Popupmsg.h"
#include "data/Support.h"
#include "tellur/Tellur.h"
#include "tellurui/LoggerRunner.h"
#include "tellurui/TellurControl.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <vector>

inline void PrintTo(eLoggerOperation operation, std::ostream* out)
{
    static const char* const names[] = {"ReadLoggerStatus", "ReadLoggerInfo", "CheckLogger", "StartLogging",
                                        "StartLoggingSetClock", "StopLogging", "ClearMemory", "SendRunTime",
                                        "SetReadMark", "StartMeasurementCheck"};
    *out << names[static_cast<int>(operation)];
}

// Answers each operation with the next scripted step for its kind (none left: done, nothing
// changed) and records every operation it was asked to run.
class coScriptedRunner : public ciLoggerRunner {
public:
    struct sStep {
        int Result = lrDone;
        // What the logger's answer leaves in the connection object.
        std::function<void(coTellur&)> Effect;
    };

    int Run(coTellur& session, const sLoggerOperation& operation) override
    {
        Runs.push_back(operation);
        std::deque<sStep>& steps = Script[operation.Operation];
        if (steps.empty())
            return lrDone;
        const sStep step = steps.front();
        steps.pop_front();
        if (step.Effect)
            step.Effect(session);
        return step.Result;
    }
    bool TimedOut() const override { return TimedOutAnswer; }
    QString ErrorText(coTellur&) const override { return Error; }

    // Adds one step for operation.
    void Then(eLoggerOperation operation, int result, std::function<void(coTellur&)> effect = {})
    {
        Script[operation].push_back({result, std::move(effect)});
    }
    std::vector<eLoggerOperation> Operations() const
    {
        std::vector<eLoggerOperation> kinds;
        for (const sLoggerOperation& run : Runs)
            kinds.push_back(run.Operation);
        return kinds;
    }
    // The last run of operation; fails the test when there was none.
    sLoggerOperation Last(eLoggerOperation operation) const
    {
        for (auto run = Runs.rbegin(); run != Runs.rend(); ++run) {
            if (run->Operation == operation)
                return *run;
        }
        ADD_FAILURE() << "operation never ran";
        return {};
    }

    std::map<eLoggerOperation, std::deque<sStep>> Script;
    std::vector<sLoggerOperation> Runs;
    bool TimedOutAnswer = false;
    QString Error;
};

// A named child of a dialog; fails the test when there is none.
template <typename T>
T* ChildOf(const QObject& parent, const char* name)
{
    T* child = parent.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}
// The caption of a drawn label of a dialog.
QString CaptionOf(const QObject& parent, const char* label);

// The two probes of the known logger.
rsProbe KnownProbe(int number);
// What a full read-out of the known logger leaves in a connection object: "TEL-57 /500" S/N
// 57-00042, firmware 4.3.0, stopped, 5 readings (2 new), 12.6 V, both probes logged, 15 minutes,
// stop logging when full, clock 140 s behind, a last reading of both probes.
void LoadKnownLogger(coTellur& session);
// The connection object now answers for another logger (S/N 57-00777, type "TEL-57").
void ConnectOtherLogger(coTellur& session);

class PanelTest : public testing::Test {
protected:
    PanelTest();

    // The panel shown on the known logger (FormShow without the modal loop).
    void Show();

    template <typename T>
    T* Child(const char* name) const
    {
        return ChildOf<T>(panel_, name);
    }
    QString Caption(const char* label) const { return CaptionOf(panel_, label); }
    bool Enabled(const char* widget) const;
    void Click(const char* button);

    // The buttons that check the probe set-up before anything is sent (Start, Check, Measure), and
    // the action each click runs.
    struct sCheckingButton {
        const char* Name;
        void (TdlgTellurControl::*Action)();
    };
    static const sCheckingButton kCheckingButtons[3];
    // How a checking button is pressed: its click, or its action run as the click runs it (a button
    // that stays enabled in some states).
    enum class ePress { Click, Action };
    // For each checking button: the known logger shown, then prepare(), then the button pressed:
    // one error box with message, no operation run, the panel still open; then afterwards() for what
    // the case expects besides.
    void ExpectEachCheckingButtonRefuses(ePress press, const std::function<void()>& prepare, const QString& message,
                                         const std::function<void()>& afterwards = {});

    // A box that no test expects fails the test rather than waiting for a user.
    ScopedPopupHandler noDialogs_{[](const sPopupRequest& request) {
        ADD_FAILURE() << "unexpected message box: " << request.Text.toStdString();
        return int(mrCancel);
    }};
    ScopedTimeZone timeZone_{"CET-1CEST,M3.5.0,M10.5.0/3"};
    ScopedAppLocalization localization_{1033};
    coTellur session_;
    coScriptedRunner runner_;
    TdlgTellurControl panel_;
};
