// Windows sized for the free area of their screen (the test screen: 800 x 800): a window keeps its
// own size where the screen has room, and one that is larger shrinks and scrolls its content.
#include "controls/ScreenFit.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A dialog of fixed size: content of the given size in a fitting scroll area, a button below it.
struct sDialog {
    explicit sDialog(QSize contentSize)
    {
        auto* layout = new QVBoxLayout(&dialog);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        auto* content = new QWidget;
        auto* inner = new QVBoxLayout(content);
        auto* filler = new QWidget;
        filler->setMinimumSize(contentSize);
        inner->addWidget(filler);
        layout->addWidget(content);
        layout->addWidget(new QPushButton(QStringLiteral("OK")));
        area = ScrollWhenShort(*content);
        KeepOnScreen(dialog);
    }
    QRect Available() const { return dialog.screen()->availableGeometry(); }

    QDialog dialog;
    TFittingScrollArea* area = nullptr;
};

TEST(ScreenFit, AWindowThatFitsKeepsItsSizeAndShowsNoScrollBar)
{
    sDialog shown(QSize(300, 200));
    shown.dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(shown.area->size(), shown.area->ContentSize());
    EXPECT_FALSE(shown.area->verticalScrollBar()->isVisible());
    EXPECT_FALSE(shown.area->horizontalScrollBar()->isVisible());
}

TEST(ScreenFit, ALargerWindowShrinksToTheScreenAndScrolls)
{
    const struct {
        const char* name;
        QSize content;
        bool vertical;
        bool horizontal;
    } cases[] = {
        {"too high", {300, 1200}, true, false},
        {"too wide", {1200, 300}, false, true},
        {"both", {1200, 1200}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sDialog shown(c.content);
        shown.dialog.show();
        QApplication::processEvents();
        EXPECT_TRUE(shown.Available().contains(shown.dialog.frameGeometry()));
        EXPECT_EQ(shown.area->verticalScrollBar()->isVisible(), c.vertical);
        EXPECT_EQ(shown.area->horizontalScrollBar()->isVisible(), c.horizontal);
        // The content is not squeezed: the scroll bars reach all of it.
        EXPECT_GE(shown.area->widget()->height(), c.content.height());
        EXPECT_GE(shown.area->widget()->width(), c.content.width());
        // The button below the area stays on the screen.
        const auto* button = shown.dialog.findChild<QPushButton*>();
        EXPECT_TRUE(shown.Available().contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())));
    }
}

TEST(ScreenFit, AResizableWindowTakesBackItsSizeWhenShownAgain)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QPushButton(QStringLiteral("OK")));
    KeepOnScreen(dialog);
    dialog.resize(700, 1500);
    dialog.show();
    QApplication::processEvents();
    const QRect available = dialog.screen()->availableGeometry();
    EXPECT_TRUE(available.contains(dialog.frameGeometry()));
    EXPECT_EQ(dialog.width(), 700);
    dialog.hide();
    // The user's own size, where it fits, is kept.
    dialog.resize(500, 400);
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.size(), QSize(500, 400));
}

} // namespace
