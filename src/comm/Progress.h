// The two interfaces through which a worker talks to the user interface: the listener it notifies
// and the object the listener calls when the user presses Cancel.
#pragma once

#include <cstdint>

class ciProgress {
public:
    class ciNotification {
    public:
        virtual ~ciNotification() = default;
        // The user asked to cancel.
        virtual void Notify() = 0;
    };

    // Which posted command list an end belongs to (coLineCommThread::PostCommandList hands it
    // out; the first list of a worker gets 1).
    using ListToken = std::uint64_t;

    virtual ~ciProgress() = default;

    virtual void Failed() = 0;
    virtual void Cancelled() = 0;
    virtual void Completed() = 0;
    virtual void Step() = 0;
    virtual void Started() = 0;
    virtual void SetTotal(int steps) = 0;
    virtual void SetText(const char* text) = 0;
    virtual void EnableCancel(bool enable) = 0;
    virtual void SetNotification(ciNotification* notification) = 0;

    // The end of a posted command list: exactly one of these per list. A listener that keeps
    // the token of the list it waits for ignores the end of an older list; by default they
    // are the plain Completed, Failed and Cancelled.
    virtual void ListCompleted(ListToken) { Completed(); }
    virtual void ListFailed(ListToken) { Failed(); }
    virtual void ListCancelled(ListToken) { Cancelled(); }
};
