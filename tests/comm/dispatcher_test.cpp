// The dispatcher that runs a worker's calls on the user-interface thread.
#include "comm/UiDispatcher.h"

#include "Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(UiDispatcher, CallsRunOnTheOwnerThreadInOrderAndCallWaitsForItsCall)
{
    UiDispatcher dispatcher;
    const std::thread::id owner = std::this_thread::get_id();
    std::vector<int> order;          // touched on the owner thread only
    std::atomic<bool> callReturned{false};
    std::thread worker([&] {
        dispatcher.post([&] { order.push_back(1); });
        dispatcher.call([&] {
            EXPECT_EQ(std::this_thread::get_id(), owner);
            order.push_back(2);
        });
        // The call has run by the time call() returns.
        callReturned = true;
        dispatcher.post([&] { order.push_back(3); });
        dispatcher.wake();
    });
    Watchdog watch("dispatcher calls");
    EXPECT_TRUE(dispatcher.runUntil([&] { return callReturned.load(); }));
    worker.join();
    dispatcher.drain();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(UiDispatcher, PostDoesNotWaitAndNothingRunsUntilTheOwnerDrains)
{
    UiDispatcher dispatcher;
    int runs = 0;
    std::thread worker([&] { dispatcher.post([&] { ++runs; }); });
    {
        Watchdog watch("post returning");
        worker.join();
    }
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(dispatcher.drain(), 1);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(dispatcher.drain(), 0);
}

TEST(UiDispatcher, ACallOnTheOwnerThreadRunsAtOnce)
{
    UiDispatcher dispatcher;
    bool ran = false;
    dispatcher.call([&] { ran = true; });
    EXPECT_TRUE(ran);
    // A wait whose condition never comes true ends at its limit.
    EXPECT_FALSE(dispatcher.runUntil([] { return false; }, std::chrono::milliseconds(0)));
}

} // namespace
