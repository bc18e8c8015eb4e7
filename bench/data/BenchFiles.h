// Generated data files for the data benchmarks: a data set of any number of readings, its ACD file,
// and a PNQ file of as many readings.
#pragma once

#include "data/Logger.h"

#include <string>

namespace benchfiles {

// One probe's data set of count readings, ten minutes apart from 5 March 2009 on (across the clock
// changes), every fifth with a fault.
coTellurACDFile DataSet(int count);

// A PNQ file of count readings of two probes, CR LF line ends; false when it can't be written.
bool WritePNQ(const std::string& path, int count);

} // namespace benchfiles
