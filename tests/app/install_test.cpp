// The installed program: `cmake --install` into a temporary prefix lays out the program folder, the
// command, the desktop entry, the file types and the icon; the installed program started from
// another folder finds its language library; the manual actions open the installed manuals.
#include "app/MAIN.h"
#include "app/PortList.h"
#include "controls/Popupmsg.h"
#include "controls/ShellOpen.h"
#include "tellurui/CHILDWIN.h"

#include "TestHome.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

// Installs once for the whole suite into a temporary prefix; every test then only reads the
// installed tree, which all of them share.
class InstalledProgram : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The prefix lives in a static so it outlasts each test; resetting it in TearDownTestSuite
        // deletes the folder with every installed file.
        prefix_ = std::make_unique<QTemporaryDir>();
        QProcess install;
        install.start(QStringLiteral(TARVOS_CMAKE_COMMAND),
                      {"--install", QStringLiteral(TARVOS_BINARY_DIR), "--prefix", prefix_->path()});
        // Two minutes at most; if the install never finishes, this assertion only leaves
        // SetUpTestSuite, installed_ stays false and every test then fails in SetUp.
        ASSERT_TRUE(install.waitForFinished(120000));
        // Kept for the failure message in SetUp; with the default channel mode this holds the
        // standard output only.
        installOutput_ = install.readAll();
        // A crash and a nonzero exit code both count as a failed install.
        installed_ = install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0;
    }
    static void TearDownTestSuite() { prefix_.reset(); }

    void SetUp() override { ASSERT_TRUE(installed_) << installOutput_.toStdString(); }

    // Paths below the installed prefix, e.g. Installed("bin/tarvos") gives <prefix>/bin/tarvos.
    static QString Installed(const QString& relative) { return prefix_->filePath(relative); }
    static QString ProgramFolder() { return Installed("lib/tarvos"); }

    static std::unique_ptr<QTemporaryDir> prefix_;
    static bool installed_;
    static QByteArray installOutput_;
};

std::unique_ptr<QTemporaryDir> InstalledProgram::prefix_;
bool InstalledProgram::installed_ = false;
QByteArray InstalledProgram::installOutput_;

// Whole file content, or an empty array when the file cannot be opened, so a missing file fails
// the comparisons below instead of throwing.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(InstalledProgram, LaysOutProgramFolderCommandDesktopEntryFileTypesAndIcon)
{
    for (const char* file : {"Tarvos", "Tarvos.ENU", "Ostra.pdf", "TEL-57.pdf"})
        EXPECT_TRUE(QFileInfo(ProgramFolder() + "/" + file).isFile()) << file;
    EXPECT_TRUE(QFileInfo(ProgramFolder() + "/Tarvos").isExecutable());
    for (const char* manual : {"Ostra.pdf", "TEL-57.pdf"})
        EXPECT_TRUE(ReadAll(ProgramFolder() + "/" + manual).startsWith("%PDF-")) << manual;
    // Every report template and picture of the source tree, beside the program.
    const QDir templates(QStringLiteral(TARVOS_SOURCE_DIR) + "/resources/template");
    // Without this guard an empty template folder would let the loop below pass with no checks at
    // all.
    ASSERT_FALSE(templates.entryList(QDir::Files).isEmpty());
    for (const QString& file : templates.entryList(QDir::Files))
        EXPECT_EQ(ReadAll(ProgramFolder() + "/template/" + file), ReadAll(templates.filePath(file))) << file.toStdString();

    const QFileInfo command(Installed("bin/tarvos"));
    EXPECT_TRUE(command.isSymLink());
    // Both sides are canonicalized so the link is compared by its final target, not by its literal
    // text.
    EXPECT_EQ(command.canonicalFilePath(), QFileInfo(ProgramFolder() + "/Tarvos").canonicalFilePath());

    EXPECT_TRUE(ReadAll(Installed("share/mime/packages/tarvos.xml")).contains("*.wtkf"));
    EXPECT_TRUE(QFileInfo(Installed("share/icons/hicolor/scalable/apps/tarvos.svg")).isFile());
    for (int size : {16, 32, 48, 256}) {
        const QString png = Installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/tarvos.png").arg(size));
        // A missing or unreadable PNG gives a null image whose size cannot match.
        EXPECT_EQ(QImage(png).size(), QSize(size, size)) << png.toStdString();
    }

    const QString entry = Installed("share/applications/tarvos.desktop");
    QProcess validate;
    // Needs desktop-file-validate on the PATH; if it cannot start, waitForFinished returns false
    // and the assertion stops the test.
    validate.start(QStringLiteral("desktop-file-validate"), {entry});
    ASSERT_TRUE(validate.waitForFinished(30000));
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().toStdString();
    const QByteArray text = ReadAll(entry);
    for (const char* type : {"application/x-tarvos-settings", "application/x-tarvos-pnq", "application/x-tarvos-acd"})
        EXPECT_TRUE(text.contains(type)) << type;
}

// What the running program has mapped: its language library shows up here once it is loaded.
QByteArray Maps(qint64 pid)
{
    // Read through procfs, so this works only on Linux; once the process has exited the file
    // cannot be opened and the result is empty.
    return ReadAll(QStringLiteral("/proc/%1/maps").arg(pid));
}

TEST_F(InstalledProgram, StartedFromAnotherFolderFindsItsFolderAndLanguageLibrary)
{
    QTemporaryDir elsewhere;
    QDir(elsewhere.path()).mkpath("home/.config");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Offscreen platform so the program starts without a display; HOME and XDG_CONFIG_HOME below
    // point into the temporary folder so no real user configuration is read or written.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("HOME", elsewhere.filePath("home"));
    environment.insert("XDG_CONFIG_HOME", elsewhere.filePath("home/.config"));
    environment.insert("LC_ALL", "en_US.UTF-8");
    environment.insert("LANG", "en_US.UTF-8");
    // Turns off the leak check of an AddressSanitizer build.
    environment.insert("ASAN_OPTIONS", "detect_leaks=0");
    QProcess program;
    program.setProcessEnvironment(environment);
    // Started from a folder unrelated to the program, so finding the language library depends on
    // the program locating its own folder.
    program.setWorkingDirectory(elsewhere.path());
    program.start(Installed("bin/tarvos"), {});
    ASSERT_TRUE(program.waitForStarted(30000));

    // Canonical because procfs shows resolved paths; a prefix reached through a symbolic link
    // would otherwise never match.
    const QString folder = QFileInfo(ProgramFolder()).canonicalFilePath();
    const QString library = folder + "/Tarvos.ENU";
    bool found = false;
    // Bounded wait for the program's start-up (a sanitizer build starts slowly).
    for (int i = 0; i < 600 && !found && program.state() == QProcess::Running; ++i) {
        // Both must hold: the program has made its own folder the working directory and has mapped
        // Tarvos.ENU from there; 600 rounds of 100 ms end the wait after about 60 seconds.
        found = QFileInfo(QStringLiteral("/proc/%1/cwd").arg(program.processId())).canonicalFilePath() == folder &&
                Maps(program.processId()).contains(library.toUtf8());
        if (!found)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(program.state(), QProcess::Running) << program.readAllStandardError().toStdString();
    EXPECT_TRUE(found) << "the installed program did not load " << library.toStdString();
    // terminate() asks the program to quit; if it still runs after 30 seconds, kill() ends it so
    // the test never leaves it behind.
    program.terminate();
    if (!program.waitForFinished(30000)) {
        program.kill();
        program.waitForFinished(30000);
    }
}

TEST_F(InstalledProgram, ManualActionsOpenTheManualsBesideTheProgram)
{
    TestHome home;
    PopupRecorder popups;
    std::vector<QUrl> opened;
    // Records each URL and reports success, so no viewer is started and no error box is raised.
    ScopedShellOpenHandler opener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    // The form is given the installed program's path; the manual actions look for the PDFs beside
    // it.
    TMainForm form(std::make_unique<coFixedPortList>(QStringList{}), ProgramFolder() + "/Tarvos", {});
    form.HelpOpenOstraManualExecute();
    form.HelpOpenTellurManualExecute();

    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(ProgramFolder() + "/Ostra.pdf"));
    EXPECT_EQ(opened[1], QUrl::fromLocalFile(ProgramFolder() + "/TEL-57.pdf"));
    // No popup means both manuals were found.
    EXPECT_TRUE(popups.Requests().empty());
}

// Needs no install, so it is a plain test rather than part of the fixture.
TEST(ProgramIcon, MainWindowAndDataWindowsShowTheProgramIcon)
{
    TestHome home;
    PopupRecorder popups;
    TMainForm form(std::make_unique<coFixedPortList>(QStringList{}), home.ProgramPath(), {});
    const QIcon icon = form.windowIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.pixmap(32, 32).size(), QSize(32, 32));

    form.CreateDataWindow("data", std::make_unique<coTellurACDFile>());
    const QList<QMdiSubWindow*> windows = form.findChild<QMdiArea*>("MdiArea")->subWindowList();
    ASSERT_EQ(windows.size(), 1);
    // Equal cache keys mean the sub-window's icon shares the main window's icon data.
    EXPECT_EQ(windows[0]->windowIcon().cacheKey(), icon.cacheKey());
}

} // namespace
