// The probe file (".prb"): the certificate of one probe as a header line of key words and one line
// of eight quoted, tab-separated cells. The probe's Number is not part of the file.
#pragma once

#include "data/Logger.h"

// Writes probe to fileName (a UTF-8 path), replacing an existing file whole; false when the file
// could not be saved (the old file is then unchanged).
bool WriteProbeFile(const char* fileName, const rsProbe& probe);

// Reads the certificate of fileName into probe, which is changed only when the read succeeds (Number
// never). A serial number over 10, a type over 16, a tag number over 8 or a description over 80
// characters is cut to that length and sets truncated to 1; truncated is never set to 0. False when
// the file can't be opened, its first line is not the header, its second line has no line feed or
// one of its eight cells is missing.
bool ReadProbeFile(const char* fileName, rsProbe& probe, int& truncated);
