// The application settings dialog on its own (language choice, folder rows, Browse) and behind the
// main window's Settings > Tarvos...
#include "app/AppSettings.h"
#include "app/SysConfig.h"
#include "controls/FileDialogs.h"
#include "controls/ModalResult.h"
#include "controls/Popupmsg.h"
#include "data/Localization.h"
#include "data/Support.h"
#include "platform/Db.h"
#include "platform/LocaleRegistry.h"
#include "platform/Strings.h"

#include "FileDialogRecorder.h"
#include "MainFormTesting.h"
#include "ModalDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A text starting with "./", ".\", "../" or "..\" is taken relative to the program's folder, with
// backslashes read as slashes. So ".\data\PNQ" becomes that folder plus "/data/PNQ", and "..\PNQ"
// climbs one level. The other texts here stand as typed: one starting with "\.\", a plain
// ".hidden" and the empty text.
TEST(BrowseStartFolder, DotFoldersStartFromTheProgramFolderOtherTextsStandAsTyped)
{
    // Only the folder part of this path is the base and the file name is dropped, so "./PNQ" lands
    // beside the program in its bin folder.
    const QString program = "/opt/tarvos/bin/Tarvos";
    const struct {
        const char* text;
        const char* start;
    } cases[] = {
        {".\\PNQ", "/opt/tarvos/bin/PNQ"},
        {"./PNQ", "/opt/tarvos/bin/PNQ"},
        {".\\data\\PNQ", "/opt/tarvos/bin/data/PNQ"},
        {"..\\PNQ", "/opt/tarvos/PNQ"},
        {"../data/ACD", "/opt/tarvos/data/ACD"},
        // The program folder itself, not the documents folder the dialogs resolve it against.
        {"\\.\\WTKF", "\\.\\WTKF"},
        {"/srv/wtkf", "/srv/wtkf"},
        {".hidden", ".hidden"},
        {"", ""},
    };
    // Each failure names the text of its case.
    for (const auto& c : cases)
        EXPECT_EQ(BrowseStartFolder(c.text, program), QString(c.start)) << c.text;
}

// Each test gets its own temporary folder with the program file under bin, two empty files named
// after it with the extensions ENU and DEU, an in-memory registry and a localization object built
// on them. The tests expect the language list to hold "User Default" and one entry for each of
// these two files.
class AppSettingsDialog : public testing::Test {
protected:
    void SetUp() override
    {
        // Stops before any path is built on a folder that could not be made.
        ASSERT_TRUE(folder_.isValid());
        program_ = folder_.filePath("bin/Tarvos");
        // The bin folder must exist before the files beside the program can be created; a failure
        // here shows up in the open asserted below.
        QDir().mkpath(folder_.filePath("bin"));
        for (const char* code : {"ENU", "DEU"}) {
            // For example program_ plus ".DEU"; opening for writing creates the empty file, which
            // is closed when the object goes out of scope.
            QFile library(program_ + "." + code);
            ASSERT_TRUE(library.open(QIODevice::WriteOnly));
        }
        // The localization reads and writes its language choice through registry_, so Stored can
        // see what the dialog wrote.
        localization_ = std::make_unique<AppLocalization>(SystemLanguages(), &registry_, program_, 1033);
    }

    // The value the registry holds for the program under the user's scope, or nullopt when none is
    // stored, as after choosing "User Default".
    std::optional<QString> Stored() const { return registry_.UserValue(program_); }

    QTemporaryDir folder_;
    QString program_;
    MemoryLocaleRegistry registry_;
    std::unique_ptr<AppLocalization> localization_;
    // Folder texts in the order WTKF, PNQ, ACD, PRB, which is the order of the four edits and of
    // the result; each test hands them to Execute unchanged.
    const sAppFolders stored_{"\\.\\WTKF", ".\\PNQ", "/data/acd", "\\.\\PRB"};
};

TEST_F(AppSettingsDialog, ShowsTheLanguagesAndTheFoldersAsStoredAndOkHandsBackTheEditsUnchecked)
{
    // A stored code the start did not take: the list shows "User Default" as chosen.
    registry_.User[program_] = "enu";
    // The dialog is made first and the callback registered before Execute shows it modally; the
    // callback then acts as the user and closes the dialog.
    TdlgAppSettings dialog(*localization_, program_);
    WhenModal<TdlgAppSettings>([&](TdlgAppSettings& shown) {
        EXPECT_EQ(shown.windowTitle(), "Application Settings");
        auto* languages = shown.findChild<QComboBox*>("cboxLanguages");
        // "User Default" first, then the two languages found beside the program.
        ASSERT_EQ(languages->count(), 3);
        EXPECT_EQ(languages->itemText(0), LoadStr(10186));
        EXPECT_EQ(languages->currentIndex(), 0);
        EXPECT_EQ(shown.findChild<QLineEdit*>("edFilesWTKF")->text(), "\\.\\WTKF");
        EXPECT_EQ(shown.findChild<QLineEdit*>("edFilesPNQ")->text(), ".\\PNQ");
        EXPECT_EQ(shown.findChild<QLineEdit*>("edFilesACD")->text(), "/data/acd");
        EXPECT_EQ(shown.findChild<QLineEdit*>("edFilesPRB")->text(), "\\.\\PRB");
        // A text that names no folder: the result shows that OK passes it back as typed, without
        // any check.
        shown.findChild<QLineEdit*>("edFilesACD")->setText("not a folder at all");
        shown.findChild<QPushButton*>("btnOK")->click();
    });
    // On OK the four folder texts come back; on a cancel the optional is empty.
    const std::optional<sAppFolders> result = dialog.Execute(stored_);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, (sAppFolders{"\\.\\WTKF", ".\\PNQ", "not a folder at all", "\\.\\PRB"}));
    // The language was left as it was: nothing was stored or removed.
    EXPECT_EQ(Stored(), std::optional<QString>("enu"));
}

TEST_F(AppSettingsDialog, OkWithAnotherLanguageStoresItForTheNextStart)
{
    // One dialog object serves both rounds below, each with its own Execute.
    TdlgAppSettings dialog(*localization_, program_);
    WhenModal<TdlgAppSettings>([](TdlgAppSettings& shown) {
        auto* languages = shown.findChild<QComboBox*>("cboxLanguages");
        // The entry is found by its shown name, so the test does not depend on where it sits in
        // the list.
        languages->setCurrentIndex(languages->findText("German (Germany)"));
        shown.findChild<QPushButton*>("btnOK")->click();
    });
    ASSERT_TRUE(dialog.Execute(stored_));
    // The stored value is the extension of the chosen language file in upper case, and the
    // localization reports the same choice at once.
    EXPECT_EQ(Stored(), std::optional<QString>("DEU"));
    EXPECT_EQ(localization_->ChosenExt(), "DEU");

    // Shown again, the dialog preselects it; choosing "User Default" removes the stored value.
    WhenModal<TdlgAppSettings>([](TdlgAppSettings& shown) {
        auto* languages = shown.findChild<QComboBox*>("cboxLanguages");
        EXPECT_EQ(languages->currentText(), "German (Germany)");
        // Index 0 is "User Default", whose choice clears the stored value instead of storing one.
        languages->setCurrentIndex(0);
        shown.findChild<QPushButton*>("btnOK")->click();
    });
    ASSERT_TRUE(dialog.Execute(stored_));
    EXPECT_EQ(Stored(), std::nullopt);
}

// Minimising and restoring the modal dialog must not put the list back to the stored choice; the
// OK afterwards stores what was picked before.
TEST_F(AppSettingsDialog, RestoringTheMinimisedDialogKeepsTheLanguageChosen)
{
    TdlgAppSettings dialog(*localization_, program_);
    WhenModal<TdlgAppSettings>([](TdlgAppSettings& shown) {
        auto* languages = shown.findChild<QComboBox*>("cboxLanguages");
        languages->setCurrentIndex(languages->findText("German (Germany)"));
        shown.setWindowState(Qt::WindowMinimized);
        shown.setWindowState(Qt::WindowNoState);
        EXPECT_EQ(languages->currentText(), "German (Germany)");
        shown.findChild<QPushButton*>("btnOK")->click();
    });
    ASSERT_TRUE(dialog.Execute(stored_));
    EXPECT_EQ(Stored(), std::optional<QString>("DEU"));
}

TEST_F(AppSettingsDialog, CancelEscapeAndCloseBoxChangeNothing)
{
    // std::function gives the three different lambdas one element type.
    const std::function<void(TdlgAppSettings&)> ways[] = {
        [](TdlgAppSettings& shown) { shown.findChild<QPushButton*>("btnCancel")->click(); },
        [](TdlgAppSettings& shown) { shown.reject(); },
        [](TdlgAppSettings& shown) { shown.close(); },
    };
    // Each way out runs on a fresh dialog after German was picked and a folder edited; none may
    // return folders, leave a result other than mrCancel or store a language.
    for (const auto& cancel : ways) {
        TdlgAppSettings dialog(*localization_, program_);
        WhenModal<TdlgAppSettings>([&](TdlgAppSettings& shown) {
            auto* languages = shown.findChild<QComboBox*>("cboxLanguages");
            languages->setCurrentIndex(languages->findText("German (Germany)"));
            shown.findChild<QLineEdit*>("edFilesPNQ")->setText("/elsewhere");
            cancel(shown);
        });
        EXPECT_EQ(dialog.Execute(stored_), std::nullopt);
        EXPECT_EQ(dialog.result(), mrCancel);
        // The fixture stores nothing, so any write by the dialog would show here.
        EXPECT_EQ(Stored(), std::nullopt);
    }
}

// For each row, Browse must open a folder dialog titled with the row's caption and starting where
// BrowseStartFolder puts the row's text. A cancelled dialog keeps the text, and a chosen folder
// replaces it.
TEST_F(AppSettingsDialog, BrowseStartsInTheRowsFolderWithItsCaptionAndTakesTheChosenFolderAsAbsolutePath)
{
    // An existing folder inside the temporary folder, used as the second answer.
    const QString chosen = folder_.filePath("bin/PNQ");
    QDir().mkpath(chosen);
    // Row by row: the edit's button, its caption, the folder the dialog starts in.
    const struct {
        const char* edit;
        const char* button;
        // String number passed to LoadStr for the dialog's title.
        int caption;
        QString text;
        // Dot-relative texts start beside the program, for example ".\PNQ" in bin/PNQ and "..\ACD"
        // in the temporary folder itself; the rest start as typed.
        QString start;
    } rows[] = {
        {"edFilesWTKF", "btnBrowseWTKF", 10114, "\\.\\WTKF", "\\.\\WTKF"},
        {"edFilesPNQ", "btnBrowsePNQ", 10112, ".\\PNQ", folder_.filePath("bin/PNQ")},
        {"edFilesACD", "btnBrowseACD", 10111, "..\\ACD", folder_.filePath("ACD")},
        {"edFilesPRB", "btnBrowsePRB", 10113, "/data/prb", "/data/prb"},
    };
    for (const auto& row : rows) {
        TdlgAppSettings dialog(*localization_, program_);
        // The first Browse is cancelled, the second picks a folder.
        FileDialogRecorder dialogs({QString(), chosen + "/"});
        WhenModal<TdlgAppSettings>([&](TdlgAppSettings& shown) {
            auto* edit = shown.findChild<QLineEdit*>(row.edit);
            edit->setText(row.text);
            shown.findChild<QPushButton*>(row.button)->click();
            // The cancelled dialog leaves the text as it was.
            EXPECT_EQ(edit->text(), row.text);
            shown.findChild<QPushButton*>(row.button)->click();
            EXPECT_EQ(edit->text(), chosen);
            // Cancel: only the recorded requests matter here, not the dialog's result.
            shown.findChild<QPushButton*>("btnCancel")->click();
        });
        dialog.Execute(stored_);
        ASSERT_EQ(dialogs.Requests().size(), 2u) << row.button;
        // Only the first request is checked; it was made from the text set above.
        const sFileDialog& request = dialogs.Requests()[0];
        EXPECT_EQ(request.Mode, sFileDialog::eMode::Folder);
        EXPECT_EQ(request.Title, LoadStr(row.caption));
        EXPECT_EQ(request.InitialDir, row.start) << row.button;
    }
}

// The edit shows its whole text when, however it is scrolled, the character at its left edge is the
// first and the one at its right edge the end.
bool ShowsWhole(QLineEdit& edit)
{
    // Pending events are handled first so that the edit's size and scroll position follow the text
    // it was just given.
    QApplication::processEvents();
    const QRect inside = edit.contentsRect();
    // The cursor position at pixel column x on the middle line of the contents, that is, the index
    // of the character drawn there.
    const auto at = [&](int x) {
        return edit.inputMethodQuery(Qt::ImCursorPosition, QPointF(x, inside.center().y())).toInt();
    };
    // One pixel inside each edge. A text of 40 characters shows whole when the left gives 0 and
    // the right gives 40; a text scrolled or cut short gives more than 0 on the left or less than
    // 40 on the right.
    return at(inside.left() + 1) == 0 && at(inside.right() - 1) == edit.text().size();
}

// Long resolved folders must fit their edits from the first character to the last, both as first
// shown and after Browse has filled one in.
TEST_F(AppSettingsDialog, ShowsEachFolderWholeAlsoAfterBrowse)
{
    const QString home = "/home/field-engineer/Documents/Tarvos/";
    // Strips every backslash and dot, so "\.\WTKF" gives the documents path plus "WTKF", and
    // "/data/acd" gives it plus "/data/acd" after a doubled slash.
    const auto resolve = [&](const QString& stored) { return home + QString(stored).remove('\\').remove('.'); };
    const QString chosen = folder_.filePath("certificates/platform-b");
    QDir().mkpath(chosen);
    FileDialogRecorder dialogs({chosen + "/"});
    TdlgAppSettings dialog(*localization_, program_);
    WhenModal<TdlgAppSettings>([&](TdlgAppSettings& shown) {
        for (const char* name : {"edFilesWTKF", "edFilesPNQ", "edFilesACD", "edFilesPRB"}) {
            auto* edit = shown.findChild<QLineEdit*>(name);
            EXPECT_TRUE(edit->text().startsWith(home)) << name;
            EXPECT_TRUE(ShowsWhole(*edit)) << name;
        }
        shown.findChild<QPushButton*>("btnBrowsePRB")->click();
        auto* browsed = shown.findChild<QLineEdit*>("edFilesPRB");
        EXPECT_EQ(browsed->text(), chosen);
        EXPECT_TRUE(ShowsWhole(*browsed));
        shown.findChild<QPushButton*>("btnCancel")->click();
    });
    // With a resolver, the edits show its results instead of the stored texts.
    EXPECT_EQ(dialog.Execute(stored_, resolve), std::nullopt);
}

// Settings > Tarvos... in the main window.
TEST_F(AppSettingsDialog, ShowsTheResolvedFoldersAndKeepsTheStoredTextOfEachRowLeftAsShown)
{
    // Same stripping as above: "\.\WTKF" shows as "/resolved/WTKF" and "/data/acd" as
    // "/resolved//data/acd".
    const auto resolve = [](const QString& stored) {
        return "/resolved/" + QString(stored).remove('\\').remove('.');
    };
    const struct {
        const char* name;
        std::function<void(TdlgAppSettings&)> edit;
        // A row still showing its resolved text gives back its stored text; a changed row gives
        // back what it holds.
        sAppFolders result;
    } cases[] = {
        {"nothing edited", [](TdlgAppSettings&) {}, stored_},
        {"one row typed",
         [](TdlgAppSettings& shown) { shown.findChild<QLineEdit*>("edFilesPNQ")->setText("/srv/pnq"); },
         {"\\.\\WTKF", "/srv/pnq", "/data/acd", "\\.\\PRB"}},
        {"typed and typed back",
         [](TdlgAppSettings& shown) {
             auto* edit = shown.findChild<QLineEdit*>("edFilesWTKF");
             // Changing a row and then restoring its shown text counts as unchanged. Only the
             // final text is compared, so the stored text comes back.
             const QString was = edit->text();
             edit->setText("/elsewhere");
             edit->setText(was);
         },
         stored_},
        {"a row emptied",
         [](TdlgAppSettings& shown) { shown.findChild<QLineEdit*>("edFilesPRB")->clear(); },
         {"\\.\\WTKF", ".\\PNQ", "/data/acd", ""}},
    };
    for (const auto& c : cases) {
        // Names the case in every failure inside the loop.
        SCOPED_TRACE(c.name);
        TdlgAppSettings dialog(*localization_, program_);
        WhenModal<TdlgAppSettings>([&](TdlgAppSettings& shown) {
            EXPECT_EQ(shown.findChild<QLineEdit*>("edFilesWTKF")->text(), "/resolved/WTKF");
            EXPECT_EQ(shown.findChild<QLineEdit*>("edFilesPNQ")->text(), "/resolved/PNQ");
            EXPECT_EQ(shown.findChild<QLineEdit*>("edFilesACD")->text(), "/resolved//data/acd");
            // The edits are made only after the shown texts have been checked.
            c.edit(shown);
            shown.findChild<QPushButton*>("btnOK")->click();
        });
        const std::optional<sAppFolders> result = dialog.Execute(stored_, resolve);
        ASSERT_TRUE(result);
        EXPECT_EQ(*result, c.result);
    }
}

// Drives the dialog through the main window's Settings action, so the shown folders come from the
// window's configuration and OK writes into it.
class AppSettingsAction : public MainFormTest {
protected:
    // Each folder and its last-used folder (probe files have none).
    static QStringList Folders(const TMainForm& form)
    {
        // Seven texts: each kind's folder followed by its last-used folder, with no last-used
        // folder for probe files.
        return {form.Config.WTKFFolder, form.Config.LastWTKFFolder, form.Config.PNQFolder, form.Config.LastPNQFolder,
                form.Config.ACDFolder,  form.Config.LastACDFolder,  form.Config.PRBFolder};
    }
    // Same kind order as Folders and as the typed texts below, so index i means the same kind
    // everywhere.
    static constexpr const char* kEdits[] = {"edFilesWTKF", "edFilesPNQ", "edFilesACD", "edFilesPRB"};
    static QStringList Edits(const TdlgAppSettings& dialog)
    {
        QStringList texts;
        for (const char* edit : kEdits)
            texts << dialog.findChild<QLineEdit*>(edit)->text();
        return texts;
    }

    ScopedAppLocalization localization{1033};
    // Records message boxes without answering them; the first test checks that none was asked for.
    PopupRecorder popups;
};

TEST_F(AppSettingsAction, ShowsTheFoldersInUseAndOkStoresTheEditsAsTypedAndMakesThemTheLastUsedFolders)
{
    auto form = MakeForm();
    form->Config.LastPNQFolder = "/recent/pnq/";
    // cleanPath drops the documents folder's trailing slash before "/Tarvos/" is added, so the
    // expected texts have single slashes.
    const QString documents = QDir::cleanPath(home.Documents()) + "/Tarvos/";
    const QStringList typed = {"\\Shared\\WTKF", ".\\PNQ", "/data/acd", "probes"};
    WhenModal<TdlgAppSettings>([&](TdlgAppSettings& shown) {
        // The folders the file dialogs use, not the stored "\\.\\WTKF".
        EXPECT_EQ(Edits(shown),
                  (QStringList{documents + "WTKF", documents + "PNQ", documents + "ACD", documents + "PRB"}));
        // The typed texts take four forms: rooted with backslashes, dot-relative, absolute and
        // bare.
        for (int i = 0; i < 4; ++i)
            shown.findChild<QLineEdit*>(kEdits[i])->setText(typed[i]);
        shown.findChild<QPushButton*>("btnOK")->click();
    });
    // The action shows the dialog, and the callback registered above answers it.
    Action(*form, "SettingsProperties")->trigger();
    // Each typed text becomes both the folder and the last-used folder of its kind, so the earlier
    // last-used PNQ folder is replaced.
    EXPECT_EQ(Folders(*form), (QStringList{"\\Shared\\WTKF", "\\Shared\\WTKF", ".\\PNQ", ".\\PNQ", "/data/acd",
                                           "/data/acd", "probes"}));
    EXPECT_TRUE(popups.Requests().empty());

    // Shown again: each as the program resolves it now.
    WhenModal<TdlgAppSettings>([&](TdlgAppSettings& shown) {
        // "\Shared\WTKF" now resolves against the documents folder and ".\PNQ" to the same PNQ
        // folder as before. "/data/acd" stays as it is, and bare "probes" resolves against the
        // program's bin folder.
        EXPECT_EQ(Edits(shown),
                  (QStringList{QDir::cleanPath(home.Documents()) + "/Shared/WTKF", documents + "PNQ",
                               "/data/acd", QDir::cleanPath(home.Path("bin/probes"))}));
        shown.findChild<QPushButton*>("btnCancel")->click();
    });
    Action(*form, "SettingsProperties")->trigger();
}

// A stored relative ACD folder, and a PNQ row browsed to the folder it already shows, must come
// back after OK as their stored texts, not as the shown absolute paths.
TEST_F(AppSettingsAction, OkWithTheShownFoldersLeftAsTheyWereKeepsTheStoredTexts)
{
    auto form = MakeForm();
    // Shown as the documents folder plus "/data/acd", without the trailing backslash.
    form->Config.ACDFolder = "..\\data\\acd\\";
    const QString chosen = QDir::cleanPath(home.Documents()) + "/Tarvos/PNQ";
    // The answer of the Browse below, made to exist; it equals the PNQ edit's shown text.
    QDir().mkpath(chosen);
    FileDialogRecorder dialogs({chosen});
    WhenModal<TdlgAppSettings>([&](TdlgAppSettings& shown) {
        EXPECT_EQ(Edits(shown)[2], QDir::cleanPath(home.Documents()) + "/data/acd");
        // Browsing to the folder already shown changes nothing either.
        shown.findChild<QPushButton*>("btnBrowsePNQ")->click();
        // Same text as shown, so the row counts as unchanged.
        EXPECT_EQ(Edits(shown)[1], chosen);
        shown.findChild<QPushButton*>("btnOK")->click();
    });
    Action(*form, "SettingsProperties")->trigger();
    // The default texts are kept as stored, and every last-used folder is set to its folder.
    EXPECT_EQ(Folders(*form), (QStringList{"\\.\\WTKF", "\\.\\WTKF", "\\.\\PNQ", "\\.\\PNQ",
                                           "..\\data\\acd\\", "..\\data\\acd\\", "\\.\\PRB"}));
    // So the file written on closing holds them as they were.
    form->close();
    // Closing wrote the configuration file; it is reopened read-only to see what was written.
    Db db(ConfigPath(), Db::eOpen::ReadOnly);
    const std::optional<sSysPaths> paths = ReadSysPaths(db);
    ASSERT_TRUE(paths);
    EXPECT_EQ(paths->WTKFFiles, "\\.\\WTKF");
    EXPECT_EQ(paths->ACDFiles, "..\\data\\acd\\");
}

TEST_F(AppSettingsAction, CancelAfterBrowsingChangesNoFolder)
{
    auto form = MakeForm();
    // A last-used folder that differs from its folder, so a change to either would show in the
    // comparison.
    form->Config.LastACDFolder = "/recent/acd/";
    // Snapshot taken after that change.
    const QStringList before = Folders(*form);
    const QString chosen = home.Path("picked");
    QDir().mkpath(chosen);
    // One answer per Browse button, all naming the same existing folder.
    FileDialogRecorder dialogs({chosen, chosen, chosen, chosen});
    WhenModal<TdlgAppSettings>([&](TdlgAppSettings& shown) {
        for (const char* button : {"btnBrowseWTKF", "btnBrowsePNQ", "btnBrowseACD", "btnBrowsePRB"})
            shown.findChild<QPushButton*>(button)->click();
        EXPECT_EQ(Edits(shown), (QStringList{chosen, chosen, chosen, chosen}));
        shown.findChild<QPushButton*>("btnCancel")->click();
    });
    Action(*form, "SettingsProperties")->trigger();
    // Each of the four buttons opened exactly one dialog.
    EXPECT_EQ(dialogs.Requests().size(), 4u);
    // Cancel leaves every folder and last-used folder as it was, despite the four browsed edits.
    EXPECT_EQ(Folders(*form), before);
}

} // namespace
