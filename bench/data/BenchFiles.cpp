/*
 * Builds the benchmark inputs two ways: DataSet fills an in-memory data set reading by reading
 * through Append, while WritePNQ prints a PNQ file's text directly, so the two share no code.
 */
#include "BenchFiles.h"

#include "data/Stdsreallocale.h"

#include <fstream>

namespace benchfiles {

coTellurACDFile DataSet(int count)
{
    coTellurACDFile data;
    data.Logger = rsLogger{"TEL-57 / 500", "T57-0042", "TELLUR_SW VER 2 15", 0.5};
    data.Probe = rsProbe{1, "P1234", "ER", "TAG-1", "north wall", 10, 250, 1.5, 2.25};
    for (int k = 0; k < count; ++k) {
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

bool WritePNQ(const std::string& path, int count)
{
    // Truncated, so a rerun replaces an older file of another count.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "\"TEL-57 / 500\",\"T57-0042\",\"2\",\"15\",\"P1234\",\"ER\",\"TAG-1\",\"north "
           "wall\",1.5,2.25,250,10,"
           "\"P5678\",\"LPR\",\"TAG-2\",\"south\",1.6,2.4,500,5\r\n";
    out << "header 2\r\n";
    std::string line;
    for (int k = 0; k < count; ++k) {
        const int minutes = k * 10;
        // Dates use 28-day months and 12-month years: reading 150 is minute 1500, so day 2, month
        // 1, 2009, at 01:00; the first value repeats every 1000 readings.
        FormatString(line,
                     "%.3f,1.234,0.2100,0.2400,0.012,-0.450,0.200,2.000,0.3000,0.3200,-0.020,0.500,"
                     "%02d,%02d,%d,%02d,%02d,12.3,%d\r\n",
                     0.1 + (k % 1000) * 0.001, 1 + minutes / 1440 % 28, 1 + minutes / 40320 % 12,
                     2009 + minutes / 483840, minutes / 60 % 24, minutes % 60, k % 5 == 0 ? 81 : 0);
        out << line;
    }
    // A failed open or write leaves the stream failed, so the flush result reports it.
    return static_cast<bool>(out.flush());
}

} // namespace benchfiles
