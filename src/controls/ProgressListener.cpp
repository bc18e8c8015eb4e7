/*
 * Passes a worker's progress reports to the dialog that the referenced pointer holds at each call,
 * and does nothing while it holds none. Step, start, total, text and Cancel settings go straight
 * to the dialog's bars and button. A list's end is matched against the token of the one list
 * expected, and only that list's end closes the wait through SetModalResult.
 */
#include "controls/ProgressListener.h"

#include "comm/CommThread.h"
#include "controls/ModalResult.h"
#include "controls/Progress.h"
#include "platform/Cp1252.h"

int coProgress::PostList(coLineCommThread& worker, coSLDCmdList* list)
{
    ListToken token = 0;
    const int result = worker.PostCommandList(list, &token);
    // Only a successful post changes the expected list. After a failed one, the earlier list's end
    // still counts.
    if (result == 0)
        ExpectedList = token;
    return result;
}

void coProgress::End(int result)
{
    // SetModalResult ignores a dialog that is not waiting, so a list's end after the wait closed
    // changes nothing.
    if (Dialog)
        Dialog->SetModalResult(result);
}

void coProgress::Failed()
{
    End(mrAbort);
}

void coProgress::Cancelled()
{
    End(mrCancel);
}

void coProgress::Completed()
{
    End(mrOk);
}

void coProgress::ListCompleted(ListToken token)
{
    if (token == ExpectedList)
        Completed();
}

void coProgress::ListFailed(ListToken token)
{
    if (token == ExpectedList)
        Failed();
}

void coProgress::ListCancelled(ListToken token)
{
    if (token == ExpectedList)
        Cancelled();
}

void coProgress::Step()
{
    if (!Dialog)
        return;
    Dialog->StepProgress();
    // The time-out counts seconds since the last step, so each step starts it again from 0.
    Dialog->SetTimeoutPosition(0);
}

void coProgress::Started()
{
    if (!Dialog)
        return;
    Dialog->SetProgressPosition(0);
    Dialog->SetTimeoutPosition(0);
    // Each start enables Cancel again, undoing an earlier EnableCancel(false).
    Dialog->EnableCancel(true);
}

void coProgress::SetTotal(int steps)
{
    if (Dialog)
        Dialog->SetProgressMax(steps);
}

void coProgress::SetText(const char* text)
{
    if (Dialog)
        Dialog->SetCaption(FromCp1252(text ? text : ""));
}

void coProgress::EnableCancel(bool enable)
{
    if (Dialog)
        Dialog->EnableCancel(enable);
}

void coProgress::SetNotification(ciNotification* notification)
{
    if (Dialog)
        Dialog->SetCancelNotification(notification);
}
