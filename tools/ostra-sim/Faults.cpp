/*
 * Reads a written fault rule into a FaultRule and merges the rules that fire for one request into
 * a FaultSet. ParseFaultRule splits the text at its first '=', leaves the watch part to
 * simcore::ParseFaultWatch and passes the kind to ParseKind. ParseKind matches the name against a
 * fixed table and reads an optional number. FaultSet::Add then sums, overrides or keeps the first
 * value, depending on the kind.
 */
#include "ostra-sim/Faults.h"

#include <algorithm>
#include <array>

namespace ostrasim {

namespace {

struct KindName {
    std::string_view name;
    FaultKind kind;
    // Also tells ParseKind whether the kind accepts a number: only kinds with a default above 0,
    // plus delay, do.
    int defaultCount;    // 0: takes no number
};

constexpr std::array<KindName, 11> kKinds = {{
    {"silence", FaultKind::Silence, 0},
    {"error", FaultKind::Error, 0},
    {"reply", FaultKind::Reply, 0},
    {"long", FaultKind::Long, 1100},
    {"hangup", FaultKind::HangUp, 0},
    {"busy", FaultKind::Busy, 1},
    {"delay", FaultKind::Delay, 0},
    {"split", FaultKind::Split, 50},
    {"bytes", FaultKind::Bytes, 1},
    {"lfcr", FaultKind::LfCr, 0},
    {"coalesce", FaultKind::Coalesce, 0},
}};

// Splits at the first ':' only, so "reply:a:b" keeps "a:b" as its text. "long" alone gets count
// 1100, "long:5" gets 5, and "error:1" is refused.
bool ParseKind(std::string_view text, FaultRule& rule, std::string& error)
{
    const std::size_t colon = text.find(':');
    const std::string_view name = text.substr(0, colon);
    const bool hasArgument = colon != std::string_view::npos;
    const std::string_view argument = hasArgument ? text.substr(colon + 1) : std::string_view();
    const auto* known = std::find_if(kKinds.begin(), kKinds.end(), [name](const KindName& k) { return k.name == name; });
    if (known == kKinds.end()) {
        error = "unknown fault \"" + std::string(name) + "\"";
        return false;
    }
    rule.kind = known->kind;
    // A reply takes everything after the colon, unchecked; "reply" with no colon leaves the text
    // empty.
    if (rule.kind == FaultKind::Reply) {
        rule.text = std::string(argument);
        return true;
    }
    if (rule.kind == FaultKind::Delay && !hasArgument) {
        error = "delay needs its milliseconds";
        return false;
    }
    // Delay has a default of 0 yet needs a number, so it is added to the number-taking kinds by
    // hand here.
    const bool takesNumber = known->defaultCount > 0 || rule.kind == FaultKind::Delay;
    if (!hasArgument) {
        rule.count = known->defaultCount;
        return true;
    }
    if (!takesNumber) {
        error = std::string(name).insert(0, 1, '"') + "\" takes no argument";
        return false;
    }
    const std::optional<long> count = simcore::ParseInteger(argument);
    // Numbers must lie in 0 to 600000, so "busy:0" is accepted and adds no lines.
    if (!count || *count < 0 || *count > 600000) {
        error = "bad number \"" + std::string(argument) + "\"";
        return false;
    }
    rule.count = static_cast<int>(*count);
    return true;
}

} // namespace

// True for the kinds that take the place of the whole reply and are kept in FaultSet::replacement;
// the other kinds only change how the reply goes out.
bool FaultRule::Replaces() const
{
    return kind == FaultKind::Silence || kind == FaultKind::Error || kind == FaultKind::Reply ||
           kind == FaultKind::Long || kind == FaultKind::HangUp;
}

bool FaultRule::Watches(std::string_view request) const
{
    if (key == "*")
        return true;
    // A trailing '*' compares prefixes: "G72*" watches "G720" and "G72" itself but not "G7",
    // because substr shortens to the shorter request.
    if (!key.empty() && key.back() == '*')
        return request.substr(0, key.size() - 1) == std::string_view(key).substr(0, key.size() - 1);
    return request == key;
}

std::optional<FaultRule> ParseFaultRule(std::string_view written, std::string& error)
{
    // The first '=' ends the watch: a reply text may hold more of them.
    const std::size_t equals = written.find('=');
    if (equals == std::string_view::npos) {
        error = "a fault is written REQUEST=KIND";
        return std::nullopt;
    }
    FaultRule rule;
    // The whole text is kept so the log can show which rules fired.
    rule.written = std::string(written);
    if (!simcore::ParseFaultWatch(written.substr(0, equals), rule, error) ||
        !ParseKind(written.substr(equals + 1), rule, error))
        return std::nullopt;
    return rule;
}

// Busy lines and delays add up over several rules, so busy:2 and busy:3 give 5 lines. Split and
// bytes take the last rule's milliseconds, lfcr and coalesce are plain flags, and a replacing kind
// is kept only if none was taken before.
void FaultSet::Add(const FaultRule& rule)
{
    switch (rule.kind) {
    case FaultKind::Busy:
        busyLines += rule.count;
        break;
    case FaultKind::Delay:
        delayMs += rule.count;
        break;
    case FaultKind::Split:
        splitMs = rule.count;
        break;
    case FaultKind::Bytes:
        byteMs = rule.count;
        break;
    case FaultKind::LfCr:
        lfcr = true;
        break;
    case FaultKind::Coalesce:
        coalesce = true;
        break;
    default:
        if (!replacement)
            replacement = rule;
        break;
    }
}

} // namespace ostrasim
