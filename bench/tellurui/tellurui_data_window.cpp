// Opening an ACD file of 1,000,000 readings (TARVOS_BENCH_READINGS changes that) into a data window,
// from the File menu's action (the command line's open is the same) up to the first painted grid and
// on to a grid scrolled to its last reading, and the scan that sets the widths of the columns
// afterwards. Runs on Qt's offscreen platform.
#include "DataWindowBench.h"

#include "data/Logger.h"
#include "tellurui/CHILDWIN.h"
#include "tellurui/DataWindows.h"
#include "tellurui/MeasurementGrid.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPointer>

#include <functional>
#include <memory>

namespace {

const int kReadings = BenchReadingCount();

// A main window stand-in: shows each data window as a window of its own.
class BenchHost : public ciDataWindowHost {
public:
    void ShowDataWindow(std::unique_ptr<TMDIChild> child) override
    {
        child->resize(900, 600);
        child->show();
        Window = child.release();
    }
    QString ChooseACDFileName(const QString&) override { return {}; }
    int DataWindowCount() const override { return Window ? 1 : 0; }
    void EnableSaveACDAs(bool) override {}

    QPointer<TMDIChild> Window;
};

const coBenchAcdFile& TheFile()
{
    return BenchAcdFile();
}

// Runs action, then the event loop until the grid of the host's window has been painted.
bool PaintedAfter(BenchHost& host, const std::function<void()>& action)
{
    if (!host.Window)
        return false;
    QPointer<coPaintCounter> counter = new coPaintCounter(host.Window->Grid()->viewport());
    action();
    for (int round = 0; round < 10000 && counter->Paints == 0; ++round)
        QApplication::processEvents();
    const bool painted = counter->Paints > 0 && host.Window->Grid()->model()->rowCount() == kReadings;
    delete counter.data();
    return painted;
}

bool WaitUntilPainted(BenchHost& host)
{
    return PaintedAfter(host, [] {});
}

// Opens the file into a window as the File menu's action does, up to the painted grid.
bool OpenUntilPainted(BenchHost& host, coDataWindows& windows)
{
    windows.OpenACDFile(TheFile().Path);
    return WaitUntilPainted(host);
}

void CloseWindow(BenchHost& host)
{
    delete host.Window.data();
}

// Argument 0: up to the first painted grid; 1: on to the grid scrolled to the last reading.
void BM_OpenAcd(benchmark::State& state)
{
    if (TheFile().Path.isEmpty()) {
        state.SkipWithError("the ACD file was not written");
        return;
    }
    BenchHost host;
    coDataWindows windows(host);
    for (auto _ : state) {
        bool painted = OpenUntilPainted(host, windows);
        if (painted && state.range(0) == 1)
            painted = PaintedAfter(host, [&host] { host.Window->Grid()->scrollToBottom(); });
        if (!painted)
            state.SkipWithError("the grid was not painted");
        state.PauseTiming();
        CloseWindow(host);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kReadings);
}
BENCHMARK(BM_OpenAcd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The window's own share: a data set already read, up to the painted grid.
void BM_DataWindowOfAReadDataSet(benchmark::State& state)
{
    coTellurACDFile read;
    if (!read.Read(TheFile().Path.toUtf8().constData())) {
        state.SkipWithError("the ACD file was not read");
        return;
    }
    BenchHost host;
    coDataWindows windows(host);
    for (auto _ : state) {
        state.PauseTiming();
        auto data = std::make_unique<coTellurACDFile>(read);
        state.ResumeTiming();
        windows.CreateDataWindow(QStringLiteral("readings.acd"), std::move(data));
        if (!WaitUntilPainted(host))
            state.SkipWithError("the grid was not painted");
        state.PauseTiming();
        CloseWindow(host);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kReadings);
}
BENCHMARK(BM_DataWindowOfAReadDataSet)->Unit(benchmark::kMillisecond);

void BM_ColumnWidthsOfAllReadings(benchmark::State& state)
{
    BenchHost host;
    coDataWindows windows(host);
    for (auto _ : state) {
        state.PauseTiming();
        if (!OpenUntilPainted(host, windows))
            state.SkipWithError("the grid was not painted");
        state.ResumeTiming();
        host.Window->ColumnWidthScan()->Finish();
        state.PauseTiming();
        CloseWindow(host);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kReadings);
}
BENCHMARK(BM_ColumnWidthsOfAllReadings)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunDataWindowBenchmarks(argc, argv);
}
