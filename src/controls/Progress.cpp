/*
 * Runs the progress dialog's waits. exec() marks a wait as running, and every way of ending it
 * (EndWait, SetModalResult, Cancel, the time-out) goes through done(), which moves the wait token
 * on so that reports for a finished wait are refused. Bar positions pass through helpers that keep
 * them inside each bar's range. While the dialog is shown, a tick source (a one-second QTimer
 * unless replaced) advances the time-out bar, and a full bar ends the wait with mrAbort through
 * TimedOut. Cancel passes the request to a worker's notification or ends the wait with mrCancel.
 */
#include "controls/Progress.h"

#include "ui_Progress.h"
#include "controls/ScreenFit.h"

#include <QHideEvent>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

class TTimerTicks : public ciTickSource {
public:
    TTimerTicks(int intervalMs, std::function<bool()> gate) : gate_(std::move(gate))
    {
        timer_.setInterval(intervalMs);
        // The connection belongs to timer_, a member, so it goes away with this object and the
        // lambda's this never outlives it.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // A timeout counts only after Start has given a callback, and only while the gate is
            // absent or says yes. A gated-out timeout is lost, not saved for later.
            if (onTick_ && (!gate_ || gate_()))
                onTick_();
        });
    }

    void Start(std::function<void()> onTick) override
    {
        onTick_ = std::move(onTick);
        // Calling Start on a running source replaces the callback and starts the interval again.
        timer_.start();
    }

    void Stop() override { timer_.stop(); }
    bool IsActive() const override { return timer_.isActive(); }

private:
    std::function<bool()> gate_;
    QTimer timer_;
    std::function<void()> onTick_;
};

// A bar's position stays within its range: a step past the maximum leaves it full.
void SetBarPosition(QProgressBar& bar, int position)
{
    // With range 0..10, 12 becomes 10 and -3 becomes 0. SetBarMax keeps the maximum at or above
    // the minimum, which clamp needs.
    bar.setValue(std::clamp(position, bar.minimum(), bar.maximum()));
}

int BarPosition(const QProgressBar& bar)
{
    // A bar that was never set reports one below its minimum.
    return std::max(bar.value(), bar.minimum());
}

void SetBarMax(QProgressBar& bar, int maximum)
{
    // The position is read before the range changes and then set again so it stays inside the new
    // range: at 7, a new maximum of 5 leaves it at 5. A maximum below the minimum is raised to the
    // minimum.
    const int position = BarPosition(bar);
    bar.setMaximum(std::max(maximum, bar.minimum()));
    SetBarPosition(bar, position);
}

} // namespace

std::unique_ptr<ciTickSource> MakeSecondTicks()
{
    return MakeTimerTicks(1000);
}

std::unique_ptr<ciTickSource> MakeTimerTicks(int intervalMs, std::function<bool()> gate)
{
    return std::make_unique<TTimerTicks>(intervalMs, std::move(gate));
}

TdlgProgress::TdlgProgress(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
    , ui_(std::make_unique<Ui::TdlgProgress>())
    , ticks_(MakeSecondTicks())
{
    ui_->setupUi(this);
    KeepOnScreen(*this);
    connect(ui_->btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

TdlgProgress::~TdlgProgress() = default;

void TdlgProgress::SetCaption(const QString& text)
{
    ui_->gboxProgress->setTitle(text);
}

QString TdlgProgress::Caption() const
{
    return ui_->gboxProgress->title();
}

void TdlgProgress::SetProgressMax(int steps)
{
    SetBarMax(*ui_->pbProgress, steps);
}

int TdlgProgress::GetProgressMax() const
{
    return ui_->pbProgress->maximum();
}

void TdlgProgress::SetProgressPosition(int position)
{
    SetBarPosition(*ui_->pbProgress, position);
}

int TdlgProgress::GetProgressPosition() const
{
    return BarPosition(*ui_->pbProgress);
}

void TdlgProgress::StepProgress()
{
    // At 10 of 10 the step is clamped back to 10, so the bar stays full.
    SetProgressPosition(GetProgressPosition() + 1);
}

int TdlgProgress::GetTimeoutMax() const
{
    return ui_->pbTimeout->maximum();
}

void TdlgProgress::SetTimeoutMax(int seconds)
{
    SetBarMax(*ui_->pbTimeout, seconds);
}

int TdlgProgress::GetTimeoutPosition() const
{
    return BarPosition(*ui_->pbTimeout);
}

void TdlgProgress::SetTimeoutPosition(int position)
{
    SetBarPosition(*ui_->pbTimeout, position);
}

void TdlgProgress::StartTimeout()
{
    // Reset before the ticks start, so the first tick counts from 0 rather than from the previous
    // wait.
    SetTimeoutPosition(0);
    ticks_->Start([this] { TimeoutTimer(); });
}

void TdlgProgress::StopTimeout()
{
    ticks_->Stop();
}

bool TdlgProgress::IsTimeoutRunning() const
{
    return ticks_->IsActive();
}

bool TdlgProgress::HasTimedOut() const
{
    // True also when the position was set to the maximum by hand, not only by ticks.
    return GetTimeoutPosition() >= GetTimeoutMax();
}

void TdlgProgress::EnableCancel(bool enable)
{
    ui_->btnCancel->setEnabled(enable);
}

bool TdlgProgress::IsCancelEnabled() const
{
    return ui_->btnCancel->isEnabled();
}

void TdlgProgress::SetCancelNotification(ciProgress::ciNotification* notification)
{
    cancelNotification_ = notification;
}

int TdlgProgress::exec()
{
    if (waiting_)
        return QDialog::exec(); // refused by the dialog: it is already waiting
    waiting_ = true;
    const int result = QDialog::exec();
    // Does nothing after done(), which already ended the wait; otherwise it ends it here.
    EndCurrentWait();
    return result;
}

void TdlgProgress::done(int result)
{
    // The token moves on before exec() returns: a wait with token 1 ends, CurrentWait becomes 2,
    // and a late EndWait(…, 1) returns false.
    EndCurrentWait();
    QDialog::done(result);
}

void TdlgProgress::EndCurrentWait()
{
    if (!waiting_)
        return;
    waiting_ = false;
    ++currentWait_;
}

bool TdlgProgress::EndWait(int result, WaitToken token)
{
    // A report for token 2 while wait 3 runs is refused, as is any report between waits.
    if (!waiting_ || token != currentWait_)
        return false;
    // 1 and 3 go through the virtual Completed and Failed, so a dialog built on this one sees
    // them.
    if (result == mrOk)
        Completed();
    else if (result == mrAbort)
        Failed();
    else
        SetModalResult(result);
    return true;
}

void TdlgProgress::SetModalResult(int result)
{
    // Reports that come after the wait has ended leave the dialog alone.
    if (waiting_ && result != mrNone)
        done(result);
}

void TdlgProgress::TimedOut()
{
    SetModalResult(mrAbort);
}

void TdlgProgress::Completed()
{
    SetModalResult(mrOk);
}

void TdlgProgress::Failed()
{
    SetModalResult(mrAbort);
}

void TdlgProgress::SetTickSource(std::unique_ptr<ciTickSource> ticks)
{
    // The new source starts only if the old one was running, with the same callback; the time-out
    // position is kept.
    const bool running = ticks_->IsActive();
    ticks_->Stop();
    ticks_ = ticks ? std::move(ticks) : MakeSecondTicks();
    if (running)
        ticks_->Start([this] { TimeoutTimer(); });
}

void TdlgProgress::FormShow()
{
    // Called only for show events the program causes. Window-system ones (restoring from
    // minimised) leave the count alone.
    StartTimeout();
}

void TdlgProgress::FormHide()
{
    StopTimeout();
}

QFrame* TdlgProgress::ProgressPanel() const
{
    return ui_->Panel1;
}

QPushButton* TdlgProgress::CancelButton() const
{
    return ui_->btnCancel;
}

QVBoxLayout* TdlgProgress::FormLayout() const
{
    return ui_->layoutForm;
}

void TdlgProgress::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TdlgProgress::hideEvent(QHideEvent* event)
{
    if (!event->spontaneous())
        FormHide();
    QDialog::hideEvent(event);
}

void TdlgProgress::reject()
{
    // Escape and the close box: Cancel, and only while Cancel can be pressed.
    if (ui_->btnCancel->isEnabled() && ui_->btnCancel->isVisibleTo(this))
        btnCancelClick();
}

void TdlgProgress::TimeoutTimer()
{
    // With maximum 100, the 100th tick after the last reset ends the wait with mrAbort. Later
    // ticks stop at the clamp, and their TimedOut does nothing once no wait runs.
    SetTimeoutPosition(GetTimeoutPosition() + 1);
    if (GetTimeoutPosition() >= GetTimeoutMax())
        TimedOut();
}

void TdlgProgress::btnCancelClick()
{
    // With a notification, Cancel only passes the request on, and the wait goes on until the
    // worker ends it.
    if (cancelNotification_) {
        cancelNotification_->Notify();
        return;
    }
    SetModalResult(mrCancel);
}
