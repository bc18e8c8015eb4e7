// The simulated Ostra unit without any I/O: its settings (a working copy and a stored copy), its
// schedule, status, clock, phone numbers, supply and signal, and the reply to each request.
//
// Requests (without their CR) and replies (lines without their line ends):
//   *PC*              the host's answer to the announcement; no reply. Until it comes the unit
//                     announces itself ("BUSY" lines, sent by the Simulator) and answers every
//                     other request with "BUSY".
//   C00               keep-alive                               OK
//   C00QUIT           end of a connection: announces again      OK
//   C00RESTART        reboot: the stored settings become the working ones, a clock set before
//                     firmware 1.1.0 takes effect, announces again OK
//   C01ON, C01OFF     start or stop operating                   OK
//   C02LOAD, C02SAVE  stored -> working, working -> stored       OK
//   C09               supply                                    OK Vint=3.71,Vext=12.05
//   C10, STOP         signal, end of the signal measurement      OK 10:-75 dBm, OK
//   G00               status: PIN state, SIM id, IMEI, operator list, firmware, date, activated
//                                                               OK 0:<sim>:<imei>:0,0,"<op>":1.0.9:<date>:false
//   G62, S62<clock>   the unit's clock "yy/mm/dd,hh:nn:ss"       OK <clock> / OK
//   G01 ... G60       settings (G00 is the status)              OK <value>
//   S00 ... S60<v>    settings; S00 is the SIM PIN (never read)  OK
//   G610 ... G612     schedule entries (612 from 1.0.5)          OK <37 characters>
//   S61x<37 chars>    a schedule text: 0/1, action, hexadecimal masks; else ERROR
//   G66, G660, G661   phone numbers (from 1.0.5): configured, on the SIM card ("SIM:<n>"),
//                     the unit's own ("SIM: <configured>")
//   S66<number>       the unit's phone number (from 1.0.5)       OK
//   G720 ... G725     power limits (from 1.0.7)                  OK <number>
//   S72x<number>      a decimal number; else ERROR
// Anything else, or what the unit's firmware does not know: ERROR.
#pragma once

#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ostrasim {

struct UnitConfig {
    int firmware = 1000009;               // a.b.c as a*1000000 + b*1000 + c
    std::string firmwareDate = "2024-01-31";
    std::string imei = "356938035643809";
    std::string simId = "8949020000123456789";
    std::string provider = "Simnet";      // empty: no operator (the list holds no name)
    int pinState = 0;
    bool activated = false;
    std::string simPhone = "+4917100000001";
    double vint = 3.71;
    double vext = 12.05;
    int signal = -75;                     // dBm
    long clockOffset = 0;                 // the unit's clock minus the PC's, in seconds
};

// The firmware number of "a.b.c"; -1 when the text is not three numbers.
int FirmwareNumber(const std::string& text);
std::string FirmwareText(int number);

class UnitModel {
public:
    UnitModel(UnitConfig config, std::function<std::time_t()> now);

    // The reply lines to one request; none: no reply.
    std::vector<std::string> Handle(const std::string& request);

    // The unit waits for "*PC*" and announces itself.
    bool Announcing() const { return announcing_; }
    bool Activated() const { return config_.activated; }
    const UnitConfig& Config() const { return config_; }
    // The value of a setting (address "08", "610", "721", "66", ...), working or stored copy;
    // empty when there is none.
    std::string Working(const std::string& address) const;
    std::string Stored(const std::string& address) const;
    void SetWorking(const std::string& address, const std::string& value);
    // The unit's clock now as "yy/mm/dd,hh:nn:ss".
    std::string ClockText() const;
    // The clock waiting for a reboot ("" none).
    const std::string& PendingClock() const { return pendingClock_; }
    int Restarts() const { return restarts_; }

private:
    std::vector<std::string> Command(const std::string& text);
    std::vector<std::string> Get(const std::string& address);
    std::vector<std::string> Set(const std::string& rest);
    bool Knows(const std::string& address) const;
    std::string StatusText() const;
    bool SetClock(const std::string& text);

    UnitConfig config_;
    std::function<std::time_t()> now_;
    bool announcing_ = true;
    std::map<std::string, std::string> working_;
    std::map<std::string, std::string> stored_;
    std::string pendingClock_;
    long pendingOffset_ = 0;   // the offset the pending clock gives, taken when it was set
    int restarts_ = 0;
};

} // namespace ostrasim
