// The one test stand-in for a worker's listener: it records every call as a short text, in order,
// for the serial, logger and benchmark programs.
#pragma once

#include "comm/Progress.h"

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// Every call as "Started", "Step", "SetTotal 9", "text Connecting", "cancel off", "Completed",
// "ListCompleted" ... (a list's end also keeps its token in endTokens). SetNotification keeps the
// notification and is recorded ("SetNotification", "SetNotification none") only when
// recordNotifications is set. Calls must come on the thread that made the recorder (the test's
// user-interface thread); any other call is also kept in offThread.
class coListenerRecorder : public ciProgress {
public:
    using Events = std::vector<std::string>;

    void Failed() override { Record("Failed"); }
    void Cancelled() override { Record("Cancelled"); }
    void Completed() override { Record("Completed"); }
    void Step() override { Record("Step"); }
    void Started() override { Record("Started"); }
    void SetTotal(int steps) override { Record("SetTotal " + std::to_string(steps)); }
    void SetText(const char* text) override { Record(std::string("text ") + (text ? text : "")); }
    void EnableCancel(bool enable) override { Record(enable ? "cancel on" : "cancel off"); }
    void SetNotification(ciNotification* notification) override
    {
        stored = notification;
        if (recordNotifications)
            Record(notification ? "SetNotification" : "SetNotification none");
    }
    void ListCompleted(ListToken token) override { End("ListCompleted", token); }
    void ListFailed(ListToken token) override { End("ListFailed", token); }
    void ListCancelled(ListToken token) override { End("ListCancelled", token); }

    void Record(std::string event)
    {
        if (std::this_thread::get_id() != owner)
            offThread.push_back(event);
        if (onCall)
            onCall(event);
        events.push_back(std::move(event));
    }
    void End(const char* event, ListToken token)
    {
        endTokens.push_back(token);
        Record(event);
    }
    // Forgets every call so far.
    void Clear()
    {
        events.clear();
        endTokens.clear();
        taken_ = 0;
    }
    // The calls since the last Take (or Clear).
    Events Take()
    {
        Events taken(events.begin() + static_cast<long>(taken_), events.end());
        taken_ = events.size();
        return taken;
    }
    bool Has(const std::string& event) const { return std::find(events.begin(), events.end(), event) != events.end(); }
    // The end of the list with token has arrived.
    bool Ended(ListToken token) const { return std::find(endTokens.begin(), endTokens.end(), token) != endTokens.end(); }

    const std::thread::id owner = std::this_thread::get_id();
    bool recordNotifications = false;
    // Runs with each call's text as it is recorded (on the calling thread).
    std::function<void(const std::string&)> onCall;
    Events events;
    std::vector<ListToken> endTokens;
    Events offThread;
    ciNotification* stored = nullptr;

private:
    size_t taken_ = 0;
};
