/*
 * Runs the device side of a test line on its own thread from construction to destruction: it polls
 * the pty master every 10 ms, splits what arrives at carriage returns, records each request and
 * answers it with the front of the script. Script and Requests share script_ and requests_ with
 * that thread under mutex_; stop_ ends the loop within one poll period.
 */
#include "ScriptedPeer.h"

#include <poll.h>
#include <unistd.h>

// thread_ is declared last, so the other members are built before Serve starts.
ScriptedPeer::ScriptedPeer(PtyPair& pty) : pty_(pty), thread_([this] { Serve(); }) {}

ScriptedPeer::~ScriptedPeer()
{
    stop_.store(true);
    thread_.join();
}

void ScriptedPeer::Script(std::vector<Answer> answers)
{
    std::lock_guard lock(mutex_);
    for (Answer& a : answers)
        script_.push_back(std::move(a));
}

std::vector<std::string> ScriptedPeer::Requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

void ScriptedPeer::Serve()
{
    std::string pending;
    while (!stop_.load()) {
        const int master = pty_.Master();
        // After a hang-up the master reads as -1 and serving ends.
        if (master < 0)
            return;
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 10) <= 0 || !(p.revents & POLLIN))
            continue;
        char buffer[256];
        ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0)
            continue;
        pending.append(buffer, static_cast<size_t>(n));
        // One read may hold several requests or part of one; pending keeps the part after the last
        // carriage return for the next read.
        for (size_t cr; (cr = pending.find('\r')) != std::string::npos;) {
            Answer answer;
            {
                std::lock_guard lock(mutex_);
                requests_.push_back(pending.substr(0, cr));
                if (!script_.empty()) {
                    answer = std::move(script_.front());
                    script_.pop_front();
                }
            }
            pending.erase(0, cr + 1);
            // A hang-up ends serving, so later requests are neither recorded nor answered.
            if (answer.HangUp) {
                pty_.HangUp();
                return;
            }
            if (!answer.Reply.empty())
                pty_.Write(answer.Reply);
        }
    }
}
