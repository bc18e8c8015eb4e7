/*
 * Builds the request line for one command-list item and passes collected replies back to their
 * targets. It also vets value text before it is sent and blanks control bytes in text that is to
 * be shown. ComposeRequest fills Request and empties the item's Reply, AwaitReply then fills that
 * Reply as lines arrive, and ParseReplies later hands each kept Reply to its target.
 */
#include "ostra/ModemConnection.h"

#include "platform/Cp1252.h"

namespace {

constexpr char kCR = '\r';

bool IsControl(unsigned char c)
{
    // Covers CR, LF, NUL and the rest of the C0 range plus DEL; bytes 128 and above are left to
    // IsUndefinedCp1252.
    return c < 32 || c == 127;
}

} // namespace

bool IsSendableValue(const std::string& value)
{
    for (char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        // One bad byte anywhere rejects the whole value; an empty value is sendable.
        if (IsControl(c) || IsUndefinedCp1252(c))
            return false;
    }
    return true;
}

std::string ShownText(const std::string& text)
{
    std::string shown = text;
    for (char& ch : shown) {
        if (IsControl(static_cast<unsigned char>(ch)))
            ch = ' ';
    }
    return shown;
}

bool TModemConnection::CmdList::ComposeRequest(std::size_t position)
{
    // Emptied first so that a false return never leaves the previous item's request behind.
    Request.clear();
    if (position >= Items.size())
        return false;
    Command& item = Items[position];
    item.Reply.clear();
    // Example: a set item 'S' whose target gives address "12" and value "5" yields "S125\r".
    std::string request(1, item.Kind);
    if (item.Target) {
        request += item.Target->GetAddressText();
        if (item.IsSet()) {
            const std::string value = item.Target->GetValueText();
            if (!IsSendableValue(value))
                return false;
            request += value;
        }
    }
    request += kCR;
    Request = std::move(request);
    return true;
}

int TModemConnection::CmdList::ParseReplies()
{
    int firstRejected = -1;
    for (std::size_t i = 0; i < Items.size(); ++i) {
        Command& item = Items[i];
        if (!item.Target)
            continue;
        // Set and plain items are skipped unless their target collects reply lines; get items
        // always pass their Reply, even an empty one.
        if (!item.IsGet() && item.Target->GetExtraLines() <= 0)
            continue;
        // Only the first rejection is recorded, but later items still get their replies.
        if (item.Target->SetFromReply(item.Reply) < 0 && firstRejected < 0)
            firstRejected = static_cast<int>(i);
    }
    if (firstRejected >= 0)
        return -firstRejected;
    return static_cast<int>(Items.size());
}
