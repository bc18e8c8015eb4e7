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
#include "simcore/SimulatorBase.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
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

class Simulator : public simcore::SimulatorBase<RequestRecord> {
public:
    explicit Simulator(SimulatorConfig config);
    ~Simulator();

    // Opens the pseudo-terminal and starts serving; false with a reason when that fails.
    bool Start(std::string& error);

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

    SimulatorConfig config_;

    // Serving thread only.
    std::string pending_;
    bool discarding_ = false;
    std::string held_;                    // a coalesced reply waiting for the next one
    std::chrono::steady_clock::time_point nextAnnouncement_;

    mutable std::mutex mutex_;
    UnitModel unit_;                      // guarded by mutex_
    FaultPlan faults_;                    // guarded by mutex_
};

// The request or reply as a log may show it: the values of the SIM PIN and the passwords masked.
std::string Masked(const std::string& request);

} // namespace ostrasim
