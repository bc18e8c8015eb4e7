// The device side of the Tellur logger's line protocol, without any I/O: one request text in (its
// carriage return already cut off), the reply lines out. Simulator puts it on a pseudo-terminal.
//
// Requests and replies (every reply line is sent with CR LF, or CR alone when so configured):
//
//   OK                        OK
//   BUSY                      the state digit: 0 stopped, 1 fast check running, 2 waiting for the
//                             next reading, 3 measuring, 4 power weak. A busy-state script answers
//                             first; then 1 for fastCheckPolls requests after START_FAST, 3 for
//                             measurePolls requests after START_NOW, 4 while weakSupply, else 2
//                             while logging and 0 when stopped.
//   STATUS                    total,new,capacity,year,month,day,hour,minute, e.g.
//                             120,15,16000,2024,3,5,14,7 (new: the readings after the read mark;
//                             the date is the logger clock's)
//   SET_TESTMODE_ON / _OFF    OK
//   TEST DCIN                 the supply voltage with two decimals (12.60); ERROR outside test mode
//   TYPE / VERSION / VERSION_DATE
//                             the type, serial number and firmware texts between double quotes
//   SETUP_LOGPROBE            1,2 or 1 or 2 (the logged probes; 0 when none is)
//   SETUP_LOGPROBE 1,2|1|2    OK
//   SETUP_PROBE n             "type",Rr,Rc,d0,area,"serial","tag","description"
//                             Rr and Rc in mOhm with four decimals, d0 and area with three
//   SETUP_PROBE n,"type",Rr,Rc,d0,area,"serial","tag","description"
//                             OK; numbers may be padded with blanks, "---" stores 0
//   CLOCK                     dd,mm,yyyy,hh,mm,ss of the logger clock (the PC clock minus clockOffset)
//   CLOCK d,m,Y,H,M,S         OK; the logger clock is set
//   SETUP_RUNTIME             days,hours,minutes,L|H, e.g. 0,0,15,H
//   SETUP_RUNTIME d,h,m,L|H   OK
//   START / START d,m,Y,H,M   OK; logging, waiting for its first reading
//   START_NOW                 OK; logging, one reading taken at once
//   START_FAST                OK; one fast-check reading taken and stored, logging state unchanged
//   STOP / STOP_NOW           OK; stopped
//   CLEAR_ALL / CLEAR_FIRST   OK; all readings, or the oldest, removed
//   MARK                      dd,mm,yyyy,hh,mm of the read mark; 00,00,0000,00,00 when none is set
//   MARK d,m,Y,H,M            OK (00,00,0000,00,00 removes the mark)
//   SETUP_BAUDRATE n          no reply; from then on the logger works at n baud
//   READ ...                  measurement lines (Readings.h), then OK:
//     READ                    the readings after the read mark; the mark moves to the last one sent
//     READ_ALL                every reading; the mark moves to the last one
//     READ_U                  the readings after the read mark; the mark stays
//     READ_U t                the readings at or after t
//     READ_U t1 t2            the readings from t1 to t2, both included
//     READ_FIRST, READ_LAST   the oldest or the newest reading alone, without OK
//                             Any READ form on an empty memory: ERROR LOG IS EMPTY
//   @part;part...             each part served in turn, replies in that order; the program sends
//                             "@READ_U t;MARK m" and "@READ_U t1 t2;MARK m": readings, OK, OK
//   anything else             ERROR, as is a known request with arguments it can't take
//
// Times are local, to the minute, d,m,Y,H,M with years 1970-2200. The firmware without MARK
// (Identity::hasMark false) answers ERROR to every MARK request. Baud rates the logger takes:
// 1200 to 115200 of the standard series; any other answers ERROR and nothing changes. The logger
// takes readings only at START_NOW and START_FAST; it does not log on its interval in real time.
// A reading for a full memory replaces the oldest when overwrite is set, else logging stops.
#pragma once

#include "tellur-sim/Readings.h"
#include "tellur-sim/Records.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tellursim {

// Everything the logger holds; the initial content comes from the configuration, and tests read it
// back through Simulator::State.
struct LoggerState {
    Identity identity;
    std::array<ProbeCertificate, 2> probes = DefaultProbes();
    std::array<bool, 2> logged{true, true};
    RunTime runTime;
    long clockOffset = 0; // seconds the logger clock is behind the PC clock
    std::deque<Reading> readings;
    time_t mark = 0;      // read mark; 0: none
    int capacity = 16000; // readings the memory holds
    double supplyVoltage = 12.6;
    bool weakSupply = false; // the idle state is 4
    int baud = 9600;

    bool running = false;
    time_t startTime = 0; // time of a delayed START; 0 otherwise
    bool testMode = false;

    std::deque<int> busyScript; // state digits that the next BUSY requests answer first
    int fastCheckPolls = 1;     // BUSY requests answered 1 after START_FAST
    int measurePolls = 1;       // BUSY requests answered 3 after START_NOW
    int pendingFastCheck = 0;
    int pendingMeasure = 0;

    // Readings after the read mark.
    int NewCount() const;
};

struct ReplyLine {
    std::string text;
    bool measurement = false;
};

struct Reply {
    std::vector<ReplyLine> lines;
    int newBaud = 0; // the logger switched to this rate after the request
};

// A probe set-up as the SETUP_PROBE request carries it: n,"type",Rr,Rc,d0,area,"serial","tag","desc".
struct ProbeSetup {
    int number = 0;
    ProbeCertificate certificate;
};
std::optional<ProbeSetup> ParseProbeSetup(std::string_view arguments);
// "d,h,m,L" or "d,h,m,H".
std::optional<RunTime> ParseRunTime(std::string_view arguments);
// "1,2", "1" or "2".
std::optional<std::array<bool, 2>> ParseLoggedProbes(std::string_view arguments);
// The baud rates the logger can switch to.
bool IsLoggerBaudRate(long rate);

class LoggerModel {
public:
    // now: the PC clock. generator: the readings the logger takes while it runs.
    LoggerModel(LoggerState state, const GeneratorOptions& generator, std::function<time_t()> now);

    Reply Handle(std::string_view request);
    const LoggerState& State() const { return state_; }

private:
    using Handler = void (LoggerModel::*)(std::string_view arguments, Reply& reply);
    struct Entry {
        std::string_view keyword;
        Handler handler;
        bool takesArguments; // false: a request with arguments is refused before the handler
    };
    static const std::vector<Entry>& Handlers();

    void HandleOne(std::string_view request, Reply& reply);

    void Ok(std::string_view arguments, Reply& reply);
    void Busy(std::string_view arguments, Reply& reply);
    void Status(std::string_view arguments, Reply& reply);
    void TestModeOn(std::string_view arguments, Reply& reply);
    void TestModeOff(std::string_view arguments, Reply& reply);
    void Test(std::string_view arguments, Reply& reply);
    void Type(std::string_view arguments, Reply& reply);
    void Version(std::string_view arguments, Reply& reply);
    void VersionDate(std::string_view arguments, Reply& reply);
    void SetupLogProbe(std::string_view arguments, Reply& reply);
    void SetupProbe(std::string_view arguments, Reply& reply);
    void Clock(std::string_view arguments, Reply& reply);
    void SetupRunTime(std::string_view arguments, Reply& reply);
    void Start(std::string_view arguments, Reply& reply);
    void StartNow(std::string_view arguments, Reply& reply);
    void StartFast(std::string_view arguments, Reply& reply);
    void Stop(std::string_view arguments, Reply& reply);
    void ClearAll(std::string_view arguments, Reply& reply);
    void ClearFirst(std::string_view arguments, Reply& reply);
    void Mark(std::string_view arguments, Reply& reply);
    void Read(std::string_view arguments, Reply& reply);
    void ReadAll(std::string_view arguments, Reply& reply);
    void ReadFirst(std::string_view arguments, Reply& reply);
    void ReadLast(std::string_view arguments, Reply& reply);
    void ReadUnmarked(std::string_view arguments, Reply& reply);
    void SetupBaudrate(std::string_view arguments, Reply& reply);

    time_t LoggerClock() const;
    void TakeReading();
    // Sends the readings for which select is true, then OK; returns the time of the last one sent
    // (0 when none was).
    time_t SendReadings(const std::function<bool(const Reading&)>& select, Reply& reply) const;
    bool SendEmptyLog(Reply& reply) const;

    LoggerState state_;
    ReadingGenerator generator_;
    std::function<time_t()> now_;
};

} // namespace tellursim
