/*
 * Small string helpers for the logger's reply parsers and requests. Each helper works on its own
 * arguments and keeps no state between calls.
 */
#include "tellur/ReplyText.h"

#include "data/LocalTime.h"
#include "data/Stdsreallocale.h"

#include <cerrno>

namespace tellurtext {

bool Contains(const std::string& text, const char* word)
{
    return text.find(word) != std::string::npos;
}

void StripLineFeed(std::string& line)
{
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
}

bool HasBusyMarker(const std::string& text)
{
    return Contains(text, "IN PROGRESS") || Contains(text, "ATE0") || Contains(text, "//");
}

std::string OutsideQuotes(const std::string& text)
{
    std::string outside;
    bool quoted = false;
    for (const char c : text) {
        // Each quote character flips the state, so 'A"b,c"D' gives "AD".
        if (c == '"')
            quoted = !quoted;
        else if (!quoted)
            outside += c;
    }
    return outside;
}

std::vector<std::string> SplitAtCommas(const std::string& text, size_t maxFields)
{
    std::vector<std::string> fields;
    size_t start = 0;
    // For example, "a,b,c" with maxFields 2 gives "a" and "b"; an empty text gives one empty
    // field.
    while (fields.size() < maxFields) {
        const size_t comma = text.find(',', start);
        fields.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return fields;
}

std::string Unquoted(const std::string& text)
{
    return text.size() < 2 ? std::string() : text.substr(1, text.size() - 2);
}

std::string ReadTimeText(std::time_t t)
{
    std::string text;
    // A zero return from FormatTime is taken as failure, and the fixed text is used instead.
    if (FormatTime(text, "%d,%m,%Y,%H,%M", t) == 0)
        text = "01,01,1970,00,00";
    return text;
}

std::tm LocalTimeOr(std::time_t t, std::time_t fallback)
{
    if (const auto local = LocalTime(t))
        return *local;
    if (const auto local = LocalTime(fallback))
        return *local;
    // When neither time converts, the result is 1 January 1970 at 00:00; tm_year counts from 1900,
    // and tm_mday starts at 1.
    std::tm earliest{};
    earliest.tm_mday = 1;
    earliest.tm_year = 70;
    return earliest;
}

coSerialLineDriver::cxCommandFailed InvalidSetting()
{
    return coSerialLineDriver::cxCommandFailed(coSerialLineDriver::ComposeErrorText(-seCommandFailed, EINVAL));
}

} // namespace tellurtext
