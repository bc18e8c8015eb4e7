// The drawn button's state machine: the looks each mouse and focus event draws, State and
// stateChanged for one-shot and toggle buttons under each release rule, and presses that must not
// count twice.
#include "controls/DUVButton.h"
#include "showing.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <memory>
#include <vector>

namespace {

using S = TGDEDrawButton::TDrawState;
using Looks = std::vector<int>;

// Records every look it draws.
class RecordingButton : public TGDEButton {
public:
    using TGDEButton::TGDEButton;
    // The looks in the order DrawButton receives them. Take() empties it between steps.
    Looks Drawn;

protected:
    void DrawButton(QPainter& canvas, const QRect& rect, TGDEDrawButton::TDrawState state) override
    {
        // The look is recorded first, and the normal drawing still runs afterwards.
        Drawn.push_back(state);
        TGDEButton::DrawButton(canvas, rect, state);
    }
};

class DrawnButton : public testing::Test {
protected:
    // Each test starts from a shown, unfocused button with an empty record and an empty list of
    // changes.
    void SetUp() override
    {
        form_.resize(200, 100);
        other_ = new QWidget(&form_);
        other_->setFocusPolicy(Qt::StrongFocus);
        other_->setGeometry(150, 0, 20, 20);
        button_ = new RecordingButton(&form_);
        button_->setGeometry(10, 10, 60, 30);
        // The test stops here if ShowExposed reports that the form was not shown and exposed.
        ASSERT_TRUE(ShowExposed(form_));
        // Moving the focus to the other widget leaves the button unfocused, so a press has to take
        // the focus and first draws the focused look, as the first test expects.
        other_->setFocus();
        // Connected after showing, so only later changes are listed. Each entry is State() read
        // inside the signal, that is, the state after the change.
        QObject::connect(button_, &TGDEButton::stateChanged, [this] { changes_.push_back(button_->State()); });
        // Looks drawn while the form was being shown are dropped.
        button_->Drawn.clear();
    }

    // `which` is the button that caused the event and `held` is the set of buttons down
    // afterwards: a press holds its button, while a move or a release holds none.
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton which = Qt::LeftButton, Qt::MouseButtons held = Qt::LeftButton)
    {
        QMouseEvent event(type, QPointF(at), QPointF(button_->mapToGlobal(at)), which, held, Qt::NoModifier);
        QApplication::sendEvent(button_, &event);
    }
    // The default point (30, 15) lies inside the button's 60 x 30 area.
    void Press(QPoint at = {30, 15}, Qt::MouseButton which = Qt::LeftButton) { Mouse(QEvent::MouseButtonPress, at, which, which); }
    void Move(QPoint at) { Mouse(QEvent::MouseMove, at, Qt::NoButton); }
    void Release(QPoint at = {30, 15}, Qt::MouseButton which = Qt::LeftButton) { Mouse(QEvent::MouseButtonRelease, at, which, Qt::NoButton); }
    // The enter point (5, 5) is inside the button.
    void Enter()
    {
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(button_->mapToGlobal(QPoint(5, 5))));
        QApplication::sendEvent(button_, &event);
    }
    void Leave()
    {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(button_, &event);
    }
    // The looks drawn since the last call.
    Looks Take() { return std::exchange(button_->Drawn, {}); }

    QWidget form_;
    QWidget* other_ = nullptr;
    RecordingButton* button_ = nullptr;
    std::vector<bool> changes_;
};

TEST_F(DrawnButton, OneShotClickShowsTheOnLookWhileHeldAndReportsFalseOnce)
{
    Press();
    EXPECT_TRUE(button_->hasFocus());
    EXPECT_TRUE(button_->State());
    // First the focus look that the press takes, then the held look, which is on while the mouse
    // is down inside.
    EXPECT_EQ(Take(), (Looks{S::dsFocusedOff, S::dsMouseDownInOn}));
    Release();
    EXPECT_FALSE(button_->State());
    EXPECT_EQ(Take(), (Looks{S::dsFocusedOff}));
    EXPECT_EQ(changes_, (std::vector<bool>{false}));
}

TEST_F(DrawnButton, ReleaseRules)
{
    struct sCase {
        TGDEButton::TButtonType Type;
        TGDEButton::TAcceptMouseUp Accept;
        bool ReleaseInside;
        bool FinalState;
        bool Reported;
    };
    // For example, a toggle button with amuInsideOnly that is released at (100, 15), outside the
    // 60-pixel width, ends off and reports nothing, while amuAlways turns it on and reports true.
    const sCase cases[] = {
        {TGDEButton::btToggle, TGDEButton::amuInsideOnly, true, true, true},
        {TGDEButton::btToggle, TGDEButton::amuInsideOnly, false, false, false},
        {TGDEButton::btToggle, TGDEButton::amuInsideControl, false, false, false},
        {TGDEButton::btToggle, TGDEButton::amuAlways, false, true, true},
        {TGDEButton::btOneShot, TGDEButton::amuAlways, false, false, true},
        {TGDEButton::btOneShot, TGDEButton::amuInsideOnly, true, false, true},
        {TGDEButton::btOneShot, TGDEButton::amuInsideOnly, false, false, false},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.Type << " accept " << c.Accept << " inside " << c.ReleaseInside);
        // The state is reset before the list of changes is cleared, so any signal sent by the
        // reset is not counted.
        button_->SetState(false);
        button_->SetButtonType(c.Type);
        button_->SetAcceptMouseUp(c.Accept);
        changes_.clear();
        const QPoint at = c.ReleaseInside ? QPoint(30, 15) : QPoint(100, 15);
        Press();
        // The move comes before the release so the button already sees the pointer at the release
        // point.
        Move(at);
        Release(at);
        EXPECT_EQ(button_->State(), c.FinalState);
        EXPECT_EQ(changes_, c.Reported ? std::vector<bool>{c.FinalState} : std::vector<bool>{});
        // After the release: the focused look (the button took the focus on the press).
        ASSERT_FALSE(button_->Drawn.empty());
        // An on look is its off look plus OnOffset. For example, a final state of true expects
        // dsFocusedOff + OnOffset.
        EXPECT_EQ(button_->Drawn.back(), S::dsFocusedOff + (c.FinalState ? TGDEDrawButton::OnOffset : 0));
        Take();
    }
}

TEST_F(DrawnButton, LeavingAndReenteringWhileHeldDrawsEachLookOnce)
{
    button_->SetButtonType(TGDEButton::btToggle);
    Press();
    Take();
    // Two moves outside, then four inside, yet only two looks are expected: one per crossing, not
    // one per move.
    Move({100, 15});
    Move({120, 15});
    Move({0, 15});    // the first column counts as outside
    Move({30, 15});
    Move({40, 20});
    Move({59, 29});   // the last column and row are inside
    EXPECT_EQ(Take(), (Looks{S::dsMouseDownOutOn, S::dsMouseDownInOn}));
    Release();
}

TEST_F(DrawnButton, HoverDrawsMouseOverOnlyWhenNotFocused)
{
    Enter();
    Leave();
    // While unfocused, entering draws the mouse-over look and leaving draws the normal look.
    EXPECT_EQ(Take(), (Looks{S::dsMouseOverOff, S::dsNormalOff}));
    button_->setFocus();
    Take();
    Enter();
    Leave();
    EXPECT_EQ(Take(), Looks{});
    other_->setFocus();
    // Losing the focus redraws the normal look.
    EXPECT_EQ(Take(), (Looks{S::dsNormalOff}));
}

TEST_F(DrawnButton, ASecondMouseButtonDuringAPressIsIgnored)
{
    Press({30, 15}, Qt::LeftButton);
    // The right button, pressed and released in the middle of a left press, is ignored.
    Press({30, 15}, Qt::RightButton);
    Release({30, 15}, Qt::RightButton);
    EXPECT_TRUE(button_->State()) << "the press is still held";
    EXPECT_TRUE(changes_.empty());
    Release({30, 15}, Qt::LeftButton);
    // The second left release finds no press, so exactly one false is reported.
    Release({30, 15}, Qt::LeftButton);
    EXPECT_EQ(changes_, (std::vector<bool>{false}));

    // A release without a press changes nothing.
    Release();
    EXPECT_EQ(changes_.size(), 1u);
}

TEST_F(DrawnButton, DisablingOrHidingDuringAPressUndoesIt)
{
    button_->SetButtonType(TGDEButton::btToggle);
    Press();
    // Disabling undoes the held press. The later release therefore reports nothing, and neither
    // does the hidden-and-shown case below.
    button_->setEnabled(false);
    EXPECT_FALSE(button_->State());
    button_->setEnabled(true);
    Release();
    EXPECT_TRUE(changes_.empty());

    Press();
    button_->hide();
    EXPECT_FALSE(button_->State());
    button_->show();
    Release();
    EXPECT_TRUE(changes_.empty());
}

TEST_F(DrawnButton, OrdinaryPaintsDrawDisabledNormalOrFocusedWithState)
{
    button_->repaint();
    EXPECT_EQ(Take(), (Looks{S::dsNormalOff}));
    button_->SetState(true);
    button_->setFocus();
    Take();
    button_->repaint();
    EXPECT_EQ(Take(), (Looks{S::dsFocusedOn}));
    button_->setEnabled(false);
    button_->repaint();
    // Only the last look is checked, whatever disabling drew before the repaint.
    EXPECT_EQ(Take().back(), S::dsDisabledOn);
}

TEST(DrawnButtonPainter, NoneOrADestroyedPainterMeansTheOwnOne)
{
    TGDEButton button;
    TGDEDrawButton* own = button.Button();
    ASSERT_NE(own, nullptr);
    auto painter = std::make_unique<TGDEDrawButton>();
    // An outside painter replaces the button's own one until that painter is destroyed or nullptr
    // is set.
    button.SetButton(painter.get());
    EXPECT_EQ(button.Button(), painter.get());
    painter.reset();
    EXPECT_EQ(button.Button(), own);
    button.resize(40, 20);
    button.SetCaption(QStringLiteral("www"));
    // Painting still works after the outside painter is gone.
    EXPECT_FALSE(button.grab().isNull());
    button.SetButton(nullptr);
    EXPECT_EQ(button.Button(), own);
}

} // namespace
