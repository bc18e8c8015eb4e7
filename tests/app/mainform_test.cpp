/*
 * Exercises the main window built by the MainFormTest fixture: reading the settings database at
 * start and writing it on close, with defaults and an error box when the file is corrupt or
 * incomplete. Further tests cover the serial port lists and their refill on drop-down, the
 * one-time handling of the command line on first activation, and the questions asked before
 * closing or starting a new document. AskAboutUnsavedWindows is driven directly through a minimal
 * data window. The remaining tests check status bar panel widths, menu order and shortcuts, action
 * enabling, manual and write errors, and DeliverGuarded. PopupRecorder captures each message box
 * and supplies queued answers, so no test blocks on a dialog.
 */
#include "app/CloseQuestions.h"
#include "platform/Db.h"
#include "app/MAIN.h"
#include "app/PortComboBox.h"
#include "app/PortList.h"
#include "app/ProgramStart.h"
#include "app/SettingsFile.h"
#include "controls/DUVLabel.h"
#include "controls/Popupmsg.h"
#include "platform/Strings.h"

#include "MainFormTesting.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST_F(MainFormTest, FirstStartUsesDefaultsAndCloseWritesThem)
{
    // Records every message box of both forms below; neither start may show one.
    PopupRecorder popups;
    {
        auto form = MakeForm();
        EXPECT_TRUE(popups.Requests().empty());
        EXPECT_EQ(form->Config.SysDatabasePath, ConfigPath());
        EXPECT_EQ(form->Config.ProgramBaseName, "Tarvos");
        EXPECT_EQ(form->Config.WTKFFolder, "\\.\\WTKF");
        EXPECT_EQ(form->Config.PRBFolder, "\\.\\PRB");
        EXPECT_EQ(form->Config.LastWTKFFolder, "") << "no file read: the dialogs start where the system puts them";
        EXPECT_EQ(form->Config.LoggerMaxBaudRate, 115200);
        EXPECT_EQ(form->Config.LoggerHandshake, 0);
        EXPECT_TRUE(form->Config.ProbeTypes.empty());
        // With no file read, both port lists select /dev/ttyS0.
        EXPECT_EQ(List(*form, "cboxCommPort")->currentText(), "/dev/ttyS0");
        EXPECT_EQ(List(*form, "cboxCommPortLogger")->currentText(), "/dev/ttyS0");
        // The stored value \.\WTKF resolves to <documents>Tarvos/WTKF.
        EXPECT_EQ(form->ResolvePath(form->Config.WTKFFolder), home.Documents() + "Tarvos/WTKF");

        // Index 2 is /dev/ttyUSB1, which the next form must select again.
        List(*form, "cboxCommPortLogger")->setCurrentIndex(2);
        form->Config.PNQFolder = "..\\Site\\PNQ";
        form->Config.LoggerMaxBaudRate = 57600;
        form->Config.LoggerHandshake = 1;
        form->Config.ProbeTypes = {"ER-2", "AC"};
        // Nothing is written before the close.
        EXPECT_FALSE(QFileInfo::exists(ConfigPath()));
        form->show();
        EXPECT_TRUE(form->close());
        EXPECT_TRUE(QFileInfo::exists(ConfigPath())) << "created below the application data folder";
    }
    auto next = MakeForm();
    EXPECT_TRUE(popups.Requests().empty());
    EXPECT_EQ(next->Config.SysDatabasePath, ConfigPath());
    EXPECT_EQ(next->Config.PNQFolder, "..\\Site\\PNQ");
    // After a reload the last-used folders start from the stored folders.
    EXPECT_EQ(next->Config.LastPNQFolder, "..\\Site\\PNQ");
    EXPECT_EQ(next->Config.WTKFFolder, "\\.\\WTKF");
    EXPECT_EQ(next->Config.LastWTKFFolder, "\\.\\WTKF");
    EXPECT_EQ(next->Config.LoggerMaxBaudRate, 57600);
    EXPECT_EQ(next->Config.LoggerHandshake, 1);
    EXPECT_EQ(next->Config.ProbeTypes, (std::set<std::string>{"AC", "ER-2"}));
    // The modem port written on close is the default selection /dev/ttyS0.
    EXPECT_EQ(next->Config.OstraPortName, "/dev/ttyS0");
    EXPECT_EQ(List(*next, "cboxCommPortLogger")->currentText(), "/dev/ttyUSB1");
}

TEST_F(MainFormTest, FileInTheDocumentsFolderWinsAndIsRewritten)
{
    const QString documents = home.Documents() + "Tarvos/Tarvos.tarv";
    // The fields run WTKF, PNQ, ACD and PRB folders, modem port, logger port and rate, matching
    // the columns of the paths table built in a later test.
    WriteSysConfigFile(documents, {"\\.\\W", "\\.\\P", "\\.\\A", "\\.\\R", "", "", 9600}, {});
    WriteSysConfigFile(ConfigPath(), {"\\.\\Other", "", "", "", "", "", 9600}, {});
    PopupRecorder popups;
    auto form = MakeForm();
    // The documents file is chosen over the one in the application data folder.
    EXPECT_EQ(form->Config.SysDatabasePath, documents);
    EXPECT_EQ(form->Config.WTKFFolder, "\\.\\W");
    form->Config.WTKFFolder = "\\.\\Changed";
    form->close();

    // Only the chosen file takes the change; the other keeps \.\Other.
    Db changed(documents, Db::eOpen::ReadOnly);
    EXPECT_EQ(ReadSysPaths(changed)->WTKFFiles, "\\.\\Changed");
    Db untouched(ConfigPath(), Db::eOpen::ReadOnly);
    EXPECT_EQ(ReadSysPaths(untouched)->WTKFFiles, "\\.\\Other");
}

TEST_F(MainFormTest, CorruptFileGivesTheErrorBoxAndDefaults)
{
    QDir().mkpath(home.AppData() + "Tarvos");
    QFile file(ConfigPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' are not a database, so reading fails.
    file.write(QByteArray(4096, 'x'));
    file.close();

    PopupRecorder popups;
    auto form = MakeForm();
    ASSERT_EQ(popups.Requests().size(), 1u);
    EXPECT_EQ(popups.Requests()[0].Type, ePopupType::Error);
    // One error box, then defaults throughout.
    EXPECT_EQ(popups.Requests()[0].Text, LoadStr(10031));
    EXPECT_EQ(form->Config.WTKFFolder, "\\.\\WTKF");
    EXPECT_EQ(form->Config.LoggerMaxBaudRate, 115200);
    EXPECT_EQ(List(*form, "cboxCommPort")->currentText(), "/dev/ttyS0");

    form->close();
    Db db(ConfigPath(), Db::eOpen::ReadOnly);
    EXPECT_EQ(ReadSysPaths(db)->WTKFFiles, "\\.\\WTKF") << "a complete new file replaces the bad one";
}

TEST_F(MainFormTest, FailureAfterThePathsTableKeepsWhatTheSpecKeeps)
{
    QDir().mkpath(home.AppData() + "Tarvos");
    {
        Db db(ConfigPath(), Db::eOpen::Create);
        // A file with only the paths table, so reading the probe types afterwards fails.
        db.Exec("CREATE TABLE paths (ID INTEGER PRIMARY KEY, WTKFFiles VARCHAR(256), PNQFiles VARCHAR(256), "
                "ACDFiles VARCHAR(256), PRBFiles VARCHAR(256), OstraPort VARCHAR(16), TellurPort VARCHAR(16), "
                "TellurBaudrate INTEGER)");
        db.Exec("INSERT INTO paths VALUES (1, 'W', 'P', 'A', 'R', '/dev/ttyUSB0', '/dev/ttyUSB1', 1073751424)");
    }
    PopupRecorder popups;
    auto form = MakeForm();
    ASSERT_EQ(popups.Requests().size(), 1u) << "table probetype is missing";
    EXPECT_EQ(popups.Requests()[0].Text, LoadStr(10031));
    EXPECT_EQ(form->Config.WTKFFolder, "\\.\\WTKF");
    EXPECT_EQ(form->Config.PRBFolder, "\\.\\PRB");
    // The folders and the modem port fall back to their defaults.
    EXPECT_EQ(form->Config.OstraPortName, "");
    EXPECT_EQ(form->Config.LastWTKFFolder, "W") << "the last-used folders keep what was read";
    // 1073751424 is 1073741824 + 9600: that top value gives handshake 1 and bits 0-29 give the
    // rate 9600, both kept although the later read failed.
    EXPECT_EQ(form->Config.LoggerMaxBaudRate, 9600);
    EXPECT_EQ(form->Config.LoggerHandshake, 1);
}

// A TellurBaudrate without a baud rate (no integer, or bits 0-29 all 0) is a configuration error:
// the rate stays 115200 and the file is rewritten with it, never with 0.
TEST_F(MainFormTest, TellurBaudrateWithoutARateIsAConfigurationError)
{
    // Text, zero, a handshake bit alone, a real number and a blob all lack an integer rate.
    const SqlText stored[] = {
        "UPDATE paths SET TellurBaudrate = 'abc'",
        "UPDATE paths SET TellurBaudrate = 0",
        "UPDATE paths SET TellurBaudrate = 1073741824",  // handshake 1, no rate
        "UPDATE paths SET TellurBaudrate = 1.5",
        "UPDATE paths SET TellurBaudrate = X'01'",
    };
    QDir().mkpath(home.AppData() + "Tarvos");
    for (const SqlText& update : stored) {
        SCOPED_TRACE(update.c_str());
        // Each round starts from a good file with probe type ER-2 and then overwrites only the
        // rate column.
        WriteSysConfigFile(ConfigPath(), {"W", "P", "A", "R", "/dev/ttyUSB0", "", 57600}, {"ER-2"});
        {
            Db db(ConfigPath(), Db::eOpen::Create);
            db.Exec(update);
        }
        PopupRecorder popups;
        auto form = MakeForm();
        ASSERT_EQ(popups.Requests().size(), 1u);
        EXPECT_EQ(popups.Requests()[0].Text, LoadStr(10031));
        EXPECT_EQ(form->Config.LoggerMaxBaudRate, 115200);
        EXPECT_EQ(form->Config.LoggerHandshake, 0);
        EXPECT_EQ(form->Config.WTKFFolder, "\\.\\WTKF");
        EXPECT_EQ(form->Config.LastWTKFFolder, "W") << "the last-used folders keep what was read";
        // The probe types read from the file are dropped along with the error.
        EXPECT_TRUE(form->Config.ProbeTypes.empty());
        form->close();
        Db db(ConfigPath(), Db::eOpen::ReadOnly);
        EXPECT_EQ(ReadSysPaths(db)->TellurBaudrate, std::optional<int64_t>(115200));
    }
}

// Ctrl+F4, the usual key for closing a child window, closes the active data window only.
TEST_F(MainFormTest, CtrlF4ClosesTheActiveDataWindow)
{
    auto form = MakeForm();
    form->show();
    form->activateWindow();
    // The key event below reaches the form's shortcut only once the form is the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // The third argument marks whether the window holds unsaved data; both are saved here, so
    // closing asks nothing.
    QPointer<QMdiSubWindow> first = AddDataWindow(*form, "first.acd", false);
    QPointer<QMdiSubWindow> second = AddDataWindow(*form, "second.acd", false);
    Area(*form)->setActiveSubWindow(first);
    QApplication::processEvents();

    // Sent to the focused widget so the shortcut is resolved as it would be for a real key press.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form.get(), Qt::Key_F4,
                    Qt::ControlModifier);
    QApplication::processEvents();
    // Either deleted or hidden counts as closed.
    EXPECT_TRUE(first.isNull() || !first->isVisible()) << "the active window closes";
    ASSERT_FALSE(second.isNull());
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(Area(*form)->subWindowList().size(), 1);
}

TEST_F(MainFormTest, PortListsFollowThePortsPresent)
{
    // The stored modem port is among the fixture's ports; the stored logger port /dev/gone is not.
    WriteSysConfigFile(ConfigPath(), {"", "", "", "", "/dev/ttyUSB1", "/dev/gone", 115200}, {});
    PopupRecorder popups;
    auto form = MakeForm();
    TPortComboBox* modem = List(*form, "cboxCommPort");
    TPortComboBox* logger = List(*form, "cboxCommPortLogger");
    QAction* loggerAction = Action(*form, "LoggerContinue");

    EXPECT_EQ(modem->currentText(), "/dev/ttyUSB1");
    // The three fixture ports stay in the list even though none is selected.
    EXPECT_EQ(logger->count(), 3);
    EXPECT_EQ(logger->currentText(), "") << "a stored port that is gone leaves the list without a selection";
    EXPECT_FALSE(loggerAction->isEnabled()) << "and its actions disabled";

    // Dropping down refills the list and keeps a selection that is still present.
    ports->SetPortNames({"/dev/ttyACM0", "/dev/ttyUSB1"});
    // Opening and closing the drop-down refills the list from the current port names.
    modem->showPopup();
    modem->hidePopup();
    EXPECT_EQ(modem->count(), 2);
    EXPECT_EQ(modem->currentText(), "/dev/ttyUSB1");
    ports->SetPortNames({"/dev/ttyACM0"});
    // Calls the drop-down handler directly, which refills the list just as the popup does.
    form->cboxCommPortDropDown();
    EXPECT_EQ(modem->currentText(), "/dev/ttyACM0") << "the first entry when the selection is gone";

    form->cboxCommPortLoggerDropDown();
    EXPECT_EQ(logger->currentText(), "/dev/ttyACM0");
    // LoggerContinue follows whether the logger list has a selection.
    EXPECT_TRUE(loggerAction->isEnabled());
    ports->SetPortNames({});
    // With no ports at all the list empties and the action is disabled again.
    form->cboxCommPortLoggerDropDown();
    EXPECT_EQ(logger->count(), 0);
    EXPECT_FALSE(loggerAction->isEnabled());
    EXPECT_TRUE(popups.Requests().empty());
}

TEST_F(MainFormTest, LoggerListLeavesOutTheConnectedModemPort)
{
    auto form = MakeForm({"/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyUSB1"});
    // The modem list now selects /dev/ttyUSB0.
    List(*form, "cboxCommPort")->setCurrentIndex(1);
    form->cboxCommPortLoggerDropDown();
    EXPECT_EQ(List(*form, "cboxCommPortLogger")->count(), 3) << "no connection: every port";

    alignas(8) static char connection[8];
    form->Connection = reinterpret_cast<TModemConnection*>(connection);
    // With Connection non-null the refill leaves out the modem list's current port, /dev/ttyUSB0,
    // so three ports become two.
    form->cboxCommPortLoggerDropDown();
    form->Connection = nullptr;
    TPortComboBox* logger = List(*form, "cboxCommPortLogger");
    ASSERT_EQ(logger->count(), 2);
    EXPECT_EQ(logger->itemText(0), "/dev/ttyS0");
    EXPECT_EQ(logger->itemText(1), "/dev/ttyUSB1");
}

TEST_F(MainFormTest, FirstActivationHandlesTheCommandLineOnce)
{
    // Runs once without and once with the power limits switch.
    for (const bool withSwitch : {false, true}) {
        QStringList arguments = {"/tmp/notes.txt", "--tel-57"};
        if (withSwitch)
            arguments << "--Ostra-Editable-Power-Limits";
        auto form = MakeForm({}, arguments);
        auto* menu = form->findChild<QMenu*>("menuDatalogger");
        // Before the first activation the logger menu and probe settings are hidden.
        EXPECT_FALSE(menu->menuAction()->isVisible());
        EXPECT_FALSE(Action(*form, "SettingsProbe")->isVisible());

        Activate(*form);
        // The switch in the arguments sets EditablePowerLimits during activation.
        EXPECT_EQ(form->Config.EditablePowerLimits, withSwitch);
        EXPECT_TRUE(menu->menuAction()->isVisible()) << "logger controls are shown with or without --TEL-57";
        EXPECT_TRUE(Action(*form, "SettingsProbe")->isVisible());
        EXPECT_EQ(form->findChild<TGDELabel*>("lblTellur")->Caption(), "TEL-57");

        // Cleared by hand so that a second handling of the arguments would show by setting it
        // again.
        form->Config.EditablePowerLimits = false;
        Activate(*form);
        EXPECT_FALSE(form->Config.EditablePowerLimits) << "a later activation handles nothing again";
    }
}

TEST_F(MainFormTest, ClosingWithAModifiedDocumentAsks)
{
    auto form = MakeForm();
    form->show();
    // Marks the settings document as modified so closing asks.
    form->SetModified();
    {
        // The recorder answers the message boxes in the order given; No keeps the program open.
        PopupRecorder popups({mrNo});
        EXPECT_FALSE(form->close());
        ASSERT_EQ(popups.Requests().size(), 1u);
        // The question joins two resource strings.
        EXPECT_EQ(popups.Requests()[0].Text, LoadStr(10133) + LoadStr(10030));
        EXPECT_EQ(popups.Requests()[0].Buttons, (std::vector<int>{mrYes, mrNo}));
        EXPECT_FALSE(QFileInfo::exists(ConfigPath())) << "nothing is written while the program stays";
    }
    PopupRecorder popups({mrYes});
    // Yes lets the close go on, and the configuration is written.
    EXPECT_TRUE(form->close());
    EXPECT_EQ(popups.Requests().size(), 1u);
    EXPECT_TRUE(QFileInfo::exists(ConfigPath()));
}

TEST_F(MainFormTest, ConnectedOstraIsAskedAboutFirst)
{
    auto form = MakeForm();
    form->SetModified();
    alignas(8) static char connection[8];
    form->Connection = reinterpret_cast<TModemConnection*>(connection);
    {
        PopupRecorder popups({mrNo});
        bool canClose = true;
        // canClose starts true and the call sets it false when an answer stops the close.
        form->QueryClose(form.get(), canClose, true);
        EXPECT_FALSE(canClose);
        ASSERT_EQ(popups.Requests().size(), 1u) << "No ends the questions";
        // The connection question comes first; its No skips the document question.
        EXPECT_EQ(popups.Requests()[0].Text, LoadStr(10137));
    }
    // Yes to the connection question goes on to the document question, whose No still stops the
    // close.
    PopupRecorder popups({mrYes, mrNo});
    bool canClose = true;
    form->QueryClose(form.get(), canClose, true);
    form->Connection = nullptr;
    EXPECT_FALSE(canClose);
    ASSERT_EQ(popups.Requests().size(), 2u);
    EXPECT_EQ(popups.Requests()[1].Text, LoadStr(10133) + LoadStr(10030));
}

TEST_F(MainFormTest, UnsavedDataWindowsAreAskedAboutInActivationOrder)
{
    auto form = MakeForm();
    form->show();
    // True marks B and A as unsaved; C is saved and is never asked about.
    QMdiSubWindow* b = AddDataWindow(*form, "B.acd", true);
    QMdiSubWindow* c = AddDataWindow(*form, "C.acd", false);
    QMdiSubWindow* a = AddDataWindow(*form, "A.acd", true);
    // Activating B, C, then A makes A the most recent, and the questions take the most recently
    // activated window first.
    for (QMdiSubWindow* window : {b, c, a})
        Area(*form)->setActiveSubWindow(window);
    const QString format = LoadStr(10134);
    {
        PopupRecorder popups({mrNo, mrCancel});
        EXPECT_FALSE(form->close());
        ASSERT_EQ(popups.Requests().size(), 2u);
        // The format's first %s becomes the list of unsaved captions, most recently active first,
        // each followed by CR LF; every remaining %s becomes the caption asked about, here A.acd.
        EXPECT_EQ(popups.Requests()[0].Text, QString(format).replace(format.indexOf("%s"), 2, "A.acd\r\nB.acd\r\n").replace("%s", "A.acd"));
        // Four buttons: Yes, No, Cancel and No to All.
        EXPECT_EQ(popups.Requests()[0].Buttons, (std::vector<int>{mrYes, mrNo, mrCancel, mrNoToAll}));
        // After No to A, B's question lists only B; Cancel then stops the close.
        EXPECT_EQ(popups.Requests()[1].Text, QString(format).replace(format.indexOf("%s"), 2, "B.acd\r\n").replace("%s", "B.acd"));
        EXPECT_EQ(Area(*form)->subWindowList().size(), 3) << "Cancel keeps every window";
        EXPECT_TRUE(form->isVisible());
    }
    PopupRecorder popups({mrNoToAll});
    // No to All ends every question at the first box and the close goes on.
    EXPECT_TRUE(form->close());
    EXPECT_EQ(popups.Requests().size(), 1u);
}

TEST_F(MainFormTest, OnlySavedDataWindowsAskNothing)
{
    auto form = MakeForm();
    form->show();
    AddDataWindow(*form, "Saved.acd", false);
    PopupRecorder popups;
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(popups.Requests().empty());
}

TEST_F(MainFormTest, FileNewAsksDiscardResetsAndClosesTheDataWindows)
{
    auto form = MakeForm();
    form->show();
    AddDataWindow(*form, "Saved.acd", false);
    const QString document = home.Path("unit.wtkf");
    // Writes a settings document from the current model and opens it, so the form has a path that
    // New must drop.
    WriteSettingsDocument(document, form->Model, form->Document.Unit);
    ASSERT_TRUE(form->Document.OpenSettingsDocument(document));
    form->Model.SettingList.Find("GSM_APN")->Value = "apn.example";
    form->Model.StatusSchedule.MinuteMask = 1;
    form->SetModified();
    ASSERT_TRUE(Action(*form, "FileSave1")->isEnabled());
    QAction* fileNew = Action(*form, "FileNew1");
    {
        PopupRecorder popups({mrNo});
        fileNew->trigger();
        ASSERT_EQ(popups.Requests().size(), 1u);
        // The discard question joins two resource strings.
        EXPECT_EQ(popups.Requests()[0].Text, LoadStr(10133) + LoadStr(10039));
        EXPECT_TRUE(form->Document.Modified()) << "No keeps the document";
        EXPECT_EQ(form->Model.SettingList.Find("GSM_APN")->Value, "apn.example");
        EXPECT_EQ(Area(*form)->subWindowList().size(), 1);
    }
    PopupRecorder popups({mrYes});
    fileNew->trigger();
    EXPECT_FALSE(form->Document.Modified());
    EXPECT_EQ(form->Model.SettingList.Find("GSM_APN")->Value, "");
    // The reset restores the defaults: an empty APN and a minute mask of 4.
    EXPECT_EQ(form->Model.StatusSchedule.MinuteMask, 4u);
    EXPECT_TRUE(form->Document.Path().isEmpty()) << "a later save cannot overwrite the previous document";
    // Saving needs a path again, so Save is disabled after New.
    EXPECT_FALSE(Action(*form, "FileSave1")->isEnabled());
    EXPECT_TRUE(Area(*form)->subWindowList().isEmpty());
    EXPECT_TRUE(form->isVisible());
}

// A data window without a widget, for driving AskAboutUnsavedWindows directly; unsaved is public
// so the save callback can clear it.
class FakeDataWindow final : public ciDataWindow {
public:
    FakeDataWindow(QString caption, bool unsaved) : caption_(std::move(caption)), unsaved(unsaved) {}
    QString Caption() const override { return caption_; }
    bool Unsaved() const override { return unsaved; }
    QString caption_;
    bool unsaved;
};

TEST(CloseQuestions, SavingAndRepeatedQuestions)
{
    // Passed as a, c, b; c is saved and gets no question.
    FakeDataWindow a("A", true), c("C", false), b("B", true);
    std::vector<QString> saved;
    bool saveWorks = false;
    // Records each save and clears unsaved only while saveWorks is true, so a failed save leaves
    // the window unsaved.
    auto save = [&](ciDataWindow& window) {
        saved.push_back(window.Caption());
        if (saveWorks)
            static_cast<FakeDataWindow&>(window).unsaved = false;
    };
    // A failed save asks about the same window again; a successful one goes on with the rest.
    PopupRecorder popups({mrYes, mrYes});
    EXPECT_FALSE(AskAboutUnsavedWindows({&a, &c, &b}, save)) << "the third box is closed from its title bar";
    ASSERT_EQ(popups.Requests().size(), 3u);
    // A's failed save brings the same question back with the same text.
    EXPECT_EQ(popups.Requests()[0].Text, popups.Requests()[1].Text);
    EXPECT_EQ(saved, (std::vector<QString>{"A", "A"}));

    saveWorks = true;
    PopupRecorder next({mrYes, mrNo});
    // Yes saves A, c is skipped, and No on B ends the questions with a result of true.
    EXPECT_TRUE(AskAboutUnsavedWindows({&a, &c, &b}, save));
    ASSERT_EQ(next.Requests().size(), 2u);
    // The second box lists only B, since A was saved.
    EXPECT_TRUE(next.Requests()[1].Text.startsWith("The following files were not saved\r\n\r\nB\r\n\r\n"));
    EXPECT_FALSE(a.unsaved);
    EXPECT_TRUE(b.unsaved) << "No leaves the window unsaved";
}

TEST(CloseQuestions, CaptionsAreNotFormats)
{
    // A caption holding %s must be inserted literally, not read as a format.
    FakeDataWindow odd("100%s.acd", true);
    PopupRecorder popups({mrNo});
    EXPECT_TRUE(AskAboutUnsavedWindows({&odd}, [](ciDataWindow&) {}));
    ASSERT_EQ(popups.Requests().size(), 1u);
    EXPECT_EQ(popups.Requests()[0].Text,
              "The following files were not saved\r\n\r\n100%s.acd\r\n\r\nDo you want to save 100%s.acd?");
}

TEST_F(MainFormTest, StatusBarKeepsTheRightPanelsWidths)
{
    auto form = MakeForm();
    form->show();
    // Panels 1 to 4 start with these texts.
    EXPECT_EQ(form->StatusText(1), "IMEI:");
    EXPECT_EQ(form->StatusText(2), "SIM Pin: ");
    EXPECT_EQ(form->StatusText(3), "Activated: ");
    EXPECT_EQ(form->StatusText(4), "Ostra Disconnected");
    auto panel = [&](int i) { return form->findChild<QLabel*>(QString("StatusPanel%1").arg(i)); };
    // Panel 0 takes the free width.
    const int narrow = panel(0)->width();
    // The form's widths, or wider where a text the panel shows needs it.
    const int formWidths[] = {150, 100, 120, 200};
    int widths[4];
    for (int i = 0; i < 4; ++i) {
        widths[i] = panel(i + 1)->width();
        EXPECT_GE(widths[i], formWidths[i]) << i + 1;
    }
    // Widening by 200 pixels must go to panel 0 alone; sendPostedEvents delivers the resize before
    // the widths are read.
    form->resize(form->width() + 200, form->height());
    QApplication::sendPostedEvents();
    EXPECT_GT(panel(0)->width(), narrow);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(panel(i + 1)->width(), widths[i]) << i + 1;
}

// At the main window's own width (or the test screen's, which is narrower), each right panel shows the
// longest text it can hold whole: a fifteen-digit IMEI, every SIM PIN state.
TEST_F(MainFormTest, StatusBarPanelsShowTheirTextsWhole)
{
    auto form = MakeForm();
    form->show();
    QApplication::processEvents();
    // UNKNOWN ERROR plus each entry of SimPinStateText.
    QStringList pins = {"UNKNOWN ERROR"};
    for (const QString& state : SimPinStateText)
        pins << state;
    const struct {
        int panel;
        QStringList texts;
    } cases[] = {
        {1, {"IMEI: 356938035643809", "IMEI: 999999999999999", "IMEI: 000000000000000"}},
        {2, pins},
        {3, {"Activated: NO", "Activated: Yes"}},
        {4, {"Ostra Connected", "Ostra Disconnected"}},
    };
    for (const auto& c : cases) {
        for (QString text : c.texts) {
            // Panel 2 shows each state after the SIM Pin prefix.
            if (c.panel == 2)
                text = "SIM Pin: " + text;
            form->SetStatusText(c.panel, text);
            const auto* label = form->findChild<QLabel*>(QString("StatusPanel%1").arg(c.panel));
            // The text's pixel width fits within the label's contents.
            EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(text), label->contentsRect().width())
                << text.toStdString();
            // The label's right edge lies within the form.
            EXPECT_LE(label->mapTo(form.get(), QPoint(label->width(), 0)).x(), form->width());
        }
    }
}

TEST_F(MainFormTest, MenusInOrderWithoutAmbiguousKeys)
{
    auto form = MakeForm();
    Activate(*form);
    // Visible entries of a menu, with each separator written as "-".
    auto entries = [&](const char* menu) {
        QStringList texts;
        for (QAction* action : form->findChild<QMenu*>(menu)->actions()) {
            if (action->isVisible())
                texts << (action->isSeparator() ? "-" : action->text());
        }
        return texts;
    };
    EXPECT_EQ(entries("menuFile"), (QStringList{"&New", "&Open", "-", "&Close", "-", "&Save Ostra Settings",
                                                "Save Ostra Settings File &As...", "Save AC&D-File As...", "-",
                                                "Printer Set&up...", "Print Pre&view...", "&Print", "-", "&Quit"}));
    EXPECT_EQ(entries("menuOpen"), (QStringList{"&Ostra Settings...", "&PNQ-File...", "&ACD-File..."}));
    EXPECT_EQ(entries("menuDatalogger"), (QStringList{"Control Panel...", "-", "Stop...", "Status...", "-",
                                                      "Upload New Data...", "Upload Selected Data..."}));
    EXPECT_EQ(entries("menuOstra"), (QStringList{"Connect...", "Status...", "Set modem time...", "-",
                                                 "Retrieve Settings", "Send Settings", "-", "Start Operating"}));
    EXPECT_EQ(entries("menuSettings"), (QStringList{"Ostra...", "-", "TEL-57...", "Probe...", "Tarvos..."}));
    EXPECT_EQ(entries("menuHelp"), (QStringList{"&About..."}));

    QStringList titles;
    for (QAction* action : form->menuBar()->actions())
        titles << action->text();
    EXPECT_EQ(titles, (QStringList{"&File", "TEL-57", "&Ostra", "&Settings", "&Window", "&Help"}));

    // Every key belongs to one action that can be reached.
    std::map<QString, QString> owners;
    // A second visible action with the same shortcut fails emplace and reports both owners; hidden
    // actions and actions without a shortcut are skipped.
    for (QAction* action : form->findChildren<QAction*>()) {
        if (action->shortcut().isEmpty() || !action->isVisible())
            continue;
        const QString key = action->shortcut().toString();
        EXPECT_TRUE(owners.emplace(key, action->objectName()).second)
            << key.toStdString() << " on " << owners[key].toStdString() << " and " << action->objectName().toStdString();
    }
    EXPECT_EQ(owners["Ctrl+Q"], "FileExit1");
    EXPECT_EQ(owners["F9"], "SettingsTellur");
    EXPECT_EQ(owners["F10"], "SettingsProbe");
    EXPECT_EQ(owners["F11"], "SettingsProperties");
}

TEST_F(MainFormTest, ActionsEnabledAtStartAndWithDataWindows)
{
    auto form = MakeForm();
    Activate(*form);
    // The drop-downs fill the port lists, which LoggerContinue needs to be enabled.
    form->cboxCommPortDropDown();
    form->cboxCommPortLoggerDropDown();
    for (const char* name : {"FileNew1", "FileExit1", "EditPaste1", "LoggerContinue"})
        EXPECT_TRUE(Action(*form, name)->isEnabled()) << name;
    for (const char* name : {"FileClose1", "EditCut1", "EditCopy1", "WindowCascade1"})
        EXPECT_FALSE(Action(*form, name)->isEnabled()) << name;

    AddDataWindow(*form, "X", false);
    form->show();
    // An active data window enables Close and the window arrangement actions.
    Area(*form)->setActiveSubWindow(Area(*form)->subWindowList().front());
    EXPECT_TRUE(Action(*form, "FileClose1")->isEnabled());
    EXPECT_TRUE(Action(*form, "WindowCascade1")->isEnabled());
}

TEST_F(MainFormTest, MissingManualIsReported)
{
    auto form = MakeForm();
    PopupRecorder popups;
    // Each manual action raises one error box here.
    form->HelpOpenOstraManualExecute();
    form->HelpOpenTellurManualExecute();
    ASSERT_EQ(popups.Requests().size(), 2u);
    EXPECT_EQ(popups.Requests()[0].Type, ePopupType::Error);
    EXPECT_EQ(popups.Requests()[0].Text, LoadStr(10012));
}

TEST_F(MainFormTest, FailedWriteOnCloseIsShownAndTheProgramStillCloses)
{
    auto form = MakeForm();
    form->show();
    // A regular file named blocked keeps the folder blocked/Tarvos from being created, so the
    // write fails.
    QFile blocker(home.Path("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    form->Config.SysDatabasePath = home.Path("blocked/Tarvos/Tarvos.tarv");
    PopupRecorder popups;
    // The failed write is reported but does not keep the program open.
    EXPECT_TRUE(form->close());
    ASSERT_EQ(popups.Requests().size(), 1u);
    EXPECT_EQ(popups.Requests()[0].Type, ePopupType::Error);
    // The message names the path that failed.
    EXPECT_TRUE(popups.Requests()[0].Text.contains("blocked"));
}

TEST(ExceptionNet, AnExceptionIsShownAndTheProgramGoesOn)
{
    PopupRecorder popups;
    // DeliverGuarded returns the callable's result; on an exception it shows an error box and
    // returns false.
    EXPECT_TRUE(DeliverGuarded([] { return true; }));
    EXPECT_FALSE(DeliverGuarded([]() -> bool { throw std::runtime_error("Port vanished"); }));
    EXPECT_FALSE(DeliverGuarded([]() -> bool { throw 42; }));
    ASSERT_EQ(popups.Requests().size(), 2u);
    EXPECT_EQ(popups.Requests()[0].Type, ePopupType::Error);
    // A std::exception shows its what() text; an exception of another type still gets a nonempty
    // message.
    EXPECT_EQ(popups.Requests()[0].Text, "Port vanished");
    EXPECT_FALSE(popups.Requests()[1].Text.isEmpty());
}

} // namespace
