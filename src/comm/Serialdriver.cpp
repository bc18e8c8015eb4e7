// coSerialDriver over a POSIX terminal device: termios for the settings, poll for every wait.
#include "comm/Serialdriver.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

namespace {

std::int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Milliseconds left until deadline for poll (0 when it has passed).
int MsUntil(std::int64_t deadline)
{
    return static_cast<int>(std::clamp<std::int64_t>(deadline - NowMs(), 0, 0x7FFFFFFF));
}

// Waits for events on fd; the poll result (0 = time-out), restarting after signals.
int PollFor(int fd, short events, int timeoutMs, short& revents)
{
    const std::int64_t deadline = NowMs() + timeoutMs;
    for (;;) {
        pollfd p{fd, events, 0};
        int r = ::poll(&p, 1, timeoutMs);
        if (r >= 0 || errno != EINTR) {
            revents = p.revents;
            return r;
        }
        timeoutMs = MsUntil(deadline);
    }
}

constexpr short HangUpEvents = POLLERR | POLLHUP | POLLNVAL;

struct sBaudRate {
    int Rate;
    speed_t Code;
};

constexpr sBaudRate BaudRates[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

bool BaudRateCode(int rate, speed_t& code)
{
    for (const sBaudRate& b : BaudRates) {
        if (b.Rate == rate) {
            code = b.Code;
            return true;
        }
    }
    return false;
}

// Frame and flow control of the settings record in termios flags; false when the device can't
// do them (unknown rate, data bits outside 5-8, unknown parity, 1.5 stop bits with more than 5
// data bits).
bool MakeTermios(const coPortSettings& s, termios& t)
{
    ::cfmakeraw(&t);
    t.c_cflag |= CREAD | CLOCAL;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;

    speed_t speed;
    if (!BaudRateCode(s.BaudRate, speed) || ::cfsetispeed(&t, speed) != 0 || ::cfsetospeed(&t, speed) != 0)
        return false;

    static constexpr tcflag_t Sizes[] = {CS5, CS6, CS7, CS8};
    if (s.ByteSize < 5 || s.ByteSize > 8)
        return false;
    t.c_cflag = (t.c_cflag & ~CSIZE) | Sizes[s.ByteSize - 5];

    t.c_cflag &= ~(PARENB | PARODD | CMSPAR);
    switch (s.Parity) {
    case 0: break;
    case 1: t.c_cflag |= PARENB | PARODD; break;
    case 2: t.c_cflag |= PARENB; break;
    case 3: t.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case 4: t.c_cflag |= PARENB | CMSPAR; break;
    default: return false;
    }

    switch (s.StopBits) {
    case 0: t.c_cflag &= ~CSTOPB; break;
    case 1:
        // The device sends 1.5 stop bits for CSTOPB with 5 data bits only.
        if (s.ByteSize != 5)
            return false;
        t.c_cflag |= CSTOPB;
        break;
    case 2: t.c_cflag |= CSTOPB; break;
    default: return false;
    }

    if (s.OutxCtsFlow || s.RtsControl == coPortSettings::lcHandshake)
        t.c_cflag |= CRTSCTS;
    else
        t.c_cflag &= ~CRTSCTS;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (s.OutX)
        t.c_iflag |= IXON;
    if (s.InX)
        t.c_iflag |= IXOFF;
    t.c_cc[VSTART] = 0x11;
    t.c_cc[VSTOP] = 0x13;
    return true;
}

// Reads what the device holds into data: > 0 bytes read, 0 nothing waiting, -1 a
// hang-up or read failure (OSError set through errorOut).
int ReadAvailable(int fd, char* data, int count, int& errorOut)
{
    for (;;) {
        ssize_t n = ::read(fd, data, static_cast<size_t>(count));
        if (n > 0)
            return static_cast<int>(n);
        if (n == 0) {
            // End of file on a terminal: the line was hung up.
            errorOut = EIO;
            return -1;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN)
            return 0;
        errorOut = errno;
        return -1;
    }
}

} // namespace

std::string IntToString(int value)
{
    return std::to_string(value);
}

std::string SystemErrorText(int osError)
{
    char buffer[256] = {};
    const char* text = ::strerror_r(osError, buffer, sizeof buffer);
    return text ? std::string(text) : std::string();
}

// ---------------------------------------------------------------------------------------------
// Construction and settings

coSerialDriver::coSerialDriver()
{
    SetBaudRate(9600);
    SetByteSize(8);
    SetParity(0);
    SetStopBits(0);
    SetHandshake(2);
    SetWaitTime(1000);
    SetReadInterval(10);
}

coSerialDriver::~coSerialDriver()
{
    if (IsOpen())
        Close();
}

void coSerialDriver::SetHandshake(int mode)
{
    Handshake = mode;
    coPortSettings& s = Settings;
    s.OutX = false;
    s.InX = false;
    s.TXContinueOnXoff = false;
    const bool flow = mode == 2;
    const int lines = mode == 2 ? coPortSettings::lcHandshake
                      : mode == 1 || mode == 3 ? coPortSettings::lcEnable
                                               : coPortSettings::lcDisable;
    s.OutxCtsFlow = flow;
    s.OutxDsrFlow = flow;
    s.DsrSensitivity = flow;
    s.DtrControl = lines;
    s.RtsControl = lines;
    s.OutX = mode == 3;
    s.InX = mode == 3;
}

void coSerialDriver::SetReadMode(int mode)
{
    ReadMode = mode;
    Timeouts = coPortTimeouts{};
    Timeouts.ReadIntervalTimeout = mode == 0   ? 0
                                   : mode == 1 ? static_cast<std::uint32_t>(ReadInterval)
                                               : coPortTimeouts::MaxInterval;
}

void coSerialDriver::ClearError()
{
    ErrorCode = 0;
    OSError = 0;
}

int coSerialDriver::Fail(int code, int osError)
{
    ErrorCode = code;
    OSError = osError;
    return -code;
}

// ---------------------------------------------------------------------------------------------
// Port operations

int coSerialDriver::Open()
{
    ClearError();
    if (IsOpen())
        return Fail(seAlreadyOpen);
    int fd = ::open(PortName.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Fail(seOpenFailed, errno);
    // Exclusive: the lock keeps out every other process (root included), TIOCEXCL every other
    // open of the device. A second open of ours fails before it touches either.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ioctl(fd, TIOCEXCL) != 0) {
        int error = errno;
        ::close(fd);
        return Fail(seOpenFailed, error);
    }
    Port = fd;
    DropTransfers();
    ClearErrors();
    // Only what was received before is stale. The transmit side is left alone: what the last open
    // wrote just before it closed (a quit, a restart) may still be on its way, and a pseudo-terminal
    // would drop it. A serial port has sent its output before the close returned.
    return PurgeRx();
}

int coSerialDriver::Close()
{
    ClearError();
    if (!IsOpen())
        return 0;
    if (!IsReadIdle())
        CancelRead();
    if (!IsWriteIdle())
        CancelWrite();
    ClearError();
    // Give up the exclusive mode, or the device would stay locked for the next open.
    ::ioctl(Port, TIOCNXCL);
    int fd = Port;
    Port = -1;
    DropTransfers();
    // The descriptor is released even when close reports an error, so it is never closed twice.
    if (::close(fd) != 0)
        return Fail(seCloseFailed, errno);
    return 0;
}

int coSerialDriver::SetLines(int set, int clear)
{
    if (set && ::ioctl(Port, TIOCMBIS, &set) != 0 && errno != ENOTTY && errno != EINVAL)
        return errno;
    if (clear && ::ioctl(Port, TIOCMBIC, &clear) != 0 && errno != ENOTTY && errno != EINVAL)
        return errno;
    return 0;
}

int coSerialDriver::ApplySettings()
{
    ClearError();
    if (!IsOpen())
        return Fail(seNotOpen);
    termios t{};
    if (::tcgetattr(Port, &t) != 0)
        return Fail(seSettingsRejected, errno);
    if (!MakeTermios(Settings, t))
        return Fail(seSettingsRejected, EINVAL);
    if (::tcsetattr(Port, TCSANOW, &t) != 0)
        return Fail(seSettingsRejected, errno);
    // DTR and RTS: on when enabled or under handshake (the device then drives RTS itself).
    // Pseudo-terminals have no lines; that is no failure.
    int set = 0, clear = 0;
    (Settings.DtrControl == coPortSettings::lcDisable ? clear : set) |= TIOCM_DTR;
    (Settings.RtsControl == coPortSettings::lcDisable ? clear : set) |= TIOCM_RTS;
    if (int error = SetLines(set, clear))
        return Fail(seSettingsRejected, error);
    // The kernel's queues have a fixed size; only impossible sizes are refused.
    if (InputQueueSize <= 0 || OutputQueueSize <= 0)
        return Fail(seQueueSizesRejected, EINVAL);
    return 0;
}

int coSerialDriver::ApplyTimeouts()
{
    ClearError();
    if (!IsOpen())
        return Fail(seNotOpen);
    PortTimeouts = Timeouts;
    return 0;
}

// Discards one direction's queued bytes and drops its outstanding transfer.
int coSerialDriver::Purge(int queue, int failCode, coTransfer& transfer)
{
    ClearError();
    if (!IsOpen())
        return Fail(failCode, EBADF);
    if (::tcflush(Port, queue) != 0)
        return Fail(failCode, errno);
    transfer.Drop(true);
    return 0;
}

int coSerialDriver::PurgeRx()
{
    return Purge(TCIFLUSH, sePurgeRxFailed, ReadTransfer);
}

int coSerialDriver::PurgeTx()
{
    return Purge(TCOFLUSH, sePurgeTxFailed, WriteTransfer);
}

int coSerialDriver::FlushTx()
{
    ClearError();
    if (!IsOpen())
        return Fail(sePurgeTxFailed, EBADF);
    if (::tcdrain(Port) != 0)
        return Fail(sePurgeTxFailed, errno);
    return 0;
}

int coSerialDriver::CancelRead()
{
    ClearError();
    if (!IsOpen())
        return Fail(seCancelReadFailed, EBADF);
    ReadTransfer.Drop(true);
    if (WriteTransfer.Active) {
        int r = CancelWrite();
        if (r < 0)
            return Fail(seCancelReadFailed, OSError);
    }
    return 0;
}

int coSerialDriver::CancelWrite()
{
    ClearError();
    if (!IsOpen())
        return Fail(seCancelWriteFailed, EBADF);
    if (!WriteTransfer.Active)
        return 0;
    // The rest of a cancelled write must not go out later.
    if (::tcflush(Port, TCOFLUSH) != 0)
        return Fail(seCancelWriteFailed, errno);
    WriteTransfer.Drop(true);
    return 0;
}

bool coSerialDriver::ClearErrors()
{
    ClearError();
    if (!IsOpen()) {
        Fail(seClearErrorsFailed, EBADF);
        return false;
    }
    int inQueue = 0, outQueue = 0;
    if (::ioctl(Port, FIONREAD, &inQueue) != 0 || ::ioctl(Port, TIOCOUTQ, &outQueue) != 0) {
        Fail(seClearErrorsFailed, errno);
        return false;
    }
    CommStat.InQueue = static_cast<std::uint32_t>(inQueue);
    CommStat.OutQueue = static_cast<std::uint32_t>(outQueue);
    CommErrors = 0;
    // Line errors, where the device counts them (UARTs do, pseudo-terminals don't).
    serial_icounter_struct counts{};
    if (::ioctl(Port, TIOCGICOUNT, &counts) == 0) {
        coLineCounters now{counts.frame, counts.overrun, counts.parity, counts.brk, counts.buf_overrun};
        if (now.Frame != LastCounters.Frame)
            CommErrors |= ceFrame;
        if (now.Overrun != LastCounters.Overrun)
            CommErrors |= ceOverrun;
        if (now.Parity != LastCounters.Parity)
            CommErrors |= ceRxParity;
        if (now.Break != LastCounters.Break)
            CommErrors |= ceBreak;
        if (now.BufOverrun != LastCounters.BufOverrun)
            CommErrors |= ceRxOver;
        LastCounters = now;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Transfers

void coSerialDriver::DropTransfers()
{
    ReadTransfer.Drop(false);
    WriteTransfer.Drop(false);
}

int coSerialDriver::CompletionResult(int transferred, int asked) const
{
    if (ReadMode == 0 && transferred != asked)
        return -1;
    if (ReadMode == 1 && transferred < 1)
        return -seTimeout;
    return transferred;
}

int coSerialDriver::ProgressRead(std::int64_t deadline)
{
    coTransfer& p = ReadTransfer;
    const std::uint32_t interval = PortTimeouts.ReadIntervalTimeout;
    int error = 0;
    for (;;) {
        if (p.Done < p.Count) {
            int n = ReadAvailable(Port, p.Data + p.Done, p.Count - p.Done, error);
            if (n < 0) {
                // Bytes that arrived before a hang-up are handed out first; the next read
                // reports it.
                if (p.Done > 0 && interval != 0)
                    return 1;
                return Fail(seReadFailed, error);
            }
            p.Done += n;
        }
        if (p.Done == p.Count || interval == coPortTimeouts::MaxInterval)
            return 1;
        // Read mode 1: after the first byte the read ends once the line has been quiet for the
        // interval (the whole count arriving ends it too).
        const bool quietWait = interval != 0 && p.Done > 0;
        const int waitMs = quietWait ? static_cast<int>(interval) : MsUntil(deadline);
        short revents = 0;
        int r = PollFor(Port, POLLIN, waitMs, revents);
        if (r < 0)
            return Fail(seWaitReadFailed, errno);
        if (r == 0)
            return quietWait ? 1 : 0;
        if ((revents & HangUpEvents) && !(revents & POLLIN)) {
            if (p.Done > 0 && interval != 0)
                return 1;
            return Fail(seReadFailed, (revents & POLLNVAL) ? EBADF : EIO);
        }
    }
}

int coSerialDriver::Progress(coTransfer& transfer, std::int64_t deadline)
{
    return &transfer == &ReadTransfer ? ProgressRead(deadline) : ProgressWrite(deadline);
}

int coSerialDriver::FinishTransfer(coTransfer& transfer)
{
    transfer.Active = false;
    int r = CompletionResult(transfer.Done, transfer.Count);
    if (r == -1)
        return Fail(transfer.FailCode, EIO);
    if (r < 0)
        return Fail(-r);
    return r;
}

int coSerialDriver::StartTransfer(coTransfer& transfer, char* data, int count)
{
    ClearError();
    if (transfer.Active)
        return Fail(seOutstanding);
    if (!IsOpen())
        return Fail(transfer.FailCode, EBADF);
    transfer.Begin(data, std::max(count, 0));
    int r = Progress(transfer, 0);
    if (r < 0) {
        transfer.Active = false;
        return r;
    }
    if (r == 1)
        return FinishTransfer(transfer);
    return Fail(seOutstanding);
}

int coSerialDriver::WaitTransfer(coTransfer& transfer, int ms)
{
    ClearError();
    if (!transfer.Active)
        return std::exchange(transfer.Aborted, false) ? Fail(seAborted, ECANCELED) : 0;
    int r = Progress(transfer, NowMs() + ms);
    if (r < 0) {
        transfer.Active = false;
        return r;
    }
    if (r == 0)
        return Fail(seTimeout);
    return FinishTransfer(transfer);
}

bool coSerialDriver::TransferResult(coTransfer& transfer, int& result)
{
    ClearError();
    if (!transfer.Active) {
        result = std::exchange(transfer.Aborted, false) ? Fail(seAborted, ECANCELED) : 0;
        return true;
    }
    int r = Progress(transfer, 0);
    if (r == 0) {
        result = 0;
        return false;
    }
    transfer.Active = false;
    result = r < 0 ? r : transfer.Done;
    return true;
}

int coSerialDriver::StartRead(void* buffer, int offset, int count)
{
    return StartTransfer(ReadTransfer, static_cast<char*>(buffer) + offset, count);
}

int coSerialDriver::WaitRead(int ms)
{
    return WaitTransfer(ReadTransfer, ms);
}

bool coSerialDriver::GetReadResult(int& result)
{
    return TransferResult(ReadTransfer, result);
}

int coSerialDriver::StartWrite(const char* data, int offset, int count)
{
    // The write side only reads from data.
    return StartTransfer(WriteTransfer, const_cast<char*>(data) + offset, count);
}

int coSerialDriver::WaitWrite(int ms)
{
    return WaitTransfer(WriteTransfer, ms);
}

bool coSerialDriver::GetWriteResult(int& result)
{
    return TransferResult(WriteTransfer, result);
}

int coSerialDriver::Read(void* buffer, int offset, int count, int timeoutMs)
{
    int r = StartRead(buffer, offset, count);
    if (r != -seOutstanding)
        return r;
    r = WaitRead(timeoutMs);
    if (r != -seTimeout)
        return r;
    int result = 0;
    if (GetReadResult(result))
        return result;
    // Nothing was taken from the device: the read is dropped, and bytes that come later go to
    // the next read. A read that already holds part of its count (read mode 0) stays
    // outstanding, so nothing is lost.
    if (ReadTransfer.Done == 0)
        ReadTransfer.Drop(false);
    ClearError();
    return -seTimeout;
}

int coSerialDriver::ProgressWrite(std::int64_t deadline)
{
    coTransfer& p = WriteTransfer;
    for (;;) {
        if (p.Done == p.Count)
            return 1;
        ssize_t n = ::write(Port, p.Data + p.Done, static_cast<size_t>(p.Count - p.Done));
        if (n > 0) {
            p.Done += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return Fail(seWriteFailed, errno);
        short revents = 0;
        int r = PollFor(Port, POLLOUT, MsUntil(deadline), revents);
        if (r < 0)
            return Fail(seWriteFailed, errno);
        if (r == 0)
            return 0;
        if ((revents & HangUpEvents) && !(revents & POLLOUT))
            return Fail(seWriteFailed, (revents & POLLNVAL) ? EBADF : EIO);
    }
}

int coSerialDriver::Write(const char* data, int offset, int count, int timeoutMs)
{
    int r = StartWrite(data, offset, count);
    if (r != -seOutstanding)
        return r;
    r = WaitWrite(timeoutMs);
    if (r != -seTimeout)
        return r;
    int result = 0;
    if (GetWriteResult(result))
        return result;
    // A write is never left outstanding after a time-out.
    r = CancelWrite();
    if (r < 0)
        return r;
    return -seTimeout;
}

// ---------------------------------------------------------------------------------------------
// Run loop

void coSerialDriver::Stop()
{
    Stopped.store(true);
}

int coSerialDriver::WaitForEvents(int ms)
{
    ClearError();
    if (!IsOpen())
        return Fail(seWaitEventsFailed, EBADF);
    short revents = 0;
    int r = PollFor(Port, POLLIN, ms, revents);
    if (r < 0)
        return Fail(seWaitEventsFailed, errno);
    if (r == 0)
        return Fail(seTimeout);
    int bits = 0;
    if (revents & POLLIN)
        bits |= evRead;
    if (revents & HangUpEvents)
        bits |= evLineError;
    return bits;
}

int coSerialDriver::Wait(int ms)
{
    return WaitForEvents(ms);
}

int coSerialDriver::BeforeOpen()
{
    return 0;
}

int coSerialDriver::AfterOpen(int openResult)
{
    if (openResult != 0)
        return openResult;
    int r = ApplySettings();
    if (r == 0)
        r = ApplyTimeouts();
    return r;
}

int coSerialDriver::BeforeClose()
{
    return 0;
}

int coSerialDriver::AfterClose(int closeResult)
{
    return closeResult;
}

int coSerialDriver::OnEvent(int)
{
    return 0;
}

// A line error: read and clear the port's error state. When even that fails (the device has
// gone), its code 25 stops the run loop.
int coSerialDriver::OnError(int)
{
    if (!ClearErrors())
        return -seClearErrorsFailed;
    return Fail(seLineError);
}

int coSerialDriver::Run()
{
    ClearError();
    // Cleared here rather than on entering the loop: a Stop given while the port is being
    // opened and set up (which reports to the user interface) must not be lost.
    Stopped.store(false);
    int r = BeforeOpen();
    if (r < 0)
        return r;
    r = AfterOpen(Open());
    if (r < 0) {
        int c = Close();
        return c < 0 ? c : r;
    }
    int stopCode = 0;
    while (!Stopped.load()) {
        int a = Wait(WaitTime);
        if (a < 0 || (a & evLineError)) {
            a = OnError(a);
            if (a < 0) {
                Stopped.store(true);
                stopCode = -a;
                a = 0;
            }
        }
        if (a != 0) {
            int b = OnEvent(a);
            if (b < 0)
                b = OnError(b);
            if (b < 0) {
                Stopped.store(true);
                stopCode = -b;
            }
        }
    }
    BeforeClose();
    int c = AfterClose(Close());
    if (c != 0)
        return c;
    // The code that stopped the loop outlives the close.
    ErrorCode = stopCode;
    return stopCode;
}
