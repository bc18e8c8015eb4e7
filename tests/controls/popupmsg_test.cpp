// The message boxes: their requests (type, caption, buttons, default and Escape button) through the
// handler, and the real dialog answered with its buttons, Enter, Escape and the close box.
#include "controls/Popupmsg.h"

#include "platform/Strings.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

#include <functional>

namespace {

using PopupFunction = int (*)(const QString&);

// Gives one row per popup function: request type, caption string id, buttons in the order shown,
// and the results that Enter's default and Escape map to. mrNone here means the box has no such
// button.
struct sBoxCase {
    const char* Name;
    PopupFunction Function;
    ePopupType Type;
    int CaptionId;
    std::vector<int> Buttons;
    int Default;
    int Escape;
};

// The vector is static, so the references handed out stay valid; both the handler tests and the
// dialog tests loop over it.
const std::vector<sBoxCase>& BoxCases()
{
    static const std::vector<sBoxCase> cases{
        {"PopupError", PopupError, ePopupType::Error, 65326, {mrAbort}, mrNone, mrNone},
        {"PopupRetryCancel", PopupRetryCancel, ePopupType::Error, 65326, {mrCancel, mrRetry}, mrRetry, mrCancel},
        {"PopupWarning", PopupWarning, ePopupType::Warning, 65325, {mrOk}, mrOk, mrOk},
        {"PopupYesNo", PopupYesNo, ePopupType::Warning, 65325, {mrYes, mrNo}, mrYes, mrNo},
        {"PopupYesNoCancel", PopupYesNoCancel, ePopupType::Warning, 65325, {mrYes, mrNo, mrCancel}, mrYes, mrCancel},
        {"PopupYesNoCancelNoToAll", PopupYesNoCancelNoToAll, ePopupType::Warning, 65325,
         {mrYes, mrNo, mrCancel, mrNoToAll}, mrYes, mrCancel},
        {"PopupInformation", PopupInformation, ePopupType::Information, 65327, {mrOk}, mrOk, mrOk},
    };
    return cases;
}

// The recorder answers mrNo, and every function must return that answer unchanged, even
// PopupError, whose only button is mrAbort. Text holding '<' and '&' must reach the request as it
// stands.
TEST(PopupHandler, EachBoxAsksWithItsTypeCaptionButtonsAndKeys)
{
    for (const sBoxCase& box : BoxCases()) {
        SCOPED_TRACE(box.Name);
        PopupRecorder recorder({mrNo});
        EXPECT_EQ(box.Function(QStringLiteral("Save <changes> & go on?")), mrNo);
        ASSERT_EQ(recorder.Requests().size(), 1u);
        const sPopupRequest& request = recorder.Requests().front();
        EXPECT_EQ(request.Type, box.Type);
        EXPECT_EQ(request.Caption, LoadStr(box.CaptionId));
        EXPECT_EQ(request.Text, QStringLiteral("Save <changes> & go on?"));
        EXPECT_EQ(request.Buttons, box.Buttons);
        EXPECT_EQ(request.DefaultButton, box.Default);
        EXPECT_EQ(request.EscapeButton, box.Escape);
    }
}

// The recorder gives its queued answers in order. Once they are used up, a further popup gets
// mrCancel, the close-box result. When the recorder leaves scope, the outer handler is in force
// again, so PopupWarning reaches it exactly once.
TEST(PopupHandler, RecorderAnswersInTurnThenAsTheCloseBoxAndRestoresThePreviousHandler)
{
    int outerCalls = 0;
    ScopedPopupHandler outer([&](const sPopupRequest&) { ++outerCalls; return int(mrOk); });
    {
        PopupRecorder recorder({mrRetry, mrNoToAll});
        EXPECT_EQ(PopupRetryCancel(QStringLiteral("a")), mrRetry);
        EXPECT_EQ(PopupYesNoCancelNoToAll(QStringLiteral("b")), mrNoToAll);
        // Two answers were queued and two popups asked, so none is left.
        EXPECT_EQ(recorder.Unanswered(), 0u);
        EXPECT_EQ(PopupError(QString()), mrCancel);
        ASSERT_EQ(recorder.Requests().size(), 3u);
        EXPECT_EQ(recorder.Requests()[1].Text, QStringLiteral("b"));
        EXPECT_TRUE(recorder.Requests()[2].Text.isEmpty());
    }
    EXPECT_EQ(PopupWarning(QStringLiteral("c")), mrOk);
    EXPECT_EQ(outerCalls, 1);
}

TEST(PopupHandler, ButtonCaptionsAreTheLibraryTexts)
{
    EXPECT_EQ(PopupButtonText(mrYes), QStringLiteral("&Yes"));
    EXPECT_EQ(PopupButtonText(mrNo), QStringLiteral("&No"));
    EXPECT_EQ(PopupButtonText(mrOk), QStringLiteral("OK"));
    EXPECT_EQ(PopupButtonText(mrCancel), QStringLiteral("Cancel"));
    EXPECT_EQ(PopupButtonText(mrAbort), QStringLiteral("&Abort"));
    EXPECT_EQ(PopupButtonText(mrRetry), QStringLiteral("&Retry"));
    EXPECT_EQ(PopupButtonText(mrNoToAll), QStringLiteral("N&o to All"));
}

// Runs a box with the real dialog and lets act answer it from inside its modal loop. When act
// leaves the dialog open, it is closed from its title bar afterwards and StayedOpen is set; when
// even that leaves it open, it is ended by force and CloseRefused is set.
struct sDialogRun {
    // This stays -1 until the popup function has returned.
    int Result = -1;
    bool StayedOpen = false;
    bool CloseRefused = false;
};

// The zero-delay timer fires inside the modal loop that function(text) starts. It captures run by
// reference, which holds because RunDialog waits for function to return before run leaves scope.
sDialogRun RunDialog(PopupFunction function, const QString& text, const std::function<void(QMessageBox&)>& act)
{
    sDialogRun run;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        act(*box);
        // act already closed the dialog, so no escalation is needed.
        if (!box->isVisible())
            return;
        run.StayedOpen = true;
        box->close();
        if (box->isVisible()) {
            run.CloseRefused = true;
            // done(0) ends the modal loop even when the close request was refused, so the test
            // cannot hang.
            box->done(0);
        }
    });
    run.Result = function(text);
    return run;
}

// The key goes to the focused widget, as a real keystroke would, or to the box when nothing has
// focus. Only the press is sent.
void PressKey(QMessageBox& box, int key)
{
    QWidget* target = box.focusWidget() ? box.focusWidget() : &box;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

// This relies on the dialog naming each button "popupButton" plus its result; for example, result
// 4 finds "popupButton4". It gives null when no such button exists.
QAbstractButton* ButtonOf(QMessageBox& box, int result)
{
    return box.findChild<QAbstractButton*>(QStringLiteral("popupButton%1").arg(result));
}

// Every button of every box is clicked, and the dialog must close on its own with that button's
// result.
TEST(PopupDialog, EachButtonGivesItsResult)
{
    for (const sBoxCase& box : BoxCases()) {
        for (int result : box.Buttons) {
            SCOPED_TRACE(std::string(box.Name) + " button " + std::to_string(result));
            const sDialogRun run = RunDialog(box.Function, QStringLiteral("text"), [&](QMessageBox& dialog) {
                ButtonOf(dialog, result)->click();
            });
            EXPECT_EQ(run.Result, result);
            EXPECT_FALSE(run.StayedOpen);
        }
    }
}

// icons is indexed by int(box.Type), so Error, Warning and Information must be 0, 1 and 2 in that
// order. Markup and line breaks must be shown as plain text. The buttons must stand left to right
// in the order of box.Buttons, with strictly growing x.
TEST(PopupDialog, ShowsCaptionIconTextAndButtonsInTheirOrder)
{
    const QMessageBox::Icon icons[] = {QMessageBox::Critical, QMessageBox::Warning, QMessageBox::Information};
    for (const sBoxCase& box : BoxCases()) {
        SCOPED_TRACE(box.Name);
        RunDialog(box.Function, QStringLiteral("<b>plain</b>\nsecond line"), [&](QMessageBox& dialog) {
            EXPECT_EQ(dialog.windowTitle(), LoadStr(box.CaptionId));
            EXPECT_EQ(dialog.icon(), icons[int(box.Type)]);
            EXPECT_EQ(dialog.text(), QStringLiteral("<b>plain</b>\nsecond line"));
            EXPECT_EQ(dialog.textFormat(), Qt::PlainText);
            EXPECT_EQ(dialog.buttons().size(), qsizetype(box.Buttons.size()));
            int left = -1;
            for (int result : box.Buttons) {
                QAbstractButton* button = ButtonOf(dialog, result);
                ASSERT_NE(button, nullptr);
                EXPECT_EQ(button->text(), PopupButtonText(result));
                const int x = button->mapTo(&dialog, QPoint(0, 0)).x();
                EXPECT_GT(x, left) << "button " << result << " out of order";
                left = x;
            }
            // Closing here ends the dialog after the checks, so RunDialog does not have to close
            // it.
            dialog.close();
        });
    }
}

// Tests Enter, Escape and the title-bar close for each box. With Escape = -1, Escape leaves the
// box open. RunDialog then closes it from the title bar, which the box accepts, and that yields
// mrCancel.
TEST(PopupDialog, EnterEscapeAndCloseBox)
{
    struct sKeyCase {
        PopupFunction Function;
        const char* Name;
        int Enter;      // result of Enter
        int Escape;     // result of Escape, -1: Escape leaves the dialog open
    };
    const sKeyCase cases[] = {
        // No default button: Enter presses the button that has the focus, the only one.
        {PopupError, "PopupError", mrAbort, -1},
        {PopupRetryCancel, "PopupRetryCancel", mrRetry, mrCancel},
        {PopupWarning, "PopupWarning", mrOk, mrOk},
        {PopupYesNo, "PopupYesNo", mrYes, mrNo},
        {PopupYesNoCancel, "PopupYesNoCancel", mrYes, mrCancel},
        {PopupYesNoCancelNoToAll, "PopupYesNoCancelNoToAll", mrYes, mrCancel},
        {PopupInformation, "PopupInformation", mrOk, mrOk},
    };
    for (const sKeyCase& key : cases) {
        SCOPED_TRACE(key.Name);
        const sDialogRun enter = RunDialog(key.Function, QString(), [](QMessageBox& box) { PressKey(box, Qt::Key_Return); });
        EXPECT_EQ(enter.Result, key.Enter);
        EXPECT_FALSE(enter.StayedOpen);

        const sDialogRun escape = RunDialog(key.Function, QString(), [](QMessageBox& box) { PressKey(box, Qt::Key_Escape); });
        if (key.Escape < 0) {
            EXPECT_TRUE(escape.StayedOpen);
            EXPECT_FALSE(escape.CloseRefused);
            EXPECT_EQ(escape.Result, mrCancel);
        } else {
            EXPECT_FALSE(escape.StayedOpen);
            EXPECT_EQ(escape.Result, key.Escape);
        }

        // Closing from the title bar gives mrCancel for every box, even those without a Cancel
        // button.
        const sDialogRun close = RunDialog(key.Function, QString(), [](QMessageBox& box) { box.close(); });
        EXPECT_EQ(close.Result, mrCancel);
        EXPECT_FALSE(close.StayedOpen);
        EXPECT_FALSE(close.CloseRefused);
    }
}

} // namespace
