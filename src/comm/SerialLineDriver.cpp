// coSerialLineDriver: the wait for posted lists, the command executor and the reply-line reader.
#include "comm/Serialdriver.h"

#include <algorithm>
#include <cstring>

int coSLDCmdList::ciCommand::Prepare(coSerialLineDriver*, bool)
{
    return 0;
}

coSerialLineDriver::coSerialLineDriver() = default;

coSerialLineDriver::~coSerialLineDriver() = default;

// ---------------------------------------------------------------------------------------------
// Posting, cancelling, stopping (any thread)

int coSerialLineDriver::PostCommandList(coSLDCmdList* list, ListToken* token)
{
    {
        std::lock_guard lock(PostMutex);
        // One list at a time: a list posted while another one waits or runs is refused, never
        // spliced into it; so is a list for a worker that has stopped taking lists.
        if (ListPosted || ListRunning || PostingClosed || EndRequested || IsStopped())
            return -sePostFailed;
        CommandList = list;
        PostedCommands = list ? list->Commands : std::vector<coSLDCmdList::ciCommand*>{};
        ListPosted = true;
        // A cancel meant for an earlier list must not end this one; a cancel raised from now on
        // belongs to this list, even before the worker has taken it.
        CancelRequested.store(false);
        ++LastToken;
        if (token)
            *token = LastToken;
    }
    PostSignal.notify_all();
    return 0;
}

bool coSerialLineDriver::IsListRunning() const
{
    std::lock_guard lock(PostMutex);
    return ListPosted || ListRunning;
}

coSLDCmdList* coSerialLineDriver::GetCommandList() const
{
    std::lock_guard lock(PostMutex);
    return CommandList;
}

void coSerialLineDriver::Stop()
{
    coSerialDriver::Stop();
    {
        std::lock_guard lock(PostMutex);
    }
    PostSignal.notify_all();
}

void coSerialLineDriver::RequestEnd()
{
    {
        std::lock_guard lock(PostMutex);
        EndRequested = true;
    }
    Stop();
}

coSerialLineDriver::ListToken coSerialLineDriver::ClosePosting(const std::string& reason)
{
    std::lock_guard lock(PostMutex);
    PostingClosed = true;
    if (!ListPosted)
        return 0;
    ListPosted = false;
    PostedCommands.clear();
    ErrorTextValue = reason;
    return LastToken;
}

std::string coSerialLineDriver::ErrorText() const
{
    std::lock_guard lock(PostMutex);
    return ErrorTextValue;
}

void coSerialLineDriver::SetErrorText(std::string text)
{
    std::lock_guard lock(PostMutex);
    ErrorTextValue = std::move(text);
}

std::string coSerialLineDriver::ComposeErrorText(int result, int osError)
{
    std::string text = "Internal Error " + IntToString(-result) + ":" + IntToString(osError);
    if (osError != 0)
        text += ": " + SystemErrorText(osError);
    return text;
}

// ---------------------------------------------------------------------------------------------
// Hooks

int coSerialLineDriver::OnIdle()
{
    return 0;
}

void coSerialLineDriver::ShowText(std::string&) {}

void coSerialLineDriver::Step(int, int) {}

void coSerialLineDriver::Cancelled() {}

void coSerialLineDriver::Finished(int) {}

// ---------------------------------------------------------------------------------------------
// Worker thread

int coSerialLineDriver::Wait(int)
{
    std::unique_lock lock(PostMutex);
    for (;;) {
        if (EndRequested) {
            lock.unlock();
            coSerialDriver::Stop();
            return 0;
        }
        if (IsStopped())
            return 0;
        if (ListPosted) {
            RunningCommands = std::move(PostedCommands);
            PostedCommands.clear();
            RunningToken = LastToken;
            ListPosted = false;
            ListRunning = true;
            return evListPosted;
        }
        const auto wait = std::chrono::milliseconds(CommandWait.load());
        bool woken = PostSignal.wait_for(lock, wait, [&] { return ListPosted || EndRequested || IsStopped(); });
        if (woken)
            continue;
        lock.unlock();
        int r = OnIdle();
        if (r < 0) {
            coSerialDriver::Stop();
            return r;
        }
        lock.lock();
    }
}

int coSerialLineDriver::OnError(int code)
{
    if (code == -seCommandFailed)
        return 0;
    int r = coSerialDriver::OnError(code);
    // A failed list stops the worker with its own code, not as a line error.
    return code < 0 ? code : r;
}

// The command executor: runs the taken list and ends it with exactly one of Cancelled or
// Finished.
int coSerialLineDriver::OnEvent(int bits)
{
    if (!(bits & evListPosted))
        return 0;
    SetErrorText("");
    int failOSError = 0;
    int result;
    try {
        result = RunCommands(failOSError);
        if (result < 0)
            SetErrorText(ComposeErrorText(result, failOSError));
    } catch (const cxCommandFailed& failure) {
        SetErrorText(failure.Message);
        result = -seCommandFailed;
    }
    RunningCommands.clear();
    {
        // The list counts as ended before its end is reported, so that the user interface may
        // post the next list as soon as it learns of the end.
        std::lock_guard lock(PostMutex);
        ListRunning = false;
    }
    // A failure wins over a cancel; a list cut short by Stop counts as cancelled.
    if (result >= 0 && (CancelRequested.load() || IsStopped()))
        Cancelled();
    else
        Finished(result);
    return result;
}

int coSerialLineDriver::RunCommands(int& failOSError)
{
    int result = 0;
    for (size_t i = 0; i < RunningCommands.size(); ++i) {
        if (IsStopped() || CancelRequested.load())
            break;
        int r = RunCommand(RunningCommands[i], static_cast<int>(i), failOSError);
        if (r < 0)
            return r;
        result = r;
    }
    return result;
}

int coSerialLineDriver::RunCommand(coSLDCmdList::ciCommand* command, int index, int& failOSError)
{
    auto fail = [&](int r) {
        failOSError = GetOSError();
        return r;
    };
    auto interrupted = [&] { return IsStopped() || CancelRequested.load(); };

    // Nothing of an earlier reply reaches this command.
    int r = PurgeRx();
    if (r < 0)
        return fail(r);
    Line.clear();
    RxCount = 0;
    DropLineFeed = false;

    r = command->Prepare(this, true);
    if (r < 0)
        return fail(r);
    bool resend = false;
    bool send = true;
    while (send) {
        send = false;
        const int expectReply = command->BuildRequest(Request, resend);
        const int length = static_cast<int>(Request.size());
        if (Write(Request.data(), 0, length, ReplyTimeout.load()) != length)
            return fail(-seRequestNotWritten);
        if (expectReply == 0)
            break;
        int n = 1;
        do {
            r = ReadLine(ReplyTimeout.load());
            if (r < 0 && r != -seTimeout)
                failOSError = GetOSError();
            if (interrupted()) {
                if (r == -seTimeout)
                    r = 0;
                break;
            }
            if (r > 0 || r == -seTimeout) {
                n = command->ParseReply(Line, r, resend);
                if (resend) {
                    send = true;
                    break;
                }
                r = 0;
            }
        } while (r >= 0 && n == 1);
    }
    Step(index, -1);
    if (r < 0) {
        if (!IsReadIdle())
            CancelRead();
        return r;
    }
    r = command->Prepare(this, false);
    if (r < 0)
        return fail(r);
    return r;
}

// ---------------------------------------------------------------------------------------------
// Reply lines

void coSerialLineDriver::CutLine(int length, bool cr)
{
    Line.assign(RxBuffer, static_cast<size_t>(length));
    int next = length;
    DropLineFeed = false;
    if (cr) {
        ++next;
        if (next == RxCount)
            DropLineFeed = true;
        else if (RxBuffer[next] == '\n')
            ++next;
    }
    std::memmove(RxBuffer, RxBuffer + next, static_cast<size_t>(RxCount - next));
    RxCount -= next;
}

int coSerialLineDriver::ReadLine(int timeoutMs)
{
    const char* end = RxBuffer + RxCount;
    const char* cr = std::find(static_cast<const char*>(RxBuffer), end, '\r');
    if (cr == end) {
        // A full buffer without a carriage return is handed on as one line.
        if (RxCount == RxBufferSize) {
            CutLine(RxCount, false);
            return RxBufferSize;
        }
        int r = Read(RxBuffer, RxCount, RxBufferSize - RxCount, timeoutMs);
        if (r <= 0)
            return r;
        char* fresh = RxBuffer + RxCount;
        if (DropLineFeed && fresh[0] == '\n') {
            std::memmove(fresh, fresh + 1, static_cast<size_t>(r - 1));
            --r;
        }
        DropLineFeed = false;
        RxCount += r;
        end = RxBuffer + RxCount;
        cr = std::find(static_cast<const char*>(fresh), end, '\r');
        if (cr == end) {
            if (RxCount == RxBufferSize) {
                CutLine(RxCount, false);
                return RxBufferSize;
            }
            return 0;
        }
    }
    const int length = static_cast<int>(cr - RxBuffer);
    CutLine(length, true);
    return length;
}
