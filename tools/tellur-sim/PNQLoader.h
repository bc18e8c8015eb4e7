// Recorded measurements for the simulated logger: a PNQ file, read by the program's own reader,
// becomes the logger's identity, probe certificates, logged probes and stored readings, so that the
// logger answers every READ form with the file's readings and an upload gives the file's data sets.
//
// What the logger line can't carry is put into the form the logger has for it:
// - the firmware: the reader names it "TELLUR_SW VER " and the file's two firmware parts, while the
//   program reads the version of a VERSION_DATE text from its eleventh character on; the logger
//   sends the parts after its own ten-character prefix, "SW VERSION 4.3.0 (2010)". So the version
//   is carried, the PNQ prefix is not;
// - a certificate number without value ("-.-", "OL", an empty text) is 0, as the logger stores "---";
// - a double quote inside a text becomes "'" and a control byte a blank: neither fits between the
//   quotes of a reply line.
// A probe is logged when the file gives it a data set (its certificate is complete); the values of
// a probe that is not logged are sent as "-.-". The other run-time items (read mark, clock, run
// time, supply) keep the configuration's values; the memory is made large enough for the readings.
#pragma once

#include "tellur-sim/LoggerModel.h"

#include <string>

class coTellurPNQFile;

namespace tellursim {

// What a result of coTellurPNQFile::Parse means, e.g. "parse failure: line 1 or a data line is not
// in the PNQ format".
std::string PNQResultText(int result);

// The VERSION_DATE text of the firmware text that the PNQ reader makes.
std::string VersionDateText(const std::string& pnqFirmware);

// Identity, probes, logged probes and readings of state from a file that Parse read with result 0
// or 1; the rest of state is left as it is.
void FillFromPNQFile(const coTellurPNQFile& file, LoggerState& state);

// Reads the named PNQ file (a UTF-8 path) into state as FillFromPNQFile does. False, state unchanged,
// with a reason that names the file and the reader's result when the file can't be read, is not in
// the PNQ format (line 1 included, also for an empty log) or gives no readings because no probe has
// a complete certificate. A file whose log is empty gives an empty memory.
bool LoadPNQFile(const std::string& fileName, LoggerState& state, std::string& error);

} // namespace tellursim
