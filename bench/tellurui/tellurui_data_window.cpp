// Opening an ACD file of 1,000,000 readings (TARVOS_BENCH_READINGS changes that) into a data window,
// from the File menu's action (the command line's open is the same) up to the first painted grid and
// on to a grid scrolled to its last reading, and the scan that sets the widths of the columns
// afterwards. Runs on Qt's offscreen platform.
#include "data/Localization.h"
#include "data/Logger.h"
#include "platform/Languages.h"
#include "platform/LocaleRegistry.h"
#include "tellurui/CHILDWIN.h"
#include "tellurui/DataWindows.h"
#include "tellurui/MeasurementGrid.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTemporaryDir>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

int ReadingCount()
{
    const char* text = std::getenv("TARVOS_BENCH_READINGS");
    const int count = text ? std::atoi(text) : 0;
    return count > 0 ? count : 1000000;
}

const int kReadings = ReadingCount();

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

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    int Paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++Paints;
        return false;
    }
};

// The generated file: the readings of a fixture (normal, weak supply, overloads, faults, no value,
// no time) over and over, one every ten minutes.
class AcdFile {
public:
    AcdFile()
    {
        coTellurACDFile sample;
        coTellurACDFile data;
        if (!sample.Read(TARVOS_FIXTURES "/acd/mixed-readings.acd") || sample.Measurements.empty())
            return;
        data.Logger = sample.Logger;
        data.Probe = sample.Probe;
        for (int k = 0; k < kReadings; ++k) {
            const std::size_t from = static_cast<std::size_t>(k) % sample.Measurements.size();
            rsMeasurementInfo info = sample.MeasurementInfos[from];
            info.Time = 1236211200 + 600 * static_cast<std::time_t>(k);
            data.Append(sample.Measurements[from], info);
        }
        Path = folder_.filePath(QStringLiteral("readings.acd"));
        if (!data.Write(Path.toUtf8().constData()))
            Path.clear();
    }

    QString Path;

private:
    QTemporaryDir folder_;
};

const AcdFile& TheFile()
{
    static const AcdFile file;
    return file;
}

// Runs action, then the event loop until the grid of the host's window has been painted.
bool PaintedAfter(BenchHost& host, const std::function<void()>& action)
{
    if (!host.Window)
        return false;
    PaintCounter counter;
    host.Window->Grid()->viewport()->installEventFilter(&counter);
    action();
    for (int round = 0; round < 10000 && counter.Paints == 0; ++round)
        QApplication::processEvents();
    host.Window->Grid()->viewport()->removeEventFilter(&counter);
    return counter.Paints > 0 && host.Window->Grid()->model()->rowCount() == kReadings;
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
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    MemoryLocaleRegistry registry;
    InitAppLocalization(std::make_unique<AppLocalization>(SystemLanguages(), &registry,
                                                          QStringLiteral("/nonexistent/tarvos/Tarvos"), 1033));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ExitAppLocalization();
    return 0;
}
