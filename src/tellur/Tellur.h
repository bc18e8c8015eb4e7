// The Tellur logger protocol: one command class per logger command, nested in the connection
// object coTellur, and the connection object itself.
//
// Framing: a request is one ASCII text ended by a carriage return; replies are carriage-return
// terminated lines. Every command derives from the busy handshake cmdBusy ("OK\r" / "BUSY\r" until
// the logger reports an idle state digit), and every reply parser but those of the OK delay and
// the baud-rate switch calls CheckBusyReply first: a reply time-out makes the command send its
// request again, and a busy marker ("IN PROGRESS", "ATE0", "//") hands the command to the
// handshake until the logger is idle again. The read, version and probe commands fail a list
// (cxCommandFailed) on replies they can't use; a baud rate the port can't take and a mode that no
// request form fits fail it before anything is written. Otherwise a command repeats its request
// until the expected reply comes, the list is cancelled or the worker is stopped. No exception
// but cxCommandFailed leaves a command.
//
// Pauses and the PC clock go through ciTiming, so that tests need not sleep; the real pauses end
// early when the list is cancelled or the worker stopped. Texts are Windows-1252 byte strings.
#pragma once

#include "comm/CommThread.h"
#include "comm/Serialdriver.h"
#include "data/Logger.h"

#include <array>
#include <ctime>
#include <memory>
#include <string>
#include <unordered_set>

class coTellur : public coLineCommThread {
public:
    using ciCommand = coSLDCmdList::ciCommand;
    using cxCommandFailed = coSerialLineDriver::cxCommandFailed;

    // The number of progress texts of the logger commands (ProgressTexts).
    static constexpr int ProgressTextCount = 25;
    // The handshake time-out of every command object, milliseconds.
    static constexpr unsigned DefaultTimeout = 5000;

    // Entries of ProgressTexts; 0-4 are also the rotating texts after unexpected replies.
    enum eProgressEntry {
        peConnecting = 0,
        peMeasuring = 5,
        peChecking = 6,
        peBaudrate = 7,
        peStatus = 8,
        peVersion = 9,
        peStarting = 10,
        peStopping = 11,
        peClearAll = 12,
        peClearFirst = 13,
        peReadingOf = 14, // "Reading measurement %d of %d"
        peReading = 15,   // "Reading measurement %d"
        peProbeGet = 16,
        peProbeSet = 17,
        peSequenceGet = 18,
        peSequenceSet = 19,
        peMarkGet = 20,
        peMarkSet = 21,
        peClockGet = 22,
        peClockSet = 23,
        peWeakPower = 24,
    };

    // The pauses of the commands and the PC clock they read.
    class ciTiming {
    public:
        virtual ~ciTiming() = default;
        // Waits ms milliseconds on the worker; a real pause ends early when driver's list is
        // cancelled or its worker stopped (driver may be none).
        virtual void Pause(coSerialLineDriver* driver, unsigned ms) = 0;
        // The PC's current time.
        virtual std::time_t Now() = 0;
    };

    // The real pauses (sleeping, cancel-aware) and the real clock; one for every command.
    static ciTiming& RealTiming();

    // -----------------------------------------------------------------------------------------
    // Base and handshake

    class cmdBase : public ciCommand {
    public:
        cmdBase() = default;

        int Prepare(coSerialLineDriver* driver, bool starting) override;

        bool Active = false;                 // between Prepare(true) and Prepare(false)
        coSerialLineDriver* Driver = nullptr; // of the last Prepare; borrowed
        ciTiming* Timing = &RealTiming();    // borrowed

    protected:
        // Shows text through the driver's ShowText (nothing without a driver).
        void Show(const std::string& text) const;
        // Shows ProgressTexts entry.
        void ShowEntry(int entry) const;
        // Counts one more unexpected reply in replyCount and shows the rotating text it selects.
        void ShowNextRotatingText(int& replyCount) const;
        void Pause(unsigned ms) const;
        std::time_t Now() const;
    };

    class cmdBusy : public cmdBase {
    public:
        explicit cmdBusy(unsigned timeoutMs);

        int Prepare(coSerialLineDriver* driver, bool starting) override;
        int BuildRequest(std::string& request, bool& resend) override;
        int ParseReply(std::string& line, int length, bool& resend) override;

        // The first step of every derived reply parser: true when the handshake has taken the
        // line (the caller returns 1), false when the caller parses it itself. Strips one line
        // feed at the end of line.
        bool CheckBusyReply(std::string& line, int length, bool& resend, bool force);

        bool WaitInState4 = false; // also wait while the logger reports state 4
        bool WaitWhileBusy = true; // wait while it reports 1 or 3; pause after unexpected replies
        bool Waiting = false;      // the handshake has taken over the command
        int LoggerState = 0;       // the last state digit read
        int ReplyCount = 0;        // unexpected replies; selects the rotating text
        unsigned Timeout;          // pause while the logger is busy, milliseconds
        int OkCount = 0;           // 0: OK phase ("OK\r"); else BUSY phase ("BUSY\r")

    protected:
        // CheckBusyReply whose busy markers are looked for outside double-quoted texts only.
        bool CheckBusyReplyOutsideQuotes(std::string& line, int length, bool& resend);

    private:
        bool CheckBusy(std::string& line, int length, bool& resend, bool force, bool outsideQuotes);
    };

    // Waits for an OK, then pauses.
    class cmdOkDelay : public cmdBusy {
    public:
        cmdOkDelay();

        int BuildRequest(std::string& request, bool& resend) override;
        int ParseReply(std::string& line, int length, bool& resend) override;

        int Delay = 1000;   // pause after the OK, milliseconds
        int ReplyCount = 0; // its own count of unexpected replies
    };

    // Switches the logger and then the port to another baud rate; reads no reply.
    class cmdBaudrate : public cmdBusy {
    public:
        cmdBaudrate();

        int Prepare(coSerialLineDriver* driver, bool starting) override;
        int BuildRequest(std::string& request, bool& resend) override;
        int ParseReply(std::string& line, int length, bool& resend) override;

        bool Pauses = true; // one second before and after the port is switched
        int Rate = 9600;    // baud

    private:
        // Throws cxCommandFailed when the port can't take Rate (tried on an open port).
        void CheckRate(coSerialLineDriver* driver) const;
        void SwitchPort();
    };

    // -----------------------------------------------------------------------------------------
    // Status and version

    // "STATUS\r", "SET_TESTMODE_ON\r", "TEST DCIN\r", "SET_TESTMODE_OFF\r".
    class cmdStatus : public cmdBusy {
    public:
        cmdStatus();

        int Prepare(coSerialLineDriver* driver, bool starting) override;
        int BuildRequest(std::string& request, bool& resend) override;
        int ParseReply(std::string& line, int length, bool& resend) override;

        int Step = 0;
        int TotalCount = 0;
        int NewCount = 0;
        int FreeCount = 0;
        double SupplyVoltage = 0;
    };

    // "TYPE\r", "VERSION\r", "VERSION_DATE\r".
    class cmdVersion : public cmdBusy {
    public:
        cmdVersion();

        int Prepare(coSerialLineDriver* driver, bool starting) override;
        int BuildRequest(std::string& request, bool& resend) override;
        int ParseReply(std::string& line, int length, bool& resend) override;

        // The firmware number a*1000000 + b*1000 + c of a version text (ten characters, then
        // a.b.c); 0 when it holds none.
        static int FirmwareNumberOf(const std::string& text);

        int Step = 0;
        int FirmwareNumber = 0;
        rsLogger Logger;

    private:
        int ParseType(const std::string& text, bool& resend);
    };

    // -----------------------------------------------------------------------------------------
    // Read

    class cmdRead : public cmdBusy {
    public:
        cmdRead(unsigned mode, coTellur* owner);

        int Prepare(coSerialLineDriver* driver, bool starting) override;
        int BuildRequest(std::string& request, bool& resend) override;
        int ParseReply(std::string& line, int length, bool& resend) override;

        // Parses one measurement line into LastValues and LastInfo and, when all of it parsed,
        // appends it to the data sets.
        bool ParseMeasurementLine(std::string line);

        unsigned Mode;
        int ExpectedCount = 0;
        int ReadCount = 0;
        int PendingOks = 0;
        bool WaitSeen = false;
        const rsProbe* ProbeRef1 = nullptr;
        const rsProbe* ProbeRef2 = nullptr;
        // The data sets of probe 1 and 2; held by the command until the connection object hands
        // them to the caller.
        std::unique_ptr<coTellurACDFile> Data1;
        std::unique_ptr<coTellurACDFile> Data2;
        rsProbeMeasurement LastValues[2];
        rsMeasurementInfo LastInfo;
        coTellur* Owner;
        std::time_t From = 0;
        std::time_t To = 0;
        std::time_t MarkTime = 0;

    private:
        void BuildReadRequest(std::string& request);
        int ParseSingle(const std::string& line);
        int ParseCounted(const std::string& line, bool& resend);
        void ShowReadText(int count) const;
        void EnableCancel(bool enable) const;
        double OwnerMaxResistance() const;

        // Cancel was switched on by a reply time-out; a request built again after it leaves it on.
        bool CancelKeptOn = false;
        // Measurement lines stored in this run before the request last went out, and since: a
        // logger that answers a request sent again with lines it sent before stores them once.
        std::unordered_set<std::string> StoredBeforeRequest;
        std::unordered_set<std::string> StoredSinceRequest;
    };

    // -----------------------------------------------------------------------------------------
    // Probe set-up

    class cmdProbe : public cmdBusy {
    public:
        cmdProbe();

        int Prepare(coSerialLineDriver* driver, bool starting) override;
        int BuildRequest(std::string& request, bool& resend) override;
        int ParseReply(std::string& line, int length, bool& resend) override;

        int Step = 0;
        bool SetMode = false;
        bool Probe1Logged = false;
        bool Probe2Logged = false;
        rsProbe Probe1;
        rsProbe Probe2;

    private:
        void BuildSetRequest(std::string& request);
        int ParseSetReply(const std::string& line, bool& resend);
        int ParseLogProbeReply(const std::string& line, bool& resend);
        int ParseCertificate(const std::string& line, bool& resend);
    };

    // -----------------------------------------------------------------------------------------
    // Clock and run-time sequence

    class cmdRTC : public cmdBusy {
    public:
        cmdRTC();

        int BuildRequest(std::string& request, bool& resend) override;
        int ParseReply(std::string& line, int length, bool& resend) override;

        bool SetMode = false;
        bool AbsoluteTime = false;
        std::time_t Time = 0;
        int Offset = 0; // PC time minus logger time, seconds
    };

    class cmdSequence : public cmdBusy {
    public:
        cmdSequence();

        int BuildRequest(std::string& request, bool& resend) override;
        int ParseReply(std::string& line, int length, bool& resend) override;

        bool SetMode = false;
        int Range = 0; // 0 minutes, 1 hours, 2 days
        int Interval = 0;
        bool Overwrite = false; // "L": overwrite; "H": stop logging
    };

    // -----------------------------------------------------------------------------------------
    // Start, stop, clear and mark

    class cmdStart : public cmdBusy {
    public:
        cmdStart();

        int BuildRequest(std::string& request, bool& resend) override;
        int ParseReply(std::string& line, int length, bool& resend) override;

        int Mode = 1; // 0 START, 1 START_NOW, 2 START_FAST, 3 START at a time
        bool AbsoluteTime = false;
        std::time_t Time = 0;
    };

    class cmdStop : public cmdBusy {
    public:
        cmdStop();

        int BuildRequest(std::string& request, bool& resend) override;
        int ParseReply(std::string& line, int length, bool& resend) override;

        int Mode = 1; // 0 STOP, 1 STOP_NOW
    };

    class cmdClear : public cmdBusy {
    public:
        cmdClear();

        int BuildRequest(std::string& request, bool& resend) override;
        int ParseReply(std::string& line, int length, bool& resend) override;

        bool All = true; // CLEAR_ALL; false: CLEAR_FIRST
    };

    class cmdMark : public cmdBusy {
    public:
        explicit cmdMark(cmdVersion* version);

        int BuildRequest(std::string& request, bool& resend) override;
        int ParseReply(std::string& line, int length, bool& resend) override;

        cmdVersion* Version; // borrowed; its FirmwareNumber selects the request form
        int ExpectOk = 0;
        std::time_t MarkTime = 0; // 0: read the mark; else the mark to set
        int ReplyCount = 0;       // its own count of unexpected replies
    };

    // -----------------------------------------------------------------------------------------
    // Text helpers of the reply parsers

    // Removes spaces (only spaces) from both ends; a text of spaces only keeps one space.
    static void Trim(std::string& text);
    // The first comma at or after start that is not inside double quotes; -1 (all bits) if none.
    static unsigned FindNextComma(const std::string& text, unsigned start);
    // The 25 progress texts of the logger commands, loaded from the program texts once.
    static const std::array<std::string, ProgressTextCount>& ProgressTexts();

    // -----------------------------------------------------------------------------------------
    // The connection object

    // The worker is made, not started; the command objects get their construction state and the
    // progress texts are loaded.
    coTellur();
    // Ends the worker before the command objects it uses (and the data sets Read still holds) go.
    ~coTellur() override;

    // Every command object pauses and reads the clock through timing (borrowed).
    void SetTiming(ciTiming* timing);

    // The command objects, each living as long as the connection object.
    cmdBusy Busy{DefaultTimeout};
    cmdOkDelay OkDelay;
    cmdStatus Status;
    cmdVersion Version;
    cmdProbe ProbeGet;
    cmdProbe ProbeSet;
    cmdRead Read{2, this};
    cmdBaudrate UploadBaudrate;
    cmdBaudrate DefaultBaudrate;
    cmdRTC Clock;
    cmdSequence RunTime;
    cmdStart StartCmd;
    cmdClear ClearCmd;
    cmdStop StopCmd;
    cmdMark Mark{&Version};
};
