// A progress dialog's one-second ticks for tests against a simulated logger or unit: they run, one
// every millisecond, only where the wait is for a peer that says nothing. A silent peer times out
// at once; a wait for an answer or for the worker's report ends only with it, however busy the
// machine.
#pragma once

#include "controls/Progress.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The fault rules that fired on each request a simulator got, in order.
using FiredFaults = std::vector<std::vector<std::string>>;

template <class Simulator>
FiredFaults FaultsOf(const std::unique_ptr<Simulator>& sim)
{
    FiredFaults faults;
    if (!sim)
        return faults;
    for (const auto& request : sim->Requests())
        faults.push_back(request.faults);
    return faults;
}

// Ticks while *everySilent is set (every wait of the test is for a peer that says nothing), and
// once the peer got a request during this wait that it stays silent to (a silence rule fired on
// the last one).
class SilenceTicks : public ciTickSource {
public:
    explicit SilenceTicks(std::function<FiredFaults()> requests, const bool* everySilent = nullptr)
        : requests_(std::move(requests)),
          ticks_(MakeTimerTicks(1, [this, everySilent] { return (everySilent && *everySilent) || Silent(); }))
    {
    }
    void Start(std::function<void()> onTick) override
    {
        before_ = requests_().size();
        ticks_->Start(std::move(onTick));
    }
    void Stop() override { ticks_->Stop(); }
    bool IsActive() const override { return ticks_->IsActive(); }

private:
    bool Silent() const
    {
        const FiredFaults requests = requests_();
        if (requests.size() <= before_)
            return false;
        const std::vector<std::string>& last = requests.back();
        return std::any_of(last.begin(), last.end(),
                           [](const std::string& rule) { return rule.find("=silence") != std::string::npos; });
    }

    std::function<FiredFaults()> requests_;
    std::size_t before_ = 0;
    std::unique_ptr<ciTickSource> ticks_;
};
