// The main window on its screen: whatever the screen's size and scale, all of the window, title bar
// included, is on it.
#include "controls/ScreenFit.h"

#include "MainFormTesting.h"

#include <QScreen>

#include <gtest/gtest.h>

namespace {

TEST(ScreenFit, TheWholeFrameLandsInTheFreeArea)
{
    const QMargins frame(4, 30, 4, 4);
    const struct {
        const char* name;
        QRect wanted;
        QRect available;
        QSize minimum;
        QRect placed;  // empty: only checked to lie in the area
    } cases[] = {
        {"fits: unchanged", {100, 100, 944, 641}, {0, 0, 1920, 1050}, {}, {100, 100, 944, 641}},
        // 1280 x 900 at scale factor 2; the system centred the larger window at a negative place.
        {"larger than a scaled screen", {-152, -120, 944, 641}, {0, 0, 640, 450}, {}, {4, 30, 632, 416}},
        {"reaching past the right and bottom", {1500, 900, 600, 400}, {0, 0, 1920, 1050}, {}, {1316, 646, 600, 400}},
        {"free area beside a panel", {0, 0, 800, 600}, {64, 0, 1216, 1024}, {}, {68, 30, 800, 600}},
        {"minimum larger than the screen: title bar stays on it", {-50, -50, 944, 641}, {0, 0, 640, 450},
         {700, 500}, {4, 30, 700, 500}},
    };
    for (const auto& c : cases) {
        const QRect placed = FitOnScreen(c.wanted, frame, c.available, c.minimum);
        EXPECT_EQ(placed, c.placed) << c.name;
        EXPECT_GE(placed.top() - frame.top(), c.available.top()) << c.name << ": title bar off screen";
        EXPECT_GE(placed.left() - frame.left(), c.available.left()) << c.name;
    }
}

TEST_F(MainFormTest, OpensWithinItsScreen)
{
    auto form = MakeForm();
    const QRect available = form->screen()->availableGeometry();
    // The form's own size is larger than the test screen.
    ASSERT_TRUE(form->width() > available.width() || form->height() > available.height());
    form->move(-200, -150);
    form->show();
    QApplication::processEvents();
    EXPECT_TRUE(available.contains(form->frameGeometry())) << "frame " << form->frameGeometry().x() << ","
                                                           << form->frameGeometry().y() << " "
                                                           << form->frameGeometry().width() << "x"
                                                           << form->frameGeometry().height();
}

} // namespace
