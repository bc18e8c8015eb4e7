/*
 * Implements the pseudo-terminal that the simulators serve from the master side, along with the
 * text helpers and the fault-watch parsing. Open must succeed before the serving calls are used.
 * It sets the master to non-blocking and creates a wake pipe. WaitReadable, Write and Pause all
 * poll that pipe, so a single Wake from any thread ends every current and later wait. HangUp
 * closes only the terminal side and keeps the pipe.
 */
#include "simcore/PseudoTerminal.h"
#include "simcore/Options.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace simcore {

namespace {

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

// A positive count, or (zeroAllowed) 0.
std::optional<int> Count(std::string_view text, bool zeroAllowed)
{
    const std::optional<long> value = ParseInteger(text);
    // For example, "0" is accepted only when zeroAllowed is set, and anything above 1000000 is
    // refused.
    if (!value || *value < (zeroAllowed ? 0 : 1) || *value > 1000000)
        return std::nullopt;
    return static_cast<int>(*value);
}

} // namespace

PseudoTerminal::~PseudoTerminal()
{
    Close();
}

bool PseudoTerminal::Open(unsigned speed, std::string& error)
{
    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of this process.
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) {
        error = SystemError("posix_openpt");
        return false;
    }
    std::array<char, 128> name{};
    // The slave cannot be opened until grantpt and unlockpt have run; ptsname_r then gives its
    // path.
    if (grantpt(master_) != 0 || unlockpt(master_) != 0 || ptsname_r(master_, name.data(), name.size()) != 0) {
        error = SystemError("pseudo-terminal set-up");
        Close();
        return false;
    }
    devicePath_ = name.data();
    slave_ = ::open(name.data(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios settings{};
    if (slave_ < 0 || tcgetattr(slave_, &settings) != 0) {
        error = SystemError("pseudo-terminal open");
        Close();
        return false;
    }
    // Raw; no echo of what the device sends.
    cfmakeraw(&settings);
    // CLOCAL ignores the modem lines and CREAD enables receiving, as a serial port would.
    settings.c_cflag |= CLOCAL | CREAD;
    cfsetspeed(&settings, static_cast<speed_t>(speed));
    tcsetattr(slave_, TCSANOW, &settings);

    std::array<int, 2> wake{};
    // The pipe is non-blocking so Wake never stalls. Its byte is never read back, which keeps
    // every later poll reporting a wake.
    if (pipe2(wake.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        error = SystemError("pipe");
        Close();
        return false;
    }
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
    // Without O_NONBLOCK on the master, Read would block and Write would never reach its own poll.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    return true;
}

PseudoTerminal::Wait PseudoTerminal::WaitReadable(int timeoutMs)
{
    std::array<pollfd, 2> fds = {{{master_, POLLIN, 0}, {wakeRead_, POLLIN, 0}}};
    const int n = ::poll(fds.data(), fds.size(), timeoutMs);
    // An interrupted poll counts as a timeout, so the caller simply waits again.
    if (n < 0)
        return errno == EINTR ? Wait::TimedOut : Wait::Failed;
    // The wake is checked before the data, so a wake wins even when bytes are waiting.
    if (fds[1].revents != 0)
        return Wait::Woken;
    if (n == 0)
        return Wait::TimedOut;
    return Wait::Readable;
}

long PseudoTerminal::Read(char* buffer, std::size_t size, std::string& error)
{
    const ssize_t n = ::read(master_, buffer, size);
    // A 0 from here means only that nothing is ready; a real end of the line returns -1.
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return 0;
    if (n <= 0) {
        error = n < 0 ? SystemError("read") : "the pseudo-terminal was closed";
        return -1;
    }
    return n;
}

bool PseudoTerminal::Write(std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        // A write of 0 bytes also falls through to the poll below.
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        // The host is not reading: wait until it does, or until we are woken.
        std::array<pollfd, 2> fds = {{{master_, POLLOUT, 0}, {wakeRead_, POLLIN, 0}}};
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
            return false;
        // After a wake, part of the bytes may already have been written.
        if (fds[1].revents != 0)
            return false;
    }
    return true;
}

bool PseudoTerminal::WriteIfRoom(std::string_view bytes)
{
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    // Any positive count counts as success, even when only a part fitted.
    return n > 0;
}

bool PseudoTerminal::Pause(std::chrono::microseconds duration)
{
    if (duration.count() <= 0)
        return true;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
    // For example, 1500000 µs becomes 1 s and 500000 µs × 1000 = 500000000 ns.
    const timespec timeout{static_cast<time_t>(seconds.count()), static_cast<long>((duration - seconds).count() * 1000)};
    pollfd wake{wakeRead_, POLLIN, 0};
    int n = 0;
    while ((n = ::ppoll(&wake, 1, &timeout, nullptr)) < 0 && errno == EINTR) {
    }
    // 0 means the full time passed without a wake; a wake or another poll error gives false.
    return n == 0;
}

void PseudoTerminal::Wake()
{
    if (wakeWrite_ >= 0) {
        const char byte = 1;
        // The result is ignored: if the pipe is full, it already signals a wake.
        [[maybe_unused]] const ssize_t n = ::write(wakeWrite_, &byte, 1);
    }
}

void PseudoTerminal::HangUp()
{
    // The wake pipe stays open, so a later Wake still ends the serving thread's waits.
    CloseFd(master_);
    CloseFd(slave_);
}

void PseudoTerminal::Close()
{
    CloseFd(master_);
    CloseFd(slave_);
    CloseFd(wakeRead_);
    CloseFd(wakeWrite_);
}

std::string Escape(std::string_view bytes)
{
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // For example, the bytes 'A', CR, 0x01 become "A\r\x01".
        if (c == '\r')
            text += "\\r";
        else if (c == '\n')
            text += "\\n";
        else if (c == '\t')
            text += "\\t";
        else if (c == '\\')
            text += "\\\\";
        else if (byte < 0x20 || byte >= 0x7F) {
            std::array<char, 8> hex{};
            std::snprintf(hex.data(), hex.size(), "\\x%02X", byte);
            text += hex.data();
        } else
            text.push_back(c);
    }
    return text;
}

std::vector<std::string> SplitAt(std::string_view text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        // For example, "a,,b" gives "a", "" and "b"; an empty text gives one empty part.
        parts.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

std::optional<long> ParseInteger(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    long value = 0;
    const char* end = text.data() + text.size();
    // from_chars takes a leading '-' but no '+' or blanks. The end check refuses trailing
    // characters, and an overflow also gives nullopt.
    const auto result = std::from_chars(text.data(), end, value);
    if (result.ec != std::errc() || result.ptr != end)
        return std::nullopt;
    return value;
}

bool Fail(std::string& error, std::string_view what, std::string_view value)
{
    error = std::string(what) + " \"" + std::string(value) + "\"";
    return false;
}

bool Number(std::string_view value, long lo, long hi, int& target, std::string& error)
{
    const std::optional<long> n = ParseInteger(value);
    if (!n || *n < lo || *n > hi)
        return Fail(error, "not a number from " + std::to_string(lo) + " to " + std::to_string(hi) + ":", value);
    target = static_cast<int>(*n);
    return true;
}

bool FaultWatch::Fires(int& seen) const
{
    // seen grows on every watched request. With first 3 and times 2, the rule fires on the 3rd and
    // 4th requests only.
    const int number = ++seen;
    return number >= first && (times == 0 || number < first + times);
}

bool ParseFaultWatch(std::string_view text, FaultWatch& watch, std::string& error)
{
    // "C09#2x3" gives times 3, first 2 and key "C09". An 'x' that is not followed only by digits
    // stays part of the key.
    const std::size_t x = text.rfind('x');
    if (x != std::string_view::npos && x + 1 < text.size() &&
        text.find_first_not_of("0123456789", x + 1) == std::string_view::npos) {
        const auto times = Count(text.substr(x + 1), true);
        if (!times) {
            error = "bad count of requests";
            return false;
        }
        watch.times = *times;
        text = text.substr(0, x);
    }
    const std::size_t hash = text.rfind('#');
    if (hash != std::string_view::npos) {
        // A '#' with nothing after it fails here, because an empty count is refused.
        const auto first = Count(text.substr(hash + 1), false);
        if (!first) {
            error = "bad number of the first request";
            return false;
        }
        watch.first = *first;
        text = text.substr(0, hash);
    }
    if (text.empty()) {
        error = "no request named";
        return false;
    }
    watch.key = std::string(text);
    return true;
}

} // namespace simcore
