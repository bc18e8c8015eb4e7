// The schedule editor frame: the panels shown per kind, the companion times of the every-six-hours
// kind, selecting a kind from outside, typed weekdays, the monthly days and the change test.
#include "ostra/ScheduleEditor.h"

#include "Typing.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>

#include <functional>

namespace {

using Frame = TframeScheduleEditor;

// A frame set up as the settings dialog sets up its data frame: every kind, "Daily" selected.
struct FrameFixture : testing::Test {
    Frame frame;
    FrameFixture()
    {
        // Fills the combo with all five kinds; index 2 is "Daily" in the order the first test
        // checks.
        frame.SetKindList(frame.ScheduleTypes);
        frame.SelectIndex(2);
    }

    // The user picks the item with the given text.
    void Choose(const QString& text)
    {
        // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice,
        // so Choose emits it to reach the frame's handler as a click would.
        QComboBox* combo = frame.cboxScheduleType();
        const int index = combo->findText(text);
        // An ASSERT in a void helper only leaves Choose; the test itself goes on.
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
};

// A panel counts as shown only when it is neither hidden nor disabled. isHidden is used because
// the frame is never shown, so isVisible would be false for every child.
bool Shown(const QWidget* widget)
{
    return !widget->isHidden() && widget->isEnabled();
}

TEST_F(FrameFixture, KindListsCarryTheirKindObjectsInOrder)
{
    // The combo order and the kind numbers differ: index 1, "Every 6 Hour", is kind 4, and
    // "Monthly", last, is kind 1.
    const std::vector<std::pair<QString, int>> every{{"OFF", 0}, {"Every 6 Hour", 4}, {"Daily", 3}, {"Weekly", 2}, {"Monthly", 1}};
    ASSERT_EQ(frame.cboxScheduleType()->count(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(frame.cboxScheduleType()->itemText(i), every[i].first);
        frame.SelectIndex(i);
        EXPECT_EQ(frame.SelectedKind(), every[i].second) << i;
    }
    // The shorter list has four entries, and none of them points at KindEvery6h.
    ASSERT_EQ(frame.ScheduleTypesNo6h.size(), 4u);
    for (const auto& item : frame.ScheduleTypesNo6h)
        EXPECT_NE(item.Kind, &frame.KindEvery6h);
}

TEST_F(FrameFixture, EachKindShowsItsOwnPanel)
{
    struct Case {
        const char* item;
        bool daily, weekly, monthly, companions;
    };
    // Every six hours uses the daily panel plus three companion times. The cases run in order on
    // one frame, which is why the OFF row sees companions left visible by the row before.
    const Case cases[] = {
        {"Monthly", false, false, true, false},
        {"Weekly", false, true, false, false},
        {"Daily", true, false, false, false},
        {"Every 6 Hour", true, false, false, true},
        {"OFF", false, false, false, true},  // the companions keep what every-six-hours left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        Choose(c.item);
        EXPECT_EQ(Shown(frame.panelDaily()), c.daily);
        EXPECT_EQ(Shown(frame.panelWeekly()), c.weekly);
        EXPECT_EQ(Shown(frame.panelMonthly()), c.monthly);
        for (const QDateTimeEdit* companion : {frame.dtpDailyTime6(), frame.dtpDailyTime12(), frame.dtpDailyTime18()})
            EXPECT_EQ(!companion->isHidden(), c.companions);
    }
    // Leaving Daily both hides and disables its panel.
    EXPECT_TRUE(frame.panelDaily()->isHidden() && !frame.panelDaily()->isEnabled());
}

TEST_F(FrameFixture, OffKeepsTheDailyTimeForTheNextChoice)
{
    Frame::SetTimeOfDay(frame.dtpDailyTime(), QTime(7, 45));
    Choose("OFF");
    Choose("Daily");
    EXPECT_TRUE(Shown(frame.panelDaily()));
    // OFF hides the daily panel but does not reset its time, so choosing Daily again shows 07:45.
    EXPECT_EQ(frame.dtpDailyTime()->text(), "07:45");
}

TEST_F(FrameFixture, CompanionTimesFollowTheDailyTimePastMidnight)
{
    Choose("Every 6 Hour");
    Frame::SetTimeOfDay(frame.dtpDailyTime(), QTime(20, 30));
    // Each companion is the daily time plus 6, 12 and 18 hours, wrapped past midnight: 20:30 gives
    // 02:30, 08:30 and 14:30.
    EXPECT_EQ(frame.dtpDailyTime6()->text(), "02:30");
    EXPECT_EQ(frame.dtpDailyTime12()->text(), "08:30");
    EXPECT_EQ(frame.dtpDailyTime18()->text(), "14:30");
    // The companions are derived from the daily time, so the user cannot edit them.
    for (const QDateTimeEdit* companion : {frame.dtpDailyTime6(), frame.dtpDailyTime12(), frame.dtpDailyTime18()})
        EXPECT_FALSE(companion->isEnabled());
}

// Built without the fixture, on the list that has no every-six-hours kind.
TEST(ScheduleEditorFrame, KindMissingFromTheListSelectsNothing)
{
    Frame frame;
    frame.SetKindList(frame.ScheduleTypesNo6h);
    frame.SelectIndex(1);
    // A kind absent from the list clears the combo to -1, SelectedKind falls back to kindOff and
    // every panel hides.
    frame.SelectKind(frame.KindEvery6h);
    EXPECT_EQ(frame.cboxScheduleType()->currentIndex(), -1);
    EXPECT_EQ(frame.SelectedKind(), Frame::kindOff);
    EXPECT_TRUE(frame.panelDaily()->isHidden());
    EXPECT_TRUE(frame.panelWeekly()->isHidden());
    EXPECT_TRUE(frame.panelMonthly()->isHidden());

    // A kind that is in the list is still selected normally after that.
    frame.SelectKind(frame.KindMonthly);
    EXPECT_EQ(frame.cboxScheduleType()->currentText(), "Monthly");
    EXPECT_TRUE(Shown(frame.panelMonthly()));
}

TEST_F(FrameFixture, TypedWeekdayIsMatchedWithoutRegardToCase)
{
    struct Case {
        const char* typed;
        int weekday;
    };
    // Friday is chosen before each case.
    const Case cases[] = {{"monday", 1}, {"SATURDAY", 6}, {" sunday ", 0}, {"Funday", 5}, {"", 5}};
    Choose("Weekly");
    QComboBox* box = frame.cboxWeeklyDay();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        box->setCurrentIndex(5);
        box->lineEdit()->clear();
        TypeText(box->lineEdit(), c.typed);
        // The typed text has been matched to an item by the time CheckModified returns.
        frame.CheckModified();
        EXPECT_EQ(box->currentIndex(), c.weekday);
        // The edit shows the item's own text afterwards, so an unmatched entry does not stay in
        // the box.
        EXPECT_EQ(box->currentText(), box->itemText(c.weekday));
    }
}

TEST_F(FrameFixture, MonthlyDayReachesTheLastDaysOfAMonth)
{
    QDateTimeEdit* day = frame.dtpMonthlyDay();
    day->setDate(QDate(2008, 1, 28));
    // Three steps from the 28th reach the 31st, and a further step stays on 31 rather than moving
    // into the next month or back to 1.
    day->stepBy(3);
    EXPECT_EQ(day->date().day(), 31);
    EXPECT_EQ(day->text(), "31");
    day->stepBy(1);
    EXPECT_EQ(day->date().day(), 31);
}

TEST_F(FrameFixture, ChangeTestComparesEveryValueWhateverKindIsShown)
{
    struct Case {
        const char* name;
        std::function<void(FrameFixture&)> change;
        bool modified;
    };
    // The change test compares against the snapshot, not against a change flag. Values restored to
    // what they were count as unchanged, while a weekday changed on a panel that is hidden again
    // still counts.
    const Case cases[] = {
        {"nothing", [](FrameFixture&) {}, false},
        {"kind changed and changed back", [](FrameFixture& f) { f.Choose("Weekly"); f.Choose("Daily"); }, false},
        {"kind changed", [](FrameFixture& f) { f.Choose("Monthly"); }, true},
        {"weekday changed, then back on daily",
         [](FrameFixture& f) { f.Choose("Weekly"); f.frame.cboxWeeklyDay()->setCurrentIndex(4); f.Choose("Daily"); }, true},
        {"daily time", [](FrameFixture& f) { Frame::SetTimeOfDay(f.frame.dtpDailyTime(), QTime(1, 2)); }, true},
        {"weekly time", [](FrameFixture& f) { Frame::SetTimeOfDay(f.frame.dtpWeeklyTime(), QTime(1, 2)); }, true},
        {"monthly time", [](FrameFixture& f) { Frame::SetTimeOfDay(f.frame.dtpMonthlyTime(), QTime(1, 2)); }, true},
        {"monthly day", [](FrameFixture& f) { f.frame.dtpMonthlyDay()->stepBy(1); }, true},
        {"time changed and changed back",
         [](FrameFixture& f) {
             const QTime old = f.frame.dtpDailyTime()->time();
             Frame::SetTimeOfDay(f.frame.dtpDailyTime(), QTime(1, 2));
             Frame::SetTimeOfDay(f.frame.dtpDailyTime(), old);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one frame, so each starts again from Daily at 12:00 with a new snapshot;
        // otherwise an earlier case's change would carry over.
        Frame::SetTimeOfDay(frame.dtpDailyTime(), QTime(12, 0));
        Choose("Daily");
        frame.TakeSnapshot();
        EXPECT_FALSE(frame.Modified);
        c.change(*this);
        frame.CheckModified();
        EXPECT_EQ(frame.Modified, c.modified);
    }
}

TEST_F(FrameFixture, SnapshotRefreshesTheCompanionTimes)
{
    frame.dtpDailyTime6()->setTime(QTime(0, 0));
    Frame::SetTimeOfDay(frame.dtpDailyTime(), QTime(9, 15));
    // Made stale after the daily time changed; TakeSnapshot must recompute it as 09:15 plus six
    // hours, 15:15.
    frame.dtpDailyTime6()->setTime(QTime(0, 0));
    frame.TakeSnapshot();
    EXPECT_EQ(frame.dtpDailyTime6()->text(), "15:15");
    // The snapshot also records the shown kind, Daily, and the weekday the fixture leaves
    // selected, 1.
    EXPECT_EQ(frame.SavedKind, Frame::kindDaily);
    EXPECT_EQ(frame.SavedWeekday, 1);
}

} // namespace
