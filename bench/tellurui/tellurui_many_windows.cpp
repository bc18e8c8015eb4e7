// Four data windows of 1,000,000 readings each (TARVOS_BENCH_READINGS changes that) open in a main
// window, then a fifth opened from the same ACD file through the File menu's action: the time from
// the action to the fifth window's painted grid, and the longest stall of the main window's event
// loop meanwhile (a timer that should fire every millisecond). Then, with the column widths of all
// five still being found, the time until they are all found and the longest stall meanwhile;
// scrolling the fifth grid to its end; closing the five one after another.
//
// Argument 0: the four windows are opened one right after another, as fast as they paint, so their
// column widths are still being found when the fifth opens; 1: the fifth opens only after the four
// have found theirs.
#include "DataWindowBench.h"

#include "tellurui/CHILDWIN.h"
#include "tellurui/DataWindows.h"
#include "tellurui/MeasurementGrid.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kOpenWindows = 4;
constexpr int kTimeoutMs = 600000;

// The longest time between two turns of the event loop, from a timer due every millisecond.
class coStallMonitor : public QObject {
public:
    coStallMonitor()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        connect(&timer_, &QTimer::timeout, this, [this] {
            const qint64 now = clock_.nsecsElapsed();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
        Reset();
        timer_.start();
    }

    void Reset()
    {
        clock_.start();
        last_ = 0;
        longest_ = 0;
    }

    // In milliseconds, including the stall that is going on now.
    double LongestMs() const { return std::max(longest_, clock_.nsecsElapsed() - last_) / 1e6; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

// The main window stand-in: an MDI area in a main window, each data window shown in a sub-window of
// its form's size, as the main window shows them.
class coMdiHost : public ciDataWindowHost {
public:
    coMdiHost()
    {
        main_.resize(1280, 1000);
        main_.setCentralWidget(area_ = new QMdiArea);
        main_.show();
    }

    void ShowDataWindow(std::unique_ptr<TMDIChild> child) override
    {
        const QSize client = child->size();
        Windows.emplace_back(child.get());
        Painted.push_back(new coPaintCounter(child->Grid()->viewport()));
        QMdiSubWindow* window = area_->addSubWindow(child.release());
        window->resize(window->sizeHint() - window->widget()->sizeHint() + client);
        window->show();
    }
    QString ChooseACDFileName(const QString&) override { return {}; }
    int DataWindowCount() const override { return int(area_->subWindowList().size()); }
    void EnableSaveACDAs(bool) override {}

    bool WindowPainted(std::size_t k) const { return k < Painted.size() && Painted[k] && Painted[k]->Paints > 0; }
    bool AllWidthsFound() const
    {
        return std::all_of(Windows.begin(), Windows.end(), [](const QPointer<TMDIChild>& window) {
            return window && window->ColumnWidthScan() && window->ColumnWidthScan()->Finished();
        });
    }

    std::vector<QPointer<TMDIChild>> Windows;
    std::vector<QPointer<coPaintCounter>> Painted;

private:
    QMainWindow main_;
    QMdiArea* area_ = nullptr;
};

// Opens the file as the File menu's action does: from the event loop.
bool OpenFromTheMenu(coDataWindows& windows, coMdiHost& host)
{
    const std::size_t index = host.Windows.size();
    QTimer::singleShot(0, [&windows] { windows.OpenACDFile(BenchAcdFile().Path); });
    return RunEventsUntil([&] { return host.WindowPainted(index); }, kTimeoutMs);
}

void BM_FifthWindow(benchmark::State& state)
{
    if (BenchAcdFile().Path.isEmpty()) {
        state.SkipWithError("the ACD file was not written");
        return;
    }
    for (auto _ : state) {
        coMdiHost host;
        coDataWindows windows(host);
        coStallMonitor monitor;
        for (int k = 0; k < kOpenWindows; ++k) {
            if (!OpenFromTheMenu(windows, host)) {
                state.SkipWithError("a window was not painted");
                return;
            }
        }
        if (state.range(0) == 1 && !RunEventsUntil([&] { return host.AllWidthsFound(); }, kTimeoutMs)) {
            state.SkipWithError("the column widths were not found");
            return;
        }

        QElapsedTimer clock;
        monitor.Reset();
        clock.start();
        if (!OpenFromTheMenu(windows, host)) {
            state.SkipWithError("the fifth window was not painted");
            return;
        }
        const double painted = clock.nsecsElapsed() / 1e9;
        state.SetIterationTime(painted);
        state.counters["open_stall_ms"] = monitor.LongestMs();

        monitor.Reset();
        clock.restart();
        if (!RunEventsUntil([&] { return host.AllWidthsFound(); }, kTimeoutMs)) {
            state.SkipWithError("the column widths were not found");
            return;
        }
        state.counters["widths_s"] = clock.nsecsElapsed() / 1e9;
        state.counters["widths_stall_ms"] = monitor.LongestMs();

        TMeasurementGrid* grid = host.Windows.back()->Grid();
        const int paints = host.Painted.back()->Paints;
        monitor.Reset();
        grid->scrollToBottom();
        RunEventsUntil([&] { return host.Painted.back()->Paints > paints; }, kTimeoutMs);
        state.counters["scroll_stall_ms"] = monitor.LongestMs();

        // Closed one after another, as the user closes them.
        monitor.Reset();
        clock.restart();
        for (const QPointer<TMDIChild>& window : host.Windows) {
            QTimer::singleShot(0, window, [window] { window->parentWidget()->close(); });
            RunEventsUntil([&window] { return window.isNull(); }, kTimeoutMs);
        }
        state.counters["close_s"] = clock.nsecsElapsed() / 1e9;
        state.counters["close_stall_ms"] = monitor.LongestMs();
    }
}
BENCHMARK(BM_FifthWindow)->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunDataWindowBenchmarks(argc, argv);
}
