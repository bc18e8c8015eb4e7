// The main window's side of the data windows: opening PNQ and ACD files through the File menu and
// from the command line, the file dialogs' folders, Save ACD-File As, and the close question's save.
#include "controls/FileDialogs.h"
#include "app/MAIN.h"
#include "app/SettingsFile.h"
#include "app/ProgramStart.h"
#include "controls/Popupmsg.h"
#include "data/Support.h"
#include "platform/Strings.h"
#include "tellurui/CHILDWIN.h"
#include "platform/FileText.h"

#include "FileDialogRecorder.h"
#include "MainFormTesting.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <map>

#include <sys/stat.h>

namespace {

const char kTwoProbes[] = "pnq/sample-two-probes-48-readings.pnq";
const QString kProbe1Title = QStringLiteral("P1234-from-2009-03-05-0000-to-2009-03-06-2300.acd");
const QString kProbe2Title = QStringLiteral("P5678-from-2009-03-05-0000-to-2009-03-06-2300.acd");

QString Fixture(const char* name)
{
    return QString::fromStdString(FixturePath(name));
}

class MainFormDataWindows : public MainFormTest {
protected:
    // The data windows of form in the order they were made.
    static std::vector<TMDIChild*> Windows(TMainForm& form)
    {
        std::vector<TMDIChild*> windows;
        for (QMdiSubWindow* window : Area(form)->subWindowList(QMdiArea::CreationOrder)) {
            if (auto* child = qobject_cast<TMDIChild*>(window->widget()))
                windows.push_back(child);
        }
        return windows;
    }
    static std::vector<QString> Titles(TMainForm& form)
    {
        std::vector<QString> titles;
        for (const TMDIChild* window : Windows(form))
            titles.push_back(window->windowTitle());
        return titles;
    }

    // A shown main window with one unsaved data window (probe 1 of a one-probe PNQ file).
    std::unique_ptr<TMainForm> FormWithOneUnsavedWindow()
    {
        auto form = MakeForm();
        form->show();
        form->OpenPNQFile(Fixture("pnq/one-probe.pnq"));
        EXPECT_EQ(Windows(*form).size(), 1u);
        return form;
    }

    QString ScratchFile(const QString& name) const { return scratch_.filePath(name); }

    // A file name in a folder that cannot be made, also by the superuser: the folder is a file.
    QString UnwritableFile() const
    {
        QFile blocker(ScratchFile("blocker"));
        EXPECT_TRUE(blocker.open(QIODevice::WriteOnly));
        return ScratchFile("blocker/probe1.acd");
    }

    QString UnsavedQuestion(const QString& list, const QString& first) const
    {
        const QString format = LoadStr(10134);
        return QString(format).replace(format.indexOf("%s"), 2, list).replace("%s", first);
    }

    // No test may meet a real dialog or an unexpected message box.
    ScopedPopupHandler noPopups_{[](const sPopupRequest& request) {
        ADD_FAILURE() << "unexpected message box: " << request.Text.toStdString();
        return int(mrCancel);
    }};
    ScopedFileDialogHandler noFileDialogs_{[](const sFileDialog&) {
        ADD_FAILURE() << "unexpected file dialog";
        return QString();
    }};
    ScopedTimeZone timeZone_{"UTC0"};
    ScopedAppLocalization localization_{1033};
    QTemporaryDir scratch_;
};

TEST_F(MainFormDataWindows, PnqFileThroughTheMenuOpensTwoUnsavedWindowsInOrder)
{
    auto form = MakeForm();
    form->show();
    QAction* save = Action(*form, "FileSaveACDAs");
    EXPECT_FALSE(save->isEnabled());
    {
        FileDialogRecorder dialogs;  // cancelled
        Action(*form, "FileOpenPNQ")->trigger();
        ASSERT_EQ(dialogs.Requests().size(), 1u);
        EXPECT_TRUE(Windows(*form).empty());
        EXPECT_EQ(form->Config.LastPNQFolder, "") << "a cancelled dialog records no folder";
    }
    const QString path = Fixture(kTwoProbes);
    FileDialogRecorder dialogs({path});
    Action(*form, "FileOpenPNQ")->trigger();

    ASSERT_EQ(dialogs.Requests().size(), 1u);
    const sFileDialog& dialog = dialogs.Requests()[0];
    EXPECT_EQ(dialog.Mode, sFileDialog::eMode::Open);
    EXPECT_EQ(dialog.Filter, LoadStr(10072));
    EXPECT_EQ(QtFileFilter(dialog.Filter), "PNQ-File (*.pnq)");
    EXPECT_EQ(dialog.InitialDir, home.Documents() + "Tarvos/PNQ") << "no configuration file: the configured default";
    EXPECT_TRUE(QFileInfo(dialog.InitialDir).isDir()) << "the default folder is created for the dialog";
    EXPECT_EQ(dialog.FileName, "");
    EXPECT_EQ(form->Config.LastPNQFolder, QFileInfo(path).absolutePath() + "/");

    EXPECT_EQ(Titles(*form), (std::vector<QString>{kProbe1Title, kProbe2Title}));
    for (TMDIChild* window : Windows(*form)) {
        EXPECT_TRUE(window->Unsaved);
        EXPECT_EQ(window->Data->Measurements.size(), 48u);
    }
    EXPECT_EQ(Windows(*form)[0]->Data->Probe.Number, 1);
    EXPECT_TRUE(save->isEnabled());
}

TEST_F(MainFormDataWindows, AcdFileThroughTheMenuOpensOneSavedWindowTitledByItsPath)
{
    auto form = MakeForm();
    form->show();
    const QString path = Fixture("acd/one-reading.acd");
    FileDialogRecorder dialogs({path});
    Action(*form, "FileOpenACD")->trigger();

    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].Mode, sFileDialog::eMode::Open);
    EXPECT_EQ(dialogs.Requests()[0].Filter, LoadStr(10001));
    EXPECT_EQ(form->Config.LastACDFolder, QFileInfo(path).absolutePath() + "/");
    ASSERT_EQ(Titles(*form), std::vector<QString>{path});
    EXPECT_FALSE(Windows(*form)[0]->Unsaved);
    EXPECT_TRUE(Action(*form, "FileSaveACDAs")->isEnabled());

    // Saved: the program closes without a question.
    EXPECT_TRUE(form->close());
}

TEST_F(MainFormDataWindows, DataWindowsKeepTheirFormSizeAndAreCascaded)
{
    auto form = MakeForm();
    form->show();
    form->OpenPNQFile(Fixture(kTwoProbes));
    form->OpenPNQFile(Fixture(kTwoProbes));
    const QList<QMdiSubWindow*> windows = Area(*form)->subWindowList(QMdiArea::CreationOrder);
    ASSERT_EQ(windows.size(), 4);
    EXPECT_EQ(windows[0]->pos(), QPoint(0, 0));
    const QPoint step = windows[1]->pos();
    EXPECT_GT(step.x(), 0);
    EXPECT_EQ(step.y(), step.x());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(windows[i]->widget()->size(), QSize(696, 362)) << i;
        EXPECT_EQ(windows[i]->pos(), step * i) << i;
    }

    // In an area too small for a window, each one starts at the top left.
    form->resize(600, 400);
    QApplication::sendPostedEvents();
    form->OpenPNQFile(Fixture(kTwoProbes));
    for (QMdiSubWindow* window : Area(*form)->subWindowList(QMdiArea::CreationOrder).mid(4))
        EXPECT_EQ(window->pos(), QPoint(0, 0));
}

TEST_F(MainFormDataWindows, DialogsStartInTheLastUsedFolderMadeAbsolute)
{
    auto form = MakeForm();
    const QString documents = home.Documents();
    ASSERT_TRUE(QDir().mkpath(home.Path("home")));
    QFile blocker(home.Path("home/blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString userHome = QDir::homePath();
    struct sCase {
        QString Folder;
        bool UseFolder;
        QString Extension;
        QString InitialDir;
    };
    const sCase cases[] = {
        // No last-used folder: the configured folder of the kind, created.
        {"", true, ".pnq", documents + "Tarvos/PNQ"},
        {"", true, ".prb", documents + "Tarvos/PRB"},
        {"", true, ".txt", userHome},
        {".\\", true, ".pnq", "."},
        {".\\PNQ\\", true, ".pnq", documents + "Tarvos/PNQ"},
        {"\\.\\ACD", true, ".acd", documents + "Tarvos/ACD"},
        {"..\\Site\\", true, ".acd", documents + "Site"},
        {home.Path("data/pnq/"), true, ".pnq", home.Path("data/pnq")},
        {"/", true, ".pnq", "/"},
        // A folder that cannot be created, and folders of special files: the user's home.
        {home.Path("home/blocker/sub"), true, ".acd", userHome},
        {"/proc/self", true, ".acd", userHome},
        {"/dev/", true, ".acd", userHome},
        {home.Path("data/pnq/"), false, ".pnq", ""},
    };
    for (const sCase& c : cases) {
        sFileDialog dialog;
        dialog.FileName = "left over.pnq";
        form->PrepareOpenDialog(dialog, c.UseFolder, c.Folder, c.Extension);
        EXPECT_EQ(dialog.InitialDir, c.InitialDir) << c.Folder.toStdString() << " " << c.UseFolder;
        EXPECT_EQ(dialog.FileName, "");
        if (c.UseFolder && c.InitialDir != userHome) {
            EXPECT_TRUE(QFileInfo(dialog.InitialDir).isDir()) << c.Folder.toStdString();
        }
    }

    // The folders of the configuration file are the first last-used folders.
    WriteSysConfigFile(ConfigPath(), {"\\.\\WTKF", ".\\PNQ\\", "..\\ACD", "\\.\\PRB", "", "", 115200}, {});
    auto configured = MakeForm();
    FileDialogRecorder dialogs;
    Action(*configured, "FileOpenPNQ")->trigger();
    Action(*configured, "FileOpenACD")->trigger();
    ASSERT_EQ(dialogs.Requests().size(), 2u);
    EXPECT_EQ(dialogs.Requests()[0].InitialDir, documents + "Tarvos/PNQ");
    EXPECT_EQ(dialogs.Requests()[1].InitialDir, documents + "ACD");
}

TEST_F(MainFormDataWindows, CommandLineOpensPnqAndAcdFilesAtTheFirstActivation)
{
    const QString pnq = Fixture(kTwoProbes);
    const QString acd = Fixture("acd/one-reading.acd");
    const QString wtkf = home.Path("unit.wtkf");
    TSettingsModel settings;
    settings.SettingList.Find("GSM_APN")->Value = "apn.example";
    WriteSettingsDocument(wtkf, settings, sUnitRecord());
    auto form = MakeForm({}, {pnq, "--tel-57", acd, wtkf});
    EXPECT_TRUE(Windows(*form).empty());
    Activate(*form);
    EXPECT_EQ(Titles(*form), (std::vector<QString>{kProbe1Title, kProbe2Title, acd}));
    // The settings document opens into the model and becomes the document a later Save writes.
    EXPECT_EQ(form->Model.SettingList.Find("GSM_APN")->Value, "apn.example");
    EXPECT_EQ(form->Document.Path(), wtkf);
    EXPECT_TRUE(Windows(*form)[1]->Unsaved);
    EXPECT_FALSE(Windows(*form)[2]->Unsaved);
    EXPECT_TRUE(Action(*form, "FileSaveACDAs")->isEnabled());

    Activate(*form);
    EXPECT_EQ(Windows(*form).size(), 3u) << "a later activation opens nothing again";
}

TEST_F(MainFormDataWindows, CommandLineFileThatCannotBeReadIsNamedAndTheRestStillOpens)
{
    const QString missing = home.Path("gone/Run.PNQ");
    const QString bad = Fixture("acd/bad-model.acd");
    const QString acd = Fixture("acd/one-reading.acd");
    auto form = MakeForm({}, {missing, bad, acd});
    PopupRecorder popups;
    Activate(*form);
    ASSERT_EQ(popups.Requests().size(), 2u);
    EXPECT_EQ(popups.Requests()[0].Text, TextWithFileName(10087, missing));
    EXPECT_EQ(popups.Requests()[1].Text, TextWithFileName(10015, bad));
    EXPECT_EQ(Titles(*form), std::vector<QString>{acd});
}

TEST_F(MainFormDataWindows, CloseQuestionYesWithASaveThatSucceedsWritesTheFileAndCloses)
{
    auto form = FormWithOneUnsavedWindow();
    const QString title = Windows(*form)[0]->windowTitle();
    const QString path = ScratchFile("probe1.acd");
    PopupRecorder popups({mrYes});
    FileDialogRecorder dialogs({path});

    EXPECT_TRUE(form->close());
    ASSERT_EQ(popups.Requests().size(), 1u);
    EXPECT_EQ(popups.Requests()[0].Text, UnsavedQuestion(title + "\r\n", title));
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    const sFileDialog& dialog = dialogs.Requests()[0];
    EXPECT_EQ(dialog.Mode, sFileDialog::eMode::Save);
    EXPECT_EQ(dialog.Filter, LoadStr(10001));
    EXPECT_EQ(dialog.FileName, title) << "the caption is proposed";
    EXPECT_EQ(dialog.DefaultExt, "acd");
    EXPECT_TRUE(dialog.RefuseReadOnly);

    coTellurACDFile saved;
    EXPECT_TRUE(saved.Read(path.toUtf8().constData()));
    EXPECT_EQ(saved.Probe.SerialNo, "P1234");
    EXPECT_FALSE(QFileInfo(path).permissions() & QFile::WriteOwner) << "a saved file is read-only";
    EXPECT_EQ(form->Config.LastACDFolder, scratch_.path() + "/");

    form.reset();
    EXPECT_EQ(popups.Requests().size(), 1u) << "the window goes without a question of its own";
    EXPECT_EQ(dialogs.Requests().size(), 1u);
}

TEST_F(MainFormDataWindows, CloseQuestionYesWithACancelledOrFailedSaveKeepsTheProgram)
{
    auto form = FormWithOneUnsavedWindow();
    const QString title = Windows(*form)[0]->windowTitle();
    const QString failing = UnwritableFile();
    // Yes, save dialog cancelled; Yes, save fails; Cancel.
    PopupRecorder popups({mrYes, mrYes, mrOk, mrCancel});
    FileDialogRecorder dialogs({QString(), failing});

    EXPECT_FALSE(form->close());
    ASSERT_EQ(popups.Requests().size(), 4u);
    EXPECT_EQ(popups.Requests()[1].Text, popups.Requests()[0].Text) << "the same window is asked about again";
    EXPECT_EQ(popups.Requests()[2].Type, ePopupType::Error);
    EXPECT_EQ(popups.Requests()[2].Text, LoadStr(10010));
    EXPECT_EQ(popups.Requests()[3].Text, popups.Requests()[0].Text);
    EXPECT_EQ(dialogs.Requests().size(), 2u);
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(Windows(*form).size(), 1u);
    EXPECT_TRUE(Windows(*form)[0]->Unsaved);
    EXPECT_EQ(Windows(*form)[0]->windowTitle(), title);
    EXPECT_FALSE(QFileInfo::exists(failing));
}

TEST_F(MainFormDataWindows, CloseQuestionNoCancelAndNoToAll)
{
    {
        SCOPED_TRACE("No: the program closes and nothing is saved");
        auto form = FormWithOneUnsavedWindow();
        PopupRecorder popups({mrNo});
        FileDialogRecorder dialogs;
        EXPECT_TRUE(form->close());
        form.reset();
        EXPECT_EQ(popups.Requests().size(), 1u);
        EXPECT_TRUE(dialogs.Requests().empty());
    }
    {
        SCOPED_TRACE("Cancel: the program and the window stay");
        auto form = FormWithOneUnsavedWindow();
        PopupRecorder popups({mrCancel});
        FileDialogRecorder dialogs;
        EXPECT_FALSE(form->close());
        EXPECT_EQ(popups.Requests().size(), 1u);
        EXPECT_TRUE(dialogs.Requests().empty());
        EXPECT_TRUE(form->isVisible());
        ASSERT_EQ(Windows(*form).size(), 1u);
        EXPECT_TRUE(Windows(*form)[0]->Unsaved);
        EXPECT_TRUE(Windows(*form)[0]->AskOnClose);
    }
    {
        SCOPED_TRACE("No to All: one question for two unsaved windows");
        auto form = MakeForm();
        form->show();
        form->OpenPNQFile(Fixture(kTwoProbes));
        Area(*form)->setActiveSubWindow(Area(*form)->subWindowList(QMdiArea::CreationOrder)[1]);
        PopupRecorder popups({mrNoToAll});
        FileDialogRecorder dialogs;
        EXPECT_TRUE(form->close());
        form.reset();
        ASSERT_EQ(popups.Requests().size(), 1u);
        EXPECT_EQ(popups.Requests()[0].Text,
                  UnsavedQuestion(kProbe2Title + "\r\n" + kProbe1Title + "\r\n", kProbe2Title))
            << "the most recently active window first";
        EXPECT_TRUE(dialogs.Requests().empty());
    }
}

TEST_F(MainFormDataWindows, SaveActionFollowsTheDataWindows)
{
    auto form = MakeForm();
    form->show();
    QAction* save = Action(*form, "FileSaveACDAs");
    {
        PopupRecorder popups;
        form->OpenPNQFile(home.Path("missing.pnq"));
        EXPECT_EQ(popups.Requests().size(), 1u);
        EXPECT_FALSE(save->isEnabled()) << "a file that opens nothing enables nothing";
    }
    form->OpenPNQFile(Fixture(kTwoProbes));
    ASSERT_TRUE(save->isEnabled());

    // A window closing after a declined question leaves the action while others are open.
    form->OpenPNQFile(Fixture("pnq/one-probe.pnq"));
    {
        PopupRecorder popups({mrNo});
        EXPECT_TRUE(Area(*form)->subWindowList(QMdiArea::CreationOrder)[2]->close());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(popups.Requests().size(), 1u);
    }
    EXPECT_TRUE(save->isEnabled());

    // The action saves the active window under the chosen name.
    QMdiSubWindow* first = Area(*form)->subWindowList(QMdiArea::CreationOrder)[0];
    QMdiSubWindow* second = Area(*form)->subWindowList(QMdiArea::CreationOrder)[1];
    Area(*form)->setActiveSubWindow(first);
    const QString path = ScratchFile("probe1.acd");
    {
        FileDialogRecorder dialogs({path});
        save->trigger();
        ASSERT_EQ(dialogs.Requests().size(), 1u);
        EXPECT_EQ(dialogs.Requests()[0].FileName, kProbe1Title);
    }
    EXPECT_EQ(first->windowTitle(), path);
    EXPECT_FALSE(Windows(*form)[0]->Unsaved);
    EXPECT_TRUE(Windows(*form)[1]->Unsaved);

    // A saved window closes without a question; the last window closing after a declined question
    // disables the action.
    PopupRecorder popups({mrNo});
    EXPECT_TRUE(first->close());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popups.Requests().empty());
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(second->close());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(popups.Requests().size(), 1u);
    EXPECT_TRUE(Windows(*form).empty());
    EXPECT_FALSE(save->isEnabled());
}

TEST(FileDialogs, FiltersInQtFormAndFoldersOfChosenFiles)
{
    EXPECT_EQ(QtFileFilter("PNQ-File (*.pnq)|*.pnq"), "PNQ-File (*.pnq)");
    EXPECT_EQ(QtFileFilter("Data|*.acd;*.txt|All files (*.*)|*.*"), "Data (*.acd *.txt);;All files (*.*)");
    EXPECT_EQ(QtFileFilter(""), "");
    EXPECT_EQ(FolderOfFile("/data/site/run.pnq"), "/data/site/");
    EXPECT_EQ(FolderOfFile("/run.pnq"), "/");
}

// What the real dialog shows when it opens: its folder, and the type of each entry of that folder
// once the folder view has read it; the dialog is then cancelled.
struct sShownDialog {
    QString Folder;
    std::map<QString, QString> Types;
};

// awaited: entries the folder must list; the dialog stays open until each has its type (or a
// generous limit has passed), however late the folder view's thread gets to them.
sShownDialog ShowAndCancel(const sFileDialog& request, const QStringList& awaited = {})
{
    sShownDialog shown;
    QTimer user;
    user.setInterval(0);
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        user.stop();
        dialog->setViewMode(QFileDialog::Detail);
        shown.Folder = dialog->directory().absolutePath();
        auto* model = dialog->findChild<QFileSystemModel*>();
        const QModelIndex folder = model->index(shown.Folder);
        // The folder view reads the folder on a thread of its own; its types follow the entries.
        const auto allTyped = [&] {
            return shown.Types.size() >= static_cast<size_t>(model->rowCount(folder)) &&
                   std::all_of(awaited.begin(), awaited.end(),
                               [&](const QString& name) { return shown.Types.count(name) == 1; });
        };
        const QDeadlineTimer limit(std::chrono::seconds(30));
        do {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            for (int row = 0; row < model->rowCount(folder); ++row) {
                const QModelIndex entry = model->index(row, 0, folder);
                if (!model->type(entry).isEmpty())
                    shown.Types[model->fileName(entry)] = model->type(entry);
            }
        } while (!allTyped() && !limit.hasExpired());
        dialog->reject();
    });
    user.start();
    EXPECT_EQ(ShowFileDialog(request), QString());
    return shown;
}

// The dialog shows a folder with a pipe in it and returns: it judges files by their names and never
// reads one.
TEST(FileDialogs, AFolderWithAPipeIsShownByNamesAndTheDialogReturns)
{
    QTemporaryDir folder;
    ASSERT_EQ(mkfifo(QFile::encodeName(folder.filePath("pipe.acd")).constData(), 0600), 0);
    QFile file(folder.filePath("readings.acd"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\n");  // contents that say otherwise than the name
    file.close();

    sFileDialog request;
    request.Filter = "ACD-File (*.acd)|*.acd";
    request.InitialDir = folder.path();
    const sShownDialog shown = ShowAndCancel(request, {"readings.acd"});
    EXPECT_EQ(shown.Folder, QDir(folder.path()).absolutePath());
    // The pipe is no document and is not listed; the file is typed by its name, not its contents.
    ASSERT_EQ(shown.Types.count("readings.acd"), 1u);
    EXPECT_FALSE(shown.Types.at("readings.acd").contains("PDF")) << shown.Types.at("readings.acd").toStdString();
}

// A folder of special files, or a proposed name in one, never becomes the dialog's folder.
TEST(FileDialogs, NeverStartsAmongSpecialFiles)
{
    const struct {
        const char* InitialDir;
        const char* FileName;
    } cases[] = {
        {"/proc", ""},
        {"/proc/self/fd", ""},
        {"/sys/kernel", ""},
        {"/dev", ""},
        {"", "/proc/self/probe.acd"},
    };
    for (const auto& c : cases) {
        sFileDialog request;
        request.Mode = sFileDialog::eMode::Save;
        request.Filter = "ACD-File (*.acd)|*.acd";
        request.InitialDir = c.InitialDir;
        request.FileName = c.FileName;
        EXPECT_EQ(ShowAndCancel(request).Folder, QDir::homePath()) << c.InitialDir << c.FileName;
    }
}

TEST(FileDialogs, TheSaveDialogRefusesAReadOnlyFileAndAsksAgain)
{
    QTemporaryDir folder;
    const QString locked = folder.filePath("saved.acd");
    const QString fresh = folder.filePath("fresh.acd");
    QFile file(locked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QFile::setPermissions(locked, QFile::ReadOwner);

    // The user picks the read-only file first (and agrees to replace it), then a new name.
    std::vector<QString> picks = {locked, fresh};
    // Each dialog and box is answered once, from the event loop: a timer does not fire again while its
    // own slot runs, and a box opened by an answer runs a loop of its own.
    std::vector<QPointer<QWidget>> answered;
    QTimer user;
    user.setInterval(0);
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || std::find(answered.begin(), answered.end(), modal) != answered.end())
            return;
        answered.emplace_back(modal);
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            QMetaObject::invokeMethod(box, [box] { box->button(QMessageBox::Yes)->click(); }, Qt::QueuedConnection);
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && !picks.empty()) {
            const QString pick = picks.front();
            picks.erase(picks.begin());
            QMetaObject::invokeMethod(
                dialog,
                [dialog, pick] {
                    // Typed into the name field (selectFile leaves a focused field as the user left it).
                    dialog->findChild<QLineEdit*>("fileNameEdit")->setText(pick);
                    static_cast<QDialog*>(dialog)->accept();
                },
                Qt::QueuedConnection);
        }
    });
    user.start();

    PopupRecorder popups;
    sFileDialog request;
    request.Mode = sFileDialog::eMode::Save;
    request.Filter = "ACD-File (*.acd)|*.acd";
    request.InitialDir = folder.path();
    request.DefaultExt = "acd";
    request.RefuseReadOnly = true;
    EXPECT_EQ(ShowFileDialog(request), fresh);
    ASSERT_EQ(popups.Requests().size(), 1u);
    EXPECT_EQ(popups.Requests()[0].Type, ePopupType::Warning);
    EXPECT_TRUE(popups.Requests()[0].Text.startsWith(locked + "\r\n")) << popups.Requests()[0].Text.toStdString();
}

TEST_F(MainFormTest, TitleOfTheWindowAndOfTheApplication)
{
    auto form = MakeForm();
    SetApplicationTitle(*form);
    EXPECT_EQ(form->windowTitle(), "Harnvik Configuration - Tarvos");
    EXPECT_EQ(form->windowIconText(), LoadStr(10069));
    EXPECT_EQ(LoadStr(10069), "Harnvik Configuration Tool");
    // Qt's X11, Wayland and Windows platforms append a display name to every window title; none is set.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
}

} // namespace
