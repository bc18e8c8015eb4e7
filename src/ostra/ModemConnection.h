// The Ostra link: the values that travel as text between the program and the unit, the command
// lists that carry them, and the connection that runs those lists over the serial line.
//
// Every value is a SourceObject: it gives the address text (after the kind letter) and the value
// text (after the address, set requests only) of a request and takes the text of a reply. A
// command list is an ordered list of Command items, each a kind letter and a borrowed target. The
// value types need no running connection: the settings model and the documents use them alone.
//
// The line protocol (all requests and replies end with CR; LF is dropped): the unit announces
// itself with a line that contains "BUSY" and is answered "*PC*"; a request is the kind letter, the
// address text and, for a set, the value text; a positive reply begins with "OK" and its value text
// is the line from its fourth character on; "BUSY" lines while a reply is awaited are skipped; any
// other line fails the list. Between lists the worker sends the keep-alive "C00" every tenth idle
// slice; a connection ends with "C00QUIT" (or "C00RESTART").
//
// Life of a connection: constructed on the user-interface thread -> Serial.SetPortName, listener
// attached -> Resume: the worker opens the port, settles, and waits for the unit's announcement
// (the handshake, whose end carries HandshakeToken()) -> lists are posted and run one at a time ->
// Cancel, Terminate, WaitFor -> destroyed. Every listener call of the worker runs on the
// user-interface thread (through Dispatcher()); each end of a list or of the handshake carries
// that run's token.
#pragma once

#include "comm/Progress.h"
#include "comm/Serialdriver.h"
#include "comm/UiDispatcher.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TModemConnection {
public:
    // Base of every value exchanged with the unit as text. Texts are Windows-1252 bytes.
    class SourceObject {
    public:
        virtual ~SourceObject() = default;

        // How many "OK" reply lines a plain command ('C') collects into its reply; 0: the reply
        // is only acknowledged and never handed to the target. A get item always takes one line.
        virtual int GetExtraLines() const { return 0; }
        // Takes the text of a reply: 0 or more when accepted, negative when rejected.
        virtual int SetFromReply(const std::string& reply) = 0;
        // The value text sent after the address in a set request.
        virtual std::string GetValueText() const = 0;
        // The text that follows the kind letter in every request.
        virtual std::string GetAddressText() const = 0;
        // The parameter number of the value.
        virtual int GetId() const = 0;
        // The sub-index of a setting, -1 for none.
        virtual int GetSubIndex() const { return -1; }
        // The lowest firmware number (a.b.c as a*1000000 + b*1000 + c) that knows the value.
        virtual int GetMinFirmware() const { return 0; }

    protected:
        SourceObject() = default;
        SourceObject(const SourceObject&) = default;
        SourceObject& operator=(const SourceObject&) = default;
    };

    // One item of a list: 'G' get, 'S' set, 'C' plain command ('g' and 's' act as 'G' and 'S').
    struct Command {
        Command(char kind, SourceObject* target) : Kind(kind), Target(target) {}

        char Kind;
        // The value text of a get reply, or the collected texts of a plain command's reply lines;
        // emptied when the request is composed.
        std::string Reply;
        // Borrowed, never freed by the command.
        SourceObject* Target;

        bool IsGet() const { return Kind == 'G' || Kind == 'g'; }
        bool IsSet() const { return Kind == 'S' || Kind == 's'; }
    };

    // An ordered list of commands, owned by its holder. While a connection runs the list, only
    // the connection's worker touches it.
    class CmdList {
    public:
        void Add(char kind, SourceObject* target) { Items.emplace_back(kind, target); }
        void Clear() { Items.clear(); }
        bool Empty() const { return Items.empty(); }
        std::size_t Size() const { return Items.size(); }

        // Builds Request for the item at position: the kind letter, the target's address text,
        // for set items its value text, then CR; empties the item's Reply. False (Request empty)
        // when the position is outside the list or a set value holds a byte that must not go to
        // the unit (see IsSendableValue).
        bool ComposeRequest(std::size_t position);
        // Hands each reply to its target: get items, and plain items whose target collects lines.
        // The number of items when no reply was rejected, else minus the position of the first
        // rejected one. Every such item gets its reply, also after a rejection.
        int ParseReplies();

        std::vector<Command> Items;
        // The request text of the command being sent.
        std::string Request;
        // The position of the command being executed.
        std::size_t Current = 0;
    };

    // A fixed plain command that is its own target: kind 'C', its Text after the letter.
    class ModemCmd : public SourceObject {
    public:
        ModemCmd(std::string text, int number) : Cmd('C', this), Text(std::move(text)), Number(number) {}
        ModemCmd(const ModemCmd&) = delete;
        ModemCmd& operator=(const ModemCmd&) = delete;

        int SetFromReply(const std::string&) override { return 0; }
        std::string GetValueText() const override { return Cmd.Reply; }
        std::string GetAddressText() const override { return Text; }
        int GetId() const override { return Number; }

        Command Cmd;
        std::string Text;
        int Number;
    };

    // The unit's serial line: the serial driver and a line buffer of 1024 bytes.
    class coLineSerial : public coSerialDriver {
    public:
        static constexpr int BufferSize = 1024;

        // Worker thread: the next line, without its CR, into Line. Its length (> 0); 0 when no
        // complete line is there yet or the line is empty; the driver's negative result (-5 when
        // nothing arrived within timeoutMs). With the buffer full and no CR in it, nothing can be
        // read: the time-out is spent in Pause and -5 is returned.
        int ReadLine(int timeoutMs);
        // Forgets every byte held.
        void EmptyLineBuffer();

        int Count = 0;       // bytes held in Buffer
        int Pending = -1;    // position of a CR that ends a line not yet handed out, -1 none
        char Buffer[BufferSize] = {};
        std::string Line;    // the last line handed out
        // Waits the given milliseconds (the connection makes it end early on cancel or end).
        std::function<void(int)> Pause;

    private:
        // Hands out the line that ends at the CR at position cr and keeps the bytes after it.
        int TakeLine(int cr);
    };

    // Result codes of the worker (GetReturnValue, WaitFor).
    enum eResult {
        rcOpenFailed = 101,        // the port did not open
        rcReadFailed = 102,        // a read failed (hang-up) in the handshake, a keep-alive or a list
        rcWaitFailed = 103,
        rcValueRefused = 104,      // a set value held a byte that must not go to the unit
        rcRequestShort = 105,      // a request was written short
        rcReplyRejected = 106,     // a reply line neither began with "OK" nor held "BUSY"
        rcCancelled = 107,         // a list was cancelled while a reply was awaited
        rcKeepAliveShort = 108,    // the keep-alive was written short
        rcQuitShort = 109,         // the quit or restart command was written short
        rcCloseFailed = 110,       // closing the port failed
    };

    // Results of PostCmdList.
    enum ePostResult {
        prPosted = 0,
        prEmpty = -1,              // an empty list: nothing happens
        prBusy = -2,               // a list is still posted or running: cancel it and wait for its end
        prEnded = -3,              // the worker has ended
    };

    using ListToken = ciProgress::ListToken;

    // The lengths of the worker's waits: read and list-wait slices, the settling pause after the
    // port opened, the time a request may take to leave, and how long the answer to a keep-alive
    // is awaited. Tests make the slices short and the keep-alive's wait long.
    struct sTiming {
        int SliceMs = 1000;
        int SettleMs = 1000;
        int WriteTimeoutMs = 1000;
        int KeepAliveReplyMs = 1000;
    };
    // Idle slices between two keep-alives.
    static constexpr int KeepAliveSlices = 10;

    // The serial line at 9600 baud, no flow control with DTR and RTS on, read mode 1 with a read
    // interval of 10 ms; not started.
    TModemConnection();
    // Ends the worker (Terminate, WaitFor) and detaches the listener.
    ~TModemConnection();
    TModemConnection(const TModemConnection&) = delete;
    TModemConnection& operator=(const TModemConnection&) = delete;

    // User-interface thread, before Resume.
    void SetTiming(const sTiming& timing) { Timing = timing; }
    // User-interface thread: starts the worker (once).
    void Resume();
    // The token that the end of the handshake carries.
    ListToken HandshakeToken() const { return FirstToken; }

    // User-interface thread. Hands list to the worker, which runs it in place; the holder leaves
    // it alone until its end has been reported. Sets the listener's total to the number of
    // items. token (optional) receives the list's token. See ePostResult.
    int PostCmdList(CmdList& list, ListToken* token = nullptr);
    // Wakes the worker's wait for a list.
    void Wake();
    // Any thread. Cancels the list (or handshake) that is posted or running: the worker leaves it
    // after its current read slice, and its cancel ends with it. Ignored while nothing runs.
    void Cancel();
    // Whether a list is posted or running.
    bool IsListRunning() const;
    // User-interface thread: waits until no list is posted or running, running the worker's
    // listener calls meanwhile; false when limitMs passed first.
    bool WaitForIdle(int limitMs);

    // User-interface thread. The listener told so far gets SetNotification(none), the new one too:
    // its Cancel closes its dialog at once, and the caller cancels the list afterwards.
    void AttachProgress(ciProgress* listener);
    ciProgress* GetProgress() const { return Progress; }

    // Any thread: asks the worker to end (it sends the quit or restart command and closes the port).
    void Terminate();
    bool IsTerminated() const { return Terminated.load(); }
    // User-interface thread: waits for the worker's end, running its listener calls meanwhile;
    // the result code. A worker never started returns at once.
    int WaitFor();
    bool IsFinished() const { return Finished.load(); }
    int GetReturnValue() const { return ReturnValue.load(); }
    // The system's error number of an open that failed (rcOpenFailed), 0 otherwise.
    int GetOpenOSError() const { return OpenOSError.load(); }

    // The reply line that failed a list, or the line read when a list was cancelled; empty when the
    // list last run has neither (each list starts with it empty); after the worker ended with a
    // result code, its error text. Control bytes of the unit's lines are blanked.
    std::string GetLastReply() const;
    // End the connection with "C00RESTART" in place of "C00QUIT".
    void SetRestart(bool restart) { Restart.store(restart); }
    bool GetRestart() const { return Restart.load(); }

    UiDispatcher& Dispatcher() { return Calls; }

    coLineSerial Serial;

private:
    void ThreadMain();
    void Execute();
    void Handshake();
    void IdleLoop();
    // Waits one slice for a posted list; the list to run, or none.
    CmdList* WaitForList(ListToken& token);
    bool KeepAlive();
    void RunList(CmdList& list, ListToken token);
    // Waits for the reply of the item being sent and keeps its text; false when the list ended.
    bool AwaitReply(CmdList& list, ListToken token);
    // Empties the line buffer and drops received bytes before a wait or a list.
    void StartQuiet();
    void EndConnection();
    // The end of the run with token: the run's cancel is lowered, then the listener is told.
    void EndRun(ListToken token, void (ciProgress::*end)(ListToken));
    // Runs fn with the listener on the user-interface thread while the worker waits.
    void Notify(std::function<void(ciProgress&)> fn);
    bool Interrupted() const { return CancelRequested.load() || Terminated.load(); }
    void InterruptiblePause(int ms);
    // "Internal Error #<code>:<os error>" CR LF ["<system text>" CR LF] "[<previous>]".
    std::string ErrorText(int code) const;
    void SetLastReply(std::string text);
    void SetResult(int code) { ReturnValue.store(code); }
    bool Write(const std::string& text);
    void StepProgress();
    ListToken NewToken() { return NextToken.fetch_add(1); }

    ciProgress* Progress = nullptr;   // user-interface thread only
    sTiming Timing;
    UiDispatcher Calls;
    std::thread Thread;
    std::atomic<bool> Terminated{false};
    std::atomic<bool> Finished{false};
    std::atomic<bool> Restart{false};
    std::atomic<bool> CancelRequested{false};
    std::atomic<int> ReturnValue{0};
    std::atomic<int> OpenOSError{0};
    // The tokens of a connection come from a range of their own, far above those a logger
    // connection hands out, so that an end of one never ends a wait for the other.
    static constexpr ListToken FirstToken = ListToken{1} << 40;
    std::atomic<ListToken> NextToken{FirstToken + 1};
    int IdleCount = 0;                // worker thread only

    // What the two threads share about lists, under StateMutex.
    mutable std::mutex StateMutex;
    std::condition_variable WakeEvent;
    CmdList* PostedList = nullptr;    // posted, not yet taken
    ListToken PostedToken = 0;
    bool Woken = false;
    bool HandshakeRunning = false;
    bool ListRunning = false;         // a list was taken and has not ended
    bool Ended = false;               // the worker takes no more lists
    std::string LastReply;
};

// Whether a value text may go to the unit: no control byte (below 32, or 127) that would end or
// break the request line, and no byte that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D).
bool IsSendableValue(const std::string& value);

// A text from the unit made fit to be shown: every control byte becomes a blank.
std::string ShownText(const std::string& text);
