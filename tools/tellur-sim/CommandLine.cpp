/*
 * Turns the program's arguments into a CommandLine. Each option is a row of one table: its name,
 * value placeholder and help text, plus a lambda that writes the value into a Parsing. A Parsing
 * wraps the CommandLine being filled and keeps the values that only count once every option is
 * read. The same table drives both simcore::ParseOptions and OptionsHelp, so parsing and the
 * --help text share one list. After the last option, Finish fills the logger memory, either from a
 * PNQ file or with generated readings, and then places the read mark, which depends on how many
 * readings that memory holds.
 */
#include "tellur-sim/CommandLine.h"

#include "tellur-sim/PNQLoader.h"
#include "tellur-sim/WireText.h"
#include "simcore/Options.h"

#include <algorithm>
#include <array>
#include <optional>

namespace tellursim {

namespace {

// What the options fill, with the values that are used only once every option is read.
struct Parsing {
    // Holds a reference only, so the CommandLine must outlive the Parsing; every lambda writes
    // through out.
    explicit Parsing(CommandLine& commandLine) : out(commandLine) {}

    CommandLine& out;
    // The 1-based position of the stored reading that the read mark stands at, with 0 for no mark;
    // Finish turns it into that reading's time once the readings exist.
    int markAfter = 0;
    std::string pnqPath;                 // --pnq: recorded readings in place of generated ones
    // Filled by ParseOptions; LoadRecorded searches it to refuse options that a PNQ file would
    // override.
    std::vector<std::string_view> given; // the options given, by name
};

// The options whose values a PNQ file gives.
constexpr std::array<std::string_view, 7> kGivenByPNQFile = {
    "--type", "--serial", "--firmware", "--probe", "--logged", "--readings", "--first-reading"};

using Option = simcore::Option<Parsing>;
using simcore::Fail;
using simcore::Number;

// Shorthand for the logger state inside the config, which most of the options below fill.
LoggerState& Logger(Parsing& p)
{
    return p.out.config.logger;
}

// A function-local static, so the table is built on the first call and reused by both
// ParseCommandLine and HelpText.
const std::vector<Option>& Options()
{
    static const std::vector<Option> options = {
        {"--link", "PATH", "also make PATH a symbolic link to the device (a link already there is replaced)",
         [](std::string_view v, Parsing& p, std::string&) {
             p.out.linkPath = v;
             return true;
         }},
        {"--log", "FILE", "write the request log to FILE",
         [](std::string_view v, Parsing& p, std::string&) {
             p.out.logPath = v;
             return true;
         }},
        {"--verbose", "", "write the request log to standard error",
         [](std::string_view, Parsing& p, std::string&) {
             p.out.verbose = true;
             return true;
         }},
        {"--type", "TEXT",
         "logger type, the TYPE reply (default TEL-57; \"TEL-57 /500\" sets a 500 mOhm limit)",
         [](std::string_view v, Parsing& p, std::string&) {
             Logger(p).identity.type = v;
             return true;
         }},
        {"--serial", "TEXT", "serial number, the VERSION reply (default 57-00042)",
         [](std::string_view v, Parsing& p, std::string&) {
             Logger(p).identity.serial = v;
             return true;
         }},
        {"--firmware", "TEXT", "firmware text, the VERSION_DATE reply (default \"SW VERSION 4.3.0 (2010)\")",
         [](std::string_view v, Parsing& p, std::string&) {
             Logger(p).identity.firmware = v;
             return true;
         }},
        {"--no-mark", "", "firmware without read mark: every MARK request is answered ERROR",
         [](std::string_view, Parsing& p, std::string&) {
             Logger(p).identity.hasMark = false;
             return true;
         }},
        {"--probe", "SETUP",
         "a probe certificate as the SETUP_PROBE request carries it:\n"
         "N,\"TYPE\",RR,RC,D0,AREA,\"SERIAL\",\"TAG\",\"DESCRIPTION\" (RR, RC in mOhm, D0 in um, AREA in "
         "cm2)",
         [](std::string_view v, Parsing& p, std::string& error) {
             const auto setup = ParseProbeSetup(v);
             if (!setup)
                 return Fail(error, "not a probe set-up:", v);
             // ParseProbeSetup accepts only probe numbers 1 and 2, so the index is 0 or 1; a later
             // --probe for the same number replaces an earlier one.
             Logger(p).probes[static_cast<size_t>(setup->number - 1)] = setup->certificate;
             return true;
         }},
        {"--logged", "1,2|1|2|none", "the logged probes (default 1,2); generated readings measure these",
         [](std::string_view v, Parsing& p, std::string& error) {
             // "none" is handled here because ParseLoggedProbes accepts only "1,2", "1" and "2".
             const auto logged = v == "none" ? std::array<bool, 2>{false, false} : ParseLoggedProbes(v);
             if (!logged)
                 return Fail(error, "not a list of logged probes:", v);
             Logger(p).logged = *logged;
             return true;
         }},
        {"--clock-offset", "SECONDS", "the logger clock is SECONDS behind the PC clock (negative: ahead)",
         [](std::string_view v, Parsing& p, std::string& error) {
             int seconds = 0;
             // Limits the offset to plus or minus a billion seconds, so it fits in an int.
             if (!Number(v, -1000000000, 1000000000, seconds, error))
                 return false;
             Logger(p).clockOffset = seconds;
             return true;
         }},
        {"--runtime", "D,H,M,L|H",
         "run-time settings (default 0,0,15,H: every 15 minutes, stop when full); also the spacing of the\n"
         "generated readings",
         [](std::string_view v, Parsing& p, std::string& error) {
             // The value must have four comma-separated fields: three integers from 0 to 9999,
             // then L or H, where L makes a full memory overwrite its oldest reading.
             const auto runTime = ParseRunTime(v);
             if (!runTime)
                 return Fail(error, "not a run time:", v);
             Logger(p).runTime = *runTime;
             return true;
         }},
        {"--pnq", "FILE",
         "the logger type, serial number, firmware, probe certificates, logged probes and stored readings\n"
         "of a PNQ file, in place of the generated ones (not with --type, --serial, --firmware, --probe,\n"
         "--logged, --readings or --first-reading); the memory grows to hold the file's readings",
         [](std::string_view v, Parsing& p, std::string&) {
             p.pnqPath = v;
             return true;
         }},
        {"--readings", "N", "readings stored at start, generated (default 20)",
         [](std::string_view v, Parsing& p, std::string& error) {
             // The default of 20 is set in ParseCommandLine before any option is read, so this
             // value replaces it.
             return Number(v, 0, 1000000, p.out.config.generator.count, error);
         }},
        {"--seed", "N", "seed of the generated values (default 1); the same seed gives the same readings",
         [](std::string_view v, Parsing& p, std::string& error) {
             int seed = 0;
             // The seed is read as an int between 0 and 2147483647, so the widening cast to
             // uint64_t never sees a negative value.
             if (!Number(v, 0, 2147483647, seed, error))
                 return false;
             p.out.config.generator.seed = static_cast<uint64_t>(seed);
             return true;
         }},
        {"--first-reading", "D,M,Y,H,M",
         "local time of the first stored reading (default 1 March 2024 00:00 UTC)",
         [](std::string_view v, Parsing& p, std::string& error) {
             const auto fields = ParseDate(v);
             if (!fields)
                 return Fail(error, "not a date:", v);
             // The date fields are converted as local time, which gives the time of the first
             // generated reading.
             p.out.config.generator.firstTime = LocalTime(*fields);
             return true;
         }},
        {"--weak-every", "N", "every N-th reading is taken on a weak supply (fault bit 3, about 5.8 V)",
         [](std::string_view v, Parsing& p, std::string& error) {
             return Number(v, 0, 1000000, p.out.config.generator.weakEvery, error);
         }},
        {"--overload-every", "N", "every N-th reading has Iac and Idc overloaded (sent as OL)",
         [](std::string_view v, Parsing& p, std::string& error) {
             return Number(v, 0, 1000000, p.out.config.generator.overloadEvery, error);
         }},
        {"--mark-after", "N", "the read mark stands at the N-th stored reading: only the later ones are new",
         [](std::string_view v, Parsing& p, std::string& error) {
             // The value is only stored here, because the readings it refers to are not generated
             // or loaded until Finish, which also checks it against their count.
             return Number(v, 0, 1000000, p.markAfter, error);
         }},
        {"--capacity", "N", "memory size in readings (default 16000)",
         [](std::string_view v, Parsing& p, std::string& error) {
             // The minimum is 1, so the memory always has room for at least one reading.
             return Number(v, 1, 10000000, Logger(p).capacity, error);
         }},
        {"--supply", "VOLTS", "supply voltage, the TEST DCIN reply and that of the readings (default 12.6)",
         [](std::string_view v, Parsing& p, std::string& error) {
             const auto volts = ParseDecimal(v);
             if (!volts || *volts < 0 || *volts > 100)
                 return Fail(error, "not a voltage:", v);
             Logger(p).supplyVoltage = *volts;
             // The same voltage goes both to the TEST DCIN reply and to the generated readings, so
             // the two agree.
             p.out.config.generator.supplyVoltage = *volts;
             return true;
         }},
        {"--weak-supply", "", "the logger reports state 4 (power weak) whenever it is idle",
         [](std::string_view, Parsing& p, std::string&) {
             Logger(p).weakSupply = true;
             return true;
         }},
        {"--busy-script", "LIST", "state digits (0-4) that the next BUSY requests answer first, e.g. 3,3,1",
         [](std::string_view v, Parsing& p, std::string& error) {
             // Digits are queued in the order given; Busy pops them from the front, one per BUSY
             // request, before it considers anything else.
             for (const std::string& digit : SplitAt(v, ',')) {
                 int state = 0;
                 if (!Number(digit, 0, 4, state, error))
                     return false;
                 Logger(p).busyScript.push_back(state);
             }
             return true;
         }},
        {"--fast-polls", "N", "BUSY requests answered 1 (fast check running) after START_FAST (default 1)",
         [](std::string_view v, Parsing& p, std::string& error) {
             return Number(v, 0, 1000000, Logger(p).fastCheckPolls, error);
         }},
        {"--measure-polls", "N", "BUSY requests answered 3 (measuring) after START_NOW (default 1)",
         [](std::string_view v, Parsing& p, std::string& error) {
             return Number(v, 0, 1000000, Logger(p).measurePolls, error);
         }},
        {"--baud", "RATE", "the logger's speed at start (default 9600)",
         [](std::string_view v, Parsing& p, std::string& error) {
             const std::optional<long> rate = ParseInteger(v);
             // Only the rates that IsLoggerBaudRate lists are accepted: the seven from 1200 to
             // 57600, plus 115200.
             if (!rate || !IsLoggerBaudRate(*rate))
                 return Fail(error, "not a baud rate of the logger:", v);
             Logger(p).baud = static_cast<int>(*rate);
             return true;
         }},
        {"--fault", "RULE", "inject a fault; may be given many times (see FAULTS)",
         [](std::string_view v, Parsing& p, std::string& error) {
             std::string reason;
             const auto rule = ParseFaultRule(v, reason);
             if (!rule)
                 return Fail(error, reason + ":", v);
             p.out.config.faults.push_back(*rule);
             return true;
         }},
        {"--wait-ms", "MS", "pause after each WAIT line of a wait fault (default 100)",
         [](std::string_view v, Parsing& p, std::string& error) {
             return Number(v, 0, 600000, p.out.config.waitPauseMs, error);
         }},
        {"--split-ms", "MS", "pause between the two writes of a split line (default 20)",
         [](std::string_view v, Parsing& p, std::string& error) {
             return Number(v, 0, 600000, p.out.config.splitPauseMs, error);
         }},
        {"--cr-only", "", "end reply lines with CR alone (default CR LF)",
         [](std::string_view, Parsing& p, std::string&) {
             p.out.config.crlf = false;
             return true;
         }},
        {"--pace", "", "send at the real line rate: each write takes bytes x 10 / baud seconds",
         [](std::string_view, Parsing& p, std::string&) {
             p.out.config.pace = true;
             return true;
         }},
        {"--help", "", "show this text",
         [](std::string_view, Parsing& p, std::string&) {
             p.out.help = true;
             return true;
         }},
    };
    return options;
}

// The memory, identity and probes of a PNQ file; false when an option that the file gives was given
// too, or when the file can't be loaded.
bool LoadRecorded(Parsing& p, std::string& error)
{
    // Conflicts are checked before the file is read, so a clash is reported even when the file
    // could not be loaded.
    for (const std::string_view name : kGivenByPNQFile) {
        if (std::find(p.given.begin(), p.given.end(), name) != p.given.end()) {
            error = "--pnq: " + std::string(name) +
                    " can't be given with it: the file gives the identity, the probes and the readings";
            return false;
        }
    }
    // On failure, LoadPNQFile's reason is kept and marked as coming from --pnq.
    if (!LoadPNQFile(p.pnqPath, p.out.config.logger, error)) {
        error = "--pnq: " + error;
        return false;
    }
    return true;
}

// Generated readings that measure the logged probes, spaced as the run time says.
void Generate(Parsing& p)
{
    SimulatorConfig& config = p.out.config;
    LoggerState& logger = config.logger;
    // Setting the generator's probes from the logged set first makes the generated readings
    // measure exactly the probes that --logged chose.
    config.generator.probes = logger.logged;
    const std::vector<Reading> readings = GenerateReadings(config.generator, logger.probes);
    // Replaces the whole memory; readings is a deque in LoggerState, so the vector is copied
    // element by element.
    logger.readings.assign(readings.begin(), readings.end());
}

// Fills the memory once every option is known, from the PNQ file or generated, and sets the read
// mark at the chosen reading. The readings the logger takes while it runs measure the logged probes.
bool Finish(Parsing& p, std::string& error)
{
    SimulatorConfig& config = p.out.config;
    LoggerState& logger = config.logger;
    // A positive run-time interval spaces the generated readings; otherwise the generator keeps
    // its own spacing. This must happen before Generate runs.
    if (logger.runTime.IntervalMinutes() > 0)
        config.generator.intervalMinutes = logger.runTime.IntervalMinutes();
    if (p.pnqPath.empty())
        Generate(p);
    else if (!LoadRecorded(p, error))
        return false;
    // Set again after either branch so that the generator follows the logged probes of a loaded
    // PNQ file as well as those from --logged.
    config.generator.probes = logger.logged;

    const std::deque<Reading>& readings = logger.readings;
    // With 5 stored readings, --mark-after 6 fails here, while --mark-after 5 is accepted and
    // leaves no new readings.
    if (p.markAfter > static_cast<int>(readings.size())) {
        error = "--mark-after " + std::to_string(p.markAfter) + " is beyond the " +
                std::to_string(readings.size()) + " readings";
        return false;
    }
    // The mark becomes the time of the N-th reading; NewCount and READ then treat only readings
    // strictly later than it as new. For example, 20 readings at distinct times with --mark-after
    // 3 leave 17 new. A value of 0 gives mark 0.
    logger.mark = p.markAfter > 0 ? readings[static_cast<size_t>(p.markAfter - 1)].time : 0;
    return true;
}

} // namespace

bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine& commandLine, std::string& error)
{
    // Set before parsing so that --readings can override it; the other defaults come from the
    // config's own initialisers.
    commandLine.config.generator.count = 20;
    Parsing parsing(commandLine);
    if (!simcore::ParseOptions(Options(), arguments, parsing, parsing.given, error))
        return false;
    // With --help, Finish is skipped, so no PNQ file is read, nothing is generated and
    // --mark-after is not checked.
    return commandLine.help || Finish(parsing, error);
}

std::string HelpText()
{
    // The option lines in the middle come from the same table that parsing uses, so a new option
    // shows up in the help without further changes.
    std::string text =
        "Usage: tellur-sim [OPTION]...\n"
        "A simulated Tellur logger on a pseudo-terminal. It prints the device to open as a serial port\n"
        "(9600 baud, 8N1) and serves the logger's requests until it is interrupted.\n\n"
        "Options (VALUE after a blank or an '='):\n";
    text += simcore::OptionsHelp(Options());
    text +=
        "\nFAULTS\n"
        "  A rule is written REQUEST[#FIRST][xTIMES]=KIND[:ARGUMENT].\n"
        "  REQUEST  the requests it watches: those that are REQUEST or begin with REQUEST and a blank,\n"
        "           comma or semicolon (STATUS, TEST DCIN, SETUP_PROBE 2, READ_U, @READ_U, OK, BUSY);\n"
        "           * watches every request.\n"
        "  FIRST    the first watched request that goes wrong, counted from 1 (default 1).\n"
        "  TIMES    how many watched requests in a row go wrong (default 1; 0: all from FIRST on).\n"
        "  KIND     silence      no reply; the request is lost\n"
        "           error        ERROR in place of the reply; the request is not carried out\n"
        "           busy[:TEXT]  TEXT in place of the reply (default IN PROGRESS; also ATE0, //)\n"
        "           reply:TEXT   TEXT in place of the reply, '|' between lines\n"
        "           wait[:N]     N WAIT lines before the reply (default 1), each followed by --wait-ms\n"
        "           note:TEXT    TEXT before the reply (after any WAIT lines), '|' between lines; the\n"
        "                        request is carried out\n"
        "           split        each reply line in two writes: through its CR, then its LF\n"
        "           corrupt[:N]  the N-th measurement line (default 1) loses its second half\n"
        "           hangup       the pseudo-terminal is closed; the logger is gone\n"
        "  Examples: --fault STATUS=error  --fault 'READ_ALL=wait:2'  --fault 'SETUP_PROBE 1#2x3=silence'\n"
        "            --fault '*=split'  --fault READ=corrupt:3  --fault BUSY=hangup\n\n"
        "SPEED\n"
        "  After SETUP_BAUDRATE n the logger understands only requests sent at n baud; the host's speed\n"
        "  is the one it sets on the device. Requests at another speed go unanswered.\n";
    return text;
}

} // namespace tellursim
