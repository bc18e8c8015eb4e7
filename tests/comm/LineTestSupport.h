// Scripted commands for the line driver and worker tests, and the wait for a worker's reports.
#pragma once

#include "comm/CommThread.h"
#include "comm/Serialdriver.h"

#include "Watchdog.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

// A command with a fixed request whose reply handling the test scripts. By default the first
// reply line ends it. Everything it sees is recorded.
class ScriptedCommand : public coSLDCmdList::ciCommand {
public:
    explicit ScriptedCommand(std::string request, int expectReply = 1)
        : request_(std::move(request) + "\r"), expectReply_(expectReply)
    {
    }

    // What ParseReply returns (and does) for a line; default: 0, the command is done.
    std::function<int(std::string& line, int length, bool& resend)> onReply;
    // Called from Prepare; default 0.
    std::function<int(coSerialLineDriver* driver, bool starting)> onPrepare;
    // Called from BuildRequest after the request is filled.
    std::function<void()> onRequest;

    int Prepare(coSerialLineDriver* driver, bool starting) override
    {
        Record(starting ? "prepare" : "done");
        return onPrepare ? onPrepare(driver, starting) : 0;
    }
    int BuildRequest(std::string& request, bool&) override
    {
        Record("request");
        request = request_;
        if (onRequest)
            onRequest();
        return expectReply_;
    }
    int ParseReply(std::string& line, int length, bool& resend) override
    {
        Record(length == -5 ? "timeout" : "line " + line);
        {
            std::lock_guard lock(mutex_);
            lengths_.push_back(length);
        }
        return onReply ? onReply(line, length, resend) : 0;
    }

    std::vector<std::string> Log() const
    {
        std::lock_guard lock(mutex_);
        return log_;
    }
    std::vector<int> Lengths() const
    {
        std::lock_guard lock(mutex_);
        return lengths_;
    }

private:
    void Record(std::string entry)
    {
        std::lock_guard lock(mutex_);
        log_.push_back(std::move(entry));
    }

    std::string request_;
    int expectReply_;
    mutable std::mutex mutex_;
    std::vector<std::string> log_;
    std::vector<int> lengths_;
};

// ParseReply behaviour: keep reading until a line holds text, then done.
inline std::function<int(std::string&, int, bool&)> ReadUntil(std::string text)
{
    return [text](std::string& line, int length, bool&) { return length > 0 && line.find(text) != std::string::npos ? 0 : 1; };
}

// A command that gets no answer and keeps reading until the list is cancelled or stopped.
class WaitingCommand : public ScriptedCommand {
public:
    WaitingCommand() : ScriptedCommand("WAIT")
    {
        onReply = [](std::string&, int, bool&) { return 1; };
        onRequest = [this] { requested = true; };
    }
    // Waits until the request has been written, i.e. the worker is reading its reply.
    void WaitUntilRequested() const
    {
        Watchdog watch("request written");
        while (!requested.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    std::atomic<bool> requested{false};
};

// Runs the worker's listener calls on this thread until done() holds; a hang ends the program.
inline void DeliverUntil(coLineCommThread& thread, const std::function<bool()>& done)
{
    Watchdog watch("waiting for the worker");
    while (!done()) {
        thread.Dispatcher().drain();
        if (!done())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
