// The serial port driver over pseudo-terminals: settings, transfers, time-outs, hang-up,
// exclusive open and the run loop.
#include "comm/Serialdriver.h"

#include "PtyPair.h"
#include "ReplyTimeouts.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <sys/ioctl.h>

#include <cerrno>
#include <string>
#include <thread>

namespace {

// A driver opened on the pty with settings and time-outs applied.
struct OpenPort {
    // Open must come before ApplySettings and ApplyTimeouts, because on a closed port both return
    // -seNotOpen. The setters only store values that those two calls then push to the port.
    // Defaults give handshake mode 1 and read mode 1.
    explicit OpenPort(PtyPair& pty, int handshake = 1, int readMode = 1)
    {
        driver.SetPortName(pty.Path().c_str());
        driver.SetHandshake(handshake);
        driver.SetReadMode(readMode);
        EXPECT_EQ(driver.Open(), 0);
        EXPECT_EQ(driver.ApplySettings(), 0);
        EXPECT_EQ(driver.ApplyTimeouts(), 0);
    }
    coSerialDriver driver;
};

// Reads until n bytes arrived or a read found none; the bytes read.
std::string ReadBytes(coSerialDriver& driver, size_t n)
{
    // Allocates room for all n bytes up front and lets each Read land at offset done with only the
    // remaining count. For example, with n = 3 and a first read of 2, the next read asks for 1
    // byte at offset 2. A timeout or failure (r <= 0) ends the loop early, and resize trims the
    // string to what really arrived, so callers compare against a shorter string instead of stray
    // zeros.
    std::string data(n, '\0');
    size_t done = 0;
    while (done < n) {
        int r = driver.Read(data.data(), static_cast<int>(done), static_cast<int>(n - done), AnswerTimeoutMs);
        if (r <= 0)
            break;
        done += static_cast<size_t>(r);
    }
    data.resize(done);
    return data;
}

// Waits until count bytes written to the master are in the port's receive queue.
void WaitUntilQueued(coSerialDriver& driver, std::uint32_t count)
{
    // The Watchdog lives for the whole loop. Each pass polls GetCommStat().InQueue after a
    // ClearErrors call. ClearErrors must report success, so a line that has failed ends the wait
    // with a test failure instead of spinning.
    for (Watchdog watch("bytes reaching the receive queue"); driver.GetCommStat().InQueue < count;)
        ASSERT_TRUE(driver.ClearErrors());
}

TEST(SerialDriverSettings, ConstructorDefaultsAreA9600Baud8N1PortWithHardwareHandshake)
{
    // Checks the state before any setter or Open: closed, 9600 baud, 8 data bits, parity and stop
    // bits both 0, handshake mode 2, read mode 0 and value-initialized timeouts.
    coSerialDriver driver;
    const coPortSettings& s = driver.GetSettings();
    EXPECT_TRUE(driver.IsClosed());
    EXPECT_EQ(s.BaudRate, 9600);
    EXPECT_EQ(s.ByteSize, 8);
    EXPECT_EQ(s.Parity, 0);
    EXPECT_EQ(s.StopBits, 0);
    EXPECT_EQ(driver.GetHandshake(), 2);
    EXPECT_EQ(driver.GetReadMode(), 0);
    EXPECT_EQ(driver.GetTimeouts(), coPortTimeouts{});
}

TEST(SerialDriverSettings, HandshakeModesSetTheFlowControlFlags)
{
    using L = coPortSettings;
    struct Case {
        int mode;
        bool cts, dsr, dsrSensitive;
        int dtr, rts;
        bool xonXoff;
    };
    // Mode 0 disables the lines, 1 enables them, 2 hands DTR and RTS to handshaking with CTS and
    // DSR watched, and 3 adds XON/XOFF on both directions. The unknown mode 7 gets the same flags
    // as mode 0, yet GetHandshake still reports 7.
    const Case cases[] = {
        {0, false, false, false, L::lcDisable, L::lcDisable, false},
        {1, false, false, false, L::lcEnable, L::lcEnable, false},
        {2, true, true, true, L::lcHandshake, L::lcHandshake, false},
        {3, false, false, false, L::lcEnable, L::lcEnable, true},
        {7, false, false, false, L::lcDisable, L::lcDisable, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        coSerialDriver driver;
        driver.SetHandshake(3);  // leaves XON/XOFF set: every mode must clear it first
        driver.SetHandshake(c.mode);
        const coPortSettings& s = driver.GetSettings();
        EXPECT_EQ(driver.GetHandshake(), c.mode);
        EXPECT_EQ(s.OutxCtsFlow, c.cts);
        EXPECT_EQ(s.OutxDsrFlow, c.dsr);
        EXPECT_EQ(s.DsrSensitivity, c.dsrSensitive);
        EXPECT_EQ(s.DtrControl, c.dtr);
        EXPECT_EQ(s.RtsControl, c.rts);
        EXPECT_EQ(s.OutX, c.xonXoff);
        EXPECT_EQ(s.InX, c.xonXoff);
        // No mode sets TXContinueOnXoff, including mode 3.
        EXPECT_FALSE(s.TXContinueOnXoff);
    }
}

TEST(SerialDriverSettings, ReadModeFixesTheIntervalWhenItIsSet)
{
    // Read mode 0 gives an interval of 0 and mode 2 gives MaxInterval. Mode 1 copies the stored
    // interval, which starts at 10. SetReadInterval(50) only stores the value, so the active
    // timeout stays 10 until SetReadMode(1) copies 50 in. The total constant is 0 throughout.
    coSerialDriver driver;
    driver.SetReadMode(0);
    EXPECT_EQ(driver.GetTimeouts().ReadIntervalTimeout, 0u);
    driver.SetReadMode(2);
    EXPECT_EQ(driver.GetTimeouts().ReadIntervalTimeout, coPortTimeouts::MaxInterval);
    driver.SetReadMode(1);
    EXPECT_EQ(driver.GetTimeouts().ReadIntervalTimeout, 10u);
    driver.SetReadInterval(50);
    EXPECT_EQ(driver.GetTimeouts().ReadIntervalTimeout, 10u);
    driver.SetReadMode(1);
    EXPECT_EQ(driver.GetTimeouts().ReadIntervalTimeout, 50u);
    EXPECT_EQ(driver.GetTimeouts().ReadTotalTimeoutConstant, 0u);
}

TEST(SerialDriverSettings, AppliedSettingsAreSeenOnTheLine)
{
    struct Case {
        int rate;
        speed_t code;
    };
    // Each baud rate is paired with the termios speed code that cfgetospeed and cfgetispeed must
    // return.
    const Case rates[] = {{9600, B9600}, {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}};
    for (const Case& rate : rates) {
        // Five rates times four handshake modes gives 20 runs, each on a fresh pty pair, so no run
        // inherits another's terminal state.
        for (int handshake = 0; handshake <= 3; ++handshake) {
            SCOPED_TRACE(testing::Message() << rate.rate << " baud, handshake " << handshake);
            PtyPair pty;
            coSerialDriver driver;
            driver.SetPortName(pty.Path().c_str());
            driver.SetBaudRate(rate.rate);
            driver.SetHandshake(handshake);
            ASSERT_EQ(driver.Open(), 0);
            ASSERT_EQ(driver.ApplySettings(), 0);
            // Reads the attributes of the terminal the driver opened, so the check covers what
            // ApplySettings really set, not the driver's stored copy.
            const termios t = pty.Settings();
            EXPECT_EQ(cfgetospeed(&t), rate.code);
            EXPECT_EQ(cfgetispeed(&t), rate.code);
            // Raw: no line editing, echo, signals or translation either way.
            EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ECHONL | ISIG | IEXTEN), 0u);
            EXPECT_EQ(t.c_oflag & OPOST, 0u);
            EXPECT_EQ(t.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK | INPCK), 0u);
            // 8N1, receiver on, modem lines not watched.
            EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
            EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB), 0u);
            EXPECT_EQ(t.c_cflag & (CREAD | CLOCAL), static_cast<tcflag_t>(CREAD | CLOCAL));
            // Only mode 2 turns on RTS/CTS flow control in the termios flags.
            EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, handshake == 2);
            // Only mode 3 turns on software flow control, and it does so in both directions (IXON
            // and IXOFF).
            EXPECT_EQ((t.c_iflag & IXON) != 0, handshake == 3);
            EXPECT_EQ((t.c_iflag & IXOFF) != 0, handshake == 3);
        }
    }
}

TEST(SerialDriverSettings, SettingsTheLineCannotTakeAreRejected)
{
    PtyPair pty;
    struct Case {
        const char* what;
        int rate;
        int bits;
        int parity;
        int stopBits;
    };
    // Each case changes one field from a valid 9600 8N1 setup, so the rejection can only come from
    // that field. The case texts say what each value stands for.
    const Case cases[] = {
        {"unknown rate", 12345, 8, 0, 0},
        {"nine data bits", 9600, 9, 0, 0},
        {"unknown parity", 9600, 8, 5, 0},
        {"1.5 stop bits with 8 data bits", 9600, 8, 0, 1},
        {"unknown stop bits", 9600, 8, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        coSerialDriver driver;
        driver.SetPortName(pty.Path().c_str());
        driver.SetBaudRate(c.rate);
        driver.SetByteSize(static_cast<std::uint8_t>(c.bits));
        driver.SetParity(static_cast<std::uint8_t>(c.parity));
        driver.SetStopBits(static_cast<std::uint8_t>(c.stopBits));
        // Opening still succeeds, because the values are only checked when ApplySettings hands
        // them to the terminal. That call fails with -seSettingsRejected and keeps errno EINVAL.
        ASSERT_EQ(driver.Open(), 0);
        EXPECT_EQ(driver.ApplySettings(), -seSettingsRejected);
        EXPECT_EQ(driver.GetOSError(), EINVAL);
    }
}

TEST(SerialDriverPort, OpenCloseAndTheirErrors)
{
    PtyPair pty;
    coSerialDriver driver;
    // Functions return error codes negated, while GetErrorCode keeps the positive code. On a port
    // that was never opened, both Apply calls fail without a system error, and Close succeeds as a
    // no-op.
    EXPECT_EQ(driver.ApplySettings(), -seNotOpen);
    EXPECT_EQ(driver.ApplyTimeouts(), -seNotOpen);
    EXPECT_EQ(driver.GetOSError(), 0);
    EXPECT_EQ(driver.Close(), 0);

    driver.SetPortName(pty.Path().c_str());
    ASSERT_EQ(driver.Open(), 0);
    // A second Open fails but leaves the first one intact, so the port stays open. The recorded
    // code lasts only until the next call: the successful ApplySettings resets it to 0.
    EXPECT_EQ(driver.Open(), -seAlreadyOpen);
    EXPECT_TRUE(driver.IsOpen());
    EXPECT_EQ(driver.GetErrorCode(), seAlreadyOpen);
    EXPECT_EQ(driver.ApplySettings(), 0);
    EXPECT_EQ(driver.GetErrorCode(), 0);
    EXPECT_EQ(driver.Close(), 0);
    EXPECT_TRUE(driver.IsClosed());
    EXPECT_EQ(driver.Close(), 0);
    // A closed port opens again.
    EXPECT_EQ(driver.Open(), 0);
}

TEST(SerialDriverPort, MissingPortFailsToOpenWithTheSystemError)
{
    coSerialDriver driver;
    driver.SetPortName("/dev/tarvos-no-such-port");
    // Open reports the failure three ways: the negated return value, the positive stored code and
    // the errno value in GetOSError.
    EXPECT_EQ(driver.Open(), -seOpenFailed);
    EXPECT_EQ(driver.GetErrorCode(), seOpenFailed);
    EXPECT_EQ(driver.GetOSError(), ENOENT);
    EXPECT_TRUE(driver.IsClosed());
    // The next operation clears both fields.
    EXPECT_EQ(driver.Close(), 0);
    EXPECT_EQ(driver.GetOSError(), 0);
    EXPECT_EQ(driver.GetErrorCode(), 0);
}

TEST(SerialDriverPort, AFileThatIsNoTerminalIsNoPort)
{
    coSerialDriver driver;
    driver.SetPortName("/dev/null");
    // /dev/null opens as a file but is no terminal, so setting it up fails with ENOTTY and the
    // driver does not stay open.
    EXPECT_EQ(driver.Open(), -seOpenFailed);
    EXPECT_EQ(driver.GetOSError(), ENOTTY);
    EXPECT_TRUE(driver.IsClosed());
}

TEST(SerialDriverPort, OpenIsExclusiveUntilClosed)
{
    PtyPair pty;
    coSerialDriver first, second;
    first.SetPortName(pty.Path().c_str());
    second.SetPortName(pty.Path().c_str());
    ASSERT_EQ(first.Open(), 0);
    // The first open puts the terminal into exclusive mode.
    EXPECT_TRUE(pty.Exclusive());

    EXPECT_EQ(second.Open(), -seOpenFailed);
    // Another user gets EBUSY from the exclusive mode; root passes it and meets the lock.
    EXPECT_TRUE(second.GetOSError() == EBUSY || second.GetOSError() == EWOULDBLOCK) << second.GetOSError();
    EXPECT_TRUE(second.IsClosed());
    EXPECT_TRUE(pty.Exclusive()) << "the failed open must leave the holder's exclusive mode alone";

    // Closing gives the exclusive mode up, so the next open (of any user) succeeds.
    EXPECT_EQ(first.Close(), 0);
    EXPECT_FALSE(pty.Exclusive());
    EXPECT_EQ(second.Open(), 0);
}

// The last line a connection writes before it closes (a quit, a restart) must reach the device even
// when the next connection opens the port at once. The other side holds so much unread that the
// terminal keeps each line on its way until the end, when everything is read: a purge of the output
// on opening would drop it.
TEST(SerialDriverPort, OpeningAgainKeepsWhatTheLastOpenWrote)
{
    PtyPair pty;
    // HoldOutput returns how many filler bytes it queued unread on the other side. The final read
    // must take them all before the written lines can arrive.
    const std::size_t filler = pty.HoldOutput();
    coSerialDriver driver;
    driver.SetPortName(pty.Path().c_str());
    std::string written;
    ASSERT_EQ(driver.Open(), 0);
    for (int round = 0; round < 3; ++round) {
        // Each round's line ends with its round number, so the final comparison also checks the
        // order in which the three lines arrived.
        const std::string line = "C00RESTART" + std::to_string(round) + "\r";
        const int length = static_cast<int>(line.size());
        ASSERT_EQ(driver.Write(line.data(), 0, length, 1000), length);
        ASSERT_EQ(driver.Close(), 0);
        ASSERT_EQ(driver.Open(), 0);
        written += line;
    }
    // Expects every line after the filler, in order. A line that Close or the next Open discarded
    // would shorten the string.
    EXPECT_EQ(pty.Read(filler + written.size()), std::string(filler, PtyPair::kHeldFiller) + written);
}

TEST(SerialDriverPort, OpeningDropsWhatWasReceivedBeforeIt)
{
    PtyPair pty;
    OpenPort port(pty);
    ASSERT_EQ(port.driver.Close(), 0);
    // The bytes are written while the port is closed, and the loop waits until all five are in the
    // slave's input queue. This makes sure the reopen really has something to drop.
    pty.Write("stale");
    for (Watchdog watch("bytes reaching the receive queue");;) {
        int queued = 0;
        ASSERT_EQ(::ioctl(pty.Slave(), FIONREAD, &queued), 0);
        if (queued == 5)
            break;
    }
    ASSERT_EQ(port.driver.Open(), 0);
    pty.Write("new");
    // Only the bytes written after the reopen may arrive.
    EXPECT_EQ(ReadBytes(port.driver, 3), "new");
}

TEST(SerialDriverTransfer, AllByteValuesPassUnchangedBothWays)
{
    PtyPair pty;
    OpenPort port(pty);
    // Covers every value from 0 to 255, including CR, NL and the flow-control characters. With
    // handshake mode 1 and raw settings, none of them may be translated or acted on.
    std::string all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[static_cast<size_t>(i)] = static_cast<char>(i);

    pty.Write(all);
    EXPECT_EQ(ReadBytes(port.driver, all.size()), all);

    EXPECT_EQ(port.driver.Write(all.data(), 0, static_cast<int>(all.size()), 1000), 256);
    EXPECT_EQ(pty.Read(all.size()), all);
}

TEST(SerialDriverTransfer, WriteSendsFromTheOffset)
{
    PtyPair pty;
    OpenPort port(pty);
    // Write takes the buffer, a start offset, a count and a timeout. With offset 2 and count 5,
    // "xx" is skipped and "HELLO" is sent.
    EXPECT_EQ(port.driver.Write("xxHELLO", 2, 5, 1000), 5);
    EXPECT_EQ(pty.Read(5), "HELLO");
}

TEST(SerialDriverTransfer, ReadMode1TimesOutWithoutByteAndLaterBytesGoToTheNextRead)
{
    PtyPair pty;
    OpenPort port(pty, 1, 1);
    char buffer[16] = {};
    // The timeout is returned as -seTimeout but not stored as an error code. The read is no longer
    // pending afterwards.
    EXPECT_EQ(port.driver.Read(buffer, 0, 8, SilenceTimeoutMs), -seTimeout);
    EXPECT_EQ(port.driver.GetErrorCode(), 0);
    EXPECT_TRUE(port.driver.IsReadIdle());

    pty.Write("abc");
    // The next read lands at its own offset: nothing of the timed-out read is left over.
    EXPECT_EQ(port.driver.Read(buffer, 4, 8, 2000), 3);
    EXPECT_EQ(std::string(buffer + 4, 3), "abc");
    // Offset 0 is untouched, so the second read wrote only at its own offset 4.
    EXPECT_EQ(buffer[0], '\0');
}

TEST(SerialDriverTransfer, ReadMode1TakesNoMoreThanItsCount)
{
    PtyPair pty;
    OpenPort port(pty, 1, 1);
    pty.Write("0123456789");
    char buffer[16] = {};
    // Ten bytes are queued, but the count of 4 caps the first read. The second read then returns
    // the remaining 6 even though it allows 16.
    EXPECT_EQ(port.driver.Read(buffer, 0, 4, 2000), 4);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(port.driver.Read(buffer, 0, 16, 2000), 6);
    EXPECT_EQ(std::string(buffer, 6), "456789");
}

TEST(SerialDriverTransfer, ReadMode2ReturnsAtOnceWithWhatIsBuffered)
{
    PtyPair pty;
    OpenPort port(pty, 1, 2);
    char buffer[16] = {};
    // In read mode 2 the read returns 0 at once despite the 5000 ms timeout, and no error is
    // recorded.
    EXPECT_EQ(port.driver.Read(buffer, 0, 16, 5000), 0);
    EXPECT_EQ(port.driver.GetErrorCode(), 0);

    pty.Write("xyz");
    // Once the bytes are in the receive queue, a read takes them without waiting.
    WaitUntilQueued(port.driver, 3);
    // A timeout of 0 is enough here, since WaitUntilQueued already made sure the bytes are
    // buffered.
    EXPECT_EQ(port.driver.Read(buffer, 0, 16, 0), 3);
    EXPECT_EQ(std::string(buffer, 3), "xyz");
}

TEST(SerialDriverTransfer, ReadMode0WaitsForTheWholeCountAndKeepsAPartOutstanding)
{
    PtyPair pty;
    // Read mode 0 uses interval 0, so a read completes only when the full count has arrived.
    OpenPort port(pty, 1, 0);
    char first[8] = {};
    pty.Write("abc");
    // The read takes the three bytes at once, then times out waiting for the other two.
    WaitUntilQueued(port.driver, 3);
    EXPECT_EQ(port.driver.Read(first, 0, 5, SilenceTimeoutMs), -seTimeout);
    // The three bytes are held by the outstanding read, not lost.
    EXPECT_FALSE(port.driver.IsReadIdle());

    pty.Write("de");
    char second[8] = {};
    // This call finishes the outstanding read instead of starting a new one. It returns that
    // read's total of 5, and the bytes land in first, the earlier call's buffer.
    EXPECT_EQ(port.driver.Read(second, 0, 5, 2000), 5);
    EXPECT_EQ(std::string(first, 5), "abcde");
    EXPECT_TRUE(port.driver.IsReadIdle());
}

TEST(SerialDriverTransfer, StartAndWaitSplitARead)
{
    PtyPair pty;
    OpenPort port(pty, 1, 1);
    char buffer[8] = {};
    // -seOutstanding means the read is pending, not that it failed, which is why no system error
    // is recorded. A second StartRead while one is pending gets the same answer.
    EXPECT_EQ(port.driver.StartRead(buffer, 0, 8), -seOutstanding);
    EXPECT_EQ(port.driver.GetOSError(), 0);
    EXPECT_EQ(port.driver.StartRead(buffer, 0, 8), -seOutstanding);
    int result = -1;
    // While the read is pending, GetReadResult returns false and sets the result to 0.
    EXPECT_FALSE(port.driver.GetReadResult(result));
    EXPECT_EQ(result, 0);

    pty.Write("ok");
    EXPECT_EQ(port.driver.WaitRead(2000), 2);
    EXPECT_EQ(std::string(buffer, 2), "ok");
    EXPECT_TRUE(port.driver.IsReadIdle());

    // A cancelled read reports itself aborted once.
    EXPECT_EQ(port.driver.StartRead(buffer, 0, 8), -seOutstanding);
    EXPECT_EQ(port.driver.CancelRead(), 0);
    EXPECT_TRUE(port.driver.IsReadIdle());
    // After CancelRead, the first WaitRead reports -seAborted. A later one finds nothing pending
    // and returns 0.
    EXPECT_EQ(port.driver.WaitRead(0), -seAborted);
    EXPECT_EQ(port.driver.WaitRead(0), 0);
}

TEST(SerialDriverTransfer, WriteHeldByXoffTimesOutAndIsCancelled)
{
    PtyPair pty;
    // Handshake mode 3 enables XON/XOFF, so StopOutput on the other side holds the driver's
    // output.
    OpenPort port(pty, 3);
    pty.StopOutput();

    // The held write times out, is cancelled and leaves the writer idle without a stored error
    // code.
    EXPECT_EQ(port.driver.Write("HELD", 0, 4, SilenceTimeoutMs), -seTimeout);
    EXPECT_EQ(port.driver.GetErrorCode(), 0);
    EXPECT_TRUE(port.driver.IsWriteIdle());

    // Once the peer sends XON the line works again, and nothing of the cancelled write follows.
    pty.StartOutput();
    // After XON, output may take a moment to restart. Writes that time out in the meantime are
    // retried until one sends all 4 bytes.
    for (Watchdog watch("output restarting after XON");;) {
        int r = port.driver.Write("NEXT", 0, 4, SilenceTimeoutMs);
        if (r == 4)
            break;
        ASSERT_EQ(r, -seTimeout);
    }
    EXPECT_EQ(pty.Read(4), "NEXT");
    // Silence after "NEXT" shows that the cancelled "HELD" was never sent later.
    EXPECT_EQ(pty.ReadQuiet(SilenceTimeoutMs), "");
}

TEST(SerialDriverTransfer, HangUpIsAReadAndWriteFailure)
{
    // Runs the same checks for each of the three read modes, because each mode reads through a
    // different timeout setup.
    for (int readMode = 0; readMode <= 2; ++readMode) {
        SCOPED_TRACE(readMode);
        PtyPair pty;
        OpenPort port(pty, 1, readMode);
        pty.HangUp();
        char buffer[8];
        EXPECT_EQ(port.driver.Read(buffer, 0, 8, 2000), -seReadFailed);
        EXPECT_EQ(port.driver.GetOSError(), EIO);
        EXPECT_TRUE(port.driver.IsReadIdle());
        EXPECT_EQ(port.driver.Write("x", 0, 1, 2000), -seWriteFailed);
        EXPECT_EQ(port.driver.GetOSError(), EIO);
        // After a hang-up, the line state can no longer be read: ClearErrors returns false and
        // stores seClearErrorsFailed. Close still succeeds.
        EXPECT_FALSE(port.driver.ClearErrors());
        EXPECT_EQ(port.driver.GetErrorCode(), seClearErrorsFailed);
        EXPECT_EQ(port.driver.Close(), 0);
    }
}

TEST(SerialDriverTransfer, PurgeRxDropsReceivedBytes)
{
    PtyPair pty;
    OpenPort port(pty, 1, 1);
    pty.Write("stale");
    WaitUntilQueued(port.driver, 5);
    EXPECT_EQ(port.driver.PurgeRx(), 0);
    // Called before GetCommStat, in the same order WaitUntilQueued uses.
    EXPECT_TRUE(port.driver.ClearErrors());
    EXPECT_EQ(port.driver.GetCommStat().InQueue, 0u);
    char buffer[8];
    // The purged bytes do not come back: the read times out empty.
    EXPECT_EQ(port.driver.Read(buffer, 0, 8, SilenceTimeoutMs), -seTimeout);

    pty.Write("new");
    EXPECT_EQ(ReadBytes(port.driver, 3), "new");
    // Purging and flushing an idle output both succeed.
    EXPECT_EQ(port.driver.PurgeTx(), 0);
    EXPECT_EQ(port.driver.FlushTx(), 0);
}

TEST(SerialDriverTransfer, TransfersOnAClosedPortFail)
{
    coSerialDriver driver;
    char buffer[4];
    // On a port that was never opened, reads fail with EBADF. Each transfer and purge call returns
    // its own failure code.
    EXPECT_EQ(driver.Read(buffer, 0, 4, 0), -seReadFailed);
    EXPECT_EQ(driver.GetOSError(), EBADF);
    EXPECT_EQ(driver.Write("x", 0, 1, 0), -seWriteFailed);
    EXPECT_EQ(driver.PurgeRx(), -sePurgeRxFailed);
    EXPECT_EQ(driver.PurgeTx(), -sePurgeTxFailed);
    EXPECT_FALSE(driver.ClearErrors());
}

// The run loop with the base wait: input reaches OnEvent as the read bit.
class EchoRunner : public coSerialDriver {
public:
    // Counts the reads that were echoed back. The atomics are read by the test thread while Run
    // works on another thread.
    std::atomic<int> events{0};
    // BeforeOpen returns this value. Any value other than 0 makes Run end before the port is
    // opened, with that value as its result.
    std::atomic<int> beforeOpen{0};
    std::atomic<bool> opened{false};

    // Waits until the port is open and set up (bytes sent earlier would be purged by Open).
    void WaitUntilOpen()
    {
        Watchdog watch("port opening");
        while (!opened.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

protected:
    // Returns the value the test stored in beforeOpen.
    int BeforeOpen() override { return beforeOpen.load(); }
    // Keeps the base class's result. opened becomes true only when that result is 0, so
    // WaitUntilOpen returns only after a successful setup.
    int AfterOpen(int openResult) override
    {
        int r = coSerialDriver::AfterOpen(openResult);
        opened = r == 0;
        return r;
    }
    // Ignores events without the read bit. Otherwise it reads up to 64 bytes with a 100 ms limit
    // and writes back whatever arrived. A timeout counts as a quiet moment. Any other negative
    // read result is returned, and in the hang-up test that is what ends the loop.
    int OnEvent(int bits) override
    {
        if (!(bits & evRead))
            return 0;
        char buffer[64];
        int n = Read(buffer, 0, sizeof buffer, 100);
        if (n > 0) {
            Write(buffer, 0, n, 1000);
            ++events;
        }
        return n < 0 && n != -seTimeout ? n : 0;
    }
    // A quiet second is no line error here.
    int OnError(int code) override { return code == -seTimeout ? 0 : coSerialDriver::OnError(code); }
};

// Runs the runner's loop on a thread of its own; result receives Run's result.
std::thread StartRunner(EchoRunner& runner, PtyPair& pty, int& result)
{
    // Settings are stored before the thread starts, so Run opens the port with them. The lambda
    // captures runner and result by reference, so both must outlive the thread, and the caller
    // joins it.
    runner.SetPortName(pty.Path().c_str());
    runner.SetHandshake(1);
    runner.SetReadMode(1);
    // With SilenceTimeoutMs as the wait time, a quiet line times out, and OnError turns that into
    // 0 instead of stopping the loop.
    runner.SetWaitTime(SilenceTimeoutMs);
    return std::thread([&runner, &result] { result = runner.Run(); });
}

TEST(SerialDriverRunLoop, RunsUntilStoppedAndEndsClosed)
{
    PtyPair pty;
    EchoRunner runner;
    int result = -1;
    std::thread worker = StartRunner(runner, pty, result);
    {
        Watchdog watch("run loop echo and stop");
        runner.WaitUntilOpen();
        pty.Write("ping");
        // The echo arriving back proves that OnEvent ran at least once.
        EXPECT_EQ(pty.Read(4), "ping");
        runner.Stop();
        // The join also makes the thread's write to result visible before it is checked below.
        worker.join();
    }
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(runner.IsClosed());
    EXPECT_GE(runner.events.load(), 1);
}

TEST(SerialDriverRunLoop, HangUpStopsTheLoopWithItsCode)
{
    PtyPair pty;
    EchoRunner runner;
    int result = -1;
    std::thread worker = StartRunner(runner, pty, result);
    {
        Watchdog watch("run loop ending after a hang-up");
        runner.WaitUntilOpen();
        pty.Write("a");
        EXPECT_EQ(pty.Read(1), "a");
        // No Stop call here: the hang-up alone must end Run.
        pty.HangUp();
        worker.join();
    }
    // The wait sees the hang-up as a line error, whose state can no longer be read (code 25),
    // or the read in OnEvent fails first (code 10); either stops the loop, and the code
    // survives the close.
    EXPECT_TRUE(result == seClearErrorsFailed || result == seReadFailed) << result;
    EXPECT_EQ(runner.GetErrorCode(), result);
    EXPECT_TRUE(runner.IsClosed());
}

TEST(SerialDriverRunLoop, OpenFailuresEndTheRunBeforeTheLoop)
{
    EchoRunner missing;
    missing.SetPortName("/dev/tarvos-no-such-port");
    // A missing port returns the open failure directly from Run.
    EXPECT_EQ(missing.Run(), -seOpenFailed);

    PtyPair pty;
    EchoRunner refused;
    refused.SetPortName(pty.Path().c_str());
    refused.beforeOpen = -42;
    // Run returns the hook's value as is, and the terminal never enters exclusive mode.
    EXPECT_EQ(refused.Run(), -42);
    EXPECT_FALSE(pty.Exclusive()) << "the port was opened";

    EchoRunner badSettings;
    badSettings.SetPortName(pty.Path().c_str());
    badSettings.SetBaudRate(12345);
    // A rejected baud rate ends Run with -seSettingsRejected, and the port is closed afterwards.
    EXPECT_EQ(badSettings.Run(), -seSettingsRejected);
    EXPECT_TRUE(badSettings.IsClosed());
}

TEST(SerialDriverTexts, NumbersAndSystemErrors)
{
    // Negative numbers and zero both convert to their decimal text.
    EXPECT_EQ(IntToString(-104), "-104");
    EXPECT_EQ(IntToString(0), "0");
    // SystemErrorText returns the system's message text for an errno value.
    EXPECT_EQ(SystemErrorText(ENOENT), "No such file or directory");
}

} // namespace
