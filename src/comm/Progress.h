// The two interfaces through which a worker talks to the user interface: the listener it notifies
// and the object the listener calls when the user presses Cancel.
#pragma once

class ciProgress {
public:
    class ciNotification {
    public:
        virtual ~ciNotification() = default;
        // The user asked to cancel.
        virtual void Notify() = 0;
    };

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
};
