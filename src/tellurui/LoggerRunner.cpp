/*
 * Turns each sLoggerOperation into the matching call on the connection object, and runs one such
 * operation for the program. Run posts it, hands the posted list's token to the listener and waits
 * in the progress dialog. The time-out flag is cleared at the start of every Run and set only
 * after a wait that did not end in lrDone.
 */
#include "tellurui/LoggerRunner.h"

#include "controls/Progress.h"
#include "controls/ProgressListener.h"
#include "platform/Cp1252.h"
#include "tellur/Tellur.h"

void PostLoggerOperation(coTellur& session, const sLoggerOperation& op)
{
    // Each case returns straight after its call, so exactly one operation is posted per call.
    switch (op.Operation) {
    case eLoggerOperation::ReadLoggerStatus:
        session.ReadLoggerStatus(op.Flag);
        return;
    case eLoggerOperation::ReadLoggerInfo:
        session.ReadLoggerInfo();
        return;
    case eLoggerOperation::CheckLogger:
        session.CheckLogger();
        return;
    case eLoggerOperation::StartLogging:
        session.StartLogging(op.Range, op.Interval, op.Overwrite, op.ClearFirst, op.StartTime);
        return;
    case eLoggerOperation::StartLoggingSetClock:
        session.StartLoggingSetClock(op.Range, op.Interval, op.Overwrite, op.ClearFirst, op.StartTime, op.ClockTime,
                                     op.ClockIsAbsolute);
        return;
    case eLoggerOperation::StopLogging:
        session.StopLogging(op.Flag);
        return;
    case eLoggerOperation::ClearMemory:
        session.ClearMemory(op.Flag);
        return;
    case eLoggerOperation::SendRunTime:
        session.SendRunTime();
        return;
    case eLoggerOperation::SetReadMark:
        session.SetReadMark();
        return;
    case eLoggerOperation::StartMeasurementCheck:
        session.StartMeasurementCheck(op.Flag);
        return;
    }
}

coProgressRunner::coProgressRunner(TdlgProgress& dialog, coProgress& listener)
    : dialog_(dialog)
    , listener_(listener)
{
}

int coProgressRunner::Run(coTellur& session, const sLoggerOperation& operation)
{
    timedOut_ = false;
    PostLoggerOperation(session, operation);
    const ciProgress::ListToken token = session.PostedList();
    // Nothing was posted: the worker has ended, or the list before would not end.
    if (token == 0)
        return lrFailed;
    // The token must reach the listener before exec starts the dialog's event loop.
    listener_.ExpectList(token);
    const int result = dialog_.exec();
    // A cancelled or failed wait counts as timed out only when the dialog reports that its time
    // ran out; a done run never does.
    timedOut_ = result != lrDone && dialog_.HasTimedOut();
    return result;
}

QString coProgressRunner::ErrorText(coTellur& session) const
{
    // The driver's error text is in Windows-1252 and is converted for display.
    return FromCp1252(session.Driver.ErrorText());
}
