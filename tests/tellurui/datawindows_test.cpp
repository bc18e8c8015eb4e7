// Opening PNQ and ACD files into data windows, their titles, saving a data window as an ACD file,
// and the closing callback.
#include "DataWindowTesting.h"

#include "controls/Popupmsg.h"
#include "data/Logger.h"
#include "platform/Strings.h"
#include "platform/FileText.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTimer>

#include <functional>

#include <string>

namespace {

const char kSample[] = "pnq/sample-two-probes-48-readings.pnq";

std::vector<QString> Titles(const FakeHost& host)
{
    std::vector<QString> titles;
    for (const TMDIChild* window : host.Windows())
        titles.push_back(window->windowTitle());
    return titles;
}

using DataWindows = DataWindowTest;

TEST_F(DataWindows, PnqFileWithTwoProbesOpensTwoUnsavedWindowsProbeOneFirst)
{
    PopupRecorder popups;
    windows_.OpenPNQFile(Fixture(kSample));

    const std::vector<TMDIChild*> opened = host_.Windows();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(Titles(host_), (std::vector<QString>{QStringLiteral("P1234-from-2009-03-05-0000-to-2009-03-06-2300.acd"),
                                                   QStringLiteral("P5678-from-2009-03-05-0000-to-2009-03-06-2300.acd")}));
    for (int probe = 0; probe < 2; ++probe) {
        // SCOPED_TRACE uses probe + 1 so a failure message names probe 1 or 2, matching
        // Probe.Number, rather than the vector index.
        SCOPED_TRACE(probe + 1);
        // Windows built from a PNQ file must start unsaved, both through the member and through
        // the "Unsaved" Qt property, since they have no ACD file behind them yet.
        EXPECT_TRUE(opened[probe]->Unsaved);
        EXPECT_TRUE(opened[probe]->property("Unsaved").toBool());
        ASSERT_TRUE(opened[probe]->Data);
        EXPECT_EQ(opened[probe]->Data->Probe.Number, probe + 1);
        EXPECT_EQ(opened[probe]->Data->Measurements.size(), 48u);
    }
    // Opening at least one window turns the host's save action on.
    EXPECT_TRUE(host_.SaveEnabled);
    EXPECT_TRUE(popups.Requests().empty());
}

TEST_F(DataWindows, PnqFileThatGivesNoDataSetTellsWhyAndOpensNothing)
{
    // Each case pairs an input with the popup type and text id it must give; the text must be that
    // id's string with the file path filled in.
    struct sCase {
        const char* Name;
        QString Path;
        ePopupType Type;
        int TextId;
    };
    // The scratch path is not created here, so it serves as the missing-file case.
    const QString missing = ScratchFile(QStringLiteral("missing.pnq"));
    const sCase cases[] = {
        {"empty log", Fixture("pnq/empty-log.pnq"), ePopupType::Information, 10132},
        {"bad data line", Fixture("pnq/bad-day.pnq"), ePopupType::Error, 10014},
        {"data line without status", Fixture("pnq/tokens-18.pnq"), ePopupType::Error, 10014},
        {"stops early", Fixture("pnq/empty-log-no-lf.pnq"), ePopupType::Error, 10087},
        {"missing file", missing, ePopupType::Error, 10087},
        {"a folder", Fixture("pnq"), ePopupType::Error, 10087},
    };
    for (const sCase& test : cases) {
        SCOPED_TRACE(test.Name);
        // A fresh recorder per case keeps one case's popup from counting toward the next; nothing
        // opens, so host state needs no reset between cases.
        PopupRecorder popups;
        windows_.OpenPNQFile(test.Path);
        ASSERT_EQ(popups.Requests().size(), 1u);
        EXPECT_EQ(popups.Requests()[0].Type, test.Type);
        EXPECT_EQ(popups.Requests()[0].Text, TextWithFileName(test.TextId, test.Path));
        EXPECT_TRUE(popups.Requests()[0].Text.contains(test.Path));
        EXPECT_TRUE(host_.Windows().empty());
        EXPECT_FALSE(host_.SaveEnabled);
    }
}

TEST_F(DataWindows, PnqFileWhoseProbesLackACertificateValueOpensNothingSilently)
{
    const QString path = ScratchFile(QStringLiteral("no-certificates.pnq"));
    // The file has two header lines and one data line, each ending in CRLF; per the test name, its
    // probes lack a certificate value, and the expected result is no window and no popup, unlike
    // the failures in the previous test.
    WriteFileBytes(path.toStdString(),
                   "\"TEL-57 / 500\",\"T57-0042\",\"2\",\"15\",\"P1234\",\"ER\",\"TAG-1\",\"north wall\",1.5,2.25,"
                   "250,0.000,\"P5678\",\"LPR\",\"TAG-2\",\"south\",1.6,0.000,500,5\r\n"
                   "header 2\r\n"
                   "0.100,1.200,0.2000,0.2400,0.010,-0.450,0.200,2.000,0.3000,0.3200,-0.020,0.500,05,03,2009,00,00,"
                   "12.5,0\r\n");
    PopupRecorder popups;
    windows_.OpenPNQFile(path);
    EXPECT_TRUE(host_.Windows().empty());
    EXPECT_TRUE(popups.Requests().empty());
}

TEST_F(DataWindows, PnqFileWithOneCompleteProbeOpensOneWindow)
{
    // Only the complete probe gets a window; its title is built from the P1234 serial.
    windows_.OpenPNQFile(Fixture("pnq/one-probe.pnq"));
    ASSERT_EQ(host_.Windows().size(), 1u);
    EXPECT_EQ(host_.Windows()[0]->Data->Probe.Number, 1);
    EXPECT_TRUE(host_.Windows()[0]->windowTitle().startsWith(QStringLiteral("P1234-from-")));
}

TEST_F(DataWindows, AcdFileOpensOneSavedWindowTitledByItsPath)
{
    PopupRecorder popups;
    const QString path = Fixture("acd/one-reading.acd");
    // ACD windows take the file path as title and start saved, unlike PNQ windows.
    windows_.OpenACDFile(path);

    ASSERT_EQ(host_.Windows().size(), 1u);
    TMDIChild* window = host_.Windows()[0];
    EXPECT_EQ(window->windowTitle(), path);
    EXPECT_FALSE(window->Unsaved);
    EXPECT_EQ(window->Data->Measurements.size(), 1u);
    EXPECT_TRUE(host_.SaveEnabled);

    // A saved window closes without a question.
    EXPECT_TRUE(window->close());
    // The emptiness check follows DeleteClosedWindows, so it covers the window being dropped once
    // closed windows are deleted.
    DeleteClosedWindows();
    EXPECT_TRUE(host_.Windows().empty());
    EXPECT_TRUE(popups.Requests().empty());
}

TEST_F(DataWindows, FileThatIsNoAcdFileIsRefusedWithItsName)
{
    // All three, a missing file included, give the same error id 10015 with the path, whereas
    // OpenPNQFile gives 10087 for a missing file.
    for (const char* name : {"acd/bad-model.acd", "acd/seventeen-lines.acd", "acd/missing.acd"}) {
        SCOPED_TRACE(name);
        PopupRecorder popups;
        const QString path = Fixture(name);
        windows_.OpenACDFile(path);
        EXPECT_TRUE(host_.Windows().empty());
        ASSERT_EQ(popups.Requests().size(), 1u);
        EXPECT_EQ(popups.Requests()[0].Type, ePopupType::Error);
        EXPECT_EQ(popups.Requests()[0].Text, TextWithFileName(10015, path));
    }
}

// A file is read while the windows go on painting: paints and timers run during the read, before
// its window comes.
TEST_F(DataWindows, FilesAreReadWhileTheWindowsGoOnPainting)
{
    const struct {
        const char* name;
        std::function<void()> open;
        std::size_t windows;
    } cases[] = {
        {"ACD", [this] { windows_.OpenACDFile(Fixture("acd/twenty-readings.acd")); }, 1},
        {"PNQ", [this] { windows_.OpenPNQFile(Fixture(kSample)); }, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = host_.Windows().size();
        // 99 cannot equal `before`, so the check fails if the zero-delay timer never ran during
        // the open call.
        std::size_t windowsWhenTimerRan = 99;
        // A zero-timeout single shot fires only when events are processed; the test never spins
        // the loop itself, so it fires only if opening processes events while reading, and it must
        // see the window count from before this open.
        QTimer::singleShot(0, [&] { windowsWhenTimerRan = host_.Windows().size(); });
        c.open();
        EXPECT_EQ(windowsWhenTimerRan, before);
        EXPECT_EQ(host_.Windows().size(), before + c.windows);
    }
}

// The second window of a PNQ file comes after the event loop has run once more, so that the first
// paints meanwhile.
TEST_F(DataWindows, ThePnqFilesWindowsComeOneEventTurnApart)
{
    std::size_t windowsWhenTimerRan = 99;
    // The timer is bound to this local object, so if it is still pending when the test ends, it is
    // dropped with the object instead of firing into the dangling references it captures.
    QObject context;
    // When the first window shows, a zero timer is queued; it sees 1 only if the event loop turns
    // before the second window is added, and 2 otherwise.
    host_.OnShow = [&] {
        if (host_.Windows().size() == 1)
            QTimer::singleShot(0, &context, [&] { windowsWhenTimerRan = host_.Windows().size(); });
    };
    windows_.OpenPNQFile(Fixture(kSample));
    EXPECT_EQ(host_.Windows().size(), 2u);
    EXPECT_EQ(windowsWhenTimerRan, 1u);
}

// Records the texts of the progress windows that show.
class ProgressWindowRecorder : public QObject {
public:
    // The filter sits on the application, so it sees Show events of dialogs created inside the
    // open calls; Qt removes the filter when the recorder is destroyed, which keeps each case's
    // recording separate.
    ProgressWindowRecorder() { QCoreApplication::instance()->installEventFilter(this); }
    std::vector<QString> Texts;
    std::vector<QString> Titles;
    std::vector<int> Maximums;

protected:
    // Records label, title and maximum only on a QProgressDialog's Show, and returns false so
    // every event is still delivered normally.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* progress = qobject_cast<QProgressDialog*>(watched)) {
                Texts.push_back(progress->labelText());
                Titles.push_back(progress->windowTitle());
                Maximums.push_back(progress->maximum());
            }
        }
        return false;
    }
};

// A read that lasts longer than the delay (none here) shows which file is read and how far it has
// come (a bar with a maximum, not a busy one), until it ends.
TEST_F(DataWindows, ALongReadShowsWhichFileIsRead)
{
    // A zero delay makes the progress dialog show even for the small fixtures.
    windows_.ProgressDelayMs = 0;
    const struct {
        const char* name;
        QString path;
        std::function<void(const QString&)> open;
    } cases[] = {
        {"ACD", Fixture("acd/twenty-readings.acd"), [this](const QString& path) { windows_.OpenACDFile(path); }},
        {"PNQ", Fixture(kSample), [this](const QString& path) { windows_.OpenPNQFile(path); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgressWindowRecorder recorder;
        c.open(c.path);
        ASSERT_EQ(recorder.Texts.size(), 1u);
        EXPECT_EQ(recorder.Texts[0], QStringLiteral("Reading ") + c.path);
        EXPECT_EQ(recorder.Titles[0], LoadStr(10296));
        // QProgressDialog shows a busy indicator when its maximum is 0, so a maximum above 0 means
        // a bar with a known end.
        EXPECT_GT(recorder.Maximums[0], 0);
        // After the open call returns, no progress dialog may still be visible.
        for (QWidget* widget : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<QProgressDialog*>(widget) && widget->isVisible());
    }
}

TEST(DataWindowTitle, SerialNumberAndTheTimesOfTheFirstAndLastReading)
{
    // Fixing the time zone to UTC makes the title times match the UtcTime values as written.
    ScopedTimeZone utc("UTC0");
    struct sCase {
        std::string SerialNo;
        std::vector<std::time_t> Times;
        QString Title;
    };
    const std::time_t first = UtcTime(2014, 3, 2, 10, 5);
    const std::time_t last = UtcTime(2014, 3, 5, 18, 30);
    // Only the first and last times count: 10:05 becomes "1005", a reading in between is ignored,
    // a single reading gives equal from and to, and no reading gives just the serial plus ".acd".
    // In "../up\and/\x01x\x7F" each dot, slash, backslash and control byte becomes "_", giving
    // "___up_and__x_"; a leading dot is replaced but an inner one kept; byte 0xB5 is taken as
    // Latin-1 "µ"; an empty serial leaves the title starting with "-".
    const sCase cases[] = {
        {"12345", {first, UtcTime(2014, 3, 3, 0, 0), last}, QStringLiteral("12345-from-2014-03-02-1005-to-2014-03-05-1830.acd")},
        {"12345", {first}, QStringLiteral("12345-from-2014-03-02-1005-to-2014-03-02-1005.acd")},
        {"12345", {}, QStringLiteral("12345.acd")},
        // Text from the logger never leaves the folder nor hides the file.
        {"../up\\and/\x01x\x7F", {}, QStringLiteral("___up_and__x_.acd")},
        {".hidden.p", {}, QStringLiteral("_hidden.p.acd")},
        {"P\xB5 1.2", {}, QStringLiteral("P\u00B5 1.2.acd")},
        {"", {first}, QStringLiteral("-from-2014-03-02-1005-to-2014-03-02-1005.acd")},
    };
    for (const sCase& test : cases) {
        SCOPED_TRACE(test.Title.toStdString());
        coTellurACDFile data;
        data.Probe.SerialNo = test.SerialNo;
        for (std::time_t t : test.Times) {
            rsMeasurementInfo info;
            info.Time = t;
            // A default measurement suffices, since only the info times feed the title.
            data.Append(rsProbeMeasurement{}, info);
        }
        EXPECT_EQ(DataWindowTitle(data), test.Title);
    }
}

TEST_F(DataWindows, SavedWindowTakesTheFileNameAndTheFileBecomesReadOnly)
{
    windows_.OpenPNQFile(Fixture(kSample));
    TMDIChild* window = host_.Windows().at(0);
    const QString title = window->windowTitle();
    const QString path = ScratchFile(QStringLiteral("probe1.acd"));
    // Answers supplies what the host's save dialog returns; Proposals records the name it was
    // offered, which must be the window's current title.
    host_.Answers = {path};

    PopupRecorder popups;
    EXPECT_TRUE(windows_.SaveDataWindow(window));
    EXPECT_EQ(host_.Proposals, std::vector<QString>{title});
    EXPECT_FALSE(window->Unsaved);
    EXPECT_EQ(window->windowTitle(), path);
    EXPECT_TRUE(popups.Requests().empty());

    const QFile::Permissions permissions = QFile::permissions(path);
    // After a save no one may write the file, but the owner can still read it.
    EXPECT_FALSE(permissions & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
    EXPECT_TRUE(permissions & QFile::ReadOwner);

    // The weak-supply reading (10:00) is written with empty value cells.
    coTellurACDFile saved;
    ASSERT_TRUE(saved.Read(path.toUtf8().constData()));
    ASSERT_EQ(saved.Measurements.size(), 48u);
    // The reading keeps its status while both values read back as no-value; index 11 shows that
    // its neighbour keeps its value.
    EXPECT_TRUE(IsNoValue(saved.Measurements[10].Uac));
    EXPECT_TRUE(IsNoValue(saved.Measurements[10].Rc));
    EXPECT_EQ(saved.MeasurementInfos[10].Status, kStatusPowerWeak);
    EXPECT_FALSE(IsNoValue(saved.Measurements[11].Uac));

    // Saving into the read-only file again fails and leaves it as it was.
    host_.Answers = {path};
    // A byte snapshot proves the failed save left the file untouched.
    const std::string before = ReadFileBytes(path.toStdString());
    EXPECT_FALSE(windows_.SaveDataWindow(window));
    EXPECT_EQ(ReadFileBytes(path.toStdString()), before);
}

TEST_F(DataWindows, CancelledSaveDialogLeavesTheWindowUnsaved)
{
    windows_.OpenPNQFile(Fixture(kSample));
    TMDIChild* window = host_.Windows().at(0);
    const QString title = window->windowTitle();

    PopupRecorder popups;
    // With no answer queued the host's dialog returns nothing, which counts as cancel; Proposals
    // shows the dialog was still asked once.
    EXPECT_FALSE(windows_.SaveDataWindow(window));
    EXPECT_EQ(host_.Proposals.size(), 1u);
    EXPECT_TRUE(window->Unsaved);
    EXPECT_EQ(window->windowTitle(), title);
    EXPECT_TRUE(popups.Requests().empty());
    // A null window gives false.
    EXPECT_FALSE(windows_.SaveDataWindow(nullptr));
}

TEST_F(DataWindows, SaveIntoAnUnwritableFolderKeepsTheWindowUnsavedWithText10010)
{
    windows_.OpenPNQFile(Fixture(kSample));
    TMDIChild* window = host_.Windows().at(0);
    const QString title = window->windowTitle();
    // The target lies in a folder that cannot be written, so the write itself fails.
    const QString path = UnwritableFolder() + QStringLiteral("/probe1.acd");
    host_.Answers = {path};

    PopupRecorder popups;
    EXPECT_FALSE(windows_.SaveDataWindow(window));
    EXPECT_TRUE(window->Unsaved);
    EXPECT_EQ(window->windowTitle(), title);
    EXPECT_FALSE(QFileInfo::exists(path));
    ASSERT_EQ(popups.Requests().size(), 1u);
    EXPECT_EQ(popups.Requests()[0].Type, ePopupType::Error);
    // The text is the plain string 10010 without the file name, unlike the open errors above.
    EXPECT_EQ(popups.Requests()[0].Text, LoadStr(10010));
}

TEST_F(DataWindows, SaveActionIsDisabledWhenTheLastWindowClosesSavedOrDeclined)
{
    windows_.OpenPNQFile(Fixture(kSample));
    ASSERT_EQ(host_.Windows().size(), 2u);
    // The queued answers reply No to each window's question, so both unsaved windows close without
    // saving; the empty Proposals confirms no save dialog opened.
    PopupRecorder popups({mrNo, mrNo});

    EXPECT_TRUE(host_.Windows()[0]->close());
    DeleteClosedWindows();
    // The save action stays on while one window remains.
    EXPECT_TRUE(host_.SaveEnabled);

    EXPECT_TRUE(host_.Windows().at(0)->close());
    DeleteClosedWindows();
    EXPECT_FALSE(host_.SaveEnabled);
    EXPECT_TRUE(host_.Windows().empty());
    EXPECT_TRUE(host_.Proposals.empty());
}

TEST_F(DataWindows, InAnMdiAreaTheSubWindowFollowsTheDataWindow)
{
    QMdiArea area;
    area.resize(900, 600);
    area.show();
    // With an area set, the host places each data window in a sub-window of that area.
    host_.Area = &area;
    windows_.OpenPNQFile(Fixture(kSample));
    ASSERT_EQ(area.subWindowList().size(), 2);
    QMdiSubWindow* first = area.subWindowList()[0];
    // A QPointer becomes null when the sub-window is deleted, which lets the test see the
    // sub-window freed.
    QPointer<QMdiSubWindow> second = area.subWindowList()[1];
    EXPECT_EQ(first->widget(), host_.Windows()[0]);
    EXPECT_EQ(first->windowTitle(), host_.Windows()[0]->windowTitle());

    // A save renames the sub-window too.
    const QString path = ScratchFile(QStringLiteral("probe1.acd"));
    host_.Answers = {path};
    ASSERT_TRUE(windows_.SaveDataWindow(host_.Windows()[0]));
    EXPECT_EQ(first->windowTitle(), path);

    // Closing the sub-window asks the data window; Cancel keeps both, No closes and frees both.
    PopupRecorder popups({mrCancel, mrNo});
    // The first queued answer, Cancel, makes the sub-window refuse to close.
    EXPECT_FALSE(second->close());
    DeleteClosedWindows();
    EXPECT_EQ(area.subWindowList().size(), 2);
    EXPECT_TRUE(second->close());
    DeleteClosedWindows();
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(area.subWindowList().size(), 1);
    EXPECT_EQ(host_.Windows().size(), 1u);
    EXPECT_EQ(popups.Requests().size(), 2u);
    // Cleared before the local area goes out of scope so the fixture keeps no pointer to it.
    host_.Area = nullptr;
}

} // namespace
