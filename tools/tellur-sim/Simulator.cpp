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
    return 0;
}

speed_t SpeedOf(int baud)
{
    for (const SpeedName& s : kSpeeds) {
        if (s.baud == baud)
            return s.speed;
    }
    return B9600;
}

std::string SystemError(const char* what)
{
    std::array<char, 256> text{};
    return std::string(what) + ": " + strerror_r(errno, text.data(), text.size());
}

void CloseFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

std::string Joined(const std::vector<std::string>& texts)
{
    std::string joined;
    for (const std::string& text : texts)
        joined += (joined.empty() ? "" : ", ") + text;
    return joined;
}

} // namespace

Simulator::Simulator(SimulatorConfig config) : config_(std::move(config)), faults_(config_.faults)
{
    if (!config_.now)
        config_.now = [] { return std::time(nullptr); };
    model_ = std::make_unique<LoggerModel>(config_.logger, config_.generator, config_.now);
}

Simulator::~Simulator()
{
    Stop();
}

bool Simulator::Start(std::string& error)
{
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) {
        error = SystemError("posix_openpt");
        return false;
    }
    std::array<char, 128> name{};
    if (grantpt(master_) != 0 || unlockpt(master_) != 0 ||
        ptsname_r(master_, name.data(), name.size()) != 0) {
        error = SystemError("pseudo-terminal set-up");
        CloseFd(master_);
        return false;
    }
    devicePath_ = name.data();
    slave_ = ::open(name.data(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios settings{};
    if (slave_ < 0 || tcgetattr(slave_, &settings) != 0) {
        error = SystemError("pseudo-terminal open");
        CloseFd(slave_);
        CloseFd(master_);
        return false;
    }
    // Raw and at the logger's speed until the host sets its own; no echo of what the logger sends.
    cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    cfsetspeed(&settings, SpeedOf(config_.logger.baud));
    tcsetattr(slave_, TCSANOW, &settings);

    std::array<int, 2> wake{};
    if (pipe2(wake.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        error = SystemError("pipe");
        CloseFd(slave_);
        CloseFd(master_);
        return false;
    }
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    thread_ = std::thread(&Simulator::Run, this);
    return true;
}

void Simulator::Stop()
{
    stopping_ = true;
    if (wakeWrite_ >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeWrite_, &byte, 1);
    }
    if (thread_.joinable())
        thread_.join();
    CloseFd(master_);
    CloseFd(slave_);
    CloseFd(wakeRead_);
    CloseFd(wakeWrite_);
}

std::vector<RequestRecord> Simulator::Requests() const
{
    std::lock_guard lock(mutex_);
    return records_;
}

std::vector<std::string> Simulator::RequestTexts() const
{
    std::vector<std::string> texts;
    for (const RequestRecord& record : Requests())
        texts.push_back(record.text);
    return texts;
}

bool Simulator::WaitForRequests(size_t count, int timeoutMs) const
{
    std::unique_lock lock(mutex_);
    return served_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [&] { return records_.size() >= count; });
}

LoggerState Simulator::State() const
{
    std::lock_guard lock(mutex_);
    return model_->State();
}

void Simulator::Run()
{
    std::array<char, 512> buffer{};
    while (!stopping_ && !hungUp_) {
        std::array<pollfd, 2> fds = {{{master_, POLLIN, 0}, {wakeRead_, POLLIN, 0}}};
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            Log(SystemError("poll"));
            return;
        }
        if (fds[1].revents != 0)
            return;
        if (fds[0].revents == 0)
            continue;
        const ssize_t n = ::read(master_, buffer.data(), buffer.size());
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (n <= 0) {
            Log(n < 0 ? SystemError("read") : "the pseudo-terminal was closed");
            return;
        }
        Receive(buffer.data(), static_cast<size_t>(n), HostBaud() == LoggerBaud());
    }
}

void Simulator::Receive(const char* bytes, size_t size, bool atLoggerSpeed)
{
    for (size_t i = 0; i < size && !hungUp_; ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') {
            pendingGarbled_ = pendingGarbled_ || !atLoggerSpeed;
            if (discarding_)
                continue;
            pending_.push_back(c);
            if (pending_.size() > kMaxRequest) {
                Log("request longer than " + std::to_string(kMaxRequest) + " bytes dropped");
                pending_.clear();
                discarding_ = true;
            }
            continue;
        }
        if (c == '\n')
            continue; // the program never sends one; a terminal may send CR LF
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
        return Finish(std::move(record));
    }
    FaultSet faults;
    Reply reply;
    {
        std::lock_guard lock(mutex_);
        faults = faults_.Take(request);
        if (!faults.replacement)
            reply = model_->Handle(request);
    }
    record.faults = faults.applied;
    Log("<- " + Escape(request) + (faults.Empty() ? "" : "    (faults: " + Joined(faults.applied) + ")"));
    if (faults.replacement && faults.replacement->kind == FaultKind::HangUp) {
        Finish(std::move(record));
        return HangUp();
    }
    if (faults.replacement)
        reply = ReplacementReply(*faults.replacement);
    if (faults.corruptLine > 0)
        CorruptLine(reply, faults.corruptLine);
    Send(reply, faults);
    Finish(std::move(record));
}

void Simulator::Send(const Reply& reply, const FaultSet& faults)
{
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
    if (HostBaud() != LoggerBaud()) {
        Log("-> " + Escape(text) + "    (lost: the host is at " + std::to_string(HostBaud()) + " baud)");
        return true;
    }
    const std::string ending = config_.crlf ? "\r\n" : "\r";
    if (!split)
        return Write(text + ending);
    const size_t cut = config_.crlf ? text.size() + 1 : text.size();
    const std::string line = text + ending;
    return Write(line.substr(0, cut)) && Pause(std::chrono::milliseconds(config_.splitPauseMs)) &&
           Write(line.substr(cut));
}

bool Simulator::Write(const std::string& bytes)
{
    Log("-> " + Escape(bytes));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            Log(SystemError("write"));
            return false;
        }
        // The host is not reading: wait until it does, or until we stop.
        std::array<pollfd, 2> fds = {{{master_, POLLOUT, 0}, {wakeRead_, POLLIN, 0}}};
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
            return false;
        if (fds[1].revents != 0)
            return false;
    }
    if (config_.pace) {
        const long long micros =
            static_cast<long long>(bytes.size()) * 10 * 1000000 / std::max(LoggerBaud(), 1);
        return Pause(std::chrono::microseconds(micros));
    }
    return true;
}

bool Simulator::Pause(std::chrono::microseconds duration)
{
    if (duration.count() <= 0)
        return !stopping_;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
    const timespec timeout{static_cast<time_t>(seconds.count()),
                           static_cast<long>((duration - seconds).count() * 1000)};
    pollfd wake{wakeRead_, POLLIN, 0};
    while (::ppoll(&wake, 1, &timeout, nullptr) < 0 && errno == EINTR) {
    }
    return !stopping_;
}

int Simulator::HostBaud() const
{
    termios settings{};
    if (master_ < 0 || tcgetattr(master_, &settings) != 0)
        return 0;
    return BaudOf(cfgetospeed(&settings));
}

int Simulator::LoggerBaud() const
{
    std::lock_guard lock(mutex_);
    return model_->State().baud;
}

void Simulator::HangUp()
{
    Log("hang-up: the pseudo-terminal is closed");
    hungUp_ = true;
    CloseFd(master_);
    CloseFd(slave_);
}

void Simulator::Finish(RequestRecord record)
{
    {
        std::lock_guard lock(mutex_);
        records_.push_back(std::move(record));
    }
    served_.notify_all();
}

void Simulator::Log(const std::string& line) const
{
    if (config_.log)
        config_.log(line);
}

} // namespace tellursim
