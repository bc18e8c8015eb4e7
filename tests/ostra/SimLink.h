// A real Ostra connection against the simulated unit on a pseudo-terminal, with short time slices,
// for the link's protocol tests and the settings model's round trips.
#pragma once

#include "ostra-sim/Simulator.h"
#include "ostra/ModemConnection.h"
#include "support/ListenerRecorder.h"

#include <map>
#include <memory>
#include <string>

// Records how each run (handshake or list) ended, by token.
class coEndRecorder : public coListenerRecorder {
public:
    void ListCompleted(ListToken token) override { Ended(token, "completed", "ListCompleted"); }
    void ListFailed(ListToken token) override { Ended(token, "failed", "ListFailed"); }
    void ListCancelled(ListToken token) override { Ended(token, "cancelled", "ListCancelled"); }

    // "completed", "failed", "cancelled", or "" while the run has not ended.
    std::string EndOf(ListToken token) const;

    std::map<ListToken, std::string> ends;

private:
    void Ended(ListToken token, const char* how, const char* event);
};

class SimLink {
public:
    // The link's time slice: how long it waits for a list, and for a reply line before it looks
    // for a cancel again.
    static constexpr int SliceMs = 300;

    // The unit's simulator with short announcements; faults and unit set by the caller.
    static ostrasim::SimulatorConfig Config();
    // The link's timing in the tests: short slices and settling, and the answer to a keep-alive
    // waited for as long as any answer (comm/ReplyTimeouts.h).
    static TModemConnection::sTiming Timing();

    explicit SimLink(ostrasim::SimulatorConfig config = Config());
    ~SimLink();

    // Starts the simulator and a connection to it; the connection's handshake has not ended yet.
    // False (with a test failure) when the simulator does not start.
    bool Start();
    // Start, then waits for the handshake's end: true when it completed.
    bool Connect();
    // Waits (running the connection's listener calls) until done() or limitMs passed.
    bool WaitUntil(const std::function<bool()>& done, int limitMs = 10000);
    // Posts list and waits for its end: "completed", "failed", "cancelled", or a post result
    // ("refused -2") or "no end".
    std::string Run(TModemConnection::CmdList& list);
    // Posts list without waiting; its token (0 when refused).
    TModemConnection::ListToken Post(TModemConnection::CmdList& list);
    std::string WaitForEnd(TModemConnection::ListToken token);
    // Ends the connection (Cancel, Terminate, WaitFor): its result code.
    int Disconnect();

    ostrasim::Simulator& Sim() { return *sim; }
    TModemConnection& Link() { return *link; }
    // The requests the unit got, secrets masked.
    std::vector<std::string> Requests() const { return sim->RequestTexts(); }
    // How often the unit got request.
    int CountOf(const std::string& request) const;
    // Waits until the last request the unit got is request (it may still be on its way when the
    // connection has ended); false after five seconds.
    bool LastRequestIs(const std::string& request) const;

    coEndRecorder listener;
    // The timing Start gives the link.
    TModemConnection::sTiming timing = Timing();

private:
    ostrasim::SimulatorConfig config;
    std::unique_ptr<ostrasim::Simulator> sim;
    std::unique_ptr<TModemConnection> link;
};

// A value of a test list: a fixed address and value text, keeping the replies it gets.
class TestValue : public TModemConnection::SourceObject {
public:
    TestValue(std::string address, std::string value = std::string(), int extraLines = 0)
        : Address(std::move(address)), Value(std::move(value)), ExtraLines(extraLines)
    {
    }
    int GetExtraLines() const override { return ExtraLines; }
    int SetFromReply(const std::string& reply) override
    {
        Reply = reply;
        return 0;
    }
    std::string GetValueText() const override { return Value; }
    std::string GetAddressText() const override { return Address; }
    int GetId() const override { return 0; }

    std::string Address;
    std::string Value;
    int ExtraLines;
    std::string Reply;
};

// A list of one get of a test value.
struct OneGet {
    explicit OneGet(std::string address) : Value(std::move(address)) { List.Add('G', &Value); }
    OneGet(const OneGet&) = delete;
    OneGet& operator=(const OneGet&) = delete;

    TestValue Value;
    TModemConnection::CmdList List;
};
