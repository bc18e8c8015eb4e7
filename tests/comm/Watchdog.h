// Ends the test program when a wait that must finish does not: a hang becomes a failure.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

class Watchdog {
public:
    // The watching thread starts in the initializer list; what_ is declared before thread_, so it
    // is built before Watch can print it.
    explicit Watchdog(std::string what, std::chrono::seconds limit = std::chrono::seconds(30))
        : what_(std::move(what)), thread_([this, limit] { Watch(limit); })
    {
    }
    ~Watchdog()
    {
        {
            // Set under the mutex, so Watch cannot check the flag and start waiting in between and
            // miss the wake.
            std::lock_guard lock(mutex_);
            disarmed_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

private:
    void Watch(std::chrono::seconds limit)
    {
        std::unique_lock lock(mutex_);
        // Returns true as soon as disarmed_ is set, false only when the limit passes with it still
        // false.
        if (wake_.wait_for(lock, limit, [this] { return disarmed_; }))
            return;
        std::fprintf(stderr, "Watchdog: %s did not finish\n", what_.c_str());
        std::fflush(stderr);
        // _Exit skips destructors and exit handlers, so the hung thread cannot also block the
        // exit; the status is 3.
        std::_Exit(3);
    }

    std::string what_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool disarmed_ = false;
    std::thread thread_;
};
