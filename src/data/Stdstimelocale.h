// The locale-aware date and time of screen texts.
#pragma once

#include <ctime>
#include <string>

// Replaces out with appLocalization's TimeToText(t, without seconds) as Windows-1252 bytes (the
// active language's short date, a blank and the time; empty when t has no local time). Returns the
// new length minus the old one.
long AssignLocaleTime(std::string& out, std::time_t t);
