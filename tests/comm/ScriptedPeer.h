// The device side of a line protocol for tests: reads carriage-return terminated requests from
// the master of a pseudo-terminal and answers each with the next step of a script.
#pragma once

#include "PtyPair.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ScriptedPeer {
public:
    struct Answer {
        std::string Reply;     // bytes sent back; empty = silence
        bool HangUp = false;   // close the master instead of answering
    };

    explicit ScriptedPeer(PtyPair& pty);
    ~ScriptedPeer();

    // Appends answers for the next requests; requests beyond the script get silence.
    void Script(std::vector<Answer> answers);
    // Every request received so far, without its carriage return.
    std::vector<std::string> Requests() const;

private:
    void Serve();

    PtyPair& pty_;
    mutable std::mutex mutex_;
    std::deque<Answer> script_;
    std::vector<std::string> requests_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
