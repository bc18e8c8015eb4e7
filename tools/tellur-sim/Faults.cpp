/*
 * Parses written fault rules and turns the rules that fire for one request into changes to its
 * reply. ParseFaultRule splits the text at its first '=': simcore::ParseFaultWatch reads the watch
 * on the left, and ParseKind matches the kind on the right against a name table and checks its
 * argument. FaultSet::Add merges each rule that fires. Only the first replacing rule is kept, wait
 * counts add up, note lines are appended, split is switched on, and the last corrupt rule sets the
 * line. ReplacementReply builds the reply that a replacing rule sends, and CorruptLine cuts a line
 * of a normal reply.
 */
#include "tellur-sim/Faults.h"

#include "tellur-sim/WireText.h"

#include <algorithm>
#include <array>

namespace tellursim {

namespace {

struct KindName {
    std::string_view name;
    FaultKind kind;
};

constexpr std::array<KindName, 9> kKinds = {{
    {"silence", FaultKind::Silence},
    {"error", FaultKind::Error},
    {"busy", FaultKind::Busy},
    {"reply", FaultKind::Reply},
    {"wait", FaultKind::Wait},
    {"note", FaultKind::Note},
    {"split", FaultKind::Split},
    {"corrupt", FaultKind::Corrupt},
    {"hangup", FaultKind::HangUp},
}};

bool ParseKind(std::string_view rhs, FaultRule& rule, std::string& error)
{
    // The kind is split at the first colon only, so a reply or note text may itself contain
    // colons.
    const size_t colon = rhs.find(':');
    const std::string_view name = rhs.substr(0, colon);
    const bool hasArgument = colon != std::string_view::npos;
    const std::string_view argument = hasArgument ? rhs.substr(colon + 1) : std::string_view();
    const auto* known =
        std::find_if(kKinds.begin(), kKinds.end(), [name](const KindName& k) { return k.name == name; });
    if (known == kKinds.end()) {
        error = "unknown fault \"" + std::string(name) + "\"";
        return false;
    }
    rule.kind = known->kind;
    switch (rule.kind) {
    case FaultKind::Busy:
        // "busy" alone gives "IN PROGRESS", but "busy:" with nothing after the colon gives an
        // empty text, because the colon counts as an argument.
        rule.text = hasArgument ? std::string(argument) : "IN PROGRESS";
        return true;
    case FaultKind::Reply:
        rule.text = std::string(argument);
        return true;
    case FaultKind::Note:
        // Unlike reply, note refuses an empty text, so "note" and "note:" both fail.
        if (argument.empty()) {
            error = "\"note\" takes the text sent";
            return false;
        }
        rule.text = std::string(argument);
        return true;
    case FaultKind::Wait:
    case FaultKind::Corrupt:
        // Without an argument, count keeps its default of 1 from FaultRule; with one, it must be
        // from 1 to 1000000.
        if (hasArgument) {
            const auto count = ParseInteger(argument);
            if (!count || *count < 1 || *count > 1000000) {
                error = "bad count \"" + std::string(argument) + "\"";
                return false;
            }
            rule.count = *count;
        }
        return true;
    default:
        // This covers silence, error, split and hangup, which take no argument.
        if (hasArgument) {
            error = std::string(name).insert(0, 1, '"') + "\" takes no argument";
            return false;
        }
        return true;
    }
}

} // namespace

bool FaultRule::Watches(std::string_view request) const
{
    return key == "*" || StartsWithWord(request, key);
}

bool FaultRule::Replaces() const
{
    return kind == FaultKind::Silence || kind == FaultKind::Error || kind == FaultKind::Busy ||
           kind == FaultKind::Reply || kind == FaultKind::HangUp;
}

std::optional<FaultRule> ParseFaultRule(std::string_view written, std::string& error)
{
    // Only the first '=' separates the two parts, so "STATUS=reply:A=B" sends the text "A=B".
    const size_t equals = written.find('=');
    if (equals == std::string_view::npos) {
        error = "a fault is written REQUEST=KIND";
        return std::nullopt;
    }
    FaultRule rule;
    rule.written = std::string(written);
    if (!simcore::ParseFaultWatch(written.substr(0, equals), rule, error) || !ParseKind(written.substr(equals + 1), rule, error))
        return std::nullopt;
    return rule;
}

void FaultSet::Add(const FaultRule& rule)
{
    // Once a replacing rule is stored, later replacing rules are ignored, so the first one added
    // wins.
    if (rule.Replaces()) {
        if (!replacement)
            replacement = rule;
    } else if (rule.kind == FaultKind::Wait) {
        // Wait counts add up: STATUS=wait:2 together with *=wait gives 3 WAIT lines.
        waitLines += rule.count;
    } else if (rule.kind == FaultKind::Note) {
        for (std::string& line : SplitAt(rule.text, '|'))
            noteLines.push_back(std::move(line));
    } else if (rule.kind == FaultKind::Split) {
        split = true;
    } else if (rule.kind == FaultKind::Corrupt) {
        // Each corrupt rule overwrites the earlier one, so the last one added decides the line.
        corruptLine = rule.count;
    }
}

Reply ReplacementReply(const FaultRule& rule)
{
    Reply reply;
    // Silence and hangup fall through both tests, so they give a reply with no lines.
    if (rule.kind == FaultKind::Error)
        reply.lines.push_back({"ERROR", false});
    if (rule.kind == FaultKind::Busy || rule.kind == FaultKind::Reply) {
        for (std::string& line : SplitAt(rule.text, '|'))
            reply.lines.push_back({std::move(line), false});
    }
    return reply;
}

void CorruptLine(Reply& reply, int n)
{
    // Integer halving keeps the first size / 2 bytes: a 5-byte line keeps 2 bytes, and a 1-byte
    // line becomes empty.
    const auto cut = [](ReplyLine& line) { line.text.resize(line.text.size() / 2); };
    int seen = 0;
    for (ReplyLine& line : reply.lines) {
        // Only lines flagged as measurements are counted. If the reply has fewer than n of them,
        // but at least one, nothing is cut: two measurement lines with corrupt:3 leave the reply
        // unchanged.
        if (line.measurement && ++seen == n)
            return cut(line);
    }
    if (seen == 0 && !reply.lines.empty())
        cut(reply.lines.front());
}

} // namespace tellursim
