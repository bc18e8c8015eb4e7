// Both pages of the Ostra settings dialog and the status dialog on the simulated unit, with every
// text in full. Set TARVOS_SCREENSHOT to a folder to keep the pictures (docs/ostra-settings-*.png
// and docs/ostra-status.png are made this way).
#include "ostra/ModemStatus.h"
#include "ostra/OstraSettings.h"
#include "ostra/PowerProfile.h"
#include "ostra/SimLink.h"

#include "controls/DUVLabel.h"
#include "data/Support.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

namespace {

// Every text of the visible page fits its control.
void ExpectNoTextClipped(const QWidget& page)
{
    // Hidden widgets are skipped, because only the controls of the current page have a laid-out
    // width to check.
    const auto fits = [](const QWidget* widget, int needed) {
        if (!widget->isVisible())
            return;
        EXPECT_GE(widget->width(), needed) << widget->objectName().toStdString();
    };
    for (const QLabel* label : page.findChildren<QLabel*>())
        fits(label, label->sizeHint().width());
    for (const QAbstractButton* button : page.findChildren<QAbstractButton*>())
        fits(button, button->text().isEmpty() ? 0 : button->sizeHint().width());
    for (const QGroupBox* group : page.findChildren<QGroupBox*>())
        fits(group, group->minimumSizeHint().width());
    for (const QComboBox* combo : page.findChildren<QComboBox*>())
        fits(combo, combo->minimumSizeHint().width());
    for (const TGDELabel* label : page.findChildren<TGDELabel*>())
        fits(label, QFontMetrics(label->font()).horizontalAdvance(label->Caption()) + 1);
}

TEST(Screenshot, OstraSettingsBothPages)
{
    ScopedAppLocalization localization(1033);
    TdlgPowerProfile power;
    // The settings dialog is given the power limits dialog it works with.
    TdlgOstraSettings dialog(&power);
    dialog.Edit("edEMailReceiver1")->setText("service@example.com");
    dialog.Check("cbEMailReceiverEnable1")->setChecked(true);
    dialog.Check("cbEMailDataScheduled1")->setChecked(true);
    dialog.Check("cbSMSReceiverEnable1")->setChecked(true);
    dialog.Check("cbSMSNotify1")->setChecked(true);
    dialog.Edit("edSMSReceiver1")->setText("+4512345678");
    // Every six hours at 20:30 makes the status schedule show its companion times, so their texts
    // are checked as well.
    dialog.frameScheduleEditorStatus()->SelectKind(dialog.frameScheduleEditorStatus()->KindEvery6h);
    TframeScheduleEditor::SetTimeOfDay(dialog.frameScheduleEditorStatus()->dtpDailyTime(), QTime(20, 30));
    dialog.frameScheduleEditorTimeSync()->SelectKind(dialog.frameScheduleEditorTimeSync()->KindWeekly);
    dialog.Edit("edGSMPincode")->setText("1234");
    dialog.Edit("edSMTPPassword")->setText("secret");
    dialog.Edit("edSMTPServer")->setText("smtp.example.com");
    dialog.show();
    // Lets the layout settle before any width is read or any picture is taken.
    QApplication::processEvents();

    const char* const names[] = {"ostra-settings-reports.png", "ostra-settings-communication.png"};
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        // Each tab is made current in turn, and only then are its controls visible to the check.
        dialog.tcSettings()->setCurrentIndex(page);
        QApplication::processEvents();
        ExpectNoTextClipped(dialog);
        const QImage shot = dialog.grab().toImage();
        // Pictures are saved only when the variable names a folder; otherwise the widths are
        // checked and the pictures dropped.
        const QString folder = qEnvironmentVariable("TARVOS_SCREENSHOT");
        if (!folder.isEmpty()) {
            EXPECT_TRUE(shot.save(folder + "/" + names[page]));
        }
    }

    // The power limits dialog is shown, checked and saved on its own, as ostra-power-limits.png.
    power.show();
    QApplication::processEvents();
    ExpectNoTextClipped(power);
    const QString folder = qEnvironmentVariable("TARVOS_SCREENSHOT");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(power.grab().toImage().save(folder + "/ostra-power-limits.png"));
    }
}

TEST(Screenshot, OstraStatusOnTheSimulatedUnit)
{
    ScopedAppLocalization localization(1033);
    SimLink link;
    // Asserted, so the status dialog is never pointed at a link that did not connect.
    ASSERT_TRUE(link.Connect());
    TdlgModemStatus dialog;
    TdlgModemStatus::sStaticFields fields;
    fields.Imei = "356938035643809";
    fields.SimId = "8949020000123456789";
    fields.Pincode = "Disabled";
    fields.Provider = "Simnet";
    fields.PhoneNumber = "+4917100000001";
    fields.ModemState = "DEACTIVATED";
    fields.FirmwareVersion = "1.0.9";
    fields.FirmwareDate = "2024-01-31";
    dialog.ShowStaticFields(fields);
    // A 75-second offset written as a fraction of a day of 86400 seconds.
    dialog.ClockOffset = 75.0 / 86400;
    dialog.Connection = &link.Link();
    dialog.show();
    // Waits until the dialog has finished reading from the link, so the picture shows every value.
    ASSERT_TRUE(link.WaitUntil([&] { return !dialog.IsUpdating(); }));
    QApplication::processEvents();
    ExpectNoTextClipped(dialog);
    const QString folder = qEnvironmentVariable("TARVOS_SCREENSHOT");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(dialog.grab().toImage().save(folder + "/ostra-status.png"));
    }
    // Hidden and detached from the link before the scope ends, when the dialog is destroyed first
    // and the link after it.
    dialog.hide();
    dialog.Connection = nullptr;
}

} // namespace
