// Program texts used as formats: a translated text is outside input, so it never reaches printf.
// FormatChecked fills "%d" with a number and "%s" with a text, in the order of the arguments, and
// "%%" gives "%"; any other conversion, and one whose argument is missing or of the other kind, is
// copied as it stands and takes no argument.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

class sFormatArg {
public:
    sFormatArg(int number) : IsNumber(true), Number(number) {}
    sFormatArg(std::string_view text) : Text(text) {}
    sFormatArg(const std::string& text) : Text(text) {}
    sFormatArg(const char* text) : Text(text) {}

    bool IsNumber = false;
    int Number = 0;
    std::string_view Text;
};

std::string FormatChecked(std::string_view format, std::initializer_list<sFormatArg> args);
