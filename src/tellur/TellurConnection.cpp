// The connection object: its fixed command lists and its operations.
#include "tellur/Tellur.h"

#include "tellur/ReplyText.h"

#include "data/LocalTime.h"
#include "platform/Strings.h"

#include <chrono>
#include <utility>

namespace {

// Text 10060, the status line every operation but ResetBaudRate shows first.
constexpr int kInitializingText = 10060;

// The read modes that move the logger's read mark: READ, READ_ALL and the two "@READ_U ...;MARK".
bool MovesReadMark(int mode)
{
    return mode == 0 || mode == 2 || mode == 7 || mode == 9;
}

// A start time (0: now) that the logger can be given.
bool IsPossibleStart(std::time_t startTime)
{
    // LocalTime gives no value for a time it can't turn into local time. A start time of 0 needs
    // no conversion, because PrepareStart then sends START_NOW.
    return startTime == 0 || LocalTime(startTime).has_value();
}

} // namespace

coTellur::coTellur()
{
    // Loaded here on the user-interface thread, before any worker shows one.
    ProgressTexts();
    ProbeSet.SetMode = true;
    UploadRefusal.Message = LoadStrA(10231);

    // The lists hold pointers to the member command objects, and the same object (Busy, Read,
    // ProbeGet and others) sits in several lists. Each operation therefore rewrites that object's
    // fields before it posts.
    LoggerStatusList = {&Busy, &Status, &Version, &ProbeGet, &RunTime, &Clock, &Read, &Mark};
    CheckLoggerList = {&Busy, &Version, &Status, &Read, &Mark};
    SendRunTimeList = {&Busy, &RunTime};
    ResetBaudRateList = {&DefaultBaudrate};
    UploadList = {&Busy, &UploadBaudrate, &Read};
    MeasurementCheckList = {&StartCmd, &OkDelay, &Busy, &Read, &Status};
    MeasurementCheckSetupList = {&ClearCmd, &ProbeSet, &StartCmd, &OkDelay, &Busy, &Read, &Status, &ProbeGet};
    LoggerInfoList = {&Busy, &Version, &ProbeGet, &Status};
    StartList = {&StopCmd, &RunTime, &ProbeSet, &StartCmd};
    StartClearList = {&StopCmd, &ClearCmd, &RunTime, &ProbeSet, &StartCmd};
    StartSetClockList = {&StopCmd, &Clock, &RunTime, &ProbeSet, &StartCmd};
    StartSetClockClearList = {&StopCmd, &ClearCmd, &Clock, &RunTime, &ProbeSet, &StartCmd};
    StopList = {&Busy, &StopCmd};
    SetReadMarkList = {&Mark};
    ClearMemoryList = {&ClearCmd};
    // Busy appears twice here: before the clear, and between start and stop. Both times it runs
    // with MeasureOnce's settings, including WaitInState4.
    MeasureOnceList = {&Busy, &ClearCmd, &ProbeSet, &StartCmd, &Busy, &StopCmd};
    UploadRefusedList = {&UploadRefusal};
    StartRefusedList = {&StartRefusal};
}

coTellur::~coTellur()
{
    // The worker uses the command objects: it ends before they do.
    Terminate();
    WaitFor();
}

void coTellur::SetTiming(ciTiming* timing)
{
    // These are the command objects that make up the lists, so all of them read one timing source.
    // StartLoggingSetClock calls Clock.Timing->Now(), so a timing must be set before that call.
    cmdBase* commands[] = {&Busy,    &OkDelay,  &Status,   &Version,  &ProbeGet, &ProbeSet,
                           &Read,    &UploadBaudrate,      &DefaultBaudrate,     &Clock,
                           &RunTime, &StartCmd, &ClearCmd, &StopCmd,  &Mark,     &UploadRefusal,
                           &StartRefusal};
    for (cmdBase* command : commands)
        command->Timing = timing;
}

// ---------------------------------------------------------------------------------------------
// Posting

bool coTellur::Begin()
{
    // Posted is cleared before anything else. An operation refused here, because the running list
    // did not end, then leaves no earlier list's token in Posted.
    Posted = 0;
    return FinishRunningList();
}

bool coTellur::FinishRunningList()
{
    if (!IsListRunning())
        return true;
    // The list notices the cancel after its current reply-line read or write, each bounded by
    // the reply time-out, or at once inside a pause; its listener calls are delivered meanwhile.
    Driver.Cancel();
    // With a 2000 ms reply time-out the wait is 2 × 2000 + 1000 = 5000 ms. That covers one
    // timed-out read and one timed-out write, plus a second to spare.
    const std::chrono::milliseconds limit(2 * Driver.GetReplyTimeout() + 1000);
    // runUntil keeps dispatching until the list stops or the limit passes. If it returns false,
    // the list was still running at the limit, and the caller posts nothing.
    return Dispatcher().runUntil([this] { return !IsListRunning(); }, limit);
}

void coTellur::Announce(int total, bool totalFirst)
{
    ciProgress* listener = GetProgress();
    if (!listener)
        return;
    listener->SetText(LoadStrA(kInitializingText).c_str());
    // The start operations and SendRunTime set the total before Started. All other operations set
    // it after.
    if (totalFirst)
        listener->SetTotal(total);
    listener->Started();
    if (!totalFirst)
        listener->SetTotal(total);
}

void coTellur::Post(coSLDCmdList& list)
{
    ciProgress::ListToken token = 0;
    // A non-zero result from PostCommandList leaves Posted at 0, the same as after Begin.
    Posted = PostCommandList(&list, &token) == 0 ? token : 0;
}

void coTellur::PostStart(coSLDCmdList& list, bool possible)
{
    if (possible)
        return Post(list);
    // The failure an impossible request form gives, before anything reaches the logger.
    StartRefusal.Message = tellurtext::InvalidSetting().Message;
    // StartRefusedList holds only StartRefusal. Its Prepare throws the message when the list
    // starts.
    Post(StartRefusedList);
}

// ---------------------------------------------------------------------------------------------
// Operations

void coTellur::PrepareStart(int range, int interval, bool overwrite, std::time_t startTime)
{
    Busy.ReplyCount = 0;
    Busy.WaitWhileBusy = true;
    RunTime.Range = range;
    RunTime.Interval = interval;
    RunTime.Overwrite = overwrite;
    RunTime.SetMode = true;
    // STOP_NOW ends any running log, since every start list begins with StopCmd.
    StopCmd.Mode = 1;
    if (startTime == 0) {
        StartCmd.Mode = 1;
    } else {
        // Mode 3 builds a dated START from Time. AbsoluteTime is set, so Time is used as it
        // stands.
        StartCmd.Mode = 3;
        StartCmd.Time = startTime;
        StartCmd.AbsoluteTime = true;
    }
}

void coTellur::StartLogging(int range, int interval, bool overwrite, bool clearFirst, std::time_t startTime)
{
    if (!Begin())
        return;
    PrepareStart(range, interval, overwrite, startTime);
    coSLDCmdList& list = clearFirst ? StartClearList : StartList;
    // The total is one more than the list's command count, as in the other operations here.
    Announce(list.Count() + 1, true);
    PostStart(list, IsPossibleStart(startTime));
}

void coTellur::StartLoggingSetClock(int range, int interval, bool overwrite, bool clearFirst,
                                    std::time_t startTime, std::time_t clockTime, bool clockIsAbsolute)
{
    if (!Begin())
        return;
    PrepareStart(range, interval, overwrite, startTime);
    Clock.Time = clockTime;
    Clock.AbsoluteTime = clockIsAbsolute;
    Clock.SetMode = true;
    coSLDCmdList& list = clearFirst ? StartSetClockClearList : StartSetClockList;
    Announce(list.Count() + 1, true);
    // This is the time cmdRTC::BuildRequest computes, either absolute or an offset back from now.
    // Checking it here refuses the whole list before StopCmd reaches the logger.
    const std::time_t clock = clockIsAbsolute ? clockTime : Clock.Timing->Now() - clockTime;
    PostStart(list, IsPossibleStart(startTime) && LocalTime(clock).has_value());
}

void coTellur::StopLogging(bool now)
{
    if (!Begin())
        return;
    Busy.ReplyCount = 0;
    Busy.WaitWhileBusy = !now;
    // With now set, the request is STOP_NOW and Busy does not wait on a busy logger. Otherwise the
    // request is STOP, sent after waiting.
    StopCmd.Mode = now ? 1 : 0;
    Announce(StopList.Count() + 1);
    Post(StopList);
}

void coTellur::ClearMemory(bool all)
{
    if (!Begin())
        return;
    Busy.ReplyCount = 0;
    Busy.WaitWhileBusy = true;
    // All selects CLEAR_ALL over CLEAR_FIRST.
    ClearCmd.All = all;
    Announce(ClearMemoryList.Count() + 1);
    Post(ClearMemoryList);
}

void coTellur::SendRunTime()
{
    if (!Begin())
        return;
    Busy.ReplyCount = 0;
    Busy.WaitWhileBusy = true;
    RunTime.SetMode = true;
    Announce(SendRunTimeList.Count() + 1, true);
    Post(SendRunTimeList);
}

void coTellur::ReadLoggerInfo()
{
    if (!Begin())
        return;
    Busy.ReplyCount = 0;
    Busy.WaitWhileBusy = false;
    Announce(LoggerInfoList.Count() + 1);
    Post(LoggerInfoList);
}

void coTellur::PrepareLastReading()
{
    Read.ProbeRef1 = &ProbeGet.Probe1;
    Read.ProbeRef2 = &ProbeGet.Probe2;
    // Mode 3 is READ_LAST: one line, read against ProbeGet's probes, which the same lists read
    // before Read. A MarkTime of 0 makes Mark send a plain MARK query.
    Read.Mode = 3;
    Read.ExpectedCount = 1;
    Mark.ReplyCount = 0;
    Mark.MarkTime = 0;
}

void coTellur::ReadLoggerStatus(bool waitWhileBusy)
{
    if (!Begin())
        return;
    Busy.ReplyCount = 0;
    Busy.WaitWhileBusy = waitWhileBusy;
    Busy.WaitInState4 = false;
    // Both are set to query, so a status read does not send a run time or clock left in set mode
    // by an earlier start.
    RunTime.SetMode = false;
    Clock.SetMode = false;
    PrepareLastReading();
    Announce(LoggerStatusList.Count() + 1);
    Post(LoggerStatusList);
}

void coTellur::CheckLogger()
{
    if (!Begin())
        return;
    Busy.ReplyCount = 0;
    Busy.WaitWhileBusy = false;
    Busy.WaitInState4 = false;
    PrepareLastReading();
    Announce(CheckLoggerList.Count() + 1);
    Post(CheckLoggerList);
}

void coTellur::UploadMeasurements(int mode, int baudRate)
{
    if (!Begin())
        return;
    Busy.ReplyCount = 0;
    Busy.WaitWhileBusy = true;
    Busy.WaitInState4 = false;
    // cmdRead::BuildReadRequest maps this mode to a request and throws for a value outside 0 to 9.
    Read.Mode = static_cast<unsigned>(mode);
    // One upload's data sets at a time: those of an earlier upload that nobody took go now.
    Read.Data1.reset();
    Read.Data2.reset();
    // A data set is made only for a probe that the last ProbeGet reply marked as logged.
    if (ProbeGet.Probe1Logged)
        Read.Data1 = NewDataSet(ProbeGet.Probe1);
    if (ProbeGet.Probe2Logged)
        Read.Data2 = NewDataSet(ProbeGet.Probe2);
    UploadBaudrate.Rate = baudRate;
    UploadBaudrate.Pauses = true;
    // A negative ExpectedCount means the count is unknown. The logger's total count from the last
    // status read is used instead.
    Announce(Read.ExpectedCount >= 0 ? Read.ExpectedCount : Status.TotalCount);
    // Reading in a mode that moves the read mark into no data set would lose those readings.
    const bool refused = MovesReadMark(mode) && !ProbeGet.Probe1Logged && !ProbeGet.Probe2Logged;
    Post(refused ? UploadRefusedList : UploadList);
}

std::unique_ptr<coTellurACDFile> coTellur::NewDataSet(const rsProbe& probe) const
{
    auto data = std::make_unique<coTellurACDFile>();
    data->Logger = Version.Logger;
    data->Probe = probe;
    return data;
}

void coTellur::TakeUploadedData(std::unique_ptr<coTellurACDFile>& data1, std::unique_ptr<coTellurACDFile>& data2)
{
    data1.reset();
    data2.reset();
    // The read may still be filling them.
    if (IsListRunning())
        return;
    data1 = std::move(Read.Data1);
    data2 = std::move(Read.Data2);
}

void coTellur::StartMeasurementCheck(bool withSetup)
{
    if (!Begin())
        return;
    Busy.ReplyCount = 0;
    Busy.WaitWhileBusy = true;
    Busy.WaitInState4 = false;
    OkDelay.ReplyCount = 0;
    OkDelay.Delay = 2000;
    // Mode 2 is START_FAST, after which cmdStart pauses briefly. OkDelay then waits with a Delay
    // of 2000 before Busy and Read.
    StartCmd.Mode = 2;
    Read.Mode = 3;
    Read.ExpectedCount = 1;
    // The reading is taken with the set-up just sent, or with the one the logger holds.
    const cmdProbe& setup = withSetup ? ProbeSet : ProbeGet;
    Read.ProbeRef1 = &setup.Probe1;
    Read.ProbeRef2 = &setup.Probe2;
    coSLDCmdList& list = withSetup ? MeasurementCheckSetupList : MeasurementCheckList;
    Announce(list.Count() + 1);
    Post(list);
}

void coTellur::MeasureOnce()
{
    if (!Begin())
        return;
    Busy.ReplyCount = 0;
    Busy.WaitWhileBusy = true;
    // This is the only operation that sets WaitInState4.
    Busy.WaitInState4 = true;
    StartCmd.Mode = 1;
    StopCmd.Mode = 1;
    Announce(MeasureOnceList.Count() + 1);
    Post(MeasureOnceList);
}

void coTellur::SetReadMark()
{
    if (!Begin())
        return;
    Mark.ReplyCount = 0;
    // MarkTime is not reset here, so the request follows whatever value it last had; 0 sends a
    // plain MARK query.
    Mark.WaitWhileBusy = true;
    Announce(SetReadMarkList.Count() + 1);
    Post(SetReadMarkList);
}

void coTellur::ResetBaudRate()
{
    if (!Begin())
        return;
    // No Announce is made, so the baud-rate reset shows no progress.
    Post(ResetBaudRateList);
}

// ---------------------------------------------------------------------------------------------
// cmdFailure

int coTellur::cmdFailure::Prepare(coSerialLineDriver* driver, bool starting)
{
    // The base is prepared first. On the starting call the list then fails with Message before any
    // request goes out.
    cmdBase::Prepare(driver, starting);
    if (starting)
        throw cxCommandFailed(Message);
    return 0;
}

int coTellur::cmdFailure::BuildRequest(std::string& request, bool&)
{
    // An empty request with result 0 writes nothing.
    request.clear();
    return 0;
}

int coTellur::cmdFailure::ParseReply(std::string&, int, bool&)
{
    return 0;
}
