// Formatting into a std::string: printf-style and time texts that never depend on the user's
// language or the C library's current locale (files, logger commands, export texts), and the
// locale-aware number of screen texts.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>

// Replaces out with the printf formatting of format and its arguments in the C locale ("." as
// decimal point, no grouping), without length limit. Returns the number of characters produced.
int FormatString(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Appends count characters from data (which may point into out) to out; returns count.
std::size_t AppendChars(const char* data, std::size_t count, std::string& out);

// Replaces out with the time t formatted by FormatTm in local time; empties out when t has no local
// time. Returns the length of out.
std::size_t FormatTime(std::string& out, const char* format, std::time_t t);

// Replaces out with the broken-down time formatted by this program's fixed English conversion
// table: %a %A %b %h %B %C %d %H %I %j %m %M %p %S %U %W %w %y %Y %Z %z %g %% and the composites
// %c %D %x %X %r %R %T %#c %#x. "%+<c>" pads two-digit fields with <c> instead of "0"; any other
// conversion gives the two fill characters. Returns the length of out.
std::size_t FormatTm(std::string& out, const char* format, const std::tm* time);

// Appends appLocalization's FloatToText(value, precision, digits) (Windows-1252 bytes); returns the
// number of characters added.
std::size_t AppendLocaleReal(std::string& out, double value, int precision, int digits);
