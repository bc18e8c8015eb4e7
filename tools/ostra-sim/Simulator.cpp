/*
 * Runs the simulated unit over a pseudo-terminal. Start opens the terminal and starts Run, which
 * waits for input or the next announcement time. Announce writes the announcement line, and
 * Receive cuts incoming bytes into CR-terminated requests for Serve. Serve gets the faults and the
 * unit's reply under mutex_, records the masked request, then composes the bytes and writes them,
 * honouring delay, coalesce, split and byte-by-byte faults. unit_ and faults_ are shared with Unit
 * and ChangeUnit on other threads; the input buffers, held_ and the announcement time belong to
 * the serving thread.
 */
#include "ostra-sim/Simulator.h"

#include <array>
#include <termios.h>

namespace ostrasim {

namespace {

// Longest request kept; a longer one is dropped up to its CR.
constexpr std::size_t kMaxRequest = 1024;

// The settings whose values are secrets: the SIM PIN and the two passwords.
constexpr std::array<std::string_view, 3> kSecretAddresses = {"00", "04", "10"};

// True for "S00", "S04" or "S10" followed by anything, including nothing, so "S04" alone is masked
// too.
bool IsSecretSet(const std::string& request)
{
    if (request.size() < 3 || request[0] != 'S')
        return false;
    for (std::string_view address : kSecretAddresses) {
        if (request.compare(1, 2, address) == 0)
            return true;
    }
    return false;
}

bool IsSecretGet(const std::string& request)
{
    // G00 answers the status rather than setting 00, so only these two reads carry a secret in
    // their reply.
    return request == "G04" || request == "G10";
}

} // namespace

std::string Masked(const std::string& request)
{
    if (!IsSecretSet(request))
        return request;
    // Keeps the first three characters and stars the rest while keeping the length: "S04secret"
    // becomes "S04******".
    return request.substr(0, 3) + std::string(request.size() - 3, '*');
}

// config_ is declared before unit_ and faults_, so both are built from the moved-in config_ rather
// than from the emptied parameter.
Simulator::Simulator(SimulatorConfig config)
    : SimulatorBase(config.log), config_(std::move(config)), unit_(config_.unit, config_.now), faults_(config_.faults)
{
}

Simulator::~Simulator()
{
    Stop();
}

bool Simulator::Start(std::string& error)
{
    // The terminal must open before the thread starts, and the first announcement is due at once.
    if (!pty_.Open(B9600, error))
        return false;
    nextAnnouncement_ = std::chrono::steady_clock::now();
    thread_ = std::thread(&Simulator::Run, this);
    return true;
}

UnitModel Simulator::Unit() const
{
    std::lock_guard lock(mutex_);
    return unit_;
}

void Simulator::ChangeUnit(const std::function<void(UnitModel&)>& change)
{
    std::lock_guard lock(mutex_);
    change(unit_);
}

void Simulator::Run()
{
    std::array<char, 512> buffer{};
    // hungUp_, set by a hangup fault, ends the loop after the current read.
    while (!stopping_ && !hungUp_) {
        bool announcing = false;
        {
            std::lock_guard lock(mutex_);
            announcing = config_.announce && unit_.Announcing();
        }
        // Stays -1 when the unit is not announcing. Otherwise it is the milliseconds left to the
        // next announcement, clamped at 0 so an overdue announcement times out without waiting.
        int timeoutMs = -1;
        if (announcing) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(nextAnnouncement_ -
                                                                                    std::chrono::steady_clock::now());
            timeoutMs = static_cast<int>(std::max<long long>(0, left.count()));
        }
        const simcore::PseudoTerminal::Wait wait = pty_.WaitReadable(timeoutMs);
        // Woken, Failed and a read error all end the thread; only a timeout or data keeps it
        // going.
        if (wait == simcore::PseudoTerminal::Wait::Woken)
            return;
        if (wait == simcore::PseudoTerminal::Wait::Failed) {
            Log("poll failed");
            return;
        }
        if (wait == simcore::PseudoTerminal::Wait::TimedOut) {
            if (announcing)
                Announce();
            continue;
        }
        std::string error;
        const long n = pty_.Read(buffer.data(), buffer.size(), error);
        if (n < 0) {
            Log(error);
            return;
        }
        Receive(buffer.data(), static_cast<std::size_t>(n));
    }
}

void Simulator::Announce()
{
    // The next time is set before the write, so a dropped announcement still waits a full
    // interval.
    nextAnnouncement_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(config_.announceMs);
    // Nobody may have the line open: an announcement that does not fit is dropped.
    const std::string line = config_.announceText + "\r\n";
    if (pty_.WriteIfRoom(line))
        Log("-> " + simcore::Escape(line));
}

void Simulator::Receive(const char* bytes, std::size_t size)
{
    // Stops at once if a hangup fault fires partway through a buffer, so later bytes of the same
    // read are not served.
    for (std::size_t i = 0; i < size && !hungUp_; ++i) {
        const char c = bytes[i];
        // LF is ignored everywhere, so CR LF and LF CR both end a request at the CR, and LF alone
        // ends nothing.
        if (c == '\n')
            continue;
        if (c != '\r') {
            if (discarding_)
                continue;
            pending_.push_back(c);
            // At the 1025th byte the text is dropped. discarding_ then skips everything up to the
            // next CR, which serves nothing and resets the state.
            if (pending_.size() > kMaxRequest) {
                Log("request longer than " + std::to_string(kMaxRequest) + " bytes dropped");
                pending_.clear();
                discarding_ = true;
            }
            continue;
        }
        // A bare CR still reaches Serve with an empty request, which the unit answers with ERROR
        // unless it is announcing.
        if (!discarding_)
            Serve(pending_);
        pending_.clear();
        discarding_ = false;
    }
}

void Simulator::Serve(const std::string& request)
{
    RequestRecord record{Masked(request), {}};
    FaultSet faults;
    std::vector<std::string> lines;
    bool announcingAfter = false;
    bool restarted = false;
    {
        std::lock_guard lock(mutex_);
        // Take counts the request against every rule even when a replacing fault fires. With a
        // replacement the unit never sees the request, so nothing is carried out.
        faults = faults_.Take(request);
        if (!faults.replacement) {
            const int restarts = unit_.Restarts();
            // A silent unit sends no BUSY line before *PC*, neither unasked nor as a reply.
            const bool silent = !config_.announce && unit_.Announcing();
            lines = unit_.Handle(request);
            if (silent)
                lines.clear();
            // A changed restart count reveals a C00RESTART, which sets the longer restart quiet
            // time instead of the announcement interval.
            restarted = unit_.Restarts() != restarts;
        }
        announcingAfter = unit_.Announcing();
    }
    record.faults = faults.applied;
    LogRequest(record.text, faults.applied);
    // Any request served while the unit announces, or that makes it announce, such as C00QUIT,
    // puts the next announcement a full interval away.
    if (announcingAfter)
        nextAnnouncement_ = std::chrono::steady_clock::now() +
                            std::chrono::milliseconds(restarted ? config_.restartMs : config_.announceMs);
    // Logged before the first reply byte leaves: a host that has a reply finds its request in the log.
    Record(std::move(record));
    if (faults.replacement && faults.replacement->kind == FaultKind::HangUp) {
        // The request is recorded and finished before the terminal goes away, so a waiting host
        // still finds it in the log.
        Finish();
        return HangUp();
    }
    std::string bytes;
    if (faults.replacement) {
        const FaultRule& rule = *faults.replacement;
        if (rule.kind == FaultKind::Error)
            lines = {"ERROR"};
        else if (rule.kind == FaultKind::Reply)
            lines = simcore::SplitAt(rule.text, '|');
        else
            lines.clear();
        // long replaces the lines with count 'x' bytes and no line end; with long:0 nothing is
        // sent at all.
        if (rule.kind == FaultKind::Long)
            bytes = std::string(static_cast<std::size_t>(rule.count), 'x');
    }
    // BUSY lines go only in front of something that is sent; with silence, or an empty reply such
    // as the one to *PC*, none are written.
    if (!lines.empty() || !bytes.empty())
        lines.insert(lines.begin(), static_cast<std::size_t>(faults.busyLines), "BUSY");
    bytes = Compose(lines, faults.lfcr) + bytes;
    // The delay comes before any byte goes out, including held coalesced bytes.
    if (faults.delayMs > 0)
        pty_.Pause(std::chrono::milliseconds(faults.delayMs));
    // A coalesced reply waits in held_ and goes out in front of the next sent reply; if the next
    // one is coalesced too, both wait.
    if (faults.coalesce) {
        held_ += bytes;
    } else if (!bytes.empty() || !held_.empty()) {
        const std::string all = held_ + bytes;
        held_.clear();
        // secret comes from this request only, and held bytes sent together with a password reply
        // are hidden in the log with it.
        if (!Send(all, faults, IsSecretGet(request)))
            Log("write failed");
    }
    Finish();
}

std::string Simulator::Compose(const std::vector<std::string>& lines, bool lfcr) const
{
    std::string bytes;
    for (const std::string& line : lines)
        bytes += line + (lfcr ? "\n\r" : "\r\n");
    return bytes;
}

bool Simulator::Send(const std::string& bytes, const FaultSet& faults, bool secret)
{
    const auto Write = [this, secret](const std::string& part) { return this->Write(part, secret); };
    // Byte-by-byte wins over split when both fired, and a pause follows every byte, the last one
    // included.
    if (faults.byteMs >= 0) {
        for (char c : bytes) {
            if (!Write(std::string(1, c)) || !pty_.Pause(std::chrono::milliseconds(faults.byteMs)))
                return false;
        }
        return true;
    }
    if (faults.splitMs < 0)
        return Write(bytes);
    // Every line in two writes: the first half of its text, then the rest with its line end.
    std::size_t start = 0;
    while (start < bytes.size()) {
        // A line ends after its CR plus an LF right after it: for "OK\r\n", end is 4 and half is
        // 2, so "OK" goes out, then "\r\n". Text without a CR, as in a long reply, runs to the
        // end.
        std::size_t end = bytes.find('\r', start);
        end = end == std::string::npos ? bytes.size() : end + 1;
        if (end < bytes.size() && bytes[end] == '\n')
            ++end;
        const std::size_t half = start + (end - start) / 2;
        if (!Write(bytes.substr(start, half - start)) || !pty_.Pause(std::chrono::milliseconds(faults.splitMs)) ||
            !Write(bytes.substr(half, end - half)))
            return false;
        start = end;
    }
    return true;
}

bool Simulator::Write(const std::string& bytes, bool secret)
{
    // A secret write logs a placeholder in place of the bytes, while the bytes themselves go out
    // unchanged.
    Log("-> " + (secret ? std::string("(a password)") : simcore::Escape(bytes)));
    return pty_.Write(bytes);
}

} // namespace ostrasim
