// Fixture of the protocol tests against the simulated logger: a connection object whose own worker
// and line driver talk to tellur-sim over a pseudo-terminal, in central European time with the PC
// clock at 5 March 2024 14:30:20. Pauses don't sleep; every listener call is recorded on the
// test's thread, which stands for the user-interface thread.
#pragma once

#include "Exchange.h"
#include "support/ListenerRecorder.h"

#include "tellur-sim/Simulator.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using Events = std::vector<std::string>;

// A fault rule from its written form.
tellursim::FaultRule Rule(const char* written);

// Pauses that do not sleep: each is recorded and may wait for the simulator instead (set
// OnPause before posting a list; it runs on the worker). The PC clock is fixed.
class coSimTiming : public coTellur::ciTiming {
public:
    void Pause(coSerialLineDriver*, unsigned ms) override;
    std::time_t Now() override { return Clock; }

    std::vector<unsigned> Pauses() const;

    std::function<void(unsigned)> OnPause;
    std::time_t Clock = 0;

private:
    mutable std::mutex mutex;
    std::vector<unsigned> pauses;
};

class SimLink : public testing::Test {
protected:
    SimLink();
    ~SimLink() override;

    // A logger holding count readings, 15 minutes apart from 1 March 2024 00:00.
    static tellursim::SimulatorConfig WithReadings(int count);

    // A logger of type "TEL-57 /500" holding 5 readings, its clock 90 s behind and its read mark
    // at 00:30 (2 new readings), and what a read-out of it finds.
    static tellursim::SimulatorConfig ReadOutLogger();
    static void ExpectReadOutResults(const coTellur& t, const tellursim::LoggerState& held);

    // Starts the simulated logger and a connection to it, and waits until the port is open.
    void Connect(tellursim::SimulatorConfig config = {});
    // Ends the worker and the simulated logger.
    void Disconnect();

    // Runs the worker's listener calls until done() holds; a hang ends the program.
    void DeliverUntil(const std::function<bool()>& done);

    // Posts a list of commands and waits for its end; the listener's events meanwhile.
    Events RunList(std::initializer_list<coTellur::ciCommand*> commands);
    // Runs an operation of the connection object and waits for the end of the list it posted;
    // the listener's events from the operation's own calls on.
    Events RunOperation(const std::function<void(coTellur&)>& operation);

    // The main window's read-out before an upload: ReadLoggerStatus, completed, with its 16
    // requests served; then ExpectedCount of Read is the logger's total.
    void ReadOutForUpload();

    // The requests the logger has received, with "?" before those it did not understand, from
    // the first-th on. The logger logs a request before it answers, so every request of a list
    // that has ended is there; this waits until at least count from first on are served.
    std::vector<std::string> Served(size_t count = 0, size_t first = 0) const;
    void ExpectServed(const std::vector<std::string>& expected) const;
    // How many requests the logger has served so far.
    size_t ServedCount() const;

    // The pause before the port switch waits until the logger has served requests: the logger
    // reads the host's speed when the request's bytes arrive, as a real line would only carry
    // them at the old speed before the switch (and the switch purges what the logger has not
    // read yet).
    void SwitchAfterServed(size_t count);
    // What Connect sets: the pause before each port switch waits until the logger has served
    // one more SETUP_BAUDRATE request.
    void SwitchAfterEachBaudRequest();

    // An upload into data sets for both probes.
    void AttachDataSets(unsigned mode, int expectedCount);

    coListenerRecorder listener;
    coSimTiming timing;
    std::unique_ptr<tellursim::Simulator> sim;
    std::unique_ptr<coTellur> tellur;
};
