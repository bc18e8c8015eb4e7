/*
 * Queues functions from worker threads and runs them on the thread that created the dispatcher.
 * call() and post() append through enqueue(), which wakes an owner waiting in runUntil() and asks
 * the Qt event loop for a drain(). drain() runs the entries and releases callers waiting in call()
 * through finished_. One mutex_ guards both the queue and each call's done flag.
 */
#include "comm/UiDispatcher.h"

#include <QCoreApplication>
#include <QMetaObject>

UiDispatcher::UiDispatcher() : owner_(std::this_thread::get_id()) {}

UiDispatcher::~UiDispatcher() = default;

void UiDispatcher::call(std::function<void()> fn)
{
    if (isOwnerThread()) {
        fn();
        return;
    }
    // done lives on this stack frame; drain() sets it under mutex_, and the wait predicate reads
    // it under the same lock.
    bool done = false;
    enqueue({std::move(fn), &done});
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return done; });
}

void UiDispatcher::post(std::function<void()> fn)
{
    enqueue({std::move(fn), nullptr});
}

void UiDispatcher::enqueue(Entry entry)
{
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(entry));
    }
    queued_.notify_all();
    scheduleDrain();
}

// Lets the owner thread's event loop run the queue; without a Qt application the owner drains
// it itself (runUntil, drain).
void UiDispatcher::scheduleDrain()
{
    if (!QCoreApplication::instance())
        return;
    // Each enqueue posts one drain. A drain that finds the queue already emptied by an earlier one
    // returns 0.
    QMetaObject::invokeMethod(this, [this] { drain(); }, Qt::QueuedConnection);
}

int UiDispatcher::drain()
{
    int ran = 0;
    for (;;) {
        Entry entry;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty())
                return ran;
            entry = std::move(queue_.front());
            queue_.pop_front();
        }
        // The waiting worker is released even when the call throws.
        struct Release {
            UiDispatcher* self;
            bool* done;
            ~Release()
            {
                if (!done)
                    return;
                {
                    std::lock_guard lock(self->mutex_);
                    *done = true;
                }
                self->finished_.notify_all();
            }
        } release{this, entry.done};
        ++ran;
        entry.fn();
    }
}

bool UiDispatcher::runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const bool owner = isOwnerThread();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (owner)
            drain();
        std::unique_lock lock(mutex_);
        if (done() && (!owner || queue_.empty()))
            return true;
        auto ready = [&] { return done() || (owner && !queue_.empty()); };
        if (limit.count() < 0)
            queued_.wait(lock, ready);
        else if (!queued_.wait_until(lock, deadline, ready))
            return false;
    }
}

void UiDispatcher::wake()
{
    {
        // Taking and dropping the lock means a runUntil() that is between checking done() and
        // starting to wait cannot miss this notification.
        std::lock_guard lock(mutex_);
    }
    queued_.notify_all();
}
