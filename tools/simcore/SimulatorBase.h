// What both simulators are around their device model: the pseudo-terminal, the serving thread and
// the in-memory log of requests. A request enters the log (Record) before its reply is written, so a
// host that has read a reply finds its request there at once; it counts as served once the whole
// reply is written (Finish). Entry is the simulator's record of one request, with its text in `text`.
#pragma once

#include "simcore/PseudoTerminal.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace simcore {

template <typename Entry>
class SimulatorBase {
public:
    SimulatorBase(const SimulatorBase&) = delete;
    SimulatorBase& operator=(const SimulatorBase&) = delete;

    // Stops serving and closes the pseudo-terminal. Also done by the simulator's destructor.
    void Stop()
    {
        stopping_ = true;
        pty_.Wake();
        if (thread_.joinable())
            thread_.join();
        pty_.Close();
    }

    // The device the host opens, e.g. /dev/pts/3.
    const std::string& DevicePath() const { return pty_.DevicePath(); }
    // A hang-up fault has closed the pseudo-terminal.
    bool HungUp() const { return hungUp_; }

    // The requests received so far, those being answered included.
    std::vector<Entry> Requests() const
    {
        std::lock_guard lock(mutex_);
        return records_;
    }
    std::vector<std::string> RequestTexts() const
    {
        std::vector<std::string> texts;
        for (const Entry& record : Requests())
            texts.push_back(record.text);
        return texts;
    }
    // Waits until count requests have been served (replies written); false after timeoutMs.
    bool WaitForRequests(std::size_t count, int timeoutMs) const
    {
        std::unique_lock lock(mutex_);
        return served_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return servedCount_ >= count; });
    }

protected:
    // log: people's log, one line at a time; empty: none.
    explicit SimulatorBase(std::function<void(const std::string&)> log) : log_(std::move(log)) {}
    ~SimulatorBase() = default;

    void Record(Entry record)
    {
        std::lock_guard lock(mutex_);
        records_.push_back(std::move(record));
    }
    void Finish()
    {
        {
            std::lock_guard lock(mutex_);
            ++servedCount_;
        }
        served_.notify_all();
    }
    void HangUp()
    {
        Log("hang-up: the pseudo-terminal is closed");
        hungUp_ = true;
        pty_.HangUp();
    }
    void Log(const std::string& line) const
    {
        if (log_)
            log_(line);
    }
    // "<- " and the request as a log shows it, then the fault rules that fired for it.
    void LogRequest(const std::string& text, const std::vector<std::string>& faults) const
    {
        std::string line = "<- " + Escape(text);
        for (std::size_t i = 0; i < faults.size(); ++i)
            line += (i == 0 ? "    (faults: " : ", ") + faults[i];
        Log(faults.empty() ? line : line + ")");
    }

    PseudoTerminal pty_;
    std::thread thread_;   // serving; started by the simulator
    std::atomic<bool> stopping_{false};
    std::atomic<bool> hungUp_{false};

private:
    std::function<void(const std::string&)> log_;
    mutable std::mutex mutex_;
    mutable std::condition_variable served_;
    std::vector<Entry> records_;   // guarded by mutex_
    std::size_t servedCount_ = 0;  // guarded by mutex_: the records whose replies are written
};

} // namespace simcore
