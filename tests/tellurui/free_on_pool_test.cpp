// Freeing on a pool's thread: the object is freed there every time, whichever thread gets on first.
#include "tellurui/FreeOnPool.h"

#include <gtest/gtest.h>

#include <QThreadPool>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// Counts the objects freed on the thread that made them.
class Freed {
public:
    explicit Freed(std::atomic<int>& onOwnThread) : owner_(std::this_thread::get_id()), onOwnThread_(onOwnThread) {}
    ~Freed()
    {
        if (std::this_thread::get_id() == owner_)
            ++onOwnThread_;
        ++freed_;
    }
    static std::atomic<int> freed_;

private:
    const std::thread::id owner_;
    std::atomic<int>& onOwnThread_;
};

std::atomic<int> Freed::freed_{0};

// Many objects in a row, so that the pool's thread often finishes its task before the call that
// handed it over has returned: not one of them is freed by the caller.
TEST(FreeOnPool, EveryObjectIsFreedOnThePoolsThread)
{
    constexpr int kObjects = 20000;
    QThreadPool pool;
    std::atomic<int> onOwnThread{0};
    Freed::freed_ = 0;
    for (int k = 0; k < kObjects; ++k)
        FreeOnPool(std::make_unique<Freed>(onOwnThread), &pool);
    pool.waitForDone();
    EXPECT_EQ(Freed::freed_.load(), kObjects);
    EXPECT_EQ(onOwnThread.load(), 0);
}

TEST(FreeOnPool, WithoutAPoolTheObjectIsFreedAtOnce)
{
    std::atomic<int> onOwnThread{0};
    Freed::freed_ = 0;
    FreeOnPool(std::make_unique<Freed>(onOwnThread), nullptr);
    EXPECT_EQ(Freed::freed_.load(), 1);
    EXPECT_EQ(onOwnThread.load(), 1);
}

} // namespace
