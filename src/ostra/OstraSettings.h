// TdlgOstraSettings ("Ostra Settings"): the modal dialog in which the user edits an Ostra settings
// document: the GSM, GPRS and SMTP access data, four e-mail and four SMS receivers with the
// reports each one gets, the three schedules and the unit's own phone number. "Power Limits..."
// shows the power limits dialog.
//
// The dialog does not know the settings: its holder fills the controls before each showing and
// reads them back after OK. The dialog contributes the layout, the masking of the PIN and the
// passwords, the factory-default question, the change test that decides whether the document
// becomes modified, and the three power-up queries.
//
// Results: 1 OK, 2 Cancel (also Escape and the close box), 4 factory default confirmed.
#pragma once

#include "ostra/ScheduleEditor.h"

#include <QDialog>
#include <QString>

#include <array>
#include <memory>

class QCheckBox;
class QLineEdit;
class QTabWidget;
class TdlgPowerProfile;
class TGDEDrawBox;
class TGDEDrawLabel;

namespace Ui {
class TdlgOstraSettings;
}

class TdlgOstraSettings : public QDialog {
    Q_OBJECT

public:
    static constexpr int kReceivers = 4;
    static constexpr int kReportChecks = 40;
    enum { mrFactoryDefault = 4 };

    // powerProfile: the dialog "Power Limits..." shows; borrowed, may be none.
    explicit TdlgOstraSettings(TdlgPowerProfile* powerProfile = nullptr, QWidget* parent = nullptr);
    ~TdlgOstraSettings() override;

    // The answer of the last change test; false after each showing.
    bool Modified = false;
    // The 40 report check boxes at the last showing, in the order of ReportChecks().
    std::array<bool, kReportChecks> SavedChecks{};

    // True when some enabled SMS receiver gets notifications, else when some enabled e-mail
    // receiver gets the status (StatusOnPowerUp) or the data (DataOnPowerUp) on power-up.
    bool StatusOnPowerUp() const;
    bool DataOnPowerUp() const;
    // True when the time-synchronisation frame has a kind other than off selected.
    bool TimeSyncOnPowerUp() const;

    // The change test: runs the frames' change tests and sets Modified.
    void FormDeactivate();

    TframeScheduleEditor* frameScheduleEditorData() const;
    TframeScheduleEditor* frameScheduleEditorStatus() const;
    TframeScheduleEditor* frameScheduleEditorTimeSync() const;
    QTabWidget* tcSettings() const;
    // An edit or a check box of the form by its name (edGSMPincode, cbSMSNotify3, ...); none when
    // the form has no such control.
    QLineEdit* Edit(const QString& name) const;
    QCheckBox* Check(const QString& name) const;
    // The 40 report check boxes: e-mail enable, status scheduled, status power-up, data scheduled,
    // data power-up, then SMS enable, status scheduled, notify, data scheduled, change; rows 1-4
    // of each.
    std::array<QCheckBox*, kReportChecks> ReportChecks() const;

    void done(int result) override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void SetUpDrawnControls();
    void btnAdvancedPowerClick();
    void btnFactoryDefaultClick();
    // Masks edit with "•" unless shown is set.
    static void ShowSecret(QLineEdit* edit, bool shown);
    bool AnyEnabledReceiver(const std::array<QCheckBox*, kReceivers>& enable,
                            const std::array<QCheckBox*, kReceivers>& wanted) const;
    std::array<QCheckBox*, kReceivers> Row(const char* prefix) const;

    std::unique_ptr<Ui::TdlgOstraSettings> ui;
    TdlgPowerProfile* powerProfile_;
    TGDEDrawLabel* TGDELabelDefault;
    TGDEDrawLabel* TGDELabelCenter;
    TGDEDrawBox* DUVDrawBox1;
};
