/*
 * Models the logger as a request handler over one LoggerState. Handle splits a request that begins
 * with '@' at semicolons and passes each part to HandleOne, which looks the keyword up in a static
 * table of member-function pointers. Each handler reads or changes state_ and appends reply lines,
 * flagging measurement lines so that CorruptLine can find them. The logger clock is the host clock
 * minus clockOffset. The read mark is a reading time: readings strictly later than it count as
 * new, and READ and READ_ALL move it forward.
 */
#include "tellur-sim/LoggerModel.h"

#include "tellur-sim/WireText.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

namespace tellursim {

namespace {

void AddLine(Reply& reply, std::string text, bool measurement = false)
{
    reply.lines.push_back({std::move(text), measurement});
}

void AddOk(Reply& reply)
{
    AddLine(reply, "OK");
}

void AddError(Reply& reply)
{
    AddLine(reply, "ERROR");
}

std::string Quoted(const std::string& text)
{
    return '"' + text + '"';
}

// A field between double quotes with no further double quote inside.
std::optional<std::string> Unquote(std::string_view field)
{
    // A field such as "\"a\"b\"" is refused because of the inner quote, but "\"\"" is accepted as
    // an empty string.
    if (field.size() < 2 || field.front() != '"' || field.back() != '"')
        return std::nullopt;
    const std::string_view inner = field.substr(1, field.size() - 2);
    if (inner.find('"') != std::string_view::npos)
        return std::nullopt;
    return std::string(inner);
}

// A certificate number of a set request; "---" stands for no value, stored as 0.
std::optional<double> CertificateNumber(std::string_view field)
{
    // Blanks around the field are trimmed only for the "---" test; any other field goes to
    // ParseDecimal unchanged.
    if (TrimBlanks(field) == "---")
        return 0.0;
    return ParseDecimal(field);
}

std::string CertificateLine(const ProbeCertificate& probe)
{
    // Resistances use four decimals and thickness and area use three; the probe number is not part
    // of the line, since the query names it.
    return Quoted(probe.type) + ',' + FormatFixed(probe.certRr, 4) + ',' + FormatFixed(probe.certRc, 4) +
           ',' + FormatFixed(probe.initialThickness, 3) + ',' + FormatFixed(probe.area, 3) + ',' +
           Quoted(probe.serial) + ',' + Quoted(probe.tag) + ',' + Quoted(probe.description);
}

std::string LoggedProbesText(const std::array<bool, 2>& logged)
{
    if (logged[0] && logged[1])
        return "1,2";
    if (logged[0])
        return "1";
    // When neither probe is logged, the text is "0", which ParseLoggedProbes does not accept back.
    return logged[1] ? "2" : "0";
}

std::string StatusLine(const LoggerState& state, time_t clock)
{
    const DateFields f = LocalFields(clock);
    // The fields are: stored count, new count, capacity, then year, month, day, hour and minute of
    // the logger clock, all as plain integers without padding.
    std::string line = std::to_string(state.readings.size());
    for (const int value : {state.NewCount(), state.capacity, f.year, f.month, f.day, f.hour, f.minute})
        line += ',' + std::to_string(value);
    return line;
}

} // namespace

int LoggerState::NewCount() const
{
    // Strictly later than the mark, so a reading taken at exactly the mark time is not new.
    return static_cast<int>(
        std::count_if(readings.begin(), readings.end(), [this](const Reading& r) { return r.time > mark; }));
}

std::optional<ProbeSetup> ParseProbeSetup(std::string_view arguments)
{
    // The fields are split outside quotes, so commas inside a quoted description do not add
    // fields; there must be exactly nine.
    const std::vector<std::string> fields = SplitOutsideQuotes(arguments);
    if (fields.size() != 9)
        return std::nullopt;
    const std::optional<long> number = ParseInteger(fields[0]);
    if (!number || (*number != 1 && *number != 2))
        return std::nullopt;
    const auto type = Unquote(fields[1]);
    const auto rr = CertificateNumber(fields[2]);
    const auto rc = CertificateNumber(fields[3]);
    const auto thickness = CertificateNumber(fields[4]);
    const auto area = CertificateNumber(fields[5]);
    const auto serial = Unquote(fields[6]);
    const auto tag = Unquote(fields[7]);
    const auto description = Unquote(fields[8]);
    if (!type || !rr || !rc || !thickness || !area || !serial || !tag || !description)
        return std::nullopt;
    return ProbeSetup{static_cast<int>(*number),
                      {*type, *serial, *tag, *description, *rr, *rc, *thickness, *area}};
}

std::optional<RunTime> ParseRunTime(std::string_view arguments)
{
    const std::vector<std::string> fields = SplitAt(arguments, ',');
    // The fourth field must be exactly L or H, so a lowercase letter or blanks around it are
    // refused.
    if (fields.size() != 4 || (fields[3] != "L" && fields[3] != "H"))
        return std::nullopt;
    std::array<int, 3> values{};
    for (size_t i = 0; i < values.size(); ++i) {
        const std::optional<long> value = ParseInteger(fields[i]);
        if (!value || *value < 0 || *value > 9999)
            return std::nullopt;
        values[i] = static_cast<int>(*value);
    }
    return RunTime{values[0], values[1], values[2], fields[3] == "L"};
}

std::optional<std::array<bool, 2>> ParseLoggedProbes(std::string_view arguments)
{
    if (arguments == "1,2")
        return std::array<bool, 2>{true, true};
    if (arguments == "1")
        return std::array<bool, 2>{true, false};
    if (arguments == "2")
        return std::array<bool, 2>{false, true};
    return std::nullopt;
}

bool IsLoggerBaudRate(long rate)
{
    static constexpr std::array<long, 7> kRates = {1200, 2400, 4800, 9600, 19200, 38400, 57600};
    // Accepts eight rates: the seven in the table plus 115200.
    return rate == 115200 || std::find(kRates.begin(), kRates.end(), rate) != kRates.end();
}

LoggerModel::LoggerModel(LoggerState state, const GeneratorOptions& generator, std::function<time_t()> now)
    : state_(std::move(state)), generator_(generator), now_(std::move(now))
{
}

const std::vector<LoggerModel::Entry>& LoggerModel::Handlers()
{
    // The third column says whether the keyword accepts arguments. Matching is on the exact
    // keyword, so READ never catches READ_ALL; STOP and STOP_NOW share a single handler.
    static const std::vector<Entry> handlers = {
        {"OK", &LoggerModel::Ok, false},
        {"BUSY", &LoggerModel::Busy, false},
        {"STATUS", &LoggerModel::Status, false},
        {"SET_TESTMODE_ON", &LoggerModel::TestModeOn, false},
        {"SET_TESTMODE_OFF", &LoggerModel::TestModeOff, false},
        {"TEST", &LoggerModel::Test, true},
        {"TYPE", &LoggerModel::Type, false},
        {"VERSION", &LoggerModel::Version, false},
        {"VERSION_DATE", &LoggerModel::VersionDate, false},
        {"SETUP_LOGPROBE", &LoggerModel::SetupLogProbe, true},
        {"SETUP_PROBE", &LoggerModel::SetupProbe, true},
        {"CLOCK", &LoggerModel::Clock, true},
        {"SETUP_RUNTIME", &LoggerModel::SetupRunTime, true},
        {"START", &LoggerModel::Start, true},
        {"START_NOW", &LoggerModel::StartNow, false},
        {"START_FAST", &LoggerModel::StartFast, false},
        {"STOP", &LoggerModel::Stop, false},
        {"STOP_NOW", &LoggerModel::Stop, false},
        {"CLEAR_ALL", &LoggerModel::ClearAll, false},
        {"CLEAR_FIRST", &LoggerModel::ClearFirst, false},
        {"MARK", &LoggerModel::Mark, true},
        {"READ", &LoggerModel::Read, false},
        {"READ_ALL", &LoggerModel::ReadAll, false},
        {"READ_FIRST", &LoggerModel::ReadFirst, false},
        {"READ_LAST", &LoggerModel::ReadLast, false},
        {"READ_U", &LoggerModel::ReadUnmarked, true},
        {"SETUP_BAUDRATE", &LoggerModel::SetupBaudrate, true},
    };
    return handlers;
}

Reply LoggerModel::Handle(std::string_view request)
{
    Reply reply;
    // A request without '@' is handled as one request; an empty request has an empty keyword,
    // matches no row and gets ERROR.
    if (request.empty() || request.front() != '@') {
        HandleOne(request, reply);
        return reply;
    }
    // Parts are answered in order into one reply: "@STATUS;;BUSY" gives the status line, ERROR,
    // and then a state digit.
    for (const std::string& part : SplitAt(request.substr(1), ';')) {
        if (part.empty())
            AddError(reply);
        else
            HandleOne(part, reply);
    }
    return reply;
}

void LoggerModel::HandleOne(std::string_view request, Reply& reply)
{
    // The keyword runs up to the first blank, so "TEST DCIN" gives keyword TEST with arguments
    // DCIN, while "TEST " gives empty arguments.
    const size_t blank = request.find(' ');
    const std::string_view keyword = request.substr(0, blank);
    const std::string_view arguments =
        blank == std::string_view::npos ? std::string_view() : request.substr(blank + 1);
    for (const Entry& entry : Handlers()) {
        if (entry.keyword != keyword)
            continue;
        // A keyword marked as taking no arguments answers ERROR when it gets any, and its handler
        // does not run.
        if (!arguments.empty() && !entry.takesArguments)
            return AddError(reply);
        return (this->*entry.handler)(arguments, reply);
    }
    AddError(reply);
}

time_t LoggerModel::LoggerClock() const
{
    // A positive offset puts the logger behind the host clock, and a negative one puts it ahead.
    return now_() - state_.clockOffset;
}

void LoggerModel::TakeReading()
{
    Reading reading = generator_.Next(LoggerClock(), state_.probes);
    reading.measured = state_.logged;
    // When the memory is full, an overwrite run time drops the oldest reading to make room.
    // Otherwise the logger stops running and the new reading is thrown away. The empty check keeps
    // pop_front from running on an empty memory when capacity is 0 or less.
    if (static_cast<int>(state_.readings.size()) >= state_.capacity) {
        if (!state_.runTime.overwrite || state_.readings.empty()) {
            state_.running = false;
            return;
        }
        state_.readings.pop_front();
    }
    state_.readings.push_back(reading);
}

void LoggerModel::Ok(std::string_view, Reply& reply)
{
    AddOk(reply);
}

void LoggerModel::Busy(std::string_view, Reply& reply)
{
    // The sources of the state digit are checked in a fixed order: the scripted digits first, then
    // pending fast-check polls (1), then pending measure polls (3), then a weak supply (4), and
    // finally running (2) or idle (0).
    int digit = 0;
    if (!state_.busyScript.empty()) {
        digit = state_.busyScript.front();
        state_.busyScript.pop_front();
    } else if (state_.pendingFastCheck > 0) {
        --state_.pendingFastCheck;
        digit = 1;
    } else if (state_.pendingMeasure > 0) {
        --state_.pendingMeasure;
        digit = 3;
    } else if (state_.weakSupply) {
        digit = 4;
    } else {
        digit = state_.running ? 2 : 0;
    }
    AddLine(reply, std::to_string(digit));
}

void LoggerModel::Status(std::string_view, Reply& reply)
{
    AddLine(reply, StatusLine(state_, LoggerClock()));
}

void LoggerModel::TestModeOn(std::string_view, Reply& reply)
{
    state_.testMode = true;
    AddOk(reply);
}

void LoggerModel::TestModeOff(std::string_view, Reply& reply)
{
    state_.testMode = false;
    AddOk(reply);
}

void LoggerModel::Test(std::string_view arguments, Reply& reply)
{
    // DCIN is the only test; it also answers ERROR unless SET_TESTMODE_ON came first.
    if (arguments != "DCIN" || !state_.testMode)
        return AddError(reply);
    AddLine(reply, FormatFixed(state_.supplyVoltage, 2));
}

void LoggerModel::Type(std::string_view, Reply& reply)
{
    AddLine(reply, Quoted(state_.identity.type));
}

void LoggerModel::Version(std::string_view, Reply& reply)
{
    AddLine(reply, Quoted(state_.identity.serial));
}

void LoggerModel::VersionDate(std::string_view, Reply& reply)
{
    AddLine(reply, Quoted(state_.identity.firmware));
}

void LoggerModel::SetupLogProbe(std::string_view arguments, Reply& reply)
{
    if (arguments.empty())
        return AddLine(reply, LoggedProbesText(state_.logged));
    const auto logged = ParseLoggedProbes(arguments);
    if (!logged)
        return AddError(reply);
    state_.logged = *logged;
    AddOk(reply);
}

void LoggerModel::SetupProbe(std::string_view arguments, Reply& reply)
{
    // A bare probe number is a query; anything else must be a complete nine-field set-up.
    if (arguments == "1" || arguments == "2")
        return AddLine(reply, CertificateLine(state_.probes[arguments == "1" ? 0 : 1]));
    const auto setup = ParseProbeSetup(arguments);
    if (!setup)
        return AddError(reply);
    state_.probes[static_cast<size_t>(setup->number - 1)] = setup->certificate;
    AddOk(reply);
}

void LoggerModel::Clock(std::string_view arguments, Reply& reply)
{
    if (arguments.empty())
        return AddLine(reply, FormatDate(LoggerClock(), true));
    const auto fields = ParseDate(arguments, true);
    if (!fields)
        return AddError(reply);
    // The offset is chosen so that LoggerClock returns the set time at this moment and then
    // advances with the host clock.
    state_.clockOffset = static_cast<long>(now_() - LocalTime(*fields));
    AddOk(reply);
}

void LoggerModel::SetupRunTime(std::string_view arguments, Reply& reply)
{
    if (arguments.empty()) {
        const RunTime& r = state_.runTime;
        return AddLine(reply, std::to_string(r.days) + ',' + std::to_string(r.hours) + ',' +
                                  std::to_string(r.minutes) + ',' + (r.overwrite ? "L" : "H"));
    }
    const auto runTime = ParseRunTime(arguments);
    if (!runTime)
        return AddError(reply);
    state_.runTime = *runTime;
    AddOk(reply);
}

void LoggerModel::Start(std::string_view arguments, Reply& reply)
{
    // Without a date, the start time stays 0; a date that is given but cannot be parsed leaves the
    // running state unchanged.
    time_t startTime = 0;
    if (!arguments.empty()) {
        const auto fields = ParseDate(arguments);
        if (!fields)
            return AddError(reply);
        startTime = LocalTime(*fields);
    }
    state_.running = true;
    state_.startTime = startTime;
    AddOk(reply);
}

void LoggerModel::StartNow(std::string_view, Reply& reply)
{
    state_.running = true;
    state_.startTime = 0;
    // The next measurePolls BUSY requests answer 3, and one reading is taken immediately, which
    // may stop the logger again if the memory is full.
    state_.pendingMeasure = state_.measurePolls;
    TakeReading();
    AddOk(reply);
}

void LoggerModel::StartFast(std::string_view, Reply& reply)
{
    // Unlike StartNow, this does not set running, so afterwards BUSY falls back to 0 rather than
    // 2.
    state_.pendingFastCheck = state_.fastCheckPolls;
    TakeReading();
    AddOk(reply);
}

void LoggerModel::Stop(std::string_view, Reply& reply)
{
    state_.running = false;
    state_.startTime = 0;
    // Pending measure polls are cleared, but pending fast-check polls are not, so BUSY may still
    // answer 1 after a stop.
    state_.pendingMeasure = 0;
    AddOk(reply);
}

void LoggerModel::ClearAll(std::string_view, Reply& reply)
{
    state_.readings.clear();
    AddOk(reply);
}

void LoggerModel::ClearFirst(std::string_view, Reply& reply)
{
    if (!state_.readings.empty())
        state_.readings.pop_front();
    AddOk(reply);
}

void LoggerModel::Mark(std::string_view arguments, Reply& reply)
{
    if (!state_.identity.hasMark)
        return AddError(reply);
    if (arguments.empty())
        return AddLine(reply, state_.mark == 0 ? "00,00,0000,00,00" : FormatDate(state_.mark));
    // An all-zero date clears the mark, which makes every reading new again.
    if (IsZeroDate(arguments)) {
        state_.mark = 0;
        return AddOk(reply);
    }
    const auto fields = ParseDate(arguments);
    if (!fields)
        return AddError(reply);
    state_.mark = LocalTime(*fields);
    AddOk(reply);
}

bool LoggerModel::SendEmptyLog(Reply& reply) const
{
    // An empty memory gets the single line "ERROR LOG IS EMPTY" and no OK.
    if (!state_.readings.empty())
        return false;
    AddLine(reply, "ERROR LOG IS EMPTY");
    return true;
}

time_t LoggerModel::SendReadings(const std::function<bool(const Reading&)>& select, Reply& reply) const
{
    // Returns the time of the last reading sent, or 0 when none is selected; the OK line is
    // appended in every case.
    time_t last = 0;
    for (const Reading& reading : state_.readings) {
        if (!select(reading))
            continue;
        AddLine(reply, FormatMeasurementLine(reading), true);
        last = reading.time;
    }
    AddOk(reply);
    return last;
}

void LoggerModel::Read(std::string_view, Reply& reply)
{
    if (SendEmptyLog(reply))
        return;
    const time_t mark = state_.mark;
    const time_t last = SendReadings([mark](const Reading& r) { return r.time > mark; }, reply);
    // The mark moves to the newest reading sent; when nothing was new, it stays where it was.
    if (last != 0)
        state_.mark = last;
}

void LoggerModel::ReadAll(std::string_view, Reply& reply)
{
    if (SendEmptyLog(reply))
        return;
    // The memory was found non-empty just above, so the mark becomes the time of the newest stored
    // reading.
    state_.mark = SendReadings([](const Reading&) { return true; }, reply);
}

void LoggerModel::ReadFirst(std::string_view, Reply& reply)
{
    if (SendEmptyLog(reply))
        return;
    // Only one measurement line is sent, with no OK after it.
    AddLine(reply, FormatMeasurementLine(state_.readings.front()), true);
}

void LoggerModel::ReadLast(std::string_view, Reply& reply)
{
    if (SendEmptyLog(reply))
        return;
    AddLine(reply, FormatMeasurementLine(state_.readings.back()), true);
}

void LoggerModel::ReadUnmarked(std::string_view arguments, Reply& reply)
{
    std::function<bool(const Reading&)> select;
    const std::vector<std::string> times =
        arguments.empty() ? std::vector<std::string>() : SplitAt(arguments, ' ');
    if (times.empty()) {
        const time_t mark = state_.mark;
        select = [mark](const Reading& r) { return r.time > mark; };
    } else if (times.size() <= 2) {
        const auto from = ParseDate(times.front());
        const auto to = ParseDate(times.back());
        if (!from || !to)
            return AddError(reply);
        const time_t first = LocalTime(*from);
        const time_t last = times.size() == 2 ? LocalTime(*to) : std::numeric_limits<time_t>::max();
        select = [first, last](const Reading& r) { return r.time >= first && r.time <= last; };
    } else {
        return AddError(reply);
    }
    if (SendEmptyLog(reply))
        return;
    SendReadings(select, reply);
}

void LoggerModel::SetupBaudrate(std::string_view arguments, Reply& reply)
{
    const std::optional<long> rate = ParseInteger(arguments);
    if (!rate || !IsLoggerBaudRate(*rate))
        return AddError(reply);
    state_.baud = static_cast<int>(*rate);
    // The reply has no lines, only newBaud, which carries the new speed.
    reply.newBaud = state_.baud;
}

} // namespace tellursim
