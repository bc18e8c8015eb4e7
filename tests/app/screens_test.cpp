// Every window the program opens on the screen it opens on: its whole frame on the screen's free
// area and every button reachable by the mouse, however small the screen. The ctest entries
// app.SmallScreen.* run these tests again on a 1024 x 600 screen and at scale factor 2 on a
// 1280 x 1024 screen (640 x 512); TARVOS_TEST_SCREEN names the screen they expect. With
// TARVOS_SCREENSHOT set to a folder they keep pictures of Settings > Ostra and Set Modem Time on each
// screen there.
#include "controls/CurrentPrinter.h"
#include "controls/FileDialogs.h"
#include "controls/ModalResult.h"
#include "controls/PrintPreview.h"
#include "controls/Progress.h"
#include "ostra/ModemStatus.h"
#include "ostra/ModemTime.h"
#include "ostra/OstraSettings.h"
#include "ostra/PowerProfile.h"
#include "tellurui/MeasurementCheck.h"
#include "tellurui/TellurControl.h"
#include "tellurui/UploadSelected.h"

#include "data/Support.h"

#include "support/TextWhole.h"
#include "support/WindowEnd.h"

#include "MainFormTesting.h"
#include "ModalDialog.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Text(const QRect& rect)
{
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height())
        .toStdString();
}

// The part of widget that the user sees: its rectangle in global coordinates, cut by every scroll
// area's view it lies in.
QRect SeenRect(const QWidget& widget)
{
    QRect seen(widget.mapToGlobal(QPoint(0, 0)), widget.size());
    for (const QWidget* parent = widget.parentWidget(); parent; parent = parent->parentWidget()) {
        if (parent->isWindow())
            break;
        if (qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()))
            seen &= QRect(parent->mapToGlobal(QPoint(0, 0)), parent->size());
    }
    return seen;
}

// The buttons of page that are shown, with the scroll areas around them scrolled to each one.
void ExpectButtonsReachable(QWidget& window, const QRect& available)
{
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(&window) || !button->isVisible())
            continue;
        for (QWidget* parent = button->parentWidget(); parent && parent != &window;
             parent = parent->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(parent))
                area->ensureWidgetVisible(button, 0, 0);
        }
        QApplication::processEvents();
        const QRect seen = SeenRect(*button);
        const std::string name =
            button->objectName().toStdString() + " \"" + button->text().toStdString() + "\"";
        EXPECT_EQ(seen, QRect(button->mapToGlobal(QPoint(0, 0)), button->size())) << name << " partly hidden";
        EXPECT_TRUE(available.contains(seen)) << name << " at " << Text(seen);
    }
}

// No control that a layout places made smaller than it needs to be drawn whole: a window made
// smaller for the screen scrolls, it does not squeeze. (Controls at fixed places keep the sizes the
// forms give them.)
void ExpectControlsWhole(QWidget& window)
{
    for (QWidget* control : window.findChildren<QWidget*>()) {
        const bool kind = qobject_cast<QComboBox*>(control) || qobject_cast<QAbstractSpinBox*>(control) ||
                          qobject_cast<QLineEdit*>(control) || qobject_cast<QAbstractButton*>(control);
        const QWidget* parent = control->parentWidget();
        if (!kind || !control->isVisible() || control->window() != &window || !parent->layout() ||
            parent->layout()->indexOf(control) < 0)
            continue;
        const QSize needed = control->minimumSizeHint();
        EXPECT_TRUE(control->width() >= needed.width() && control->height() >= needed.height())
            << control->objectName().toStdString() << " " << control->width() << "x" << control->height()
            << " needs " << needed.width() << "x" << needed.height();
    }
}

// The whole frame of the shown window on the free area of its screen, its title shown whole, and
// each of its buttons on it, on every page of its tabs.
void ExpectOnItsScreen(QWidget& window)
{
    SCOPED_TRACE(window.metaObject()->className());
    QApplication::processEvents();
    ASSERT_TRUE(window.isVisible());
    ASSERT_NE(window.screen(), nullptr);
    const QRect available = window.screen()->availableGeometry();
    EXPECT_TRUE(available.contains(window.frameGeometry()))
        << "frame " << Text(window.frameGeometry()) << " on " << Text(available);
    ExpectTitleWhole(window);
    const QList<QTabWidget*> tabs = window.findChildren<QTabWidget*>();
    for (QTabWidget* tab : tabs) {
        for (int page = 0; page < tab->count(); ++page) {
            tab->setCurrentIndex(page);
            ExpectControlsWhole(window);
            ExpectButtonsReachable(window, available);
        }
        tab->setCurrentIndex(0);
    }
    if (tabs.isEmpty()) {
        ExpectControlsWhole(window);
        ExpectButtonsReachable(window, available);
    }
}

class OnTheScreen : public MainFormTest {
protected:
    void SetUp() override
    {
        form = MakeForm();
        form->show();
        QApplication::processEvents();
        const QString expected = qEnvironmentVariable("TARVOS_TEST_SCREEN");
        if (!expected.isEmpty()) {
            const QSize size = form->screen()->geometry().size();
            ASSERT_EQ(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), expected);
        }
    }
    void TearDown() override
    {
        dlgOstraSettings = nullptr;
        dlgPowerProfile = nullptr;
    }

    // Shows a new dialog over the main window as the program shows it (modeless here, so that the
    // test goes on) and checks it.
    template <class Dialog> void ExpectShownOnScreen()
    {
        Dialog dialog(form.get());
        dialog.show();
        ExpectOnItsScreen(dialog);
    }

    ScopedAppLocalization localization{1033};
    std::unique_ptr<TMainForm> form;
};

TEST_F(OnTheScreen, TheMainWindow)
{
    ExpectOnItsScreen(*form);
}

TEST_F(OnTheScreen, TheDialogsMadeAtStart)
{
    ExpectShownOnScreen<TdlgProgress>();
    ExpectShownOnScreen<TdlgPrintPreview>();
    ExpectShownOnScreen<TdlgModemTime>();
    ExpectShownOnScreen<TdlgMeasurementCheck>();
    ExpectShownOnScreen<TdlgPowerProfile>();
    ExpectShownOnScreen<TdlgModemStatus>();
    ExpectShownOnScreen<TdlgTellurControl>();
    ExpectShownOnScreen<TdlgUploadSelected>();
}

// The screen as the user sees it: the main window and the dialog over it, each at its place.
QImage ScreenPicture(QWidget& mainWindow, QWidget& dialog)
{
    QImage picture(mainWindow.screen()->geometry().size(), QImage::Format_RGB32);
    picture.fill(QColor(0x30, 0x50, 0x70));
    QPainter painter(&picture);
    for (QWidget* window : {&mainWindow, &dialog}) {
        painter.fillRect(window->frameGeometry(), Qt::darkGray);
        painter.drawPixmap(window->geometry().topLeft(), window->grab());
    }
    return picture;
}

TEST_F(OnTheScreen, OstraSettingsWithItsPowerLimits)
{
    TdlgPowerProfile power(form.get());
    TdlgOstraSettings settings(&power, form.get());
    dlgPowerProfile = &power;
    dlgOstraSettings = &settings;
    bool powerShown = false;
    WhenModal<TdlgOstraSettings>([&](TdlgOstraSettings& shown) {
        // docs/ostra-settings-<screen>.png are made this way.
        const QString folder = qEnvironmentVariable("TARVOS_SCREENSHOT");
        const QString screen = qEnvironmentVariable("TARVOS_TEST_SCREEN");
        if (!folder.isEmpty() && !screen.isEmpty()) {
            QApplication::processEvents();
            EXPECT_TRUE(ScreenPicture(*form, shown).save(folder + "/ostra-settings-" + screen + ".png"));
        }
        ExpectOnItsScreen(shown);
        // Power Limits... by the mouse, wherever the dialog had to put it.
        auto* button = shown.findChild<QPushButton*>("btnAdvancedPower");
        WhenModal<TdlgPowerProfile>([&](TdlgPowerProfile& limits) {
            powerShown = true;
            ExpectOnItsScreen(limits);
            limits.done(mrCancel);
        });
        QTest::mouseClick(button, Qt::LeftButton);
        shown.findChild<QPushButton*>("btnCancel")->click();
    });
    Action(*form, "SettingsOstra")->trigger();
    EXPECT_TRUE(powerShown);
}

// Set Modem Time over the main window keeps the size of its controls (no resize handle from the
// window manager below its buttons) and ends with its buttons on every screen. With
// TARVOS_SCREENSHOT set, the screen is kept as modem-time-<screen>.png.
TEST_F(OnTheScreen, SetModemTimeEndsWithItsButtons)
{
    TdlgModemTime dialog(form.get());
    dialog.show();
    ExpectOnItsScreen(dialog);
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    ExpectWindowEndsWithRow(dialog, {dialog.findChild<QPushButton*>("btnOK"),
                                     dialog.findChild<QPushButton*>("btnCancel")});
    const QString folder = qEnvironmentVariable("TARVOS_SCREENSHOT");
    const QString screen = qEnvironmentVariable("TARVOS_TEST_SCREEN");
    if (!folder.isEmpty() && !screen.isEmpty()) {
        EXPECT_TRUE(ScreenPicture(*form, dialog).save(folder + "/modem-time-" + screen + ".png"));
    }
}

TEST_F(OnTheScreen, TheDialogsOfTheMenus)
{
    // Each action's dialog, checked and cancelled.
    for (const char* action : {"HelpAbout1", "SettingsProperties", "SettingsTellur", "SettingsProbe"}) {
        SCOPED_TRACE(action);
        bool shown = false;
        WhenModal<QDialog>([&](QDialog& dialog) {
            shown = true;
            ExpectOnItsScreen(dialog);
            dialog.done(mrCancel);
        });
        Action(*form, action)->trigger();
        EXPECT_TRUE(shown);
    }
}

TEST_F(OnTheScreen, TheSystemsFileAndPrinterDialogs)
{
    for (const sFileDialog::eMode mode :
         {sFileDialog::eMode::Open, sFileDialog::eMode::Save, sFileDialog::eMode::Folder}) {
        WhenModal<QDialog>([](QDialog& shown) {
            EXPECT_NE(qobject_cast<QFileDialog*>(&shown), nullptr);
            ExpectOnItsScreen(shown);
            shown.reject();
        });
        sFileDialog request;
        request.Mode = mode;
        request.Filter = "PNQ-File (*.pnq)|*.pnq";
        form->activateWindow();
        ShowFileDialog(request);
    }
    WhenModal<QDialog>([](QDialog& shown) {
        EXPECT_NE(qobject_cast<QPrintDialog*>(&shown), nullptr);
        ExpectOnItsScreen(shown);
        shown.reject();
    });
    PrinterSetup(form.get());
}

} // namespace
