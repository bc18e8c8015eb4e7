// Shared pieces of the logger action tests: a main window whose logger port is a simulated logger
// (tellur-sim on a pseudo-terminal), the real progress dialog whose time-out ticks run only while
// the logger stays silent, and ways to act on the dialogs the actions show.
#pragma once

#include "MainFormTesting.h"
#include "support/SilenceTicks.h"

#include "controls/Progress.h"
#include "data/Support.h"
#include "tellur-sim/Readings.h"
#include "tellur-sim/Simulator.h"
#include "tellurui/CHILDWIN.h"

#include <QApplication>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Runs act on each modal dialog of type Dialog that comes up while the object lives; a dialog that
// act leaves open is closed with result 0 and the test fails.
template <class Dialog>
class WhenDialogShows {
public:
    explicit WhenDialogShows(std::function<void(Dialog&)> act) : act_(std::move(act))
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            ++Shown;
            act_(*dialog);
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the dialog stayed open";
                dialog->done(0);
            }
        });
        timer_.start();
    }

    int Shown = 0;

private:
    std::function<void(Dialog&)> act_;
    QTimer timer_;
};

class TellurActionTest : public MainFormTest {
protected:
    TellurActionTest()
    {
        progress_.SetTickSource(std::make_unique<SilenceTicks>([this] { return FaultsOf(sim_); }));
        dlgProgress = &progress_;
    }
    ~TellurActionTest() override { dlgProgress = nullptr; }

    // A logger holding count readings of both probes, 15 minutes apart from 1 March 2024 00:00
    // UTC, its read mark before the first.
    static tellursim::SimulatorConfig WithReadings(int count, std::array<bool, 2> logged = {true, true})
    {
        tellursim::SimulatorConfig config;
        tellursim::GeneratorOptions options;
        options.count = count;
        options.probes = logged;
        options.firstTime = UtcTime(2024, 3, 1, 0, 0);
        const std::vector<tellursim::Reading> readings = tellursim::GenerateReadings(options, config.logger.probes);
        config.logger.readings.assign(readings.begin(), readings.end());
        config.logger.logged = logged;
        return config;
    }

    void StartLogger(tellursim::SimulatorConfig config)
    {
        sim_ = std::make_unique<tellursim::Simulator>(std::move(config));
        std::string error;
        ASSERT_TRUE(sim_->Start(error)) << error;
    }
    QString LoggerPath() const { return QString::fromStdString(sim_->DevicePath()); }

    // The main window with the simulated logger as its logger port, uploads at 9600 baud.
    std::unique_ptr<TMainForm> LoggerForm()
    {
        auto form = MakeForm({LoggerPath()});
        form->Config.LoggerMaxBaudRate = 9600;
        return form;
    }

    static std::vector<TMDIChild*> DataWindows(TMainForm& form)
    {
        std::vector<TMDIChild*> windows;
        for (QMdiSubWindow* window : Area(form)->subWindowList()) {
            if (auto* child = qobject_cast<TMDIChild*>(window->widget()))
                windows.push_back(child);
        }
        return windows;
    }

    // The requests the logger was sent that begin with prefix.
    std::vector<std::string> Requests(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& text : sim_->RequestTexts()) {
            if (text.rfind(prefix, 0) == 0)
                found.push_back(text);
        }
        return found;
    }

    ScopedTimeZone timeZone_{"UTC0"};
    ScopedAppLocalization localization_{1033};
    TdlgProgress progress_;
    std::unique_ptr<tellursim::Simulator> sim_;
};
