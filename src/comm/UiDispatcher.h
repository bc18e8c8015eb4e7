// Runs calls of a worker thread on the user-interface thread.
//
// The dispatcher belongs to the thread that creates it (the user-interface thread). A worker hands
// it a call with call() (the worker waits until the call has run) or post() (it does not wait).
// Queued calls run when the user-interface thread's Qt event loop gets to them, or when that
// thread drains the queue itself: drain() runs what is queued, runUntil() keeps running queued
// calls while it waits for a condition (the wait for a worker's end), so a worker blocked in
// call() can never deadlock the thread that waits for it.
#pragma once

#include <QObject>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class UiDispatcher : public QObject {
    Q_OBJECT
public:
    UiDispatcher();
    ~UiDispatcher() override;

    // Worker side. On the user-interface thread itself, call() runs fn at once.
    void call(std::function<void()> fn);
    void post(std::function<void()> fn);

    // User-interface side: runs every queued call; how many ran.
    int drain();
    // Runs queued calls until done() is true. done() is evaluated with the dispatcher's lock
    // held, so whoever makes it true must call wake() afterwards. On another thread than the
    // owner nothing is run, the wait only ends with done(). Returns false when limit passed
    // first (a negative limit waits without end).
    bool runUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds limit = std::chrono::milliseconds(-1));
    // Makes runUntil() look at its condition again.
    void wake();

    bool isOwnerThread() const { return std::this_thread::get_id() == owner_; }

private:
    struct Entry {
        std::function<void()> fn;
        bool* done = nullptr;    // call(): set when fn has run
    };

    void enqueue(Entry entry);
    void scheduleDrain();

    const std::thread::id owner_;
    std::mutex mutex_;
    std::condition_variable queued_;     // the owner waits: a call was queued, or wake()
    std::condition_variable finished_;   // workers wait: their call has run
    std::deque<Entry> queue_;
};
