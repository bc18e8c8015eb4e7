// Command-level tests: a logger command driven through its ciCommand interface as the line
// driver's executor drives it, against a scripted sequence of reply lines and time-outs. What
// happens is written into one journal, in order:
//
//   "-> OK\r"            a request, byte for byte
//   "<- 2", "<- time-out" a reply line (as handed to ParseReply) or a reply time-out
//   "text Connecting"    a progress text shown through the driver
//   "step"               a progress step of the driver
//   "pause 500"          a pause, milliseconds
//   "cancel off"/"on"    the listener's Cancel button switched
//   "done"               the command ended (the executor's closing Prepare follows)
//   "failed <message>"   the command threw cxCommandFailed
//   "script ended"       the command wanted more replies than the script holds
#pragma once

#include "tellur/Tellur.h"

#include "support/ListenerRecorder.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

using Journal = std::vector<std::string>;

// One scripted reply: a line (its carriage return already cut off by the line reader) or a time-out.
struct sReply {
    sReply(const char* text) : Line(text) {}
    sReply(std::string text) : Line(std::move(text)) {}
    static sReply TimeOut()
    {
        sReply reply("");
        reply.IsTimeOut = true;
        return reply;
    }

    std::string Line;
    bool IsTimeOut = false;
};

inline const sReply kTimeOut = sReply::TimeOut();

// A line driver that is never opened: it records the texts and steps the commands show.
class coRecordingDriver : public coSerialLineDriver {
public:
    explicit coRecordingDriver(Journal& journal) : Log(journal) {}
    void ShowText(std::string& text) override { Log.push_back("text " + text); }
    void Step(int, int) override { Log.push_back("step"); }

    Journal& Log;
};

// Pauses that only record themselves, and a fixed PC clock.
class coRecordingTiming : public coTellur::ciTiming {
public:
    explicit coRecordingTiming(Journal& journal) : Log(journal) {}
    void Pause(coSerialLineDriver*, unsigned ms) override { Log.push_back("pause " + std::to_string(ms)); }
    std::time_t Now() override { return Clock; }

    Journal& Log;
    std::time_t Clock = 0;
};

// The requests of a journal, in order.
Journal Requests(const Journal& journal);

// The local time of a calendar date (TZ as the test set it).
std::time_t LocalTimeOf(int year, int month, int day, int hour, int minute, int second = 0);

// A complete certificate of an ER-250 probe (tag "TAG-0<number>").
rsProbe Certificate(int number, const char* serial = "", const char* description = "");

// Fixture: a connection object whose command objects run against scripted replies, in central
// European time, with the PC clock at 5 March 2024 14:30:20.
class CommandTest : public testing::Test {
protected:
    CommandTest();
    ~CommandTest() override;

    // Runs command once, from Prepare(true) to its end, against replies; the journal of the run.
    Journal Run(coTellur::ciCommand& command, const std::vector<sReply>& replies);

    Journal journal;
    coRecordingDriver driver{journal};
    coRecordingTiming timing{journal};
    // Writes the Cancel switching into the journal; the other calls are not looked at here.
    coListenerRecorder listener;
    coTellur tellur;
};
