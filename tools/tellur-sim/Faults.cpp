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

bool Watches(const FaultRule& rule, std::string_view request)
{
    return rule.key == "*" || StartsWithWord(request, rule.key);
}

// A positive count, or (zeroAllowed) 0.
std::optional<int> Count(std::string_view text, bool zeroAllowed)
{
    const std::optional<long> value = ParseInteger(text);
    if (!value || *value < (zeroAllowed ? 0 : 1) || *value > 1000000)
        return std::nullopt;
    return static_cast<int>(*value);
}

bool ParseWatch(std::string_view lhs, FaultRule& rule, std::string& error)
{
    const size_t x = lhs.rfind('x');
    if (x != std::string_view::npos && x + 1 < lhs.size() &&
        lhs.find_first_not_of("0123456789", x + 1) == std::string_view::npos) {
        const auto times = Count(lhs.substr(x + 1), true);
        if (!times) {
            error = "bad count of requests";
            return false;
        }
        rule.times = *times;
        lhs = lhs.substr(0, x);
    }
    const size_t hash = lhs.rfind('#');
    if (hash != std::string_view::npos) {
        const auto first = Count(lhs.substr(hash + 1), false);
        if (!first) {
            error = "bad number of the first request";
            return false;
        }
        rule.first = *first;
        lhs = lhs.substr(0, hash);
    }
    if (lhs.empty()) {
        error = "no request named";
        return false;
    }
    rule.key = std::string(lhs);
    return true;
}

bool ParseKind(std::string_view rhs, FaultRule& rule, std::string& error)
{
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
        rule.text = hasArgument ? std::string(argument) : "IN PROGRESS";
        return true;
    case FaultKind::Reply:
        rule.text = std::string(argument);
        return true;
    case FaultKind::Note:
        if (argument.empty()) {
            error = "\"note\" takes the text sent";
            return false;
        }
        rule.text = std::string(argument);
        return true;
    case FaultKind::Wait:
    case FaultKind::Corrupt:
        if (hasArgument) {
            const auto count = Count(argument, false);
            if (!count) {
                error = "bad count \"" + std::string(argument) + "\"";
                return false;
            }
            rule.count = *count;
        }
        return true;
    default:
        if (hasArgument) {
            error = "\"" + std::string(name) + "\" takes no argument";
            return false;
        }
        return true;
    }
}

} // namespace

bool FaultRule::Replaces() const
{
    return kind == FaultKind::Silence || kind == FaultKind::Error || kind == FaultKind::Busy ||
           kind == FaultKind::Reply || kind == FaultKind::HangUp;
}

std::optional<FaultRule> ParseFaultRule(std::string_view written, std::string& error)
{
    const size_t equals = written.find('=');
    if (equals == std::string_view::npos) {
        error = "a fault is written REQUEST=KIND";
        return std::nullopt;
    }
    FaultRule rule;
    rule.written = std::string(written);
    if (!ParseWatch(written.substr(0, equals), rule, error) || !ParseKind(written.substr(equals + 1), rule, error))
        return std::nullopt;
    return rule;
}

FaultPlan::FaultPlan(std::vector<FaultRule> rules) : rules_(std::move(rules)), seen_(rules_.size(), 0)
{
}

FaultSet FaultPlan::Take(std::string_view request)
{
    FaultSet faults;
    for (size_t i = 0; i < rules_.size(); ++i) {
        const FaultRule& rule = rules_[i];
        if (!Watches(rule, request))
            continue;
        const int number = ++seen_[i];
        if (number < rule.first || (rule.times > 0 && number >= rule.first + rule.times))
            continue;
        faults.applied.push_back(rule.written);
        if (rule.Replaces()) {
            if (!faults.replacement)
                faults.replacement = rule;
        } else if (rule.kind == FaultKind::Wait) {
            faults.waitLines += rule.count;
        } else if (rule.kind == FaultKind::Note) {
            for (std::string& line : SplitAt(rule.text, '|'))
                faults.noteLines.push_back(std::move(line));
        } else if (rule.kind == FaultKind::Split) {
            faults.split = true;
        } else if (rule.kind == FaultKind::Corrupt) {
            faults.corruptLine = rule.count;
        }
    }
    return faults;
}

Reply ReplacementReply(const FaultRule& rule)
{
    Reply reply;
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
    const auto cut = [](ReplyLine& line) { line.text.resize(line.text.size() / 2); };
    int seen = 0;
    for (ReplyLine& line : reply.lines) {
        if (line.measurement && ++seen == n)
            return cut(line);
    }
    if (seen == 0 && !reply.lines.empty())
        cut(reply.lines.front());
}

} // namespace tellursim
