// The progress dialog: waits that end by their time-out, by Cancel (with and without a worker's
// notification), by Escape and the close box, and by a worker's end that names its wait's token.
#include "controls/Progress.h"

#include "support/ManualTicks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

// Counts how often the dialog passes a Cancel request on; the tests compare Count with the 0 or 1
// calls they expect.
class CountingNotification : public ciProgress::ciNotification {
public:
    void Notify() override { ++Count; }
    int Count = 0;
};

// Outcome of one Run: the value exec returned, and whether Run itself had to end a wait that act
// left running.
struct sWait {
    int Result = -1;
    bool StayedOpen = false; // act left the wait running; it was then ended with 99
};

class ProgressDialog : public testing::Test {
protected:
    // The dialog gets a ManualTicks source and the fixture keeps a raw pointer to it, so the
    // time-out advances only when a test calls Tick; ticks_ is usable only while the dialog keeps
    // that source.
    ProgressDialog()
    {
        auto ticks = std::make_unique<ManualTicks>();
        ticks_ = ticks.get();
        dialog_.SetTickSource(std::move(ticks));
    }

    // Runs one wait and lets act drive it from inside its modal loop.
    sWait Run(const std::function<void()>& act)
    {
        sWait wait;
        // A zero-delay timer fires only once exec has entered its modal loop, so act runs while
        // the wait is live; ending a wait that act left running with 99 keeps the test from
        // hanging.
        QTimer::singleShot(0, &dialog_, [&] {
            ASSERT_TRUE(dialog_.IsWaiting());
            act();
            if (dialog_.IsWaiting()) {
                wait.StayedOpen = true;
                dialog_.SetModalResult(99);
            }
        });
        // exec blocks until the wait ends, and the lambda's reference to wait is used only while
        // Run is still inside exec.
        wait.Result = dialog_.exec();
        return wait;
    }

    void PressEscape()
    {
        // Escape goes to the focused child when there is one, as a real key press would, and
        // otherwise to the dialog itself.
        QWidget* target = dialog_.focusWidget() ? dialog_.focusWidget() : &dialog_;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    }

    // Finds the button by its object name; the result is null if no such child exists, which
    // FormAsDesigned checks before using it.
    QPushButton* Cancel() { return dialog_.findChild<QPushButton*>(QStringLiteral("btnCancel")); }

    TdlgProgress dialog_;
    ManualTicks* ticks_ = nullptr;
};

// Geometry is checked inside Run, while the dialog is shown, and Completed then ends that wait.
TEST_F(ProgressDialog, FormAsDesigned)
{
    EXPECT_EQ(dialog_.windowTitle(), QStringLiteral("Please wait..."));
    EXPECT_EQ(dialog_.windowFlags() & Qt::WindowCloseButtonHint, Qt::WindowFlags());
    EXPECT_TRUE(dialog_.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(dialog_.Caption().isEmpty());
    EXPECT_EQ(dialog_.GetProgressMax(), 100);
    EXPECT_EQ(dialog_.GetTimeoutMax(), 100);
    EXPECT_EQ(dialog_.CancelNotification(), nullptr);
    ASSERT_NE(Cancel(), nullptr);
    EXPECT_EQ(Cancel()->text(), QStringLiteral("Cancel"));
    Run([&] {
        EXPECT_EQ(dialog_.size(), QSize(359, 65));
        EXPECT_EQ(dialog_.findChild<QProgressBar*>(QStringLiteral("pbProgress"))->geometry(), QRect(8, 14, 250, 10));
        EXPECT_EQ(dialog_.findChild<QProgressBar*>(QStringLiteral("pbTimeout"))->geometry(), QRect(8, 26, 250, 10));
        EXPECT_EQ(Cancel()->geometry(), QRect(264, 13, 61, 24));
        dialog_.Completed();
    });
}

// With a time-out length of 20, 19 ticks leave the wait open and the 20th ends it with mrAbort and
// stops the time-out.
TEST_F(ProgressDialog, EndsWithThreeAtTheTickThatFillsTheTimeoutBar)
{
    dialog_.SetTimeoutMax(20);
    const sWait wait = Run([&] {
        EXPECT_TRUE(dialog_.IsTimeoutRunning());
        ticks_->Tick(19);
        EXPECT_TRUE(dialog_.IsWaiting());
        EXPECT_FALSE(dialog_.HasTimedOut());
        ticks_->Tick();
    });
    EXPECT_FALSE(wait.StayedOpen);
    EXPECT_EQ(wait.Result, mrAbort);
    EXPECT_TRUE(dialog_.HasTimedOut());
    EXPECT_FALSE(dialog_.IsTimeoutRunning());
    EXPECT_EQ(dialog_.GetTimeoutMax(), 20) << "the length carries over to the next wait";
}

// Each step spends 4 ticks and then sets the time-out back to 0, so the 5-tick time-out never
// fills; 50 steps leave the progress bar at 50.
TEST_F(ProgressDialog, StepsKeepTheWaitOpenAndTheNextShowingCountsFromZero)
{
    dialog_.SetTimeoutMax(5);
    const sWait stepped = Run([&] {
        for (int step = 0; step < 50; ++step) {
            ticks_->Tick(4);
            dialog_.StepProgress();
            dialog_.SetTimeoutPosition(0);
        }
        EXPECT_TRUE(dialog_.IsWaiting());
        dialog_.Failed();
    });
    EXPECT_EQ(stepped.Result, mrAbort);
    EXPECT_FALSE(dialog_.HasTimedOut()) << "a failure is no time-out";
    EXPECT_EQ(dialog_.GetProgressPosition(), 50);

    // A showing without steps times out after its 5 ticks.
    EXPECT_EQ(Run([&] { ticks_->Tick(5); }).Result, mrAbort);
    EXPECT_TRUE(dialog_.HasTimedOut());

    // The time-out position starts again at 0 in this wait, so 4 ticks do not end it.
    const sWait again = Run([&] {
        EXPECT_EQ(dialog_.GetTimeoutPosition(), 0);
        ticks_->Tick(4);
        EXPECT_TRUE(dialog_.IsWaiting());
        dialog_.Completed();
    });
    EXPECT_EQ(again.Result, mrOk);
}

// Three phases: without a notification Cancel ends the wait at once; with one, Cancel calls Notify
// once and the wait runs on; after clearing it, Cancel ends the wait directly again and Count
// stays at 1.
TEST_F(ProgressDialog, CancelWithoutNotificationEndsAtOnceWithOneItPassesOnTheRequest)
{
    EXPECT_EQ(Run([&] { Cancel()->click(); }).Result, mrCancel);

    CountingNotification notification;
    dialog_.SetCancelNotification(&notification);
    const sWait notified = Run([&] {
        Cancel()->click();
        EXPECT_EQ(notification.Count, 1);
        EXPECT_TRUE(dialog_.IsWaiting()) << "the worker ends the wait";
        // Ends the wait with the current token, as the worker would after its Notify.
        dialog_.EndWait(mrCancel, dialog_.CurrentWait());
    });
    EXPECT_FALSE(notified.StayedOpen);
    EXPECT_EQ(notified.Result, mrCancel);

    dialog_.SetCancelNotification(nullptr);
    EXPECT_EQ(Run([&] { Cancel()->click(); }).Result, mrCancel);
    EXPECT_EQ(notification.Count, 1);
}

// In every row Escape and the close box give the same outcome; only an enabled Cancel without a
// notification ends the wait, and an enabled one with a notification calls Notify once while the
// wait stays open.
TEST_F(ProgressDialog, EscapeAndCloseBoxActAsCancelOnlyWhileCancelIsEnabled)
{
    enum class eWay { Escape, CloseBox };
    struct sCase {
        eWay Way;
        bool Enabled;
        bool WithNotification;
        int Result;   // 99: the wait stayed open
        int Notified;
    };
    const sCase cases[] = {
        {eWay::Escape, true, false, mrCancel, 0},   {eWay::CloseBox, true, false, mrCancel, 0},
        {eWay::Escape, true, true, 99, 1},          {eWay::CloseBox, true, true, 99, 1},
        {eWay::Escape, false, false, 99, 0},        {eWay::CloseBox, false, false, 99, 0},
        {eWay::Escape, false, true, 99, 0},         {eWay::CloseBox, false, true, 99, 0},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.Way == eWay::Escape ? "Escape" : "close box") << " enabled "
                                        << c.Enabled << " notification " << c.WithNotification);
        CountingNotification notification;
        dialog_.SetCancelNotification(c.WithNotification ? &notification : nullptr);
        dialog_.EnableCancel(c.Enabled);
        const sWait wait = Run([&] {
            if (c.Way == eWay::Escape)
                PressEscape();
            else
                dialog_.close();
        });
        EXPECT_EQ(wait.Result, c.Result);
        EXPECT_EQ(notification.Count, c.Notified);
    }
    // The last case's notification is already destroyed; this clears the dialog's pointer to it.
    dialog_.SetCancelNotification(nullptr);
}

// EndWait returns false when no wait runs, for a token of an earlier wait and for a wait already
// ended, and true only when it ends the running wait; each new wait gets a new token.
TEST_F(ProgressDialog, AnEndForAnEarlierWaitNeverEndsTheCurrentOne)
{
    const TdlgProgress::WaitToken first = dialog_.CurrentWait();
    EXPECT_FALSE(dialog_.EndWait(mrOk, first)) << "no wait runs yet";
    EXPECT_EQ(Run([&] { EXPECT_EQ(dialog_.CurrentWait(), first); ticks_->Tick(100); }).Result, mrAbort);

    const TdlgProgress::WaitToken second = dialog_.CurrentWait();
    EXPECT_NE(second, first);
    const sWait wait = Run([&] {
        EXPECT_FALSE(dialog_.EndWait(mrOk, first));
        EXPECT_FALSE(dialog_.EndWait(mrAbort, first));
        EXPECT_TRUE(dialog_.IsWaiting());
        EXPECT_TRUE(dialog_.EndWait(mrOk, second));
    });
    EXPECT_FALSE(wait.StayedOpen);
    EXPECT_EQ(wait.Result, mrOk);
    EXPECT_FALSE(dialog_.EndWait(mrAbort, second)) << "a second end of the same wait";
}

// StepProgress stops at the maximum: 5 steps with a maximum of 3 leave 3.
TEST_F(ProgressDialog, BarsStayWithinTheirRanges)
{
    dialog_.SetProgressMax(3);
    dialog_.SetProgressPosition(0);
    for (int i = 0; i < 5; ++i)
        dialog_.StepProgress();
    EXPECT_EQ(dialog_.GetProgressPosition(), 3);

    dialog_.SetTimeoutMax(20);
    dialog_.SetTimeoutPosition(15);
    // Lowering the maximum below the position clamps it (15 becomes 10), and a full bar counts as
    // timed out.
    dialog_.SetTimeoutMax(10);
    EXPECT_EQ(dialog_.GetTimeoutPosition(), 10);
    EXPECT_TRUE(dialog_.HasTimedOut());
}

// A dialog built on this one that stays open when its time-out runs full and counts its ends.
class StayingDialog : public TdlgProgress {
public:
    // These overrides replace the base reactions, so a full time-out and an end with mrOk only
    // count and the wait stays open.
    void TimedOut() override { ++TimedOutCount; }
    void Completed() override { ++CompletedCount; }
    int TimedOutCount = 0;
    int CompletedCount = 0;
};

// 2 ticks fill the 2-tick time-out and EndWait with mrOk returns true, yet the wait stays open
// after both; only the mrCancel end finishes exec.
TEST(ProgressDialogBase, DerivedDialogsReplaceTheResultOperations)
{
    StayingDialog dialog;
    auto ticks = std::make_unique<ManualTicks>();
    ManualTicks* manual = ticks.get();
    dialog.SetTickSource(std::move(ticks));
    dialog.SetTimeoutMax(2);
    QTimer::singleShot(0, &dialog, [&] {
        manual->Tick(2);
        EXPECT_EQ(dialog.TimedOutCount, 1);
        EXPECT_TRUE(dialog.EndWait(mrOk, dialog.CurrentWait()));
        EXPECT_EQ(dialog.CompletedCount, 1);
        EXPECT_TRUE(dialog.IsWaiting());
        dialog.EndWait(mrCancel, dialog.CurrentWait());
    });
    EXPECT_EQ(dialog.exec(), mrCancel);
}

} // namespace
