// The modal "Please wait..." dialog in which the user-interface thread waits for every action on a
// device. The caller prepares it (step text, bar ranges, time-out length), hands work to a worker
// and runs exec(); the wait ends with 1 done, 2 cancelled or 3 failed or timed out.
//
// The progress bar counts the steps of the running command list; the time-out bar counts the
// seconds since the last step and ends the wait with 3 when it runs full. Cancel ends the wait with
// 2 at once, or, while a worker has left a cancel notification, passes the request on and lets the
// worker end the wait. Escape and the close box act as Cancel, and only while Cancel is enabled.
//
// Each exec() is one wait with a token of its own. Whoever ends a wait from a worker's report names
// the token it was given for that wait (CurrentWait() before exec()), so that a late report for an
// earlier wait never ends the current one.
#pragma once

#include "comm/Progress.h"
#include "controls/ModalResult.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QFrame;
class QGroupBox;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace Ui {
class TdlgProgress;
}

// The source of the time-out's ticks: one tick a second while started. Tests put a source of their
// own in its place and tick by hand.
class ciTickSource {
public:
    virtual ~ciTickSource() = default;
    virtual void Start(std::function<void()> onTick) = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;
};

// Ticks once a second from a timer on the user-interface thread.
std::unique_ptr<ciTickSource> MakeSecondTicks();
// Ticks every intervalMs milliseconds from a timer on the user-interface thread; while gate is
// given and returns false, the timer's events are no ticks.
std::unique_ptr<ciTickSource> MakeTimerTicks(int intervalMs, std::function<bool()> gate = {});

class TdlgProgress : public QDialog {
    Q_OBJECT

public:
    using WaitToken = std::uint64_t;

    explicit TdlgProgress(QWidget* parent = nullptr);
    ~TdlgProgress() override;

    // The step text: the caption of the progress group box.
    void SetCaption(const QString& text);
    QString Caption() const;

    void SetProgressMax(int steps);
    int GetProgressMax() const;
    void SetProgressPosition(int position);
    int GetProgressPosition() const;
    // One step on; the bar stays full once it is full.
    void StepProgress();

    // The time-out length in seconds without progress. It carries over from one wait to the next
    // (100 after construction).
    int GetTimeoutMax() const;
    void SetTimeoutMax(int seconds);
    int GetTimeoutPosition() const;
    // 0 starts the count again (what a worker does after each finished step).
    void SetTimeoutPosition(int position);
    // The time-out bar to 0 and the ticks on; StopTimeout turns them off.
    void StartTimeout();
    void StopTimeout();
    bool IsTimeoutRunning() const;
    // After a wait that did not end with 1: true when it ended because the time-out bar ran full.
    bool HasTimedOut() const;

    void EnableCancel(bool enable);
    bool IsCancelEnabled() const;

    // The worker's cancel notification, borrowed and never freed; none makes Cancel end the wait
    // with 2 at once.
    void SetCancelNotification(ciProgress::ciNotification* notification);
    ciProgress::ciNotification* CancelNotification() const { return cancelNotification_; }

    // Runs one wait and returns its result: 1 (mrOk) done, 2 (mrCancel) cancelled, 3 (mrAbort)
    // failed or timed out.
    int exec() override;
    bool IsWaiting() const { return waiting_; }
    // The token of the wait that runs now or, between waits, of the next one to run.
    WaitToken CurrentWait() const { return currentWait_; }
    // Ends the wait named by token with result (1 through Completed, 3 through Failed, any other
    // result directly). Returns false and does nothing when token names no running wait.
    bool EndWait(int result, WaitToken token);
    // Ends the running wait with result; nothing when no wait runs.
    void SetModalResult(int result);
    void done(int result) override;
    // Escape and the close box: Cancel, and only while Cancel is enabled and shown.
    void reject() override;

    // The three ways a wait ends from outside or by its time-out; a dialog built on this one may
    // replace them (each ends the running wait here: 3, 1, 3).
    virtual void TimedOut();
    virtual void Completed();
    virtual void Failed();

    // Replaces the source of the one-second ticks (stopped first; none puts the timer back).
    void SetTickSource(std::unique_ptr<ciTickSource> ticks);

protected:
    // Shown: the time-out count from 0 and the ticks on. Hidden: the ticks off.
    virtual void FormShow();
    virtual void FormHide();

    // For dialogs built on this one: the panel that holds the bars and Cancel, the Cancel button,
    // and the form's layout, into which they may add their own content.
    QFrame* ProgressPanel() const;
    QPushButton* CancelButton() const;
    QVBoxLayout* FormLayout() const;

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void EndCurrentWait();
    void TimeoutTimer();
    void btnCancelClick();

    std::unique_ptr<Ui::TdlgProgress> ui_;
    std::unique_ptr<ciTickSource> ticks_;
    ciProgress::ciNotification* cancelNotification_ = nullptr;
    WaitToken currentWait_ = 1;
    bool waiting_ = false;
};
