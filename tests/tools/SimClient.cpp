/*
 * Talks to the simulator's pseudo-terminal through a plain file descriptor. Open sets raw mode at
 * a speed, and Send writes a request ending in a carriage return. ReadLine cuts carriage-return
 * lines out of buffer_, which keeps any bytes read past a line for the next call. WaitForHangUp
 * only reads and discards until the other side goes away. Close resets both the descriptor and the
 * buffer, so a reopened client starts without stale bytes.
 */
#include "SimClient.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

speed_t SpeedOf(int baud)
{
    switch (baud) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    // Any rate not listed above falls to B9600, so an unsupported baud rate quietly opens at 9600.
    default:
        return B9600;
    }
}

} // namespace

SimClient::~SimClient()
{
    Close();
}

bool SimClient::Open(const std::string& device, int baud)
{
    Close();
    // O_NOCTTY keeps the pseudo-terminal from becoming the test process's controlling terminal.
    fd_ = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    return fd_ >= 0 && SetBaud(baud);
}

void SimClient::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    buffer_.clear();
}

bool SimClient::SetBaud(int baud)
{
    termios settings{};
    if (tcgetattr(fd_, &settings) != 0)
        return false;
    // cfmakeraw turns off echo, line editing and carriage-return translation, so bytes arrive
    // exactly as sent. CLOCAL ignores the modem lines, and VMIN 1 with VTIME 0 makes a read wait
    // for at least one byte.
    cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    cfsetspeed(&settings, SpeedOf(baud));
    return tcsetattr(fd_, TCSANOW, &settings) == 0;
}

bool SimClient::Send(const std::string& request)
{
    const std::string bytes = request + "\r";
    // A short write counts as failure and is not retried.
    return ::write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

std::optional<std::string> SimClient::ReadLine(int timeoutMs)
{
    for (;;) {
        // Line feeds are dropped only at the front of the buffer, that is right after a line
        // already taken. A CR LF reply therefore gives one line, while a feed inside a line stays
        // in it.
        while (!buffer_.empty() && buffer_.front() == '\n')
            buffer_.erase(0, 1);
        const size_t cr = buffer_.find('\r');
        if (cr != std::string::npos) {
            std::string line = buffer_.substr(0, cr);
            buffer_.erase(0, cr + 1);
            return line;
        }
        pollfd p{fd_, POLLIN, 0};
        // The time-out starts anew at each poll, so a line that trickles in may take longer than
        // timeoutMs in all. A partial line stays in buffer_ when nothing is returned.
        if (::poll(&p, 1, timeoutMs) <= 0)
            return std::nullopt;
        std::array<char, 512> chunk{};
        const ssize_t n = ::read(fd_, chunk.data(), chunk.size());
        if (n <= 0)
            return std::nullopt;
        buffer_.append(chunk.data(), static_cast<size_t>(n));
    }
}

bool SimClient::WaitForHangUp(int timeoutMs)
{
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            return false;
        std::array<char, 512> chunk{};
        const ssize_t n = ::read(fd_, chunk.data(), chunk.size());
        // When the other side of a pseudo-terminal closes, a read may end with EIO instead of end
        // of file, and both count as a hang-up.
        if (n == 0 || (n < 0 && errno == EIO))
            return true;
        if (n < 0)
            return false;
    }
}
