// The fault rules of a simulator, counted request by request. Rule is a FaultWatch with
// Watches(request) and its text as `written`; Set gathers what goes wrong with one request: Add(rule)
// takes in a rule that fires, `applied` lists the written rules that fired.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace simcore {

template <typename Rule, typename Set>
class FaultPlan {
public:
    explicit FaultPlan(std::vector<Rule> rules = {}) : rules_(std::move(rules)), seen_(rules_.size(), 0) {}

    // Counts request against every rule that watches it and returns the faults that fire.
    Set Take(std::string_view request)
    {
        Set faults;
        for (std::size_t i = 0; i < rules_.size(); ++i) {
            const Rule& rule = rules_[i];
            if (!rule.Watches(request) || !rule.Fires(seen_[i]))
                continue;
            faults.applied.push_back(rule.written);
            faults.Add(rule);
        }
        return faults;
    }

private:
    std::vector<Rule> rules_;
    std::vector<int> seen_;
};

} // namespace simcore
