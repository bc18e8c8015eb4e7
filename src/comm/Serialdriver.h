// Serial communication: one serial port (coSerialDriver), a command list (coSLDCmdList) and the
// line driver that runs such lists over the port (coSerialLineDriver).
//
// The port is a POSIX terminal device (/dev/ttyUSB0, a pseudo-terminal's path), opened exclusively,
// in raw mode and without blocking; every transfer waits with poll and a time-out. Operations
// return 0 or a count on success and the negative driver code on failure; the driver keeps the
// positive code and the errno value of the last failure.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

// The decimal text of a number.
std::string IntToString(int value);

// The system's message text for an errno value (strerror_r).
std::string SystemErrorText(int osError);

// Driver error codes (the positive values; operations return them negated).
enum eSerialError {
    seLineError = 2,         // the port's error state was read and cleared (OnError)
    seAborted = 3,           // transfer dropped by a purge or cancel
    seOutstanding = 4,       // transfer queued, or one of that direction is still outstanding
    seTimeout = 5,           // time-out, or no byte in read mode 1
    seAlreadyOpen = 6,
    seOpenFailed = 7,
    seNotOpen = 8,
    seCloseFailed = 9,
    seReadFailed = 10,       // also a hang-up (peer closed, device unplugged)
    seWriteFailed = 11,
    seWaitReadFailed = 12,
    seWaitEventsFailed = 14,
    sePurgeRxFailed = 15,
    sePurgeTxFailed = 16,    // also a failed FlushTx
    seCancelReadFailed = 17,
    seCancelWriteFailed = 18,
    seSettingsRejected = 23,
    seTimeoutsRejected = 24,
    seClearErrorsFailed = 25,
    seQueueSizesRejected = 30,
    // Line driver codes.
    sePostFailed = 101,      // a list was posted while another one runs, or after the worker stopped
    seWaitPostFailed = 102,
    seRequestNotWritten = 103,
    seCommandFailed = 104,
};

// The port's line settings: baud rate, frame and flow control, as the setters fill them.
struct coPortSettings {
    enum eLineControl { lcDisable = 0, lcEnable = 1, lcHandshake = 2 };

    int BaudRate = 0;
    std::uint8_t ByteSize = 0;
    std::uint8_t Parity = 0;    // 0 none, 1 odd, 2 even, 3 mark, 4 space
    std::uint8_t StopBits = 0;  // 0 one, 1 one and a half, 2 two
    bool OutxCtsFlow = false;
    bool OutxDsrFlow = false;
    int DtrControl = lcDisable;
    bool DsrSensitivity = false;
    int RtsControl = lcDisable;
    bool OutX = false;          // XON/XOFF on output
    bool InX = false;           // XON/XOFF on input
    bool TXContinueOnXoff = false;

    bool operator==(const coPortSettings&) const = default;
};

// Read time-outs. ReadIntervalTimeout 0: a read waits for its whole count; MaxInterval: a read
// returns at once with what is buffered; any other value: a read ends when the line has been
// quiet that many milliseconds after at least one byte.
struct coPortTimeouts {
    static constexpr std::uint32_t MaxInterval = 0xFFFFFFFFu;

    std::uint32_t ReadIntervalTimeout = 0;
    std::uint32_t ReadTotalTimeoutMultiplier = 0;
    std::uint32_t ReadTotalTimeoutConstant = 0;
    std::uint32_t WriteTotalTimeoutMultiplier = 0;
    std::uint32_t WriteTotalTimeoutConstant = 0;

    bool operator==(const coPortTimeouts&) const = default;
};

// Port status read by ClearErrors: bytes waiting in the receive and transmit queues.
struct coPortStatus {
    std::uint32_t InQueue = 0;
    std::uint32_t OutQueue = 0;
};

// Line-error bits of ClearErrors.
enum eCommErrorBits : std::uint32_t {
    ceRxOver = 0x0001,    // receive buffer overflow
    ceOverrun = 0x0002,   // hardware overrun
    ceRxParity = 0x0004,
    ceFrame = 0x0008,
    ceBreak = 0x0010,
};

class coSerialDriver {
public:
    // Event bits of Wait and OnEvent.
    static constexpr int evRead = 0x1;        // input is waiting to be read
    static constexpr int evWrite = 0x2;       // never reported: writes complete inside Write
    static constexpr int evListPosted = 0x800;
    static constexpr int evLineError = 0x1000;

    coSerialDriver();
    virtual ~coSerialDriver();
    coSerialDriver(const coSerialDriver&) = delete;
    coSerialDriver& operator=(const coSerialDriver&) = delete;

    bool IsOpen() const { return Port >= 0; }
    bool IsClosed() const { return Port < 0; }

    // Settings: the setters change the records; ApplySettings and ApplyTimeouts write them.
    void SetPortName(const char* name) { PortName = name ? name : ""; }
    const std::string& GetPortName() const { return PortName; }
    int GetBaudRate() const { return Settings.BaudRate; }
    void SetBaudRate(int rate) { Settings.BaudRate = rate; }
    void SetByteSize(std::uint8_t bits) { Settings.ByteSize = bits; }
    void SetParity(std::uint8_t code) { Settings.Parity = code; }
    void SetStopBits(std::uint8_t code) { Settings.StopBits = code; }
    void SetHandshake(int mode);
    int GetHandshake() const { return Handshake; }
    void SetReadMode(int mode);
    int GetReadMode() const { return ReadMode; }
    void SetWaitTime(int ms) { WaitTime = ms; }
    void SetReadInterval(int ms) { ReadInterval = ms; }
    void SetInputQueueSize(int bytes) { InputQueueSize = bytes; }
    const coPortSettings& GetSettings() const { return Settings; }
    const coPortTimeouts& GetTimeouts() const { return Timeouts; }
    int GetOSError() const { return OSError; }
    int GetErrorCode() const { return ErrorCode; }
    std::uint32_t GetCommErrors() const { return CommErrors; }
    const coPortStatus& GetCommStat() const { return CommStat; }

    // Port operations. Open drops what was received before it, never what was written: the last
    // request of the previous open may still be on its way. PurgeTx drops what has not left yet,
    // so it is no step of opening a port (nor of anything right after a write).
    int Open();
    int Close();
    int ApplySettings();
    int ApplyTimeouts();
    int PurgeRx();
    int PurgeTx();
    int FlushTx();
    int CancelRead();
    int CancelWrite();
    bool ClearErrors();

    // Transfers. A read or write is started, then waited for; Read and Write do both.
    // Read: at most count bytes into buffer + offset within timeoutMs; the count read, -5 when
    // nothing came (nothing stays outstanding then: bytes that come later go to the next read;
    // only a read-mode-0 read that holds part of its count stays outstanding), -10 when the
    // read failed or the line was hung up. Write: all count bytes within timeoutMs; on a
    // time-out the rest is discarded and -5 returned.
    bool IsReadIdle() const { return !ReadTransfer.Active; }
    bool IsWriteIdle() const { return !WriteTransfer.Active; }
    int StartRead(void* buffer, int offset, int count);
    int WaitRead(int ms);
    bool GetReadResult(int& result);
    int Read(void* buffer, int offset, int count, int timeoutMs);
    int StartWrite(const char* data, int offset, int count);
    int WaitWrite(int ms);
    bool GetWriteResult(int& result);
    int Write(const char* data, int offset, int count, int timeoutMs);

    // Run loop. Stop (any thread) raises the stop flag, which Run clears when it starts; the
    // loop ends once the current Wait or OnEvent returns.
    virtual int Run();
    virtual void Stop();
    bool IsStopped() const { return Stopped.load(); }
    int WaitForEvents(int ms);

protected:
    virtual int Wait(int ms);
    virtual int BeforeOpen();
    virtual int AfterOpen(int openResult);
    virtual int BeforeClose();
    virtual int AfterClose(int closeResult);
    virtual int OnEvent(int bits);
    virtual int OnError(int code);

    // Clears ErrorCode and OSError, as every operation does first.
    void ClearError();
    // Records a failure and returns -code.
    int Fail(int code, int osError = 0);

private:
    // The outstanding transfer of one direction.
    struct coTransfer {
        const int FailCode;         // 10 for reads, 11 for writes
        bool Active = false;
        char* Data = nullptr;       // read: destination; write: source
        int Count = 0;
        int Done = 0;
        // Dropped by a purge or cancel: the next wait for it reports -3.
        bool Aborted = false;

        void Begin(char* data, int count)
        {
            Active = true;
            Data = data;
            Count = count;
            Done = 0;
            Aborted = false;
        }
        // Ends an outstanding transfer; aborted: by a purge or cancel.
        void Drop(bool aborted)
        {
            Aborted = Active && aborted;
            Active = false;
        }
    };

    // Moves the outstanding transfer on, waiting at most until deadline (milliseconds of the
    // monotonic clock; 0 = do not wait). Returns 1 when it completed, 0 when it is still
    // outstanding, or a negative code.
    int Progress(coTransfer& transfer, std::int64_t deadline);
    int ProgressRead(std::int64_t deadline);
    int ProgressWrite(std::int64_t deadline);
    // Start, wait and look once: the halves of Read and Write.
    int StartTransfer(coTransfer& transfer, char* data, int count);
    int WaitTransfer(coTransfer& transfer, int ms);
    bool TransferResult(coTransfer& transfer, int& result);
    // The result of a completed transfer under the completion rule of the read mode.
    int FinishTransfer(coTransfer& transfer);
    void DropTransfers();
    int Purge(int queue, int failCode, coTransfer& transfer);
    // The completion rule of the read mode: the count, -5, or -1 for a short mode-0 transfer.
    int CompletionResult(int transferred, int asked) const;
    int SetLines(int set, int clear);

    std::atomic<bool> Stopped{false};
    int OSError = 0;
    int ErrorCode = 0;
    int WaitTime = 1000;
    int ReadInterval = 10;
    std::uint32_t CommErrors = 0;
    coPortStatus CommStat;
    int ReadMode = 0;
    int Handshake = 0;
    int InputQueueSize = 1024;
    int OutputQueueSize = 1024;
    std::string PortName;
    int Port = -1;
    coPortSettings Settings;
    coPortTimeouts Timeouts;
    // The time-outs last written to the port by ApplyTimeouts; transfers follow these.
    coPortTimeouts PortTimeouts;
    coTransfer ReadTransfer{seReadFailed};
    coTransfer WriteTransfer{seWriteFailed};
    // Line-error counters at the last ClearErrors, where the device keeps them.
    struct coLineCounters {
        int Frame = 0, Overrun = 0, Parity = 0, Break = 0, BufOverrun = 0;
    } LastCounters;
};

class coSerialLineDriver;

// An ordered list of commands; it does not own them.
class coSLDCmdList {
public:
    class ciCommand {
    public:
        virtual ~ciCommand() = default;
        // Called with starting = true before the first request and with false when the command
        // has ended normally. A negative result ends the list with that result.
        virtual int Prepare(coSerialLineDriver* driver, bool starting);
        // Fills request with the text to write; 0 when no reply is to be read.
        virtual int BuildRequest(std::string& request, bool& resend) = 0;
        // One reply line without its carriage return; length > 0, or -5 when no complete line
        // arrived within the reply time-out. 1 = more lines expected; setting resend writes the
        // request again. May throw coSerialLineDriver::cxCommandFailed.
        virtual int ParseReply(std::string& line, int length, bool& resend) = 0;
    };

    coSLDCmdList() = default;
    coSLDCmdList(std::initializer_list<ciCommand*> commands) : Commands(commands) {}

    int Count() const { return static_cast<int>(Commands.size()); }
    ciCommand* At(int index) const { return Commands.at(static_cast<size_t>(index)); }
    void Add(ciCommand* command) { Commands.push_back(command); }
    void Clear() { Commands.clear(); }

    std::vector<ciCommand*> Commands;
};

// Runs posted command lists over a line protocol of carriage-return terminated replies.
class coSerialLineDriver : public coSerialDriver {
public:
    // Which posted list a list end belongs to; the first post gets 1.
    using ListToken = std::uint64_t;
    static constexpr int RxBufferSize = 1024;

    // A command's failure with its message; ends the list with -104.
    class cxCommandFailed : public std::exception {
    public:
        explicit cxCommandFailed(std::string message) : Message(std::move(message)) {}
        std::string Message;
    };

    coSerialLineDriver();
    ~coSerialLineDriver() override;

    // Any thread. Hands a list to the worker and returns at once: 0, or -101 when a list is
    // still waiting or running, or when the worker has stopped (nothing is stored in the
    // driver's error fields then). The list's commands are taken now; the list object itself
    // is not used afterwards. A null list is an empty list.
    int PostCommandList(coSLDCmdList* list, ListToken* token = nullptr);
    // Whether a posted list has not ended yet.
    bool IsListRunning() const;
    // The list last posted (borrowed), none before the first post.
    coSLDCmdList* GetCommandList() const;
    // Any thread: raises the cancel flag of the posted list. Posting a list clears it.
    void Cancel() { CancelRequested.store(true); }
    bool IsCancelRequested() const { return CancelRequested.load(); }
    // Raises the stop flag and wakes the wait for a list.
    void Stop() override;
    // Ends the worker for good: unlike Stop, this is not undone by Run entering its loop.
    void RequestEnd();
    // Stops taking lists: returns the token of a list that was posted but never ran (0 if
    // none), whose failure text becomes reason; later posts are refused.
    ListToken ClosePosting(const std::string& reason = std::string());

    // Failure text of the last list; "" when it succeeded.
    std::string ErrorText() const;
    // "Internal Error <code>:<system error>[: <system text>]" for a negative result.
    static std::string ComposeErrorText(int result, int osError);

    void SetCommandWait(int ms) { CommandWait.store(ms); }
    void SetReplyTimeout(int ms) { ReplyTimeout.store(ms); }
    int GetReplyTimeout() const { return ReplyTimeout.load(); }

    // Worker thread: the next reply line into Line. Returns its length; 0 when no complete
    // line is buffered yet or the line is empty; -5 when no byte came within the time-out;
    // another negative code when the read failed.
    int ReadLine(int timeoutMs);
    const std::string& GetLine() const { return Line; }
    // Worker thread: the token of the list being run (or last run).
    ListToken RunningListToken() const { return RunningToken; }

    // Hooks; commands call ShowText and Step on the driver they were prepared with.
    virtual int OnIdle();
    virtual void ShowText(std::string& text);
    virtual void Step(int index, int detail);
    virtual void Cancelled();
    virtual void Finished(int result);

protected:
    int Wait(int ms) override;
    int OnEvent(int bits) override;
    int OnError(int code) override;

private:
    // Runs the commands of the taken list; the list result.
    int RunCommands(int& failOSError);
    int RunCommand(coSLDCmdList::ciCommand* command, int index, int& failOSError);
    void SetErrorText(std::string text);
    // Takes the first `length` bytes of RxBuffer as Line and removes them and their carriage
    // return (when cr) from the buffer.
    void CutLine(int length, bool cr);

    std::atomic<bool> CancelRequested{false};
    std::atomic<int> CommandWait{10000};
    std::atomic<int> ReplyTimeout{5000};
    int RxCount = 0;
    // The last byte received was a carriage return that ended a line: a line feed right after
    // it is dropped, also when it arrives with a later read.
    bool DropLineFeed = false;
    char RxBuffer[RxBufferSize] = {};
    std::string Line;
    std::string Request;

    // The posted list, guarded by PostMutex.
    mutable std::mutex PostMutex;
    std::condition_variable PostSignal;
    coSLDCmdList* CommandList = nullptr;
    std::vector<coSLDCmdList::ciCommand*> PostedCommands;
    bool ListPosted = false;     // posted, not yet taken
    bool ListRunning = false;    // taken, not yet ended
    bool PostingClosed = false;
    bool EndRequested = false;
    ListToken LastToken = 0;
    std::string ErrorTextValue;

    // The list the worker runs (worker thread only).
    std::vector<coSLDCmdList::ciCommand*> RunningCommands;
    ListToken RunningToken = 0;
};
