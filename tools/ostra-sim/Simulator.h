// A simulated Ostra unit on a pseudo-terminal. The host opens DevicePath() like a serial port; the
// simulator announces the unit ("BUSY" lines) until the host answers "*PC*", then serves every
// CR-terminated request on its own thread with the replies of UnitModel and the faults of its
// FaultPlan. After "C00QUIT" it announces again; after "C00RESTART" it is quiet for the restart
// time first. Reply lines end with CR LF.
//
// Every request is kept in an in-memory log (Requests, WaitForRequests); a log function, when set,
// also gets one line per request ("<- ") and per write ("-> "), control bytes escaped. The values
// of the SIM PIN and of the passwords (settings 00, 04 and 10) are masked in both. A request enters
// the log before its reply is written, so a host that has read a reply finds its request there at
// once; it counts as served once the whole reply is written.
#pragma once

#include "ostra-sim/Faults.h"
#include "ostra-sim/UnitModel.h"
#include "simcore/PseudoTerminal.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ostrasim {

struct SimulatorConfig {
    UnitConfig unit;
    std::vector<FaultRule> faults;
    bool announce = true;                 // false: a silent unit: no BUSY line before *PC*, unasked or not
    std::string announceText = "BUSY";    // the announcement line
    int announceMs = 1000;                // between two announcements
    int restartMs = 2000;                 // quiet after C00RESTART
    std::function<std::time_t()> now;     // the PC clock; empty: time()
    std::function<void(const std::string&)> log;
};

struct RequestRecord {
    std::string text;                     // without its CR; secrets masked
    std::vector<std::string> faults;      // the fault rules that fired
};

class Simulator {
public:
    explicit Simulator(SimulatorConfig config);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Opens the pseudo-terminal and starts serving; false with a reason when that fails.
    bool Start(std::string& error);
    // Stops serving and closes the pseudo-terminal. Also done by the destructor.
    void Stop();

    const std::string& DevicePath() const { return pty_.DevicePath(); }
    // A hang-up fault has closed the pseudo-terminal.
    bool HungUp() const { return hungUp_; }

    // The requests received so far, those being answered included.
    std::vector<RequestRecord> Requests() const;
    std::vector<std::string> RequestTexts() const;
    // Waits until count requests have been served (replies written); false after timeoutMs.
    bool WaitForRequests(std::size_t count, int timeoutMs) const;
    // A copy of the unit as it is now.
    UnitModel Unit() const;
    // Changes the unit (under the simulator's lock).
    void ChangeUnit(const std::function<void(UnitModel&)>& change);

private:
    void Run();
    void Announce();
    void Receive(const char* bytes, std::size_t size);
    void Serve(const std::string& request);
    std::string Compose(const std::vector<std::string>& lines, bool lfcr) const;
    // secret: the bytes carry a password and are not logged.
    bool Send(const std::string& bytes, const FaultSet& faults, bool secret);
    bool Write(const std::string& bytes, bool secret);
    void HangUp();
    void Log(const std::string& line) const;

    SimulatorConfig config_;
    simcore::PseudoTerminal pty_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> hungUp_{false};

    // Serving thread only.
    std::string pending_;
    bool discarding_ = false;
    std::string held_;                    // a coalesced reply waiting for the next one
    std::chrono::steady_clock::time_point nextAnnouncement_;

    mutable std::mutex mutex_;
    mutable std::condition_variable served_;
    UnitModel unit_;                      // guarded by mutex_
    FaultPlan faults_;                    // guarded by mutex_
    std::vector<RequestRecord> records_;  // guarded by mutex_
    std::size_t servedCount_ = 0;         // guarded by mutex_: the records whose replies are written
};

// The request or reply as a log may show it: the values of the SIM PIN and the passwords masked.
std::string Masked(const std::string& request);

} // namespace ostrasim
