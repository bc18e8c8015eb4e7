/*
 * Fills a program text used as a format from typed arguments without passing it to printf. For
 * example, FormatChecked("%d of %s", {3, "x"}) gives "3 of x".
 */
#include "tellur/CheckedFormat.h"

#include "comm/Serialdriver.h"

std::string FormatChecked(std::string_view format, std::initializer_list<sFormatArg> args)
{
    std::string out;
    auto next = args.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c != '%' || i + 1 == format.size()) {
            out += c;
            continue;
        }
        const char conversion = format[i + 1];
        if (conversion == '%') {
            out += '%';
            ++i;
            continue;
        }
        const bool wantsNumber = conversion == 'd';
        // An argument of the wrong kind is not used up: for "%s %d" with {5}, the "%s" is copied
        // as it stands, and then the "%d" takes the 5.
        if ((conversion == 'd' || conversion == 's') && next != args.end() && next->IsNumber == wantsNumber) {
            out += wantsNumber ? IntToString(next->Number) : std::string(next->Text);
            ++next;
            ++i;
            continue;
        }
        out += c;
    }
    return out;
}
