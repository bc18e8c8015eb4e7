/*
 * Loads PNQ and ACD files into data windows and saves a window as an ACD file. Reading runs on a
 * worker thread through RunWhileWindowsPaint, which keeps the user-interface thread in a local
 * event loop until the work is done. Each data set that was read then passes by move to
 * CreateDataWindow, which gives it to a new TMDIChild and hands the window to the host. A closing
 * window calls ChildClosing. ChildClosing saves the window through SaveDataWindow and then
 * decides, from the host's window count, whether the Save action stays enabled.
 */
#include "tellurui/DataWindows.h"

#include "controls/Popupmsg.h"
#include "data/PNQFile.h"
#include "data/Stdsreallocale.h"
#include "platform/Cp1252.h"
#include "platform/Strings.h"
#include "tellurui/CHILDWIN.h"
#include "platform/FileText.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <thread>

namespace {

// Year, month, day, then hour and minute without a separator; there are no seconds.
const char kTitleTimeFormat[] = "%Y-%m-%d-%H%M";

// Runs work on a thread of its own and returns when it is done. Meanwhile the user-interface thread
// goes on painting and running timers and posted calls, but takes no user input, so that no window
// is left unpainted while a large file is read. Work that lasts longer than delayMs shows a window
// with text that says what goes on, and how far it has come: done of total bytes (a busy bar
// without a total).
void RunWhileWindowsPaint(const std::function<void()>& work, const QString& text, int delayMs,
                          const std::atomic<std::uint64_t>& done, std::uint64_t total)
{
    // The bar runs from 0 to kSteps: with 250 of 1000 bytes done, 250 * 1000 / 1000 gives 250, a
    // quarter of the bar.
    constexpr int kSteps = 1000;
    // Written by the worker and read by the poll timer on the user-interface thread, so it must be
    // atomic.
    std::atomic<bool> finished{false};
    QEventLoop loop;
    std::unique_ptr<QProgressDialog> progress;
    QTimer poll;
    poll.setInterval(5);
    // Every 5 ms: leave the loop once the work is finished, otherwise move the bar forward.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (finished.load())
            loop.quit();
        else if (progress && total > 0)
            progress->setValue(int(std::min<std::uint64_t>(kSteps, done.load() * kSteps / total)));
    });
    // The timer is bound to loop, so it never fires after this function has returned. Work that
    // ends before delayMs never builds the dialog.
    QTimer::singleShot(delayMs, &loop, [&] {
        // A maximum of 0 turns the bar into a busy bar when the total is unknown.
        progress = std::make_unique<QProgressDialog>(text, QString(), 0, total > 0 ? kSteps : 0,
                                                     QApplication::activeWindow());
        progress->setWindowTitle(LoadStr(10296));
        progress->setCancelButton(nullptr);
        // The dialog must not show itself from setValue, and reaching the maximum must not hide or
        // reset it. It appears only through show() and goes away with the unique_ptr.
        progress->setMinimumDuration(std::numeric_limits<int>::max());
        progress->setAutoReset(false);
        progress->setAutoClose(false);
        progress->show();
    });
    // The worker captures these locals by reference, so they must outlive it; join below ensures
    // that.
    std::thread worker([&] {
        work();
        finished.store(true);
    });
    poll.start();
    // Painting, timers and posted calls run here, but keyboard and mouse input is held back.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
}

// The size of a file in bytes; 0 when it can't be told.
std::uint64_t FileSize(const QString& fileName)
{
    // A negative size is clamped to 0, which RunWhileWindowsPaint treats as an unknown total.
    return std::uint64_t(std::max<qint64>(QFileInfo(fileName).size(), 0));
}

std::string TitleTime(std::time_t t)
{
    std::string text;
    FormatTime(text, kTitleTimeFormat, t);
    return text;
}

} // namespace

QString DataWindowTitle(const coTellurACDFile& data)
{
    std::string title = SafeFileNamePart(data.Probe.SerialNo);
    if (!data.MeasurementInfos.empty()) {
        title += "-from-" + TitleTime(data.MeasurementInfos.front().Time);
        title += "-to-" + TitleTime(data.MeasurementInfos.back().Time);
    }
    title += ".acd";
    return FromCp1252(title);
}

bool MakeFileReadOnly(const QString& fileName)
{
    const QFile::Permissions writable =
        QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther;
    // Only the write bits are cleared; the read and execute bits stay as they were.
    return QFile::setPermissions(fileName, QFile::permissions(fileName) & ~writable);
}

coDataWindows::coDataWindows(ciDataWindowHost& host)
    : host_(host)
{
}

TMDIChild* coDataWindows::CreateDataWindow(const QString& title, std::unique_ptr<coTellurACDFile> data)
{
    // The callback captures this, so this object must outlive the window.
    auto child = std::make_unique<TMDIChild>(nullptr, [this](TMDIChild* closing) { ChildClosing(closing); },
                                             std::move(data));
    child->setWindowTitle(title);
    // Every new window starts unsaved; OpenACDFile clears the flag because its data is already in
    // a file.
    child->Unsaved = true;
    TMDIChild* shown = child.get();
    host_.ShowDataWindow(std::move(child));
    return shown;
}

void coDataWindows::OpenPNQFile(const QString& fileName)
{
    coTellurPNQFile file;
    std::atomic<std::uint64_t> bytesRead{0};
    file.BytesRead = &bytesRead;
    int result = pnqReadFailure;
    const QByteArray path = fileName.toUtf8();
    // path lives outside the lambda, so the pointer stays valid while the worker parses.
    RunWhileWindowsPaint([&] { result = file.Parse(path.constData()); }, TextWithFileName(10295, fileName),
                         ProgressDelayMs, bytesRead, FileSize(fileName));
    switch (result) {
    case pnqRead:
        break;
    case pnqNoMeasurements:
        PopupInformation(TextWithFileName(10132, fileName));
        return;
    case pnqParseFailure:
        PopupError(TextWithFileName(10014, fileName));
        return;
    // Covers pnqReadFailure, the initial value, and any other result code.
    default:
        PopupError(TextWithFileName(10087, fileName));
        return;
    }
    bool first = true;
    // Each set is moved out of its slot, which leaves the slot empty; empty slots are skipped.
    for (std::unique_ptr<coTellurACDFile>& slot : file.DataSets) {
        std::unique_ptr<coTellurACDFile> data = std::move(slot);
        if (!data)
            continue;
        // Making a window of a large data set takes a moment; the windows paint in between.
        if (!first)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        first = false;
        const QString title = DataWindowTitle(*data);
        CreateDataWindow(title, std::move(data));
        host_.EnableSaveACDAs(true);
    }
}

void coDataWindows::OpenACDFile(const QString& fileName)
{
    auto data = std::make_unique<coTellurACDFile>();
    bool read = false;
    std::atomic<std::uint64_t> bytesRead{0};
    const QByteArray path = fileName.toUtf8();
    RunWhileWindowsPaint([&] { read = data->Read(path.constData(), 0, &bytesRead); },
                         TextWithFileName(10295, fileName), ProgressDelayMs, bytesRead, FileSize(fileName));
    if (!read) {
        PopupError(TextWithFileName(10015, fileName));
        return;
    }
    // The data came from this file, so the window is saved and its caption is the path itself.
    CreateDataWindow(fileName, std::move(data))->Unsaved = false;
    host_.EnableSaveACDAs(true);
}

bool coDataWindows::SaveDataWindow(TMDIChild* child)
{
    if (!child)
        return false;
    // The current caption is offered as the file name.
    const QString fileName = host_.ChooseACDFileName(child->windowTitle());
    if (fileName.isEmpty())
        return false;
    if (!child->SaveToFile(fileName)) {
        PopupError(LoadStr(10010));
        return false;
    }
    child->Unsaved = false;
    child->setWindowTitle(fileName);
    MakeFileReadOnly(fileName);
    return true;
}

void coDataWindows::ChildClosing(TMDIChild* child)
{
    // A cancelled or failed save leaves Unsaved true.
    if (child->Unsaved)
        SaveDataWindow(child);
    // The count still includes the closing window, so 1 means it is the last one. A window that
    // stays unsaved keeps the action enabled.
    if (!child->Unsaved && host_.DataWindowCount() <= 1)
        host_.EnableSaveACDAs(false);
}
