/*
 * Runs an ostrasim Simulator and a TModemConnection opened on the simulator's device path, for
 * tests of the modem link. Each posted command list is identified by a token, and coEndRecorder,
 * attached as the progress listener, stores how each one ended, keyed by that token. WaitUntil and
 * WaitForEnd pump the connection's dispatcher in 5 ms steps until a condition holds or a time
 * limit passes. Start or Connect must come before Post, Run or any wait, and Disconnect drops the
 * link.
 */
#include "SimLink.h"

#include "comm/ReplyTimeouts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

std::string coEndRecorder::EndOf(ListToken token) const
{
    const auto it = ends.find(token);
    return it == ends.end() ? std::string() : it->second;
}

void coEndRecorder::Ended(ListToken token, const char* how, const char* event)
{
    // A later end for the same token overwrites the earlier text.
    ends[token] = how;
    End(event, token);
}

ostrasim::SimulatorConfig SimLink::Config()
{
    ostrasim::SimulatorConfig config;
    config.announceMs = 30;
    config.restartMs = 100;
    // TARVOS_SIM_LOG=1 shows what the unit got and sent.
    if (std::getenv("TARVOS_SIM_LOG"))
        config.log = [](const std::string& line) { std::fprintf(stderr, "ostra-sim %s\n", line.c_str()); };
    return config;
}

TModemConnection::sTiming SimLink::Timing()
{
    TModemConnection::sTiming timing;
    timing.SliceMs = SliceMs;
    timing.SettleMs = 20;
    timing.WriteTimeoutMs = 1000;
    timing.KeepAliveReplyMs = AnswerTimeoutMs;
    return timing;
}

SimLink::SimLink(ostrasim::SimulatorConfig config_) : config(std::move(config_))
{
}

SimLink::~SimLink()
{
    if (link)
        Disconnect();
}

bool SimLink::Start()
{
    sim = std::make_unique<ostrasim::Simulator>(config);
    std::string error;
    if (!sim->Start(error)) {
        ADD_FAILURE() << "simulator: " << error;
        return false;
    }
    link = std::make_unique<TModemConnection>();
    // Timing, port name and listener are all set on the link before Resume.
    link->SetTiming(timing);
    link->Serial.SetPortName(sim->DevicePath().c_str());
    link->AttachProgress(&listener);
    link->Resume();
    return true;
}

bool SimLink::Connect()
{
    if (!Start())
        return false;
    const auto token = link->HandshakeToken();
    // Connect succeeds only if the handshake list ends as "completed". It fails when the wait
    // times out or the list ends any other way.
    if (!WaitUntil([&] { return !listener.EndOf(token).empty(); }))
        return false;
    return listener.EndOf(token) == "completed";
}

bool SimLink::WaitUntil(const std::function<bool()>& done, int limitMs)
{
    // The simulator's requests wake nobody: look again every few milliseconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (link->Dispatcher().runUntil(done, std::chrono::milliseconds(5)))
            return true;
    }
    // After the deadline, one last zero-length check still counts a condition that became true
    // during the last step.
    return link->Dispatcher().runUntil(done, std::chrono::milliseconds(0));
}

TModemConnection::ListToken SimLink::Post(TModemConnection::CmdList& list)
{
    TModemConnection::ListToken token = 0;
    // A refused list gives token 0.
    return link->PostCmdList(list, &token) == TModemConnection::prPosted ? token : 0;
}

std::string SimLink::WaitForEnd(TModemConnection::ListToken token)
{
    if (!WaitUntil([&] { return !listener.EndOf(token).empty(); }))
        return "no end";
    return listener.EndOf(token);
}

std::string SimLink::Run(TModemConnection::CmdList& list)
{
    TModemConnection::ListToken token = 0;
    const int result = link->PostCmdList(list, &token);
    // A refusal comes back as text holding the code, so callers compare it like any other end.
    if (result != TModemConnection::prPosted)
        return "refused " + std::to_string(result);
    return WaitForEnd(token);
}

int SimLink::Disconnect()
{
    link->Cancel();
    link->Terminate();
    const int result = link->WaitFor();
    // Resetting the link stops the destructor from disconnecting a second time.
    link.reset();
    return result;
}

int SimLink::CountOf(const std::string& request) const
{
    const std::vector<std::string> requests = Requests();
    return static_cast<int>(std::count(requests.begin(), requests.end(), request));
}

bool SimLink::LastRequestIs(const std::string& request) const
{
    // The requests are polled up to 1000 times, 5 ms apart, which is about 5 s before giving
    // false.
    for (int i = 0; i < 1000; ++i) {
        const std::vector<std::string> requests = Requests();
        if (!requests.empty() && requests.back() == request)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}
