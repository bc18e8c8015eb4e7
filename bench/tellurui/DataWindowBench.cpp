/*
 * Builds one large ACD file from a fixture's readings and offers Qt helpers for the benchmarks: an
 * event filter that counts paints, a loop that waits on a condition, and a main that sets the
 * offscreen platform and localization around the benchmark run.
 */
#include "DataWindowBench.h"

#include "data/Localization.h"
#include "data/Logger.h"
#include "platform/Languages.h"
#include "platform/LocaleRegistry.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <memory>

int BenchReadingCount()
{
    const char* text = std::getenv("TARVOS_BENCH_READINGS");
    const int count = text ? std::atoi(text) : 0;
    // Unset, unparsable, zero or negative values fall back to 1,000,000.
    return count > 0 ? count : 1000000;
}

coBenchAcdFile::coBenchAcdFile()
{
    coTellurACDFile sample;
    coTellurACDFile data;
    // An unreadable or empty fixture leaves Path empty, which the benchmarks check before running.
    if (!sample.Read(TARVOS_FIXTURES "/acd/mixed-readings.acd") || sample.Measurements.empty())
        return;
    data.Logger = sample.Logger;
    data.Probe = sample.Probe;
    const int readings = BenchReadingCount();
    for (int k = 0; k < readings; ++k) {
        // The fixture's readings repeat in order, by index modulo their count, each given a new
        // time ten minutes after the last.
        const std::size_t from = static_cast<std::size_t>(k) % sample.Measurements.size();
        rsMeasurementInfo info = sample.MeasurementInfos[from];
        info.Time = 1236211200 + 600 * static_cast<std::time_t>(k);
        data.Append(sample.Measurements[from], info);
    }
    Path = folder_.filePath(QStringLiteral("readings.acd"));
    if (!data.Write(Path.toUtf8().constData()))
        Path.clear();
}

const coBenchAcdFile& BenchAcdFile()
{
    static const coBenchAcdFile file;
    return file;
}

coPaintCounter::coPaintCounter(QWidget* widget)
    : QObject(widget)
{
    widget->installEventFilter(this);
}

bool coPaintCounter::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::Paint)
        ++Paints;
    // Returning false lets the paint still reach the widget.
    return false;
}

bool RunEventsUntil(const std::function<bool()>& done, int timeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer test;
    test.setTimerType(Qt::PreciseTimer);
    test.setInterval(1);
    QObject::connect(&test, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    // The single shot ends the loop at the timeout; the final done() decides the result either
    // way.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    test.start();
    loop.exec();
    return done();
}

int RunDataWindowBenchmarks(int argc, char** argv)
{
    // The last argument 0 keeps a platform already set in the environment.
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
