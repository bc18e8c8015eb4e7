// The one way the logger dialogs act on the connected logger: run one operation of the connection
// object and wait in the progress dialog until its list has ended.
//
// The control panel and the measurement check describe what they want as an sLoggerOperation and
// hand it to a ciLoggerRunner. The program's runner (coProgressRunner) calls the connection's
// operation, which posts its command list, and waits in the progress dialog; widget tests put a
// runner of their own in its place that answers with scripted results.
#pragma once

#include <QString>

#include <ctime>

class coProgress;
class coTellur;
class TdlgProgress;

enum class eLoggerOperation {
    ReadLoggerStatus,      // Flag: wait while the logger is busy
    ReadLoggerInfo,
    CheckLogger,
    StartLogging,          // Range, Interval, Overwrite, ClearFirst, StartTime
    StartLoggingSetClock,  // as StartLogging, and ClockTime, ClockIsAbsolute
    StopLogging,           // Flag: at once, without waiting for an idle logger
    ClearMemory,           // Flag: every measurement, not only the first
    SendRunTime,
    SetReadMark,
    StartMeasurementCheck, // Flag: clear the memory and send ProbeSet first
};

// One operation of the connection object with its arguments.
struct sLoggerOperation {
    eLoggerOperation Operation = eLoggerOperation::CheckLogger;
    bool Flag = false;
    int Range = 0;
    int Interval = 0;
    bool Overwrite = false;
    bool ClearFirst = false;
    std::time_t StartTime = 0;
    std::time_t ClockTime = 0;
    bool ClockIsAbsolute = false;
};

// Calls the operation on session; it posts the operation's list and returns at once.
void PostLoggerOperation(coTellur& session, const sLoggerOperation& operation);

// The wait results, as the progress dialog gives them.
enum eLoggerResult { lrDone = 1, lrCancelled = 2, lrFailed = 3 };

class ciLoggerRunner {
public:
    virtual ~ciLoggerRunner() = default;
    // Runs operation on session and waits for the end of its list: lrDone, lrCancelled or
    // lrFailed (failed or timed out).
    virtual int Run(coTellur& session, const sLoggerOperation& operation) = 0;
    // After a run that did not end with lrDone: true when the wait gave up by its time-out.
    virtual bool TimedOut() const = 0;
    // After a failed run: the failure text of the list.
    virtual QString ErrorText(coTellur& session) const = 0;
};

// The program's runner: posts the operation and waits in dialog. listener, the one the connection
// reports to, is told the posted list's token first, so that only that list's end ends the wait.
class coProgressRunner : public ciLoggerRunner {
public:
    coProgressRunner(TdlgProgress& dialog, coProgress& listener);

    int Run(coTellur& session, const sLoggerOperation& operation) override;
    bool TimedOut() const override { return timedOut_; }
    QString ErrorText(coTellur& session) const override;

private:
    TdlgProgress& dialog_;
    coProgress& listener_;
    bool timedOut_ = false;
};
