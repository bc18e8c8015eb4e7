// The about box: what it shows, the link button's look, and what a click on the link does; and
// Help > About in the main window.
#include "app/about.h"
#include "controls/DUVButton.h"
#include "controls/DUVDrawBox.h"
#include "controls/DUVDrawButton.h"
#include "controls/DUVDrawText.h"
#include "controls/Popupmsg.h"
#include "controls/ShellOpen.h"

#include "MainFormTesting.h"
#include "ModalDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <vector>

namespace {

using S = TGDEDrawButton::TDrawState;

// Sends a left press at pressAt and a left release at releaseAt directly to the widget, so no
// event loop is needed. The global positions are mapped from the widget's own. A release point
// outside the widget lets a test tell a click from a press that was dragged away.
void Click(QWidget& widget, QPoint pressAt, QPoint releaseAt)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(pressAt), QPointF(widget.mapToGlobal(pressAt)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    // The release carries NoButton as its buttons state, because no button is still held once it
    // is released.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(releaseAt), QPointF(widget.mapToGlobal(releaseAt)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

TEST(AboutBox, ShowsNameVersionAndTheConfigurationFileReadOnly)
{
    TAboutBox box;
    // The handler is queued before Execute because Execute blocks in the dialog's own loop.
    // WhenModal's zero timer runs this code inside that loop, and the OK click ends it.
    WhenModal<TAboutBox>([](TAboutBox& shown) {
        EXPECT_EQ(shown.windowTitle(), "About Tarvos");
        EXPECT_EQ(shown.findChild<QLabel*>("ProductName")->text(), "Harnvik Configuration Utility");
        EXPECT_EQ(shown.findChild<QLabel*>("Version")->text(), "Version 2.1.5");
        EXPECT_EQ(shown.findChild<QLabel*>("Comments")->text(), "");
        EXPECT_FALSE(shown.findChild<QLabel*>("ProgramIcon")->pixmap().isNull());
        auto* file = shown.findChild<QLineEdit*>("cfgFile");
        EXPECT_EQ(file->text(), "/home/user/.config/Tarvos/Tarvos.tarv");
        EXPECT_TRUE(file->isReadOnly());
        EXPECT_FALSE(file->hasFrame());
        EXPECT_EQ(shown.findChild<TGDEButton*>("DUVButton1")->Caption(), TAboutBox::MakerAddressText());
        auto* ok = shown.findChild<QPushButton*>("OKButton");
        EXPECT_TRUE(ok->isDefault());
        ok->click();
    });
    // The handler clicks OK, so the modal run must return 1; a dialog left open would end with 0
    // and fail the test.
    EXPECT_EQ(box.Execute("/home/user/.config/Tarvos/Tarvos.tarv"), 1);
}

TEST(AboutBox, TheLinkIsBlueAtRestAndAquaWhileTouched)
{
    TAboutBox box;
    auto* look = box.findChild<TGDEButton*>("DUVButton1")->Button();
    const QColor blue(0, 0, 0xFF), aqua(0, 0xFF, 0xFF);
    // There are twelve states, six off and six on. Only dsMouseDownOutOn differs from its off
    // partner: blue against aqua.
    const struct {
        S state;
        QColor color;
    } looks[] = {
        {S::dsDisabledOff, blue},     {S::dsNormalOff, blue},        {S::dsFocusedOff, blue},
        {S::dsMouseDownInOff, aqua},  {S::dsMouseDownOutOff, aqua},  {S::dsMouseOverOff, aqua},
        {S::dsDisabledOn, blue},      {S::dsNormalOn, blue},         {S::dsFocusedOn, blue},
        {S::dsMouseDownInOn, aqua},   {S::dsMouseDownOutOn, blue},   {S::dsMouseOverOn, aqua},
    };
    // Every state must return this same border object, so the loop compares pointers. An invalid
    // fill colour means the border has no fill.
    const TGDEDrawBox* border = look->GetBorder(S::dsNormalOff);
    ASSERT_NE(border, nullptr);
    EXPECT_FALSE(border->Fill().isValid());
    for (const auto& l : looks) {
        EXPECT_EQ(look->GetBorder(l.state), border) << l.state;
        const TGDEDrawText* label = look->GetLabel(l.state);
        ASSERT_NE(label, nullptr) << l.state;
        EXPECT_EQ(label->FontColor(), l.color) << l.state;
        EXPECT_TRUE(label->Font().bold() && label->Font().underline()) << l.state;
        EXPECT_EQ(label->Font().pixelSize(), 13) << l.state;
    }
}

TEST(AboutBox, AClickOnTheLinkOpensTheMakersAddressAndFocusesOkAReleaseOutsideDoesNot)
{
    std::vector<QUrl> opened;
    // The handler stands in for the shell open while it lives, recording each address and
    // reporting success, so no real browser starts.
    ScopedShellOpenHandler shell([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    TAboutBox box;
    WhenModal<TAboutBox>([&](TAboutBox& shown) {
        auto* link = shown.findChild<TGDEButton*>("DUVButton1");
        const QPoint inside = link->rect().center();
        // The press is inside and the release is 5 pixels past the right edge, so no link may
        // open.
        Click(*link, inside, QPoint(link->width() + 5, inside.y()));
        EXPECT_TRUE(opened.empty());
        // A full click inside must open the maker's address exactly once and move focus to OK.
        Click(*link, inside, inside);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0], TAboutBox::MakerAddress());
        EXPECT_EQ(opened[0].host(), "www.harnvik.example");
        EXPECT_EQ(shown.focusWidget(), shown.findChild<QPushButton*>("OKButton"));
        shown.findChild<QPushButton*>("OKButton")->click();
    });
    box.Execute(QString());
}

TEST_F(MainFormTest, HelpAboutShowsTheSystemConfigurationFilesPath)
{
    // Records any popup message the form shows; the test expects none.
    PopupRecorder popups;
    auto form = MakeForm();
    // These checks stop the test early if the form has no system database path or the About action
    // is disabled.
    ASSERT_FALSE(form->Config.SysDatabasePath.isEmpty());
    ASSERT_TRUE(Action(*form, "HelpAbout1")->isEnabled());
    QString shownPath;
    WhenModal<TAboutBox>([&](TAboutBox& shown) {
        shownPath = shown.findChild<QLineEdit*>("cfgFile")->text();
        shown.findChild<QPushButton*>("OKButton")->click();
    });
    // Triggering the action runs the about box modally, and the handler queued above reads its
    // path and closes it.
    Action(*form, "HelpAbout1")->trigger();
    EXPECT_EQ(shownPath, form->Config.SysDatabasePath);
    EXPECT_TRUE(popups.Requests().empty());
}

} // namespace
