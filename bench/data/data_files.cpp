// Reading and writing data files against the cost of merely touching the same bytes, measured in the
// same run: reading a PNQ or ACD file against counting its lines (as wc -l does), writing an ACD file
// against copying a file of its size (as cp does). Large files hold 1,000,000 readings
// (TARVOS_BENCH_READINGS changes that), small ones 10. After the table the program prints each
// ratio.
#include "BenchFiles.h"

#include "data/Logger.h"
#include "data/PNQFile.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kSmall = 10;

int LargeCount()
{
    const char* text = std::getenv("TARVOS_BENCH_READINGS");
    // atoi gives 0 for text that is not a number, so unset, unparsable, zero or negative values
    // all fall back to 1,000,000.
    const int count = text ? std::atoi(text) : 0;
    return count > 0 ? count : 1000000;
}

// A scratch folder with the generated files, removed at the end of the program.
class Files {
public:
    Files()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarvos-bench-XXXXXX").string();
        // mkdtemp replaces the X characters in the string's own buffer, so on success pattern
        // holds the created folder's path; on failure folder_ stays empty.
        folder_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
        // Each of the two counts gets a PNQ and an ACD file; when the large count is also 10 the
        // same two files are written twice.
        for (const int count : {kSmall, LargeCount()}) {
            benchfiles::WritePNQ(Pnq(count), count);
            benchfiles::DataSet(count).Write(Acd(count).c_str());
        }
    }
    ~Files()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    // Not copyable, since each copy's destructor would remove the same folder.
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;

    std::string Pnq(int count) const { return folder_ + "/readings-" + std::to_string(count) + ".pnq"; }
    std::string Acd(int count) const { return folder_ + "/readings-" + std::to_string(count) + ".acd"; }
    // One output file shared by BM_CopyACD and BM_WriteACD, overwritten on every iteration.
    std::string Out() const { return folder_ + "/out.acd"; }

private:
    std::string folder_;
};

Files& TheFiles()
{
    // Built on first use, which each benchmark reaches before its timed loop, and destroyed at
    // program exit, removing the folder.
    static Files files;
    return files;
}

int Count(const benchmark::State& state)
{
    // Argument 0 picks the small files, any other argument the large ones.
    return state.range(0) == 0 ? kSmall : LargeCount();
}

void Throughput(benchmark::State& state, const std::string& path)
{
    // Taken after the loop, so for BM_WriteACD it is the size of the file just written; bytes and
    // readings are each the per-iteration amount times the iteration count.
    const auto bytes = static_cast<int64_t>(std::filesystem::file_size(path));
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetItemsProcessed(state.iterations() * Count(state));
}

// ---------------------------------------------------------------------------------------------
// Baselines

// The lines of a file, counted as wc -l counts them.
long CountLines(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // Static, so one 128 KiB buffer serves every call of this function.
    static std::vector<char> buffer(128 * 1024);
    long lines = 0;
    ssize_t n;
    while ((n = ::read(fd, buffer.data(), buffer.size())) > 0) {
        const char* p = buffer.data();
        const char* end = p + n;
        // Only newline bytes are counted, so a last line without one is not, as with wc -l; a read
        // error ends the loop with the count so far.
        while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) != nullptr) {
            ++lines;
            ++p;
        }
    }
    ::close(fd);
    return lines;
}

// A file copied as cp copies it.
bool CopyFile(const std::string& from, const std::string& to)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    static std::vector<char> buffer(128 * 1024);
    // Both files are opened before either is checked, so ok is false if either open failed and the
    // loop never runs.
    bool ok = in >= 0 && out >= 0;
    ssize_t n;
    while (ok && (n = ::read(in, buffer.data(), buffer.size())) > 0)
        ok = ::write(out, buffer.data(), static_cast<size_t>(n)) == n;
    // The descriptor test comes before ok in each line so every opened descriptor is closed even
    // after a failure, and a failed close also makes the result false.
    ok = (in < 0 || ::close(in) == 0) && ok;
    ok = (out < 0 || ::close(out) == 0) && ok;
    return ok;
}

void BM_CountLinesACD(benchmark::State& state)
{
    const std::string path = TheFiles().Acd(Count(state));
    for (auto _ : state)
        benchmark::DoNotOptimize(CountLines(path));
    Throughput(state, path);
}

void BM_CountLinesPNQ(benchmark::State& state)
{
    const std::string path = TheFiles().Pnq(Count(state));
    for (auto _ : state)
        benchmark::DoNotOptimize(CountLines(path));
    Throughput(state, path);
}

void BM_CopyACD(benchmark::State& state)
{
    const std::string path = TheFiles().Acd(Count(state));
    for (auto _ : state) {
        if (!CopyFile(path, TheFiles().Out()))
            state.SkipWithError("the file was not copied");
    }
    Throughput(state, path);
}

// ---------------------------------------------------------------------------------------------
// The readers and the writer

void BM_ReadPNQ(benchmark::State& state)
{
    const std::string path = TheFiles().Pnq(Count(state));
    for (auto _ : state) {
        coTellurPNQFile reader;
        const int result = reader.Parse(path.c_str());
        // The size is read only when Parse returned pnqRead; a wrong count also marks the run as
        // failed.
        if (result != pnqRead || reader.DataSets[0]->Measurements.size() != static_cast<size_t>(Count(state)))
            state.SkipWithError("the PNQ file was not read whole");
        benchmark::DoNotOptimize(reader.DataSets[1].get());
    }
    Throughput(state, path);
}

void BM_ReadACD(benchmark::State& state)
{
    const std::string path = TheFiles().Acd(Count(state));
    for (auto _ : state) {
        coTellurACDFile data;
        if (!data.Read(path.c_str()) || data.Measurements.size() != static_cast<size_t>(Count(state)))
            state.SkipWithError("the ACD file was not read whole");
        benchmark::DoNotOptimize(data.Measurements.back().Uac);
    }
    Throughput(state, path);
}

void BM_WriteACD(benchmark::State& state)
{
    // Built once outside the loop, so only Write is timed.
    const coTellurACDFile data = benchfiles::DataSet(Count(state));
    const std::string path = TheFiles().Out();
    for (auto _ : state) {
        if (!data.Write(path.c_str()))
            state.SkipWithError("the ACD file was not written");
    }
    Throughput(state, path);
}

// Argument 0: the small files; 1: the large ones.
#define TARVOS_DATA_BENCHMARK(name) BENCHMARK(name)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)
// Each registers twice, as name/0 and name/1, the names main looks up for its ratios.
TARVOS_DATA_BENCHMARK(BM_CountLinesPNQ);
TARVOS_DATA_BENCHMARK(BM_ReadPNQ);
TARVOS_DATA_BENCHMARK(BM_CountLinesACD);
TARVOS_DATA_BENCHMARK(BM_ReadACD);
TARVOS_DATA_BENCHMARK(BM_CopyACD);
TARVOS_DATA_BENCHMARK(BM_WriteACD);

// The console table, and each run's time kept for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> seconds;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Arguments the library did not take end the program with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const struct {
        const char* work;
        const char* baseline;
        const char* as;
    } ratios[] = {
        {"BM_ReadPNQ", "BM_CountLinesPNQ", "counting its lines"},
        {"BM_ReadACD", "BM_CountLinesACD", "counting its lines"},
        {"BM_WriteACD", "BM_CopyACD", "copying its bytes"},
    };
    std::printf("\nRatio to the baseline in the same run:\n");
    for (const auto& r : ratios) {
        for (const char* size : {"/0", "/1"}) {
            const auto work = reporter.seconds.find(std::string(r.work) + size);
            const auto baseline = reporter.seconds.find(std::string(r.baseline) + size);
            // A pair with a side missing from the map, as when a filter skipped it, or with a zero
            // baseline is left out.
            if (work == reporter.seconds.end() || baseline == reporter.seconds.end() || baseline->second <= 0)
                continue;
            // r.work + 3 drops the BM_ prefix and size[1] is the digit after the slash: ReadPNQ/1
            // at 12 ms against CountLinesPNQ/1 at 3 ms prints ReadPNQ, large, 4.0x.
            std::printf("  %-14s %s readings: %7.1fx %s\n", r.work + 3, size[1] == '0' ? "small" : "large",
                        work->second / baseline->second, r.as);
        }
    }
    return 0;
}
