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
#include <unordered_map>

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
        // SET_TESTMODE_ON has gone out and SET_TESTMODE_OFF has not been answered yet: a status
        // read cut short in between left the logger in test mode, and the next one leaves it
        // first.
        bool TestModeOn = false;

    private:
        bool LeavingTestMode = false; // this run began with SET_TESTMODE_OFF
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

        // The counting modes (all but 1 and 3): they store into the data sets.
        bool IsCounting() const { return Mode != 1 && Mode != 3; }
        // A measurement line of a counting read: stored (or passed over as a repeat of one stored
        // before the request last went out), with its progress step; false when the line is no
        // measurement line.
        bool TakeMeasurementLine(const std::string& line);

        // Cancel was switched on by a reply time-out; a request built again after it leaves it on.
        bool CancelKeptOn = false;
        // The measurement lines stored in this run, each with how often; and of those, how many
        // of each a logger that answers the request sent again may still repeat (as many as were
        // stored before the request last went out; a reading whose line equals an earlier one's
        // is stored all the same).
        std::unordered_map<std::string, int> StoredLines;
        std::unordered_map<std::string, int> RepeatsToDrop;
        // The handshake has had the counting read since its request last went out: the logger's
        // answer may be cut short, and an OK on the line may be the handshake's. Such an OK is
        // passed over; once the line is quiet the read's request goes out again.
        bool RequestDue = false;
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

    // Fails its list with Message before anything is written: what an operation posts when it
    // must not reach the logger, so that its failure arrives like that of any other list.
    class cmdFailure : public cmdBase {
    public:
        // Throws cxCommandFailed with Message when the command starts.
        int Prepare(coSerialLineDriver* driver, bool starting) override;
        int BuildRequest(std::string& request, bool& resend) override;
        int ParseReply(std::string& line, int length, bool& resend) override;

        std::string Message;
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
    //
    // Every operation runs on the user-interface thread and returns at once: it sets the fields
    // of the command objects its list uses, tells the listener what is about to happen (text
    // 10060, Started, SetTotal) and posts its fixed list. The outcome arrives through the
    // listener (ListCompleted, ListFailed or ListCancelled with the list's token, PostedList());
    // the results stay in the command objects, the failure text in Driver.ErrorText().
    //
    // The user-interface thread touches the command objects only while no list runs. An
    // operation called while the previous list still runs (its progress dialog gave up waiting)
    // first cancels that list and waits for its end, delivering the worker's listener calls
    // meanwhile; when the list does not end within twice the reply time-out and a second, the
    // operation changes nothing, posts nothing and PostedList() is 0.

    // The worker is made, not started; the command objects get their construction state, the
    // progress texts are loaded and the sixteen lists are filled.
    coTellur();
    // Ends the worker before the command objects it uses go; the data sets of an upload that
    // were never taken go with the read command.
    ~coTellur() override;

    // Every command object pauses and reads the clock through timing (borrowed).
    void SetTiming(ciTiming* timing);

    // range: 0 minutes, 1 hours, 2 days; interval counts in that unit; overwrite: what a full
    // memory does (true overwrite the oldest, false stop logging); clearFirst clears the memory
    // (ClearCmd.All as the last ClearMemory left it) after the stop; startTime 0 starts now,
    // another time starts then. The probe set-up is what the caller wrote into ProbeSet. A start
    // time (or, below, a clock time) that has no local time fails the list before anything is
    // sent.
    void StartLogging(int range, int interval, bool overwrite, bool clearFirst, std::time_t startTime);
    // As StartLogging, and sets the logger clock first: to clockTime when clockIsAbsolute, else to
    // the PC clock minus clockTime seconds, taken when the request is built.
    void StartLoggingSetClock(int range, int interval, bool overwrite, bool clearFirst, std::time_t startTime,
                              std::time_t clockTime, bool clockIsAbsolute);
    // now: STOP_NOW without waiting for an idle logger; else STOP once it is idle.
    void StopLogging(bool now);
    // all: every measurement; else only the first (oldest).
    void ClearMemory(bool all);
    // Sends Range, Interval and Overwrite of RunTime as the caller left them.
    void SendRunTime();
    // Identity, probe set-up and counts, without waiting for an idle logger.
    void ReadLoggerInfo();
    // The whole read-out: state, counts and supply, identity, probe set-up, run time, clock
    // offset, the last measurement (derived through ProbeGet's certificates) and the read mark.
    void ReadLoggerStatus(bool waitWhileBusy);
    // Identity, counts, the last measurement and the read mark, without waiting.
    void CheckLogger();
    // Reads measurements in read mode (0-9, see cmdRead) at baudRate into one new data set per
    // probe that ProbeGet (of an earlier ReadLoggerStatus) says is logged; the caller sets
    // ExpectedCount, From, To and MarkTime of Read first. Data sets of an earlier upload that
    // were never taken are deleted first. A mode that moves the logger's read mark (0, 2, 7, 9)
    // with no probe logged would move it and store nothing: it fails before anything is sent.
    void UploadMeasurements(int mode, int baudRate);
    // Hands the data sets of the last upload to the caller (none for a probe that was not
    // logged) and empties the slots; a second call yields none. While a list still runs it hands
    // back none and leaves the list alone.
    void TakeUploadedData(std::unique_ptr<coTellurACDFile>& data1, std::unique_ptr<coTellurACDFile>& data2);
    // The fast check: START_FAST, a 2 s pause after OK, a handshake that waits while the check
    // runs, the last measurement and the counts. withSetup first clears the memory and sends
    // ProbeSet's set-up (the measurement's derived values then use those certificates), and
    // reads the set-up back at the end.
    void StartMeasurementCheck(bool withSetup);
    // One measurement with ProbeSet's set-up: clear, set-up, START_NOW, wait while measuring or
    // weak, STOP_NOW.
    void MeasureOnce();
    // Sets the logger's read mark to Mark.MarkTime (firmware 4.3.0 and later; 0 reads it).
    void SetReadMark();
    // Switches logger and port back to 9600 baud; tells the listener nothing beforehand.
    void ResetBaudRate();

    // The token of the list the last operation posted (the one its listener calls carry); 0 when
    // the post was refused (the worker has ended) or no list could be posted.
    ciProgress::ListToken PostedList() const { return Posted; }

    // The fixed command lists; each borrows command objects of this object.
    coSLDCmdList ClearMemoryList;
    coSLDCmdList SendRunTimeList;
    coSLDCmdList UploadList;
    coSLDCmdList MeasurementCheckList;
    coSLDCmdList MeasurementCheckSetupList;
    coSLDCmdList LoggerStatusList;
    coSLDCmdList CheckLoggerList;
    coSLDCmdList ResetBaudRateList;
    coSLDCmdList LoggerInfoList;
    coSLDCmdList StartList;
    coSLDCmdList StartClearList;
    coSLDCmdList StartSetClockList;
    coSLDCmdList StartSetClockClearList;
    coSLDCmdList StopList;
    coSLDCmdList SetReadMarkList;
    coSLDCmdList MeasureOnceList;
    // An upload refused before it reaches the logger.
    coSLDCmdList UploadRefusedList;
    // A start or clock time that has no local time, refused before anything reaches the logger.
    coSLDCmdList StartRefusedList;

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
    cmdFailure UploadRefusal;
    cmdFailure StartRefusal;

private:
    // Sets up what StartLogging and StartLoggingSetClock share.
    void PrepareStart(int range, int interval, bool overwrite, std::time_t startTime);
    // The last reading (derived through ProbeGet's certificates) and the read mark, as the
    // read-outs ask for them.
    void PrepareLastReading();
    // An empty data set of probe, with the identity of the logger as Version read it.
    std::unique_ptr<coTellurACDFile> NewDataSet(const rsProbe& probe) const;
    // The start of every operation: no list posted yet, and the worker idle (FinishRunningList).
    bool Begin();
    // Cancels a list that still runs and waits for its end; false when it did not end in time.
    bool FinishRunningList();
    // Listener calls before a post: text 10060, then Started and SetTotal(total), or SetTotal
    // before Started when totalFirst.
    void Announce(int total, bool totalFirst = false);
    // Posts list and keeps its token (0 when refused).
    void Post(coSLDCmdList& list);
    // Posts a start list, or when its times are not possible the start refusal.
    void PostStart(coSLDCmdList& list, bool possible);

    ciProgress::ListToken Posted = 0;
};
