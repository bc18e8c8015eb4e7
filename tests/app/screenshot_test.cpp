// The main window as a new user first sees it, again with its File menu open, and with the data
// windows of a PNQ file named on the command line. Set TARVOS_SCREENSHOT to a folder to keep the
// pictures (docs/main-window*.png and docs/data-windows.png are made this way).
#include "app/MAIN.h"
#include "app/about.h"
#include "app/PortList.h"
#include "controls/Popupmsg.h"
#include "data/Support.h"
#include "tellurui/CHILDWIN.h"

#include "ModalDialog.h"
#include "TestHome.h"

#include <QApplication>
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

TEST(Screenshot, MainWindowWithMenuToolBarAndStatusBar)
{
    TestHome home;
    PopupRecorder popups;
    TMainForm form(std::make_unique<coFixedPortList>(QStringList{"/dev/ttyS0", "/dev/ttyUSB0"}), home.ProgramPath(),
                   {});
    form.show();
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&form, &activate);
    QApplication::processEvents();

    const QImage plain = form.grab().toImage();

    auto* menu = form.findChild<QMenu*>("menuFile");
    const QRect title = form.menuBar()->actionGeometry(menu->menuAction());
    menu->popup(form.menuBar()->mapToGlobal(title.bottomLeft()));
    QApplication::processEvents();
    ASSERT_TRUE(menu->isVisible());

    QImage shot = form.grab().toImage();
    QPainter painter(&shot);
    painter.drawPixmap(form.mapFromGlobal(menu->pos()), menu->grab());
    painter.end();
    menu->hide();

    EXPECT_TRUE(form.findChild<QToolBar*>("ToolBar2")->isVisible());
    EXPECT_TRUE(form.statusBar()->isVisible());
    // The form's width where the screen has room for it.
    EXPECT_GE(shot.width(), std::min(944, form.screen()->availableGeometry().width() - 8));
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

TEST(Screenshot, AboutBoxWithTheConfigurationFile)
{
    TestHome home;
    PopupRecorder popups;
    TMainForm form(std::make_unique<coFixedPortList>(QStringList{"/dev/ttyS0"}), home.ProgramPath(), {});
    form.Config.SysDatabasePath = "/home/engineer/.config/Tarvos/Tarvos.tarv";
    QImage shot;
    WhenModal<TAboutBox>([&](TAboutBox& box) {
        QApplication::processEvents();
        EXPECT_EQ(box.findChild<QLineEdit*>("cfgFile")->text(), form.Config.SysDatabasePath);
        shot = box.grab().toImage();
        box.findChild<QPushButton*>("OKButton")->click();
    });
    form.HelpAbout1Execute();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(popups.Requests().empty());
    const QString folder = qEnvironmentVariable("TARVOS_SCREENSHOT");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(shot.save(folder + "/about-box.png"));
    }
}

} // namespace
