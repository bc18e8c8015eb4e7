// The main window as a new user first sees it, again with its File menu open, with the data windows
// of a PNQ file named on the command line, with one data window of 100,000 readings and with three
// data windows tiled one above the other, details shown. Set TARVOS_SCREENSHOT to a folder to keep
// the pictures (the docs/*.png of these windows are made this way, under Xvfb on a 1280 x 1024
// screen).
#include "app/MAIN.h"
#include "app/about.h"
#include "app/PortList.h"
#include "controls/Popupmsg.h"
#include "data/Support.h"
#include "tellurui/CHILDWIN.h"
#include "tellurui/MeasurementGrid.h"

#include "ModalDialog.h"
#include "TestHome.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// The main window with a fixed list of two serial ports, grabbed once plainly and once with its
// File menu open.
TEST(Screenshot, MainWindowWithMenuToolBarAndStatusBar)
{
    TestHome home;
    PopupRecorder popups;
    TMainForm form(std::make_unique<coFixedPortList>(QStringList{"/dev/ttyS0", "/dev/ttyUSB0"}), home.ProgramPath(),
                   {});
    form.show();
    // The activate event is sent by hand, so that the form is grabbed as the active window.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&form, &activate);
    QApplication::processEvents();

    const QImage plain = form.grab().toImage();

    auto* menu = form.findChild<QMenu*>("menuFile");
    const QRect title = form.menuBar()->actionGeometry(menu->menuAction());
    // The menu opens under its title in the menu bar, where a click would open it.
    menu->popup(form.menuBar()->mapToGlobal(title.bottomLeft()));
    QApplication::processEvents();
    ASSERT_TRUE(menu->isVisible());

    // The open menu is a window of its own and is left out of the form's grab, so its own grab is
    // painted onto the shot at its place in form coordinates.
    QImage shot = form.grab().toImage();
    QPainter painter(&shot);
    painter.drawPixmap(form.mapFromGlobal(menu->pos()), menu->grab());
    painter.end();
    menu->hide();

    EXPECT_TRUE(form.findChild<QToolBar*>("ToolBar2")->isVisible());
    EXPECT_TRUE(form.statusBar()->isVisible());
    // The form's width where the screen has room for it.
    EXPECT_GE(shot.width(), std::min(944, form.screen()->availableGeometry().width() - 8));
    // No message box may have been asked for while the window opened.
    EXPECT_TRUE(popups.Requests().empty());
    const QString folder = qEnvironmentVariable("TARVOS_SCREENSHOT");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(plain.save(folder + "/main-window.png"));
        EXPECT_TRUE(shot.save(folder + "/main-window-menu.png"));
    }
}

TEST(Screenshot, DataWindowsOfAPnqFileOnTheCommandLine)
{
    TestHome home;
    // UTC and localization 1033 keep the times and number formats in the grid the same on every
    // machine.
    ScopedTimeZone utc("UTC0");
    ScopedAppLocalization localization(1033);
    PopupRecorder popups;
    const QString pnq = QString::fromStdString(FixturePath("pnq/sample-two-probes-48-readings.pnq"));
    TMainForm form(std::make_unique<coFixedPortList>(QStringList{"/dev/ttyS0", "/dev/ttyUSB0"}), home.ProgramPath(),
                   {pnq});
    form.show();
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&form, &activate);
    QApplication::processEvents();

    const QList<QMdiSubWindow*> windows = form.findChild<QMdiArea*>("MdiArea")->subWindowList();
    // The sample file holds two probes, so it opens two data windows, each of them a TMDIChild.
    ASSERT_EQ(windows.size(), 2);
    for (QMdiSubWindow* window : windows) {
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(qobject_cast<TMDIChild*>(window->widget()));
    }
    // The column-width scan runs its later steps when idle.
    QApplication::processEvents();
    const QImage shot = form.grab().toImage();
    EXPECT_TRUE(popups.Requests().empty());
    const QString folder = qEnvironmentVariable("TARVOS_SCREENSHOT");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(shot.save(folder + "/data-windows.png"));
    }
}

// A data set of a TEL-57 whose values run through the widths a logger writes.
std::unique_ptr<coTellurACDFile> Readings(std::size_t count, const char* serial)
{
    // The phase runs from 0 to 0.999 over every 1000 readings and scales each value. At k = 500
    // the phase is 0.5, so Uac is 6.25, Jac is 999.5 and Idc is 0.
    auto data = std::make_unique<coTellurACDFile>();
    data->Logger = rsLogger{"TEL-57 / 500", "T57-0042", "TELLUR_SW VER 2 15", 0.5};
    data->Probe = rsProbe{1, serial, "ER", "TAG-1", "north wall, 2 m above the tank floor", 10, 250, 1.5, 2.25};
    const std::time_t start = 1709251200;  // 1 March 2024 00:00 UTC
    for (std::size_t k = 0; k < count; ++k) {
        const double phase = static_cast<double>(k % 1000) / 1000.0;
        rsProbeMeasurement m;
        m.Uac = 12.5 * phase;
        m.Iac = 100.0 * phase;
        m.Jac = 1999.0 * phase;
        m.Rs = 0.25 + phase;
        m.Idc = 100.0 * phase - 50.0;
        m.Edc = -1.5 + phase;
        m.Jdc = -199.0 * phase;
        m.Rr = 0.2 + 0.29 * phase;
        m.Rc = 0.24;
        m.Thickness = 249.0 - 10 * phase;
        rsMeasurementInfo info;
        // One reading every 900 seconds from the start time.
        info.Time = start + 900 * static_cast<std::time_t>(k);
        info.Power = 12.3;
        // Only readings 4999, 9999 and every 5000th after them carry a nonzero status.
        info.Status = k % 5000 == 4999 ? 0x11 : 0;
        data->Append(m, info);
    }
    return data;
}

// The room the form has on this screen, as a user would give it by maximizing it.
void UseTheScreen(TMainForm& form)
{
    // Leaves 4 pixels for the frame on each side and 30 for the title bar. On a free area of 1280
    // x 1024 the form gets 4,30 1272x990.
    form.setGeometry(form.screen()->availableGeometry().adjusted(4, 30, -4, -4));
    form.show();
    QApplication::processEvents();
}

void ExpectNothingClipped(const TMDIChild& window)
{
    // Looks at no more than the first 50 rows of each column: each text, measured by the grid,
    // must fit its column with 2 pixels to spare.
    const TMeasurementGrid* grid = window.Grid();
    const QAbstractItemModel* model = grid->model();
    for (int column = 0; column < model->columnCount(); ++column) {
        for (int row = 0; row < std::min(model->rowCount(), 50); ++row) {
            const QString text = model->index(row, column).data().toString();
            EXPECT_LE(grid->TextWidth(text), grid->ColWidth(column) - 2) << text.toStdString() << " in column " << column;
        }
    }
}

TEST(Screenshot, DataWindowOfAHundredThousandReadings)
{
    TestHome home;
    ScopedTimeZone utc("UTC0");
    ScopedAppLocalization localization(1033);
    PopupRecorder popups;
    TMainForm form(std::make_unique<coFixedPortList>(QStringList{"/dev/ttyS0", "/dev/ttyUSB0"}), home.ProgramPath(),
                   {});
    UseTheScreen(form);
    TMDIChild* window = form.CreateDataWindow("Probe P1234 - 100000 readings", Readings(100000, "P1234"));
    QApplication::processEvents();
    // Finishes the column-width scan at once instead of leaving its later steps to idle time, so
    // the widths are final before they are checked.
    window->ColumnWidthScan()->Finish();
    window->parentWidget()->showMaximized();
    QApplication::processEvents();

    // The grid's model holds a row for each of the 100000 readings.
    EXPECT_EQ(window->Grid()->model()->rowCount(), 100000);
    ExpectNothingClipped(*window);
    const QImage shot = form.grab().toImage();
    EXPECT_TRUE(popups.Requests().empty());
    const QString folder = qEnvironmentVariable("TARVOS_SCREENSHOT");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(shot.save(folder + "/data-window-100000-readings.png"));
    }
    // Marks the made-up data as saved before the form goes out of scope.
    window->Unsaved = false;
}

TEST(Screenshot, ThreeDataWindowsTiledWithTheirDetails)
{
    TestHome home;
    ScopedTimeZone utc("UTC0");
    ScopedAppLocalization localization(1033);
    PopupRecorder popups;
    TMainForm form(std::make_unique<coFixedPortList>(QStringList{"/dev/ttyS0", "/dev/ttyUSB0"}), home.ProgramPath(),
                   {});
    UseTheScreen(form);
    std::vector<TMDIChild*> windows;
    for (const char* serial : {"P1234", "P1235", "P1236"})
        windows.push_back(form.CreateDataWindow(QString("Probe %1").arg(serial), Readings(200, serial)));
    // The windows are tiled before their details are shown, and each window then shows its setup
    // panel.
    form.findChild<QAction*>("WindowTileHorizontal1")->trigger();
    for (TMDIChild* window : windows)
        window->findChild<QPushButton*>("btnShowSetup")->click();
    QApplication::processEvents();

    for (TMDIChild* window : windows) {
        const auto* setup = window->findChild<QFrame*>("panSetup");
        // The details keep their height while the window can hold them; the grid starts below.
        EXPECT_EQ(setup->height(), std::min(35 + 152, window->height()));
        // The grid starts below the panel instead of lying under it.
        EXPECT_GT(window->Grid()->geometry().top(), setup->geometry().bottom());
        ExpectNothingClipped(*window);
    }
    const QImage shot = form.grab().toImage();
    EXPECT_TRUE(popups.Requests().empty());
    const QString folder = qEnvironmentVariable("TARVOS_SCREENSHOT");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(shot.save(folder + "/data-windows-tiled-details.png"));
    }
    for (TMDIChild* window : windows)
        window->Unsaved = false;
}

TEST(Screenshot, AboutBoxWithTheConfigurationFile)
{
    TestHome home;
    PopupRecorder popups;
    TMainForm form(std::make_unique<coFixedPortList>(QStringList{"/dev/ttyS0"}), home.ProgramPath(), {});
    // A set path, so that the about box shows a known text in its cfgFile field.
    form.Config.SysDatabasePath = "/home/engineer/.config/Tarvos/Tarvos.tarv";
    QImage shot;
    // The handler runs once the box is shown modally: it checks the field, keeps a picture and
    // closes the box with OK.
    WhenModal<TAboutBox>([&](TAboutBox& box) {
        QApplication::processEvents();
        EXPECT_EQ(box.findChild<QLineEdit*>("cfgFile")->text(), form.Config.SysDatabasePath);
        shot = box.grab().toImage();
        box.findChild<QPushButton*>("OKButton")->click();
    });
    form.HelpAbout1Execute();
    // A null image means that the handler never ran, so no about box was shown.
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(popups.Requests().empty());
    const QString folder = qEnvironmentVariable("TARVOS_SCREENSHOT");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(shot.save(folder + "/about-box.png"));
    }
}

} // namespace
