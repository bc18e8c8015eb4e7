// An upload of 4,000 readings at 115200 baud through the connection object, from the simulated
// logger pacing its bytes at the real line rate. The time from the operation's call to the end of
// its list is set against the wire time of every byte of the list (bytes x 10 / baud at the rate
// each travelled at); "our_share" is what the program adds to the wire time, the switch's two
// one-second pauses included.
#include "tellur/Tellur.h"

#include "support/ListenerRecorder.h"
#include "tellur-sim/Readings.h"
#include "tellur-sim/Simulator.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

using namespace tellursim;

constexpr int kReadings = 4000;
constexpr int kUploadRate = 115200;

// Runs an operation and delivers the worker's listener calls until its list has ended; false
// when it did not complete.
template <typename Operation>
bool Run(coTellur& tellur, coListenerRecorder& listener, Operation operation)
{
    listener.Clear();
    operation();
    const ciProgress::ListToken awaited = tellur.PostedList();
    if (awaited == 0)
        return false;
    tellur.Dispatcher().runUntil([&] { return listener.Ended(awaited); });
    return listener.Has("ListCompleted") && !listener.Has("ListFailed") && !listener.Has("ListCancelled");
}

double WireSeconds(size_t bytes, int baud)
{
    return static_cast<double>(bytes) * 10.0 / baud;
}

void BM_Upload4000At115200(benchmark::State& state)
{
    SimulatorConfig config;
    config.pace = true;
    GeneratorOptions options;
    options.count = kReadings;
    const std::vector<Reading> readings = GenerateReadings(options, config.logger.probes);
    config.logger.readings.assign(readings.begin(), readings.end());

    // The bytes of the upload list. At 9600: "OK\r" -> "OK\r\n", "BUSY\r" -> "0\r\n" and the
    // switch request; at the upload rate: "READ_ALL\r", every measurement line and "OK\r\n".
    const std::string switchRequest = "SETUP_BAUDRATE " + std::to_string(kUploadRate) + "\r";
    const size_t slowBytes = 3 + 4 + 5 + 3 + switchRequest.size();
    size_t fastBytes = 9 + 4;
    for (const Reading& reading : readings)
        fastBytes += FormatMeasurementLine(reading).size() + 2;
    const double wire = WireSeconds(slowBytes, 9600) + WireSeconds(fastBytes, kUploadRate);

    Simulator sim(config);
    std::string error;
    if (!sim.Start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    coListenerRecorder listener;
    // The read command's first text: its request is about to go out.
    bool readStarted = false;
    std::chrono::steady_clock::time_point readStart;
    listener.onCall = [&](const std::string& call) {
        if (!readStarted && call.rfind("text Reading measurement 0", 0) == 0) {
            readStarted = true;
            readStart = std::chrono::steady_clock::now();
        }
    };
    coTellur tellur;
    tellur.Driver.SetPortName(sim.DevicePath().c_str());
    tellur.SetProgress(&listener);
    tellur.Start();
    tellur.Dispatcher().runUntil([&] { return listener.Has("Completed") || tellur.IsFinished(); });
    if (!Run(tellur, listener, [&] { tellur.ReadLoggerStatus(true); })) {
        state.SkipWithError("the read-out failed");
        return;
    }

    double measured = 0;
    double reading = 0;
    for (auto _ : state) {
        tellur.Read.ExpectedCount = tellur.Status.TotalCount;
        readStarted = false;
        const auto start = std::chrono::steady_clock::now();
        const bool completed = Run(tellur, listener, [&] { tellur.UploadMeasurements(2, kUploadRate); });
        const auto end = std::chrono::steady_clock::now();
        const std::chrono::duration<double> elapsed = end - start;
        state.SetIterationTime(elapsed.count());
        measured += elapsed.count();
        reading += std::chrono::duration<double>(end - readStart).count();
        std::unique_ptr<coTellurACDFile> data1, data2;
        tellur.TakeUploadedData(data1, data2);
        if (!completed || !data1 || data1->Measurements.size() != static_cast<size_t>(kReadings)) {
            state.SkipWithError("the upload did not read every reading");
            break;
        }
        if (!Run(tellur, listener, [&] { tellur.ResetBaudRate(); })) {
            state.SkipWithError("the link did not return to 9600 baud");
            break;
        }
    }
    const double iterations = static_cast<double>(state.iterations());
    const double mean = measured / iterations;
    state.counters["wire_s"] = wire;
    state.counters["measured_s"] = mean;
    state.counters["our_share_pct"] = (mean - wire) / wire * 100.0;
    // The read command alone, from its request to the end of the list, against its own bytes.
    const double readWire = WireSeconds(fastBytes, kUploadRate);
    state.counters["read_wire_s"] = readWire;
    state.counters["read_s"] = reading / iterations;
    state.counters["read_share_pct"] = (reading / iterations - readWire) / readWire * 100.0;
    tellur.SetProgress(nullptr);
}

BENCHMARK(BM_Upload4000At115200)->UseManualTime()->Iterations(2)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
