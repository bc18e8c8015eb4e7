// The listener every logger or Ostra connection reports to: it drives the progress dialog in which
// the user waits for an action on a device.
#pragma once

#include "comm/Progress.h"

class coLineCommThread;
class coSLDCmdList;
class TdlgProgress;

// Drives the dialog the given pointer holds at the time of each call, and nothing while it holds
// none. Every call comes on the user-interface thread (the worker hands its reports over and waits).
class coProgress : public ciProgress {
public:
    explicit coProgress(TdlgProgress*& dialog) : Dialog(dialog) {}

    // Posts list to the worker (coLineCommThread::PostCommandList, 0 or -101); from then on only
    // the end of that list ends the wait, so a late end of an earlier list never closes the
    // current one.
    int PostList(coLineCommThread& worker, coSLDCmdList* list);
    // The same for a list that was posted elsewhere (a connection object posts its own lists and
    // hands out their tokens): from now on only the end of the list with token ends the wait.
    void ExpectList(ListToken token) { ExpectedList = token; }

    void Failed() override;
    void Cancelled() override;
    void Completed() override;
    void Step() override;
    void Started() override;
    void SetTotal(int steps) override;
    void SetText(const char* text) override;
    void EnableCancel(bool enable) override;
    void SetNotification(ciNotification* notification) override;
    void ListCompleted(ListToken token) override;
    void ListFailed(ListToken token) override;
    void ListCancelled(ListToken token) override;

private:
    void End(int result);

    TdlgProgress*& Dialog;
    ListToken ExpectedList = 0;
};
