/*
 * Assigns appLocalization's date and time text for t, converted to Windows-1252 bytes, to out.
 */
#include "data/Stdstimelocale.h"

#include "data/Localization.h"
#include "platform/Cp1252.h"

long AssignLocaleTime(std::string& out, std::time_t t)
{
    const long before = static_cast<long>(out.size());
    out = ToCp1252(appLocalization().TimeToText(t, false));
    return static_cast<long>(out.size()) - before;
}
