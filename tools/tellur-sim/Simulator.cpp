/*
 * Serves the simulated logger on a pseudo-terminal. Start opens the terminal and runs Run on its
 * own thread; Run reads bytes and hands them to Receive, which assembles carriage-return
 * terminated requests and marks any that had a byte arrive while the host's speed differed from
 * the logger's. Serve consults the fault plan and LoggerModel under mutex_, records the request,
 * and Send writes WAIT lines, fault notes and reply lines through SendLine and Write. Both speeds
 * are read afresh on each use: the host's from the master's termios, the logger's from the model's
 * state.
 */
#include "tellur-sim/Simulator.h"

#include "tellur-sim/WireText.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace tellursim {

namespace {

// Longest request kept; a longer one is dropped up to its carriage return and gets no reply.
constexpr size_t kMaxRequest = 1024;

struct SpeedName {
    speed_t speed;
    int baud;
};

constexpr std::array<SpeedName, 8> kSpeeds = {{
    {B1200, 1200},
    {B2400, 2400},
    {B4800, 4800},
    {B9600, 9600},
    {B19200, 19200},
    {B38400, 38400},
    {B57600, 57600},
    {B115200, 115200},
}};

int BaudOf(speed_t speed)
{
    for (const SpeedName& s : kSpeeds) {
        if (s.speed == speed)
            return s.baud;
    }
    // A speed not in the table reads as 0 baud.
    return 0;
}

speed_t SpeedOf(int baud)
{
    for (const SpeedName& s : kSpeeds) {
        if (s.baud == baud)
            return s.speed;
    }
    // A baud not in the table opens the terminal at 9600.
    return B9600;
}

} // namespace

Simulator::Simulator(SimulatorConfig config)
    : SimulatorBase(config.log), config_(std::move(config)), faults_(config_.faults)
{
    if (!config_.now)
        config_.now = [] { return std::time(nullptr); };
    // Built after config_.now is filled, so the model gets the default clock when none was
    // configured.
    model_ = std::make_unique<LoggerModel>(config_.logger, config_.generator, config_.now);
}

Simulator::~Simulator()
{
    Stop();
}

bool Simulator::Start(std::string& error)
{
    // Raw and at the logger's speed until the host sets its own.
    if (!pty_.Open(SpeedOf(config_.logger.baud), error))
        return false;
    // The thread starts only once the terminal is open, so Run never sees an unopened pty_.
    thread_ = std::thread(&Simulator::Run, this);
    return true;
}

LoggerState Simulator::State() const
{
    std::lock_guard lock(mutex_);
    return model_->State();
}

void Simulator::Run()
{
    std::array<char, 512> buffer{};
    // WaitReadable(-1) blocks without a timeout; only Woken, a failure, a hang-up or stopping ends
    // the loop.
    while (!stopping_ && !hungUp_) {
        const simcore::PseudoTerminal::Wait wait = pty_.WaitReadable(-1);
        if (wait == simcore::PseudoTerminal::Wait::Woken)
            return;
        if (wait == simcore::PseudoTerminal::Wait::Failed) {
            Log("poll failed");
            return;
        }
        if (wait != simcore::PseudoTerminal::Wait::Readable)
            continue;
        std::string error;
        const long n = pty_.Read(buffer.data(), buffer.size(), error);
        if (n == 0)
            continue;
        if (n < 0) {
            Log(error);
            return;
        }
        // The speed check is made once per read, so all bytes of one read share it.
        Receive(buffer.data(), static_cast<size_t>(n), HostBaud() == LoggerBaud());
    }
}

void Simulator::Receive(const char* bytes, size_t size, bool atLoggerSpeed)
{
    // hungUp_ is checked per byte, so bytes after a hang-up fault in the same buffer are not
    // served.
    for (size_t i = 0; i < size && !hungUp_; ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') {
            // One byte at the wrong speed garbles the whole request, including bytes that came
            // before it at the right speed.
            pendingGarbled_ = pendingGarbled_ || !atLoggerSpeed;
            if (discarding_)
                continue;
            pending_.push_back(c);
            // For example, the 1025th byte clears pending_ and sets discarding_; later bytes are
            // skipped until the carriage return.
            if (pending_.size() > kMaxRequest) {
                Log("request longer than " + std::to_string(kMaxRequest) + " bytes dropped");
                pending_.clear();
                discarding_ = true;
            }
            continue;
        }
        if (c == '\n')
            continue; // the program never sends one; a terminal may send CR LF
        // The carriage return counts too: sent at the wrong speed, it garbles the request.
        pendingGarbled_ = pendingGarbled_ || !atLoggerSpeed;
        if (!discarding_)
            Serve(pending_, !pendingGarbled_);
        pending_.clear();
        pendingGarbled_ = false;
        discarding_ = false;
    }
}

void Simulator::Serve(const std::string& request, bool understood)
{
    RequestRecord record{request, understood, {}};
    if (!understood) {
        Log("<- " + Escape(request) + "    (not understood: the host is at " + std::to_string(HostBaud()) +
            " baud, the logger at " + std::to_string(LoggerBaud()) + ")");
        Record(std::move(record));
        // A request that is not understood never reaches faults_.Take, so it neither fires nor
        // uses up a fault rule.
        return Finish();
    }
    FaultSet faults;
    Reply reply;
    {
        std::lock_guard lock(mutex_);
        // A replacement fault skips Handle, so the model's state stays as it was.
        faults = faults_.Take(request);
        if (!faults.replacement)
            reply = model_->Handle(request);
    }
    record.faults = faults.applied;
    LogRequest(request, faults.applied);
    // Logged before the first reply byte leaves: a host that has a reply finds its request in the log.
    Record(std::move(record));
    if (faults.replacement && faults.replacement->kind == FaultKind::HangUp) {
        // Finish comes before HangUp so the request counts as served before the device closes.
        Finish();
        return HangUp();
    }
    if (faults.replacement)
        reply = ReplacementReply(*faults.replacement);
    if (faults.corruptLine > 0)
        CorruptLine(reply, faults.corruptLine);
    Send(reply, faults);
    Finish();
}

void Simulator::Send(const Reply& reply, const FaultSet& faults)
{
    // Each stage stops at the first failed write or pause; every WAIT line is followed by a
    // waitPauseMs pause.
    for (int i = 0; i < faults.waitLines; ++i) {
        if (!SendLine("WAIT", faults.split) || !Pause(std::chrono::milliseconds(config_.waitPauseMs)))
            return;
    }
    for (const std::string& note : faults.noteLines) {
        if (!SendLine(note, faults.split))
            return;
    }
    for (const ReplyLine& line : reply.lines) {
        if (!SendLine(line.text, faults.split))
            return;
    }
}

bool Simulator::SendLine(const std::string& text, bool split)
{
    // Checked per line: a host that switches speed in the middle of a reply loses the later lines,
    // and returning true lets them be logged as lost too.
    if (HostBaud() != LoggerBaud()) {
        Log("-> " + Escape(text) + "    (lost: the host is at " + std::to_string(HostBaud()) + " baud)");
        return true;
    }
    const std::string ending = config_.crlf ? "\r\n" : "\r";
    if (!split)
        return Write(text + ending);
    // With CR LF the cut falls between CR and LF; with CR alone it falls just before the CR. For
    // example, "OK" is sent as "OK\r" then "\n", or as "OK" then "\r".
    const size_t cut = config_.crlf ? text.size() + 1 : text.size();
    const std::string line = text + ending;
    return Write(line.substr(0, cut)) && Pause(std::chrono::milliseconds(config_.splitPauseMs)) &&
           Write(line.substr(cut));
}

bool Simulator::Write(const std::string& bytes)
{
    Log("-> " + Escape(bytes));
    if (!pty_.Write(bytes)) {
        if (!stopping_)
            Log("write failed");
        return false;
    }
    if (config_.pace) {
        // Ten bit times per byte: 20 bytes at 9600 baud take 20 × 10 × 1000000 / 9600 ≈ 20833 µs;
        // std::max keeps a 0 baud from dividing by zero.
        const long long micros =
            static_cast<long long>(bytes.size()) * 10 * 1000000 / std::max(LoggerBaud(), 1);
        return Pause(std::chrono::microseconds(micros));
    }
    return true;
}

bool Simulator::Pause(std::chrono::microseconds duration)
{
    pty_.Pause(duration);
    // False once stopping, so callers abandon the rest of the reply.
    return !stopping_;
}

int Simulator::HostBaud() const
{
    termios settings{};
    // No master, or unreadable settings, gives 0 baud.
    if (pty_.Master() < 0 || tcgetattr(pty_.Master(), &settings) != 0)
        return 0;
    return BaudOf(cfgetospeed(&settings));
}

int Simulator::LoggerBaud() const
{
    // mutex_ is not recursive, so this must not be called while Serve holds the lock.
    std::lock_guard lock(mutex_);
    return model_->State().baud;
}

} // namespace tellursim
