/*
 * Runs the link to the unit on a worker thread. Resume starts ThreadMain, which opens and prepares
 * the port and waits for the unit's announcement. It then alternates between waiting one slice for
 * a posted list (sending a keep-alive every tenth empty slice) and running that list, and finally
 * sends quit or restart and closes the port. The user-interface side posts lists, cancels and
 * terminates through fields guarded by StateMutex and signalled on WakeEvent. Every end of a run
 * goes through EndRun, which clears its running flag before the listener is told, and listener
 * calls reach the user-interface thread through Calls.
 */
#include "ostra/ModemConnection.h"

#include "platform/Strings.h"

#include <chrono>

namespace {

constexpr int kTextValueRefused = 10250;

const std::string kBusy = "BUSY";
const std::string kAnswer = "*PC*\r";
const std::string kKeepAlive = "C00\r";
const std::string kQuit = "C00QUIT\r";
const std::string kRestart = "C00RESTART\r";

bool HoldsBusy(const std::string& line)
{
    return line.find(kBusy) != std::string::npos;
}

bool IsPositive(const std::string& line)
{
    // rfind at position 0 tests only the prefix: "OK" must begin the line.
    return line.rfind("OK", 0) == 0;
}

// The value text of a positive reply: the line from its fourth character on.
std::string ReplyValue(const std::string& line)
{
    // Example: "OK 42" gives "42"; "OK" and "OK " give empty text.
    return line.size() > 3 ? line.substr(3) : std::string();
}

std::string Replaced(std::string text, const std::string& placeholder, const std::string& value)
{
    // Only the first occurrence is replaced; text without the placeholder comes back unchanged.
    const std::size_t at = text.find(placeholder);
    if (at != std::string::npos)
        text.replace(at, placeholder.size(), value);
    return text;
}

} // namespace

// --- the user-interface side ------------------------------------------------------------------

TModemConnection::TModemConnection()
{
    Serial.SetHandshake(1);
    Serial.SetReadInterval(10);
    Serial.SetBaudRate(9600);
    Serial.SetReadMode(1);
    // The reader's pauses wait on WakeEvent, so Cancel or Terminate cut a read's wait short.
    Serial.Pause = [this](int ms) { InterruptiblePause(ms); };
}

TModemConnection::~TModemConnection()
{
    // Terminate then WaitFor lets the worker send its quit and close the port before members go
    // away; the listener is detached last.
    Terminate();
    WaitFor();
    AttachProgress(nullptr);
}

void TModemConnection::Resume()
{
    // A second call starts nothing, whether the worker still runs or has already finished.
    if (Thread.joinable() || Finished.load())
        return;
    {
        std::lock_guard lock(StateMutex);
        // Raised before the thread exists so that a Cancel right after Resume is not ignored.
        HandshakeRunning = true;
    }
    Thread = std::thread(&TModemConnection::ThreadMain, this);
}

int TModemConnection::PostCmdList(CmdList& list, ListToken* token)
{
    if (list.Empty())
        return prEmpty;
    ListToken posted = 0;
    {
        std::lock_guard lock(StateMutex);
        if (Ended)
            return prEnded;
        // One list at a time: a list taken by the worker keeps ListRunning raised until its
        // EndRun.
        if (PostedList || ListRunning)
            return prBusy;
        posted = NewToken();
        PostedList = &list;
        PostedToken = posted;
    }
    if (token)
        *token = posted;
    if (Progress)
        Progress->SetTotal(static_cast<int>(list.Size()));
    // Ends the worker's slice wait early, so the list starts without waiting out the slice.
    Wake();
    return prPosted;
}

void TModemConnection::Wake()
{
    {
        std::lock_guard lock(StateMutex);
        Woken = true;
    }
    WakeEvent.notify_all();
}

void TModemConnection::Cancel()
{
    {
        std::lock_guard lock(StateMutex);
        // With nothing to cancel the flag stays down, so it cannot spill into the next list.
        if (!HandshakeRunning && !ListRunning && !PostedList)
            return;
        // Stored under the mutex so that a worker predicate cannot miss it between its check and
        // its wait.
        CancelRequested.store(true);
    }
    WakeEvent.notify_all();
}

bool TModemConnection::IsListRunning() const
{
    std::lock_guard lock(StateMutex);
    return PostedList || ListRunning;
}

bool TModemConnection::WaitForIdle(int limitMs)
{
    // runUntil keeps running the worker's queued listener calls, which Notify blocks on, so the
    // worker can reach its end.
    return Calls.runUntil([this] { return !IsListRunning(); }, std::chrono::milliseconds(limitMs));
}

void TModemConnection::AttachProgress(ciProgress* listener)
{
    if (Progress)
        Progress->SetNotification(nullptr);
    Progress = listener;
    if (Progress)
        Progress->SetNotification(nullptr);
}

void TModemConnection::Terminate()
{
    {
        std::lock_guard lock(StateMutex);
        // Under the mutex for the same reason as in Cancel: WaitForList and InterruptiblePause
        // check it in their predicates.
        Terminated.store(true);
    }
    WakeEvent.notify_all();
}

int TModemConnection::WaitFor()
{
    // A worker never started, or already joined, returns the stored code without waiting.
    if (!Thread.joinable())
        return ReturnValue.load();
    // Finished is set only after ThreadMain's last Notify has returned, so the join does not block
    // on a listener call.
    Calls.runUntil([this] { return Finished.load(); });
    Thread.join();
    return ReturnValue.load();
}

std::string TModemConnection::GetLastReply() const
{
    std::lock_guard lock(StateMutex);
    return LastReply;
}

// --- the worker -------------------------------------------------------------------------------

void TModemConnection::ThreadMain()
{
    Execute();
    ListToken unrun = 0;
    {
        std::lock_guard lock(StateMutex);
        // From here on PostCmdList answers prEnded, and a list still posted is taken here so its
        // end can be reported.
        Ended = true;
        HandshakeRunning = false;
        if (PostedList) {
            unrun = PostedToken;
            PostedList = nullptr;
        }
    }
    // A list that was posted but never ran still gets its end, so that nobody waits for it.
    if (unrun)
        Notify([unrun](ciProgress& p) { p.ListFailed(unrun); });
    // Stored last, and Calls is woken so that WaitFor's runUntil checks it again.
    Finished.store(true);
    Calls.wake();
}

void TModemConnection::Execute()
{
    // On a failed open EndConnection is never reached, so no quit is sent; the handshake's end is
    // reported as failed.
    if (Serial.Open() < 0) {
        OpenOSError.store(Serial.GetOSError());
        SetResult(rcOpenFailed);
        Terminated.store(true);
        EndRun(FirstToken, &ciProgress::ListFailed);
        return;
    }
    Serial.ApplySettings();
    Serial.ApplyTimeouts();
    Serial.ClearErrors();
    // Received bytes are stale. The transmit side is not purged: the quit or restart of the
    // connection before may still be on its way to the unit.
    StartQuiet();
    // The pause ends early on cancel or terminate, and the handshake then sees the flag.
    InterruptiblePause(Timing.SettleMs);
    Handshake();
    IdleLoop();
    EndConnection();
}

void TModemConnection::Handshake()
{
    while (!Terminated.load()) {
        if (CancelRequested.load()) {
            // A cancelled connect ends the connection without a result code.
            Terminated.store(true);
            return EndRun(FirstToken, &ciProgress::ListCancelled);
        }
        // A positive result is a line; 0 means no complete line yet, and the loop reads again.
        const int result = Serial.ReadLine(Timing.SliceMs);
        if (result > 0 && HoldsBusy(Serial.Line)) {
            Write(kAnswer);
            return EndRun(FirstToken, &ciProgress::ListCompleted);
        }
        if (result >= 0)
            continue;
        // A silent slice drops the bytes the driver has received and keeps waiting for the
        // announcement.
        if (result == -seTimeout) {
            Serial.PurgeRx();
            continue;
        }
        SetResult(rcReadFailed);
        SetLastReply(ErrorText(rcReadFailed));
        Terminated.store(true);
        return EndRun(FirstToken, &ciProgress::ListFailed);
    }
    // Reached only when Terminate arrived before the announcement.
    EndRun(FirstToken, &ciProgress::ListCancelled);
}

void TModemConnection::IdleLoop()
{
    while (!Terminated.load()) {
        StartQuiet();
        CmdList* list = nullptr;
        ListToken token = 0;
        // Waits slice by slice; a failed keep-alive ends the connection.
        while (!list && !Terminated.load()) {
            list = WaitForList(token);
            if (!list && !Terminated.load() && !KeepAlive())
                Terminated.store(true);
        }
        // list is null here only after a terminate, and the outer loop then ends.
        if (list)
            RunList(*list, token);
    }
}

TModemConnection::CmdList* TModemConnection::WaitForList(ListToken& token)
{
    std::unique_lock lock(StateMutex);
    WakeEvent.wait_for(lock, std::chrono::milliseconds(Timing.SliceMs),
                       [this] { return Woken || PostedList || Terminated.load(); });
    Woken = false;
    // A list still posted when Terminate arrives stays in PostedList, so ThreadMain reports it as
    // failed.
    if (!PostedList || Terminated.load())
        return nullptr;
    CmdList* list = PostedList;
    token = PostedToken;
    PostedList = nullptr;
    // Raised in the same locked step that takes the list, so IsListRunning never sees a list that
    // is neither posted nor running before it has ended.
    ListRunning = true;
    return list;
}

bool TModemConnection::KeepAlive()
{
    // Example: with KeepAliveSlices 10, counts 1 to 9 return at once and the tenth empty slice
    // wraps to 0 and sends the keep-alive.
    IdleCount = (IdleCount + 1) % KeepAliveSlices;
    if (IdleCount != 0)
        return true;
    if (!Write(kKeepAlive)) {
        SetResult(rcKeepAliveShort);
        return false;
    }
    int result = 0;
    do {
        // A 0 result (no full line yet) reads again; the first full line, whatever it holds,
        // counts as the answer.
        result = Serial.ReadLine(Timing.KeepAliveReplyMs);
    } while (result == 0 && !Terminated.load());
    // A silent unit or a terminate ends the connection without a result code being set here.
    if (Terminated.load() || result == -seTimeout)
        return false;
    if (result < 0) {
        SetResult(rcReadFailed);
        return false;
    }
    if (HoldsBusy(Serial.Line)) {
        // The unit announced itself again (it restarted): answer it. Nobody waits for this end.
        Write(kAnswer);
        // The end carries a fresh token that no posted list holds.
        const ListToken token = NewToken();
        Notify([token](ciProgress& p) { p.ListCompleted(token); });
    }
    return true;
}

void TModemConnection::RunList(CmdList& list, ListToken token)
{
    StartQuiet();
    // The reason of an earlier list is not this one's: a list that times out tells its own or none.
    SetLastReply(std::string());
    // Current lives on the list so that ComposeRequest and AwaitReply work on the same item.
    for (list.Current = 0; list.Current < list.Items.size(); ++list.Current) {
        // Checked before each request, so a cancel between items ends the list without a result
        // code.
        if (Interrupted())
            return EndRun(token, &ciProgress::ListCancelled);
        const Command& item = list.Items[list.Current];
        if (!list.ComposeRequest(list.Current)) {
            SetResult(rcValueRefused);
            const std::string address = item.Target ? item.Target->GetAddressText() : std::string();
            // The "%s" of the loaded text gets the target's address with its control bytes
            // blanked.
            SetLastReply(Replaced(LoadStrA(kTextValueRefused), "%s", ShownText(address)));
            return EndRun(token, &ciProgress::ListFailed);
        }
        if (!Write(list.Request)) {
            SetResult(rcRequestShort);
            return EndRun(token, &ciProgress::ListFailed);
        }
        if (!AwaitReply(list, token))
            return;
        StepProgress();
    }
    EndRun(token, &ciProgress::ListCompleted);
}

bool TModemConnection::AwaitReply(CmdList& list, ListToken token)
{
    Command& item = list.Items[list.Current];
    // How many OK lines a plain command with a collecting target still expects.
    int linesLeft = item.Target ? item.Target->GetExtraLines() : 0;
    for (;;) {
        const int result = Serial.ReadLine(Timing.SliceMs);
        // Checked after every read, even one that returned a line, so a cancel wins over a reply
        // that has just arrived.
        if (Interrupted()) {
            SetResult(rcCancelled);
            SetLastReply(ShownText(Serial.Line));
            Serial.CancelRead();
            EndRun(token, &ciProgress::ListCancelled);
            return false;
        }
        // Neither an incomplete line nor a silent slice ends the wait: a reply is awaited with no
        // time limit of its own, until a cancel or terminate.
        if (result == 0 || result == -seTimeout)
            continue;
        if (result < 0) {
            SetResult(rcReadFailed);
            SetLastReply(ErrorText(rcReadFailed));
            EndRun(token, &ciProgress::ListFailed);
            return false;
        }
        const std::string& line = Serial.Line;
        if (IsPositive(line)) {
            // A get takes exactly one OK line, whose value replaces Reply.
            if (item.IsGet()) {
                item.Reply = ReplyValue(line);
                return true;
            }
            // A set, or a plain command with no lines to collect, is done on its first OK.
            if (linesLeft <= 0)
                return true;
            // Example: with two extra lines, "OK a" then "OK b" leave Reply as "ab".
            item.Reply += ReplyValue(line);
            if (--linesLeft == 0)
                return true;
            continue;
        }
        // An announcement that comes mid-wait is skipped, not answered.
        if (HoldsBusy(line))
            continue;
        SetResult(rcReplyRejected);
        SetLastReply(ShownText(line));
        EndRun(token, &ciProgress::ListFailed);
        return false;
    }
}

void TModemConnection::StartQuiet()
{
    // Received bytes are stale now. The transmit side is never purged: every write has been waited
    // for, so a purge could only drop an answer or request still on its way (a pseudo-terminal
    // drops what its peer has not read yet).
    Serial.EmptyLineBuffer();
    Serial.PurgeRx();
}

void TModemConnection::EndConnection()
{
    // A nonzero code replaces the last reply with its error text, which quotes the previous reply
    // in brackets.
    const int code = ReturnValue.load();
    if (code != 0)
        SetLastReply(ErrorText(code));
    // Attempted after any ending, including a failed keep-alive or read; a short write only
    // records rcQuitShort and the port is still closed.
    if (!Write(Restart.load() ? kRestart : kQuit))
        SetResult(rcQuitShort);
    if (Serial.Close() < 0)
        SetResult(rcCloseFailed);
}

void TModemConnection::EndRun(ListToken token, void (ciProgress::*end)(ListToken))
{
    {
        std::lock_guard lock(StateMutex);
        // The handshake's token lowers the handshake flag; every other token lowers the list flag.
        if (token == FirstToken)
            HandshakeRunning = false;
        else
            ListRunning = false;
        // Lowered only when no further list is posted, so a cancel raised for that list survives
        // this end.
        if (!PostedList)
            CancelRequested.store(false);
    }
    // The flags are cleared before the listener hears of the end, so IsListRunning is already
    // false inside the callback.
    Notify([token, end](ciProgress& p) { (p.*end)(token); });
}

void TModemConnection::Notify(std::function<void(ciProgress&)> fn)
{
    // call holds the worker until the user-interface thread has run it; Progress is read there
    // because it belongs to that thread.
    Calls.call([this, fn = std::move(fn)] {
        if (Progress)
            fn(*Progress);
    });
}

void TModemConnection::StepProgress()
{
    // post does not wait, so progress steps never stall the list.
    Calls.post([this] {
        if (Progress)
            Progress->Step();
    });
}

void TModemConnection::InterruptiblePause(int ms)
{
    std::unique_lock lock(StateMutex);
    // Returns at once when a cancel or terminate is already raised; Cancel and Terminate notify
    // WakeEvent to end it early.
    WakeEvent.wait_for(lock, std::chrono::milliseconds(ms), [this] { return Interrupted(); });
}

bool TModemConnection::Write(const std::string& text)
{
    const int length = static_cast<int>(text.size());
    // A write counts only when every byte has left within WriteTimeoutMs.
    return Serial.Write(text.data(), 0, length, Timing.WriteTimeoutMs) == length;
}

std::string TModemConnection::ErrorText(int code) const
{
    const int osError = Serial.GetOSError();
    std::string text = "Internal Error #" + std::to_string(code) + ":" + std::to_string(osError) + "\r\n";
    if (osError != 0) {
        const std::string message = SystemErrorText(osError);
        if (!message.empty())
            text += "\"" + message + "\"\r\n";
    }
    // GetLastReply takes StateMutex, so ErrorText must not be called while that mutex is held.
    return text + "[" + GetLastReply() + "]";
}

void TModemConnection::SetLastReply(std::string text)
{
    std::lock_guard lock(StateMutex);
    LastReply = std::move(text);
}
