// Shared pieces of the data window benchmarks: the generated ACD file, the start of the program's
// services, and waiting for a grid to be painted. They run on Qt's offscreen platform.
#pragma once

#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <functional>

class QWidget;

// The readings of each generated file: 1,000,000, or TARVOS_BENCH_READINGS.
int BenchReadingCount();

// An ACD file of BenchReadingCount() readings: the readings of a fixture (normal, weak supply,
// overloads, faults, no value, no time) over and over, one every ten minutes. Path is empty when
// the file could not be written.
class coBenchAcdFile {
public:
    coBenchAcdFile();
    QString Path;

private:
    QTemporaryDir folder_;
};

// The one generated file of a benchmark program.
const coBenchAcdFile& BenchAcdFile();

// Counts the paints of a widget while it lives.
class coPaintCounter : public QObject {
public:
    explicit coPaintCounter(QWidget* widget);
    int Paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Runs the event loop until done() holds or timeoutMs passed; done() is tested every millisecond.
// True when done() held.
bool RunEventsUntil(const std::function<bool()>& done, int timeoutMs);

// A benchmark program's main: Qt's offscreen platform, the program's services as Tarvos starts
// them (English, United States), and the registered benchmarks.
int RunDataWindowBenchmarks(int argc, char** argv);
