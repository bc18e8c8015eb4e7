// One data-file operation per process, for timing whole processes from outside:
//   data_file_tool make-pnq N FILE    writes a PNQ file of N readings
//   data_file_tool make-acd N FILE    writes an ACD file of N readings
//   data_file_tool read-pnq FILE [T]  reads a PNQ file (on T threads), prints its result and readings
//   data_file_tool read-acd FILE      reads an ACD file, prints its result and readings
//   data_file_tool write-acd N FILE   makes a data set of N readings in memory and writes it
#include "BenchFiles.h"

#include "data/PNQFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if ((command == "make-pnq" || command == "make-acd" || command == "write-acd") && argc == 4) {
        const int count = std::atoi(argv[2]);
        const bool ok = command == "make-pnq" ? benchfiles::WritePNQ(argv[3], count)
                                              : benchfiles::DataSet(count).Write(argv[3]);
        return ok ? 0 : 1;
    }
    if (command == "read-pnq" && (argc == 3 || argc == 4)) {
        coTellurPNQFile reader;
        if (argc == 4)
            reader.ReadingThreads = static_cast<unsigned>(std::atoi(argv[3]));
        const int result = reader.Parse(argv[2]);
        std::printf("result %d, readings %zu\n", result,
                    reader.DataSets[0] ? reader.DataSets[0]->Measurements.size() : 0);
        return result == pnqRead ? 0 : 1;
    }
    if (command == "read-acd" && argc == 3) {
        coTellurACDFile data;
        const bool ok = data.Read(argv[2]);
        std::printf("result %d, readings %zu\n", ok ? 1 : 0, data.Measurements.size());
        return ok ? 0 : 1;
    }
    std::fprintf(stderr, "usage: %s make-pnq|make-acd|write-acd N FILE | read-pnq FILE [THREADS] | read-acd FILE\n", argv[0]);
    return 2;
}
