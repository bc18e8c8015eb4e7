// The Ostra settings dialog: the frames' set-up, the change test, the power-up queries, the
// factory-default question, the masked secrets and the dialog's results.
#include "ostra/OstraSettings.h"

#include "controls/Popupmsg.h"
#include "data/Support.h"
#include "ostra/PowerProfile.h"
#include "platform/Strings.h"

#include "Typing.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <functional>

namespace {

// The settings dialog gets a pointer to the power dialog built before it. Members are destroyed in
// reverse order, so the settings dialog goes first.
struct SettingsDialog : testing::Test {
    ScopedAppLocalization localization{1033};
    TdlgPowerProfile power;
    TdlgOstraSettings dialog{&power};

    // A missing edit is reported as a failure with its name, and the null is still returned.
    QLineEdit* Edit(const char* name)
    {
        QLineEdit* edit = dialog.Edit(name);
        EXPECT_NE(edit, nullptr) << name;
        return edit;
    }
    // Takes a QString, so numbered names can be built with QString::number.
    QCheckBox* Check(const QString& name)
    {
        QCheckBox* check = dialog.Check(name);
        EXPECT_NE(check, nullptr) << name.toStdString();
        return check;
    }
    QPushButton* Button(const char* name) { return dialog.findChild<QPushButton*>(name); }

    // The user picks a kind in a frame.
    static void Choose(TframeScheduleEditor* frame, const QString& text)
    {
        QComboBox* combo = frame->cboxScheduleType();
        const int index = combo->findText(text);
        combo->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, which Qt emits only for user picks, so it
        // is emitted here by hand. An unknown text would give index -1.
        emit combo->activated(index);
    }
};

TEST_F(SettingsDialog, FramesAreSetUpOnCreation)
{
    struct Case {
        TframeScheduleEditor* frame;
        const char* caption;
        int items;
        const char* selected;
    };
    // Data and Status offer five kinds and start on Daily; Time Synchronization offers four and
    // starts on OFF.
    const Case cases[] = {
        {dialog.frameScheduleEditorData(), "Data Upload", 5, "Daily"},
        {dialog.frameScheduleEditorStatus(), "Status", 5, "Daily"},
        {dialog.frameScheduleEditorTimeSync(), "Time Synchronization", 4, "OFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(c.frame->gboxEditor()->title(), c.caption);
        EXPECT_EQ(c.frame->cboxScheduleType()->count(), c.items);
        EXPECT_EQ(c.frame->cboxScheduleType()->currentText(), c.selected);
    }
    EXPECT_TRUE(dialog.frameScheduleEditorTimeSync()->panelDaily()->isHidden());
    EXPECT_EQ(dialog.tcSettings()->currentIndex(), 0);
    EXPECT_EQ(dialog.tcSettings()->tabText(0), "Reports");
    EXPECT_EQ(dialog.tcSettings()->tabText(1), "Communication");
    EXPECT_EQ(Edit("edSMTPPort")->text(), "25");
    EXPECT_EQ(dialog.windowTitle(), "Ostra Settings");
    dialog.show();
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << "a dialog border: the size is fixed";
}

TEST_F(SettingsDialog, EveryReportCheckBoxAndEditExists)
{
    // Four receivers, each with ten numbered check boxes and an e-mail and an SMS edit.
    for (int n = 1; n <= 4; ++n) {
        for (const char* name : {"cbEMailReceiverEnable", "cbEMailDataScheduled", "cbEMailStatusScheduled",
                                 "cbEMailDataPowerUp", "cbEMailStatusPowerUp", "cbSMSReceiverEnable", "cbSMSChange",
                                 "cbSMSDataScheduled", "cbSMSStatusScheduled", "cbSMSNotify"})
            Check(name + QString::number(n));
        Edit(("edEMailReceiver" + std::to_string(n)).c_str());
        Edit(("edSMSReceiver" + std::to_string(n)).c_str());
    }
    // Fixed positions in ReportChecks' order, down to index 39.
    const auto checks = dialog.ReportChecks();
    EXPECT_EQ(checks[0]->objectName(), "cbEMailReceiverEnable1");
    EXPECT_EQ(checks[7]->objectName(), "cbEMailStatusScheduled4");
    EXPECT_EQ(checks[31]->objectName(), "cbSMSNotify4");
    EXPECT_EQ(checks[39]->objectName(), "cbSMSChange4");
}

// A typed edit counts even when erased again, because QLineEdit's modified flag stays set, but
// text set from code does not count. Check boxes and schedule kinds count only when they end up
// different from how they were shown. The phone number, the power limits and the show boxes never
// count.
TEST_F(SettingsDialog, ChangeTestSeesEditsChecksAndSchedulesOnly)
{
    struct Case {
        const char* name;
        std::function<void(SettingsDialog&)> change;
        bool modified;
    };
    const Case cases[] = {
        {"nothing", [](SettingsDialog&) {}, false},
        {"typed and erased",
         [](SettingsDialog& t) {
             TypeText(t.Edit("edSMTPServer"), "x");
             PressKey(t.Edit("edSMTPServer"), Qt::Key_Backspace);
         },
         true},
        {"typed into a receiver", [](SettingsDialog& t) { TypeText(t.Edit("edSMSReceiver3"), "5"); }, true},
        {"text set from code", [](SettingsDialog& t) { t.Edit("edGSMPincode")->setText("1234"); }, false},
        {"checked and unchecked",
         [](SettingsDialog& t) {
             t.Check("cbEMailDataPowerUp2")->click();
             t.Check("cbEMailDataPowerUp2")->click();
         },
         false},
        {"e-mail box checked", [](SettingsDialog& t) { t.Check("cbEMailStatusScheduled4")->click(); }, true},
        {"SMS box checked", [](SettingsDialog& t) { t.Check("cbSMSChange1")->click(); }, true},
        {"only the phone number", [](SettingsDialog& t) { TypeText(t.Edit("edPhoneNumber"), "0172"); }, false},
        {"only a power limit",
         [](SettingsDialog& t) {
             // Editable and shown, so the typed key reaches edVintOff.
             t.power.Editable = true;
             t.power.show();
             TypeText(t.power.edVintOff(), "1");
             t.power.hide();
         },
         false},
        {"a show box", [](SettingsDialog& t) { t.Check("cbShowSMTPPassword")->click(); }, false},
        {"schedule kind changed and changed back",
         [](SettingsDialog& t) {
             Choose(t.dialog.frameScheduleEditorStatus(), "Weekly");
             Choose(t.dialog.frameScheduleEditorStatus(), "Daily");
         },
         false},
        {"schedule kind changed", [](SettingsDialog& t) { Choose(t.dialog.frameScheduleEditorTimeSync(), "Monthly"); }, true},
        {"schedule time changed",
         [](SettingsDialog& t) { t.dialog.frameScheduleEditorData()->dtpDailyTime()->stepBy(1); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialog.show();
        EXPECT_FALSE(dialog.Modified);
        c.change(*this);
        // Closing with OK is what sets Modified and the result.
        Button("btnOK")->click();
        EXPECT_EQ(dialog.result(), mrOk);
        EXPECT_EQ(dialog.Modified, c.modified);
        // The next showing starts unchanged: the snapshot is taken again and the edits' flags are
        // cleared as the holder fills them.
        for (QLineEdit* edit : dialog.findChildren<QLineEdit*>())
            edit->setModified(false);
    }
}

TEST_F(SettingsDialog, RestoringTheMinimisedDialogIsNoNewShowing)
{
    // The window system hides and shows the dialog again around a minimised state; what the user
    // changed before stays a change, and a secret asked for stays shown.
    dialog.show();
    Check("cbSMSReceiverEnable2")->click();
    Check("cbShowPincode")->click();
    // Minimising and restoring stand in for the window system's hide and show.
    dialog.setWindowState(Qt::WindowMinimized);
    dialog.setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(Check("cbShowPincode")->isChecked());
    Button("btnOK")->click();
    EXPECT_TRUE(dialog.Modified);
}

// A power-up query needs a box of that kind ticked for a receiver whose own enable box is ticked,
// with the same number and the same medium. cbSMSNotify counts for both queries, and cbSMSChange
// counts for neither.
TEST_F(SettingsDialog, PowerUpQueriesNeedAnEnabledReceiver)
{
    struct Case {
        const char* checked;  // check boxes checked, separated by blanks
        bool status, data;
    };
    const Case cases[] = {
        {"", false, false},
        {"cbSMSNotify1 cbEMailStatusPowerUp1 cbEMailDataPowerUp1", false, false},
        {"cbSMSReceiverEnable2 cbSMSNotify2", true, true},
        {"cbSMSReceiverEnable2 cbSMSNotify3", false, false},
        {"cbEMailReceiverEnable3 cbEMailStatusPowerUp3", true, false},
        {"cbEMailReceiverEnable4 cbEMailDataPowerUp4", false, true},
        {"cbEMailReceiverEnable1 cbEMailDataPowerUp2 cbEMailStatusPowerUp2", false, false},
        {"cbEMailReceiverEnable1 cbEMailStatusPowerUp1 cbSMSReceiverEnable4 cbSMSChange4", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.checked);
        // All report boxes are cleared first, so each case stands alone.
        for (QCheckBox* check : dialog.ReportChecks())
            check->setChecked(false);
        for (const QString& name : QString(c.checked).split(' ', Qt::SkipEmptyParts))
            Check(name)->setChecked(true);
        EXPECT_EQ(dialog.StatusOnPowerUp(), c.status);
        EXPECT_EQ(dialog.DataOnPowerUp(), c.data);
    }
}

TEST_F(SettingsDialog, TimeSyncOnPowerUpWhenAKindIsChosen)
{
    TframeScheduleEditor* frame = dialog.frameScheduleEditorTimeSync();
    const struct {
        const TframeScheduleEditor::sEditorType* kind;
        bool expected;
    } cases[] = {{&frame->KindOff, false}, {&frame->KindDaily, true}, {&frame->KindWeekly, true},
                 {&frame->KindMonthly, true}, {&frame->KindEvery6h, false}};
    for (const auto& c : cases) {
        frame->SelectKind(*c.kind);
        EXPECT_EQ(dialog.TimeSyncOnPowerUp(), c.expected) << c.kind->Kind;
    }
}

TEST_F(SettingsDialog, FactoryDefaultAsksFirst)
{
    for (const int answer : {mrNo, mrYes}) {
        SCOPED_TRACE(answer);
        // The result is reset so that a No answer shows as 0.
        dialog.setResult(0);
        dialog.show();
        TypeText(Edit("edSMTPServer"), "mail");
        // The popup gets this iteration's answer, and its request is recorded.
        PopupRecorder popups({answer});
        Button("btnFactoryDefault")->click();
        ASSERT_EQ(popups.Requests().size(), 1u);
        // The question text is loaded by its id, with Yes and No buttons in that order.
        EXPECT_EQ(popups.Requests()[0].Text, LoadStr(10206));
        EXPECT_EQ(popups.Requests()[0].Buttons, (std::vector<int>{mrYes, mrNo}));
        // No keeps the dialog open with result 0; Yes closes it with mrFactoryDefault. Either way
        // the typed text stays in the edit.
        EXPECT_EQ(dialog.isVisible(), answer == mrNo);
        EXPECT_EQ(dialog.result(), answer == mrYes ? TdlgOstraSettings::mrFactoryDefault : 0);
        EXPECT_EQ(Edit("edSMTPServer")->text(), "mail");
        // Cleared so the next answer types into an empty edit.
        Edit("edSMTPServer")->clear();
    }
}

TEST_F(SettingsDialog, CancelEscapeAndCloseBoxEndWithCancel)
{
    const std::function<void(SettingsDialog&)> ways[] = {
        [](SettingsDialog& t) { t.Button("btnCancel")->click(); },
        [](SettingsDialog& t) { PressKey(&t.dialog, Qt::Key_Escape); },
        [](SettingsDialog& t) { t.dialog.close(); },
    };
    for (const auto& way : ways) {
        dialog.show();
        // Set after show, so each way's cancel is seen afresh.
        dialog.setResult(0);
        way(*this);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), mrCancel);
    }
}

TEST_F(SettingsDialog, SecretsAreMaskedUnlessShownInThisShowing)
{
    const struct {
        const char* check;
        const char* edit;
    } secrets[] = {{"cbShowPincode", "edGSMPincode"},
                   {"cbShowGPRSPassword", "edGPRSPassword"},
                   {"cbShowSMTPPassword", "edSMTPPassword"}};
    for (const auto& secret : secrets) {
        SCOPED_TRACE(secret.check);
        QLineEdit* edit = Edit(secret.edit);
        QCheckBox* show = Check(secret.check);
        edit->setText("s3cr");
        dialog.show();
        EXPECT_FALSE(show->isChecked());
        // Masked with one bullet, U+2022, per character.
        EXPECT_EQ(edit->displayText(), QString(4, QChar(0x2022)));
        show->click();
        EXPECT_EQ(edit->displayText(), "s3cr");
        show->click();
        EXPECT_EQ(edit->displayText(), QString(4, QChar(0x2022)));
        // Left checked before hiding, to show that the next showing unchecks it and masks again.
        show->click();
        dialog.hide();
        dialog.show();
        EXPECT_FALSE(show->isChecked());
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        dialog.hide();
    }
}

TEST_F(SettingsDialog, PowerLimitsButtonShowsThePowerDialog)
{
    dialog.show();
    bool shown = false;
    // Queued, so it runs inside the event loop the button's click enters for the power dialog. It
    // sees that dialog visible and ends it with 2.
    QMetaObject::invokeMethod(
        &power,
        [&] {
            shown = power.isVisible();
            power.done(2);
        },
        Qt::QueuedConnection);
    Button("btnAdvancedPower")->click();
    EXPECT_TRUE(shown);
    // The settings dialog stays open after the power dialog returns.
    EXPECT_TRUE(dialog.isVisible());
}

} // namespace
