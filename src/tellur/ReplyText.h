// Small text helpers of the logger commands' requests and reply parsers. Nothing here reads past
// the end of a text.
#pragma once

#include "comm/Serialdriver.h"

#include <ctime>
#include <string>
#include <vector>

namespace tellurtext {

// word occurs anywhere in text.
bool Contains(const std::string& text, const char* word);
// Removes one line feed at the end of line.
void StripLineFeed(std::string& line);
// One of the markers of a logger busy with something else: "IN PROGRESS", "ATE0" or "//".
bool HasBusyMarker(const std::string& text);
// text without its double-quoted stretches (quotes included); an unclosed quote hides the rest.
std::string OutsideQuotes(const std::string& text);
// A plain cut at commas (no quoting) into at most maxFields fields; the last runs to the next
// comma or to the end of text, and anything after it is dropped.
std::vector<std::string> SplitAtCommas(const std::string& text, size_t maxFields);
// text without its first and last character (the quotes around a logger text); empty when it
// has fewer than two.
std::string Unquoted(const std::string& text);
// "dd,mm,yyyy,hh,mm" of the local time of t; "01,01,1970,00,00", the earliest local time, for a
// time that has none.
std::string ReadTimeText(std::time_t t);
// The local calendar time of t, or of fallback when t has none.
std::tm LocalTimeOr(std::time_t t, std::time_t fallback);

// The failure of a command whose settings no request form fits (a mode or unit that no caller
// sets): an internal error, raised before anything is written.
coSerialLineDriver::cxCommandFailed InvalidSetting();

} // namespace tellurtext
