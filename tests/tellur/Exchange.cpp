/*
 * Helpers for the Tellur command tests: picking the requests out of a journal, making local times,
 * building a probe certificate, and a fixture that runs a command against a script of replies. The
 * fixture fixes the time zone and the clock, and copies the listener's cancel calls into the same
 * journal that Run fills with requests and replies, so the test sees them in the order they
 * happened.
 */
#include "Exchange.h"

#include "data/LocalTime.h"

#include <cstdlib>

Journal Requests(const Journal& journal)
{
    Journal requests;
    for (const std::string& entry : journal) {
        // A request entry starts with "-> "; rfind with position 0 tests only that prefix.
        if (entry.rfind("-> ", 0) == 0)
            requests.push_back(entry);
    }
    return requests;
}

std::time_t LocalTimeOf(int year, int month, int day, int hour, int minute, int second)
{
    return MakeLocalTime(year, month, day, hour, minute, second);
}

rsProbe Certificate(int number, const char* serial, const char* description)
{
    rsProbe probe;
    probe.Number = number;
    probe.SerialNo = serial;
    probe.ProbeType = "ER-250";
    probe.TagNo = "TAG-0" + std::to_string(number);
    probe.Description = description;
    probe.Area = 1.0;
    probe.InitialThickness = 500.0;
    probe.CertRr = 251.2345;
    probe.CertRc = 248.7654;
    return probe;
}

CommandTest::CommandTest()
{
    // A fixed central European zone with summer time, so local times come out the same on every
    // machine.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    timing.Clock = LocalTimeOf(2024, 3, 5, 14, 30, 20);
    tellur.SetTiming(&timing);
    // Only the "cancel on" and "cancel off" calls are copied into the journal.
    listener.onCall = [this](const std::string& call) {
        if (call.rfind("cancel ", 0) == 0)
            journal.push_back(call);
    };
    tellur.SetProgress(&listener);
}

CommandTest::~CommandTest()
{
    // Unhooks the listener so tellur keeps no pointer to it.
    tellur.SetProgress(nullptr);
}

// The executor's loop (coSerialLineDriver::RunCommand) with the port replaced by the script. As
// there, a reply time-out hands the command the line it received last.
Journal CommandTest::Run(coTellur::ciCommand& command, const std::vector<sReply>& replies)
{
    journal.clear();
    auto next = replies.begin();
    std::string request, line;
    try {
        command.Prepare(&driver, true);
        bool resend = false;
        bool send = true;
        while (send) {
            send = false;
            const int expectReply = command.BuildRequest(request, resend);
            journal.push_back("-> " + request);
            // A command that expects no reply ends at once, without reading the script.
            if (expectReply == 0)
                break;
            int more = 1;
            do {
                // A script that runs out ends Run here, with no "done" and no closing Prepare
                // call.
                if (next == replies.end()) {
                    journal.push_back("script ended");
                    return journal;
                }
                const sReply& reply = *next++;
                if (!reply.IsTimeOut)
                    line = reply.Line;
                journal.push_back(reply.IsTimeOut ? "<- time-out" : "<- " + reply.Line);
                // On a time-out the command gets the last line received and a length of -5. A
                // result of 1 asks for another reply, and resend asks for the request to be built
                // again.
                more = command.ParseReply(line, reply.IsTimeOut ? -5 : static_cast<int>(line.size()), resend);
                if (resend) {
                    send = true;
                    break;
                }
            } while (more == 1);
        }
        journal.push_back("done");
        command.Prepare(&driver, false);
    } catch (const coTellur::cxCommandFailed& failure) {
        journal.push_back("failed " + failure.Message);
    }
    // Extra replies in the script are flagged, so the journal shows that a command stopped early.
    if (next != replies.end())
        journal.push_back("replies left over");
    return journal;
}
