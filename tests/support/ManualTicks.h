// A progress dialog's one-second ticks under the test's hand: Tick() runs them while started.
#pragma once

#include "controls/Progress.h"

#include <functional>

class ManualTicks : public ciTickSource {
public:
    void Start(std::function<void()> onTick) override
    {
        onTick_ = std::move(onTick);
        active_ = true;
    }
    void Stop() override { active_ = false; }
    bool IsActive() const override { return active_; }

    // Ticks n times while started (a stopped timer does not tick).
    void Tick(int n = 1)
    {
        for (int i = 0; i < n && active_; ++i)
            onTick_();
    }

private:
    std::function<void()> onTick_;
    bool active_ = false;
};
