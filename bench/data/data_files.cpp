// Reading and writing data files of 100,000 readings: a PNQ file read, an ACD file written and read.
#include "data/Logger.h"
#include "data/PNQFile.h"
#include "data/Stdsreallocale.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

constexpr int kReadings = 100000;

// A scratch folder with the generated files, removed at the end of the program.
class Files {
public:
    Files()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarvos-bench-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
        WritePNQ();
        DataSet().Write(AcdPath().c_str());
    }
    ~Files()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;

    std::string PnqPath() const { return folder_ + "/readings.pnq"; }
    std::string AcdPath() const { return folder_ + "/readings.acd"; }
    std::string OutPath() const { return folder_ + "/out.acd"; }

    // One probe's data set of kReadings readings, every fifth with a fault.
    static coTellurACDFile DataSet()
    {
        coTellurACDFile data;
        data.Logger = rsLogger{"TEL-57 / 500", "T57-0042", "TELLUR_SW VER 2 15", 0.5};
        data.Probe = rsProbe{1, "P1234", "ER", "TAG-1", "north wall", 10, 250, 1.5, 2.25};
        for (int k = 0; k < kReadings; ++k) {
            rsProbeMeasurement m;
            m.Uac = 0.1 + k * 1e-6;
            m.Iac = 1.2;
            m.Rr = 0.21;
            m.Rc = 0.24;
            m.Idc = 0.012;
            m.Edc = -0.45;
            ComputeDerivedValues(m, data.Probe, data.Logger.MaxResistance);
            rsMeasurementInfo info;
            info.Time = 1236211200 + 600 * static_cast<std::time_t>(k);
            info.Power = 12.3;
            info.Status = k % 5 == 0 ? 0x81 : 0;
            data.Append(m, info);
        }
        return data;
    }

private:
    void WritePNQ() const
    {
        std::ofstream out(PnqPath(), std::ios::binary);
        out << "\"TEL-57 / 500\",\"T57-0042\",\"2\",\"15\",\"P1234\",\"ER\",\"TAG-1\",\"north "
               "wall\",1.5,2.25,250,10,"
               "\"P5678\",\"LPR\",\"TAG-2\",\"south\",1.6,2.4,500,5\r\n";
        out << "header 2\r\n";
        std::string line;
        for (int k = 0; k < kReadings; ++k) {
            const int minutes = k * 10;
            FormatString(line,
                         "%.3f,1.234,0.2100,0.2400,0.012,-0.450,0.200,2.000,0.3000,0.3200,-0.020,0.500,"
                         "%02d,%02d,%d,%02d,%02d,12.3,%d\r\n",
                         0.1 + (k % 1000) * 0.001, 1 + minutes / 1440 % 28, 1 + minutes / 40320 % 12,
                         2009 + minutes / 483840, minutes / 60 % 24, minutes % 60, k % 5 == 0 ? 81 : 0);
            out << line;
        }
    }

    std::string folder_;
};

Files& TheFiles()
{
    static Files files;
    return files;
}

void Throughput(benchmark::State& state, const std::string& path)
{
    const auto bytes = static_cast<int64_t>(std::filesystem::file_size(path));
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetItemsProcessed(state.iterations() * kReadings);
}

void BM_ReadPNQ(benchmark::State& state)
{
    const std::string path = TheFiles().PnqPath();
    for (auto _ : state) {
        coTellurPNQFile reader;
        const int result = reader.Parse(path.c_str());
        if (result != pnqRead || reader.DataSets[0]->Measurements.size() != kReadings)
            state.SkipWithError("the PNQ file was not read whole");
        benchmark::DoNotOptimize(reader.DataSets[1].get());
    }
    Throughput(state, path);
}

void BM_WriteACD(benchmark::State& state)
{
    const coTellurACDFile data = Files::DataSet();
    const std::string path = TheFiles().OutPath();
    for (auto _ : state) {
        if (!data.Write(path.c_str()))
            state.SkipWithError("the ACD file was not written");
    }
    Throughput(state, path);
}

void BM_ReadACD(benchmark::State& state)
{
    const std::string path = TheFiles().AcdPath();
    for (auto _ : state) {
        coTellurACDFile data;
        if (!data.Read(path.c_str()) || data.Measurements.size() != kReadings)
            state.SkipWithError("the ACD file was not read whole");
        benchmark::DoNotOptimize(data.Measurements.back().Uac);
    }
    Throughput(state, path);
}

BENCHMARK(BM_ReadPNQ)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteACD)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadACD)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
