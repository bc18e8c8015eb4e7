// The logger settings actions of the main window: the link settings dialog on the configuration's
// values and the probe certificate editor on the configured probe folder.
#include "TellurActionTesting.h"

#include "controls/FileDialogs.h"
#include "controls/Popupmsg.h"
#include "data/ProbeFile.h"
#include "tellurui/ProbeSettings.h"
#include "tellurui/TellurSettings.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>

namespace {

using LoggerSettings = TellurActionTest;

// One run of the link settings dialog: the configuration before it opens, what the user does in
// it, the button that closes it and the configuration expected afterwards.
struct sLinkCase {
    const char* Name;
    sTellurLinkSettings Stored;
    std::function<void(TdlgTellurSettings&)> User;
    const char* Button;
    sTellurLinkSettings After;
};

TEST_F(LoggerSettings, LinkSettingsShowTheConfigurationAndOkTakesTheChoice)
{
    auto form = MakeForm();
    // Finds a combo box of the dialog by its object name.
    const auto list = [](TdlgTellurSettings& d, const char* name) { return d.findChild<QComboBox*>(name); };
    const sLinkCase cases[] = {
        // A stored rate that the list does not hold: no entry selected, and OK keeps all three.
        {"rate not in the list", {4800, 1, 0},
         [&](TdlgTellurSettings& d) {
             EXPECT_EQ(list(d, "cboxTellurMaxBaudrate")->currentIndex(), -1);
             EXPECT_EQ(list(d, "cboxHandshake")->currentIndex(), 1);
         },
         "btnOK", {4800, 1, 0}},
        {"every value chosen", {4800, 1, 0},
         [&](TdlgTellurSettings& d) {
             // Index 3 of the rate list is 19200 and buffer index 5 is stored as 5, shown as "2MB"
             // in the next case, so this case expects {19200, 0, 5}.
             list(d, "cboxTellurMaxBaudrate")->setCurrentIndex(3);
             list(d, "cboxHandshake")->setCurrentIndex(0);
             list(d, "cboxBufferSize")->setCurrentIndex(5);
         },
         "btnOK", {19200, 0, 5}},
        {"cancelled", {19200, 0, 5},
         [&](TdlgTellurSettings& d) {
             EXPECT_EQ(list(d, "cboxTellurMaxBaudrate")->currentText(), "19200");
             EXPECT_EQ(list(d, "cboxBufferSize")->currentText(), "2MB");
             // Changes made before Cancel must not reach the configuration.
             list(d, "cboxTellurMaxBaudrate")->setCurrentIndex(0);
             list(d, "cboxBufferSize")->setCurrentIndex(0);
         },
         "btnCancel", {19200, 0, 5}},
    };
    // One form serves every case; each case writes its stored values first, so no case depends on
    // the result of the one before.
    for (const sLinkCase& c : cases) {
        SCOPED_TRACE(c.Name);
        form->Config.LoggerMaxBaudRate = c.Stored.MaxBaudRate;
        form->Config.LoggerHandshake = c.Stored.Handshake;
        form->Config.LoggerBufferSize = c.Stored.BufferSize;
        PopupRecorder popups;
        // Runs the callback when the dialog is shown and counts the showings in Shown.
        WhenDialogShows<TdlgTellurSettings> dialog([&](TdlgTellurSettings& d) {
            c.User(d);
            d.findChild<QPushButton*>(c.Button)->click();
        });
        Action(*form, "SettingsTellur")->trigger();
        EXPECT_EQ(dialog.Shown, 1);
        EXPECT_EQ(form->Config.LoggerMaxBaudRate, c.After.MaxBaudRate);
        EXPECT_EQ(form->Config.LoggerHandshake, c.After.Handshake);
        EXPECT_EQ(form->Config.LoggerBufferSize, c.After.BufferSize);
        EXPECT_TRUE(popups.Requests().empty());
    }
}

TEST_F(LoggerSettings, ProbeEditorWorksOnTheConfiguredFolderAndTheConfiguredTypes)
{
    auto form = MakeForm();
    // Activated first because SettingsProbe stays hidden until the first activation.
    Activate(*form);
    const QString folder = home.Path("probes");
    QDir().mkpath(folder);
    // One probe file with serial P9 and type ZRA in the configured folder.
    ASSERT_TRUE(WriteProbeFile((folder + "/one.prb").toUtf8().constData(),
                               rsProbe{0, "P9", "ZRA", "T", "d", 1, 2, 3, 4}));
    form->Config.PRBFolder = folder;
    form->Config.ProbeTypes = {"ER"};

    std::vector<sFileDialog> opened;
    // Records each file dialog and returns an empty name, as if the user cancelled it.
    ScopedFileDialogHandler files([&](const sFileDialog& dialog) {
        opened.push_back(dialog);
        return QString();
    });
    QString shownFolder;
    QStringList serials;
    WhenDialogShows<TdlgProbeSettings> dialog([&](TdlgProbeSettings& d) {
        shownFolder = d.ProbeFolder();
        QComboBox* list = d.findChild<QComboBox*>("cboxSerialNo");
        for (int i = 0; i < list->count(); ++i)
            serials << list->itemText(i);
        // Import opens the file dialog recorded above; Cancel then closes the editor.
        d.findChild<QPushButton*>("btnImport")->click();
        d.findChild<QPushButton*>("btnCancel")->click();
    });
    // A nonzero value is set so that the reset to 0 after the import can be seen.
    form->LastProbeOpenResult() = 4;
    Action(*form, "SettingsProbe")->trigger();

    EXPECT_EQ(dialog.Shown, 1);
    // The editor receives the folder with a trailing slash.
    EXPECT_EQ(shownFolder, folder + "/");
    EXPECT_EQ(serials, QStringList({"P9"}));
    // The type of the folder's probe file reaches the configuration.
    EXPECT_EQ(form->Config.ProbeTypes, (std::set<std::string>{"ER", "ZRA"}));
    // The import dialog was prepared by the main window: no folder after an import.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].InitialDir, QString());
    EXPECT_EQ(form->LastProbeOpenResult(), 0);
}

} // namespace
