// A simulated Tellur logger on a pseudo-terminal. The host opens DevicePath() like a serial port;
// the simulator serves every carriage-return terminated request on its own thread with the replies
// of LoggerModel, the faults of its FaultPlan and, when asked, the pacing of the real line.
//
// Line speed: the host's speed is read from the pseudo-terminal (the slave's termios are visible on
// the master) each time bytes arrive. A request whose bytes arrived while the host's speed differed
// from the logger's is garbage to the logger: it is logged as not understood and not answered, and
// a reply line is dropped when the host's speed differs at the moment it would be written. A host
// must therefore let a request leave before it switches speed (the program flushes and pauses; a
// test waits with WaitForRequests).
//
// Every request is kept in an in-memory log (Requests, WaitForRequests); a log function, when set,
// also gets one line per request ("<- ") and per write ("-> "), control bytes escaped. A request
// enters the log before its reply is written, so a host that has read a reply finds its request
// there at once; it counts as served once the whole reply is written.
#pragma once

#include "simcore/SimulatorBase.h"
#include "tellur-sim/Faults.h"
#include "tellur-sim/LoggerModel.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tellursim {

struct SimulatorConfig {
    LoggerState logger;
    GeneratorOptions generator; // for the readings the logger takes while simulated
    std::vector<FaultRule> faults;
    int waitPauseMs = 100;       // after each WAIT line of a wait fault
    int splitPauseMs = 20;       // between the two writes of a split line
    bool pace = false;           // hold each write for bytes x 10 / baud seconds, as the real line would
    bool crlf = true;            // reply lines end with CR LF; false: CR alone
    std::function<time_t()> now; // the PC clock; empty: time()
    std::function<void(const std::string&)> log; // people's log; empty: none
};

struct RequestRecord {
    std::string text;                // without its carriage return
    bool understood = true;          // false: it arrived at another speed than the logger's and was ignored
    std::vector<std::string> faults; // the fault rules that fired
};

class Simulator : public simcore::SimulatorBase<RequestRecord> {
public:
    explicit Simulator(SimulatorConfig config);
    ~Simulator();

    // Opens the pseudo-terminal and starts serving; false with a reason when that fails.
    bool Start(std::string& error);

    // A copy of what the logger holds now.
    LoggerState State() const;

private:
    void Run();
    void Receive(const char* bytes, size_t size, bool atLoggerSpeed);
    void Serve(const std::string& request, bool understood);
    void Send(const Reply& reply, const FaultSet& faults);
    bool SendLine(const std::string& text, bool split);
    bool Write(const std::string& bytes);
    bool Pause(std::chrono::microseconds duration);
    int HostBaud() const;
    int LoggerBaud() const;

    SimulatorConfig config_;

    // Request being received, and whether any of its bytes came at the wrong speed.
    std::string pending_;
    bool pendingGarbled_ = false;
    bool discarding_ = false;

    mutable std::mutex mutex_;
    std::unique_ptr<LoggerModel> model_; // guarded by mutex_
    FaultPlan faults_;                   // guarded by mutex_
};

} // namespace tellursim
