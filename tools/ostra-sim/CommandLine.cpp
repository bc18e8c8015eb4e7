/*
 * Turns the ostra-sim arguments into a CommandLine using one option table. Each table entry pairs
 * a name, a value placeholder and a help line with a handler that checks the value and writes it
 * into the CommandLine, mostly into config or its unit settings. ParseCommandLine hands the table
 * to simcore::ParseOptions, and HelpText prints the same table before a fixed reference of
 * requests and fault rules, so parsing and help come from one list. A handler refuses a value
 * through Fail, which fills error and makes the handler return false.
 */
#include "ostra-sim/CommandLine.h"

#include "simcore/Options.h"

#include <charconv>

namespace ostrasim {

namespace {

using Option = simcore::Option<CommandLine>;
using simcore::Fail;
using simcore::Number;

// The bounds use the FirmwareNumber encoding, major*1000000 + minor*1000 + patch, so 1.0.4 gives
// 1000004 and 1.1.0 gives 1001000.
constexpr int kOldestFirmware = 1000004;
constexpr int kNewestFirmware = 1001000;

// A decimal number such as 12.05 or -0.5.
bool Decimal(std::string_view value, double& target, std::string& error)
{
    // from_chars with the fixed format takes digits with an optional '-' and point. It rejects a
    // leading '+', stops at an exponent such as the e in 1e3, and sets ec for a value out of
    // range.
    double number = 0;
    const auto result = std::from_chars(value.data(), value.data() + value.size(), number, std::chars_format::fixed);
    // The end pointer must reach the end of value, so trailing text such as "12.05V" is refused,
    // and the empty check refuses "" outright.
    if (value.empty() || result.ec != std::errc() || result.ptr != value.data() + value.size())
        return Fail(error, "not a decimal number:", value);
    // target is written only on success, so a refused value leaves the earlier setting or its
    // default in place.
    target = number;
    return true;
}

// Printable text without line breaks, colons or quotes (they would break the status reply).
bool Text(std::string_view value, std::string& target, std::string& error)
{
    for (char c : value) {
        // Bytes 0 to 31 include CR and LF. The cast keeps bytes of 128 and above, which are
        // negative as char, from counting as control characters.
        if (static_cast<unsigned char>(c) < 32 || c == ':' || c == '"')
            return Fail(error, "not a plain text (no control characters, ':' or '\"'):", value);
    }
    target = value;
    return true;
}

// Shorthand for the unit's own settings inside the handlers below.
UnitConfig& Unit(CommandLine& c)
{
    return c.config.unit;
}

const std::vector<Option>& Options()
{
    // Built once, on the first call, as a function-local static, so HelpText and every
    // ParseCommandLine call share one table.
    static const std::vector<Option> options = {
        {"--fw", "VERSION",
         "firmware version a.b.c from 1.0.4 to 1.1.0 (default 1.0.9); the unit refuses what its firmware\n"
         "does not know: the time-synchronisation entry 612 and the phone numbers 66x before 1.0.5, the\n"
         "power limits 72x before 1.0.7; from 1.1.0 on a new clock takes effect at once, before it only\n"
         "after C00RESTART",
         [](std::string_view v, CommandLine& c, std::string& error) {
             // FirmwareNumber gives -1 for anything that is not three dot-separated numbers, and
             // -1 falls below the lower bound. "1.0.9" gives 1000009 and passes, while "1.2.0"
             // gives 1002000 and is refused.
             const int number = FirmwareNumber(std::string(v));
             if (number < kOldestFirmware || number > kNewestFirmware)
                 return Fail(error, "not a firmware version from 1.0.4 to 1.1.0:", v);
             Unit(c).firmware = number;
             return true;
         }},
        {"--fault", "RULE", "inject a fault (see FAULTS); may be given more than once",
         [](std::string_view v, CommandLine& c, std::string& error) {
             // ParseFaultRule fills reason when the text is not a rule, and the message is that
             // reason followed by the rule as given.
             std::string reason;
             const auto rule = ParseFaultRule(v, reason);
             if (!rule)
                 return Fail(error, reason + ":", v);
             // Rules are appended in the order given, and each repetition of --fault adds one more
             // rule.
             c.config.faults.push_back(*rule);
             return true;
         }},
        {"--silent", "", "the unit never announces itself (no BUSY lines before *PC*)",
         [](std::string_view, CommandLine& c, std::string&) {
             // Only clears the flag. announceText and announceMs are still parsed, but while
             // announce is false the simulator sends no BUSY line.
             c.config.announce = false;
             return true;
         }},
        {"--announce", "TEXT", "the announcement line (default BUSY)",
         [](std::string_view v, CommandLine& c, std::string& error) { return Text(v, c.config.announceText, error); }},
        {"--announce-ms", "N", "milliseconds between two announcements (default 1000)",
         [](std::string_view v, CommandLine& c, std::string& error) {
             // The range is 10 to 600000 ms, so a zero interval is refused here. --restart-ms
             // below may be 0, which makes the first announcement after a restart due at once.
             return Number(v, 10, 600000, c.config.announceMs, error);
         }},
        {"--restart-ms", "N", "milliseconds of quiet after C00RESTART before the unit announces itself (default 2000)",
         [](std::string_view v, CommandLine& c, std::string& error) {
             return Number(v, 0, 600000, c.config.restartMs, error);
         }},
        {"--activated", "", "the unit is operating (status field 7 true)",
         [](std::string_view, CommandLine& c, std::string&) {
             Unit(c).activated = true;
             return true;
         }},
        {"--pin-state", "N", "SIM PIN state 0-6 in the status (default 0)",
         [](std::string_view v, CommandLine& c, std::string& error) { return Number(v, 0, 9, Unit(c).pinState, error); }},
        {"--imei", "TEXT", "the IMEI in the status",
         [](std::string_view v, CommandLine& c, std::string& error) { return Text(v, Unit(c).imei, error); }},
        {"--sim-id", "TEXT", "the SIM card's identity in the status",
         [](std::string_view v, CommandLine& c, std::string& error) { return Text(v, Unit(c).simId, error); }},
        {"--provider", "TEXT", "the network operator (empty: none, the unit has no service)",
         [](std::string_view v, CommandLine& c, std::string& error) { return Text(v, Unit(c).provider, error); }},
        {"--sim-phone", "TEXT", "the phone number on the SIM card (G660)",
         [](std::string_view v, CommandLine& c, std::string& error) { return Text(v, Unit(c).simPhone, error); }},
        {"--signal", "DBM", "the signal strength of C10 (default -75)",
         [](std::string_view v, CommandLine& c, std::string& error) { return Number(v, -200, 0, Unit(c).signal, error); }},
        {"--vint", "VOLTS", "the internal battery of C09 (default 3.71)",
         [](std::string_view v, CommandLine& c, std::string& error) { return Decimal(v, Unit(c).vint, error); }},
        {"--vext", "VOLTS", "the external supply of C09 (default 12.05)",
         [](std::string_view v, CommandLine& c, std::string& error) { return Decimal(v, Unit(c).vext, error); }},
        {"--clock-offset", "SECONDS", "the unit's clock is SECONDS ahead of the PC's (negative: behind)",
         [](std::string_view v, CommandLine& c, std::string& error) {
             // Parsed into a local first, so a refused value leaves clockOffset untouched. The
             // range is ±1000000000 seconds, roughly ±31 years.
             int seconds = 0;
             if (!Number(v, -1000000000, 1000000000, seconds, error))
                 return false;
             Unit(c).clockOffset = seconds;
             return true;
         }},
        {"--link", "PATH", "also make PATH a symbolic link to the device (a link already there is replaced)",
         [](std::string_view v, CommandLine& c, std::string&) {
             // Stored as given, with no check on the text.
             c.linkPath = v;
             return true;
         }},
        {"--log", "FILE", "write the request log to FILE (the SIM PIN and passwords masked)",
         [](std::string_view v, CommandLine& c, std::string&) {
             // Stored as given, with no check, like --link.
             c.logPath = v;
             return true;
         }},
        {"--verbose", "", "write the request log to standard error",
         [](std::string_view, CommandLine& c, std::string&) {
             c.verbose = true;
             return true;
         }},
        {"--help", "", "this text",
         [](std::string_view, CommandLine& c, std::string&) {
             // Only sets the flag; printing and stopping are up to whoever reads CommandLine.help.
             c.help = true;
             return true;
         }},
    };
    // Returned by reference to the static, so the table outlives each call.
    return options;
}

} // namespace

bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine& commandLine, std::string& error)
{
    // ParseOptions takes a list for the options it meets; this function passes on only its success
    // and error.
    std::vector<std::string_view> given;
    return simcore::ParseOptions(Options(), arguments, commandLine, given, error);
}

std::string HelpText()
{
    // The options part comes from OptionsHelp over the same table, so a new option shows up here
    // without editing this text. The request and fault sections are fixed text and must be kept in
    // step with UnitModel and Faults by hand.
    return "Usage: ostra-sim [OPTION]...\n"
           "A simulated Ostra unit on a pseudo-terminal. It prints the device to open as a serial port\n"
           "(9600 baud, 8N1), announces the unit with BUSY lines until the host answers *PC*, and serves\n"
           "the unit's requests until it is interrupted.\n\n"
           "Options (VALUE after a blank or an '='):\n" +
           simcore::OptionsHelp(Options()) +
           "\nREQUESTS (each ends with CR; replies end with CR LF)\n"
           "  *PC*            answer to the announcement; no reply\n"
           "  C00             keep-alive: OK\n"
           "  C00QUIT         end of a connection: OK, then the unit announces itself again\n"
           "  C00RESTART      reboot: OK; stored settings become the working ones, a clock set before\n"
           "                  1.1.0 takes effect; announces again after --restart-ms\n"
           "  C01ON, C01OFF   start or stop operating: OK\n"
           "  C02LOAD         stored settings -> working settings: OK\n"
           "  C02SAVE         working settings -> stored settings: OK\n"
           "  C09             supply: OK Vint=3.71,Vext=12.05\n"
           "  C10, STOP       signal: OK 10:-75 dBm, then OK\n"
           "  G00             status: OK pin:sim-id:imei:0,0,\"operator\":firmware:date:true|false\n"
           "  G62, S62<clock> the unit's clock yy/mm/dd,hh:nn:ss\n"
           "  G01-G60         settings; S00-S60<value> sets them (S00 is the SIM PIN)\n"
           "  G610-G612       schedule entries; S61x<37 characters> sets one\n"
           "  G66, G660, G661 phone numbers: configured, on the SIM card, the unit's own; S66<number>\n"
           "  G720-G725       power limits; S72x<number> sets one\n"
           "  anything else, or what the firmware does not know: ERROR\n"
           "\nFAULTS\n"
           "  A rule is written REQUEST[#FIRST][xTIMES]=KIND[:ARGUMENT].\n"
           "  REQUEST  the request it watches (G00, C10, STOP, C00, *PC*); ending in * every request that\n"
           "           begins with the text before it (S08*, G72*); * alone watches every request.\n"
           "  FIRST    the first watched request that goes wrong, counted from 1 (default 1).\n"
           "  TIMES    how many watched requests in a row go wrong (default 1; 0: all from FIRST on).\n"
           "  KIND     silence      no reply; the request is lost (C00=silence: keep-alive unanswered)\n"
           "           error        ERROR in place of the reply; not carried out\n"
           "           reply:TEXT   TEXT in place of the reply, '|' between lines (OKAY, ok, OK  25, a\n"
           "                        malformed status, clock, schedule or number)\n"
           "           long[:N]     N bytes without CR in place of the reply (default 1100)\n"
           "           hangup       the pseudo-terminal is closed; the unit is gone\n"
           "           busy[:N]     N BUSY lines before the reply (default 1)\n"
           "           delay:MS     the reply comes MS milliseconds late\n"
           "           split[:MS]   each line in two writes MS milliseconds apart (default 50)\n"
           "           bytes[:MS]   the reply byte by byte, MS milliseconds apart (default 1)\n"
           "           lfcr         lines end with LF CR\n"
           "           coalesce     the reply goes out in one write with the next one\n"
           "  Examples: --fault G00=error  --fault 'C10=coalesce'  --fault STOP=busy  --fault C00=silence\n"
           "            --fault 'G08=reply:OK  25'  --fault '*=bytes'  --fault G62=hangup\n";
}

} // namespace ostrasim
