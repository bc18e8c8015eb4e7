/*
 * Wraps a pseudo-terminal opened in raw mode: the driver under test opens the slave by its path,
 * while the test keeps both descriptors and talks on the non-blocking master. Write and Read loop
 * around short transfers and use poll for their waits. HoldOutput, StopOutput and HangUp drive the
 * terminal into states a test needs (a full master queue, a line stopped by XOFF, a hang-up) and
 * each waits until the slave side shows that state. The master descriptor is atomic because HangUp
 * may close it while another thread, such as ScriptedPeer's, is polling it.
 */
#include "PtyPair.h"

#include "Watchdog.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <thread>

PtyPair::PtyPair()
{
    // cfmakeraw on a zeroed termios turns off echo, line editing and carriage-return translation,
    // so the driver and the test see the bytes exactly as written.
    termios raw{};
    ::cfmakeraw(&raw);
    char name[128] = {};
    int master = -1;
    if (::openpty(&master, &slave_, name, &raw, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    path_ = name;
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    master_ = master;
}

PtyPair::~PtyPair()
{
    // Hang up before closing the slave: HangUp polls the test's slave descriptor for POLLHUP, so
    // that descriptor must still be open.
    HangUp();
    if (slave_ >= 0)
        ::close(slave_);
}

void PtyPair::Write(std::string_view bytes)
{
    size_t done = 0;
    // A short write or EAGAIN leaves the rest for the next pass; EINTR is retried too, and any
    // other error throws.
    while (done < bytes.size()) {
        ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            throw std::runtime_error("write to the master failed");
        pollfd p{master_, POLLOUT, 0};
        ::poll(&p, 1, 100);
    }
}

std::string PtyPair::Read(size_t n, int quietMs)
{
    std::string data;
    while (data.size() < n) {
        pollfd p{master_, POLLIN, 0};
        // A poll time-out, a poll error or a wake without POLLIN ends the read with whatever
        // arrived, so n is only an upper bound: Read(4) on "OK\r" returns 3 bytes after quietMs of
        // silence.
        if (::poll(&p, 1, quietMs) <= 0 || !(p.revents & POLLIN))
            break;
        char buffer[4096];
        // Never asks for more than is still missing, so bytes past n stay in the master for the
        // next read.
        ssize_t got = ::read(master_, buffer, std::min(sizeof buffer, n - data.size()));
        if (got <= 0)
            break;
        data.append(buffer, static_cast<size_t>(got));
    }
    return data;
}

std::string PtyPair::ReadQuiet(int quietMs)
{
    // A count no reply can reach, so only a quiet spell of quietMs ends the read.
    return Read(static_cast<size_t>(-1) / 2, quietMs);
}

std::size_t PtyPair::HoldOutput()
{
    // The master's line discipline takes 4096 bytes less one; more waits in the terminal's buffer.
    constexpr std::size_t kFiller = 4096;
    // Written on the slave, the filler travels toward the master and fills the master's unread
    // queue.
    const std::string filler(kFiller, kHeldFiller);
    std::size_t done = 0;
    while (done < filler.size()) {
        const ssize_t n = ::write(slave_, filler.data() + done, filler.size() - done);
        if (n < 0 && errno != EINTR)
            throw std::runtime_error("write to the slave failed");
        done += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    Watchdog watch("the filler reaching the master");
    // Polls the master's queued byte count every millisecond until it reaches 4095; the watchdog
    // ends the program if it never does.
    for (int queued = 0; queued < static_cast<int>(kFiller) - 1;) {
        if (::ioctl(master_, FIONREAD, &queued) != 0)
            throw std::runtime_error("FIONREAD on the master failed");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return kFiller;
}

termios PtyPair::Settings() const
{
    termios t{};
    ::tcgetattr(master_, &t);
    return t;
}

bool PtyPair::Exclusive() const
{
    int exclusive = 0;
    ::ioctl(slave_, TIOCGEXCL, &exclusive);
    return exclusive != 0;
}

void PtyPair::StopOutput()
{
    Write("\x13");
    // The slave's line discipline takes the XOFF a moment later; wait until it has.
    for (;;) {
        pollfd p{slave_, POLLOUT, 0};
        // A zero-timeout poll that reports no POLLOUT means a write on the slave would block, so
        // output has stopped; this loop has no limit of its own.
        if (::poll(&p, 1, 0) == 0)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void PtyPair::StartOutput()
{
    Write("\x11");
}

void PtyPair::HangUp()
{
    // The exchange makes a second HangUp, such as the destructor's after ScriptedPeer's, see -1
    // and return at once.
    int master = master_.exchange(-1);
    if (master < 0)
        return;
    ::close(master);
    // The hang-up takes effect once no other thread holds the master (a poll in progress);
    // wait until the slave side sees it.
    for (int i = 0; i < 5000; ++i) {
        pollfd p{slave_, POLLIN, 0};
        if (::poll(&p, 1, 0) > 0 && (p.revents & POLLHUP))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
