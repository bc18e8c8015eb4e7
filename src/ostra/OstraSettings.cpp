/*
 * Runs the unit settings dialog and tracks whether the user changed anything in it. At each
 * showing that is not spontaneous, FormShow masks the secrets again, snapshots the three schedule
 * editors and saves the report check boxes into SavedChecks. Each deactivation, and every close
 * through done, recomputes Modified against those saved states. Receiver check boxes are found by
 * object name, a column prefix followed by the receiver number. The power-up queries combine an
 * enable column with a wanted column.
 */
#include "ostra/OstraSettings.h"

#include "ui_OstraSettings.h"

#include "controls/DUVBox.h"
#include "controls/DUVDrawBox.h"
#include "controls/DUVDrawLabel.h"
#include "controls/DUVLabel.h"
#include "controls/ModalResult.h"
#include "controls/Popupmsg.h"
#include "controls/ScreenFit.h"
#include "ostra/PowerProfile.h"
#include "platform/Strings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QShowEvent>

namespace {

// The secrets are masked with this character.
const QString kMaskStyle = QStringLiteral("QLineEdit { lineedit-password-character: 8226; }");

} // namespace

TdlgOstraSettings::TdlgOstraSettings(TdlgPowerProfile* powerProfile, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TdlgOstraSettings>())
    , powerProfile_(powerProfile)
    , TGDELabelDefault(new TGDEDrawLabel(this))
    , TGDELabelCenter(new TGDEDrawLabel(this))
    , DUVDrawBox1(new TGDEDrawBox(this))
{
    ui->setupUi(this);
    SetUpDrawnControls();
    // The pages and their legend scroll where the screen is lower or narrower than the dialog; the
    // buttons stay.
    ScrollWhenShort(*ui->panSettings);
    KeepOnScreen(*this);

    // Each secret field is paired with the check box that reveals it. The lambda captures only the
    // edit, so each toggle changes its own field.
    const struct {
        QCheckBox* check;
        QLineEdit* edit;
    } secrets[] = {
        {ui->cbShowPincode, ui->edGSMPincode},
        {ui->cbShowGPRSPassword, ui->edGPRSPassword},
        {ui->cbShowSMTPPassword, ui->edSMTPPassword},
    };
    for (const auto& secret : secrets) {
        QLineEdit* edit = secret.edit;
        edit->setStyleSheet(kMaskStyle);
        // The echo mode starts from the check box's state as set up by the form.
        ShowSecret(edit, secret.check->isChecked());
        connect(secret.check, &QCheckBox::toggled, this, [edit](bool checked) { ShowSecret(edit, checked); });
    }
    connect(ui->btnAdvancedPower, &QPushButton::clicked, this, [this] { btnAdvancedPowerClick(); });
    connect(ui->btnFactoryDefault, &QPushButton::clicked, this, [this] { btnFactoryDefaultClick(); });
    connect(ui->btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });

    FormCreate();
}

TdlgOstraSettings::~TdlgOstraSettings() = default;

void TdlgOstraSettings::SetUpDrawnControls()
{
    // Row numbers at the west side, column headings centred, both without a border; the check-box
    // columns framed.
    TGDELabelDefault->setObjectName(QStringLiteral("TGDELabelDefault"));
    TGDELabelDefault->Border()->SetBorderType(TGDEDrawBox::btNone);
    TGDELabelDefault->Label()->SetTextPos(TGDEDrawText::tpWest);
    TGDELabelCenter->setObjectName(QStringLiteral("TGDELabelCenter"));
    TGDELabelCenter->Border()->SetBorderType(TGDEDrawBox::btNone);
    TGDELabelCenter->Label()->SetTextPos(TGDEDrawText::tpCenter);
    DUVDrawBox1->setObjectName(QStringLiteral("DUVDrawBox1"));
    DUVDrawBox1->SetBorderType(TGDEDrawBox::btFrame);
    DUVDrawBox1->SetBorderStyle(TGDEDrawBox::bsLowered);

    // Each label's caption comes from its "Caption" property. Labels whose object name contains
    // "Row" use the west-aligned painter; all others use the centred one.
    for (TGDELabel* label : findChildren<TGDELabel*>()) {
        const QString caption = label->property("Caption").toString();
        const bool rowNumber = label->objectName().contains(QStringLiteral("Row"));
        TGDEDrawLabel* painter = rowNumber ? TGDELabelDefault : TGDELabelCenter;
        label->SetCaption(caption);
        label->SetLabel(painter);
        // Room for the whole text.
        const QFontMetrics metrics(painter->Label()->Font());
        // The minimum size is the caption's width plus 10 and the font height plus 4, measured in
        // the painter's font.
        label->setMinimumSize(metrics.horizontalAdvance(caption) + 10, metrics.height() + 4);
    }
    // Every box shares the one framed, lowered border.
    for (TGDEBox* box : findChildren<TGDEBox*>())
        box->SetBorder(DUVDrawBox1);
}

void TdlgOstraSettings::FormCreate()
{
    // For each schedule editor: whether its kind list includes the six-hour entry, the string id
    // of its caption, and the index first selected.
    const struct {
        TframeScheduleEditor* frame;
        bool every6h;
        int caption;
        int selected;
    } frames[] = {
        {ui->frameScheduleEditorData, true, 10203, 2},
        {ui->frameScheduleEditorStatus, true, 10204, 2},
        {ui->frameScheduleEditorTimeSync, false, 10205, 0},
    };
    for (const auto& setUp : frames) {
        TframeScheduleEditor* frame = setUp.frame;
        frame->SetKindList(setUp.every6h ? frame->ScheduleTypes : frame->ScheduleTypesNo6h);
        frame->SetScheduleCaption(LoadStr(setUp.caption));
        frame->SelectIndex(setUp.selected);
    }
}

void TdlgOstraSettings::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The window system shows the dialog again when it is restored from minimised: no new showing.
    if (!event->spontaneous())
        FormShow();
}

void TdlgOstraSettings::FormShow()
{
    // A secret is shown only when the user asks for it in this showing.
    ui->cbShowPincode->setChecked(false);
    ui->cbShowGPRSPassword->setChecked(false);
    ui->cbShowSMTPPassword->setChecked(false);

    // The snapshots are what each editor's CheckModified compares against in FormDeactivate.
    ui->frameScheduleEditorStatus->TakeSnapshot();
    ui->frameScheduleEditorData->TakeSnapshot();
    ui->frameScheduleEditorTimeSync->TakeSnapshot();
    const auto checks = ReportChecks();
    // SavedChecks follows the fixed order of ReportChecks, so each index stands for the same check
    // box on every call.
    for (int i = 0; i < kReportChecks; ++i)
        SavedChecks[i] = checks[i]->isChecked();
    Modified = false;
}

void TdlgOstraSettings::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Runs only when a visible dialog loses activation, not when it gains it.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        FormDeactivate();
}

void TdlgOstraSettings::done(int result)
{
    // Closing deactivates the dialog: the last change test decides.
    FormDeactivate();
    QDialog::done(result);
}

void TdlgOstraSettings::reject()
{
    done(mrCancel);
}

void TdlgOstraSettings::FormDeactivate()
{
    ui->frameScheduleEditorStatus->CheckModified();
    ui->frameScheduleEditorData->CheckModified();
    ui->frameScheduleEditorTimeSync->CheckModified();

    const QLineEdit* edits[] = {
        ui->edEmailFrom,      ui->edEmailReplyTo,     ui->edGPRSAccessPointName, ui->edGPRSDNSServer1,
        ui->edGPRSDNSServer2, ui->edGPRSPassword,     ui->edGPRSUsername,        ui->edGSMPincode,
        ui->edGSMServiceCenter, ui->edSMTPPassword,   ui->edSMTPPort,            ui->edSMTPServer,
        ui->edSMTPUsername,   ui->edEMailReceiver1,   ui->edEMailReceiver2,      ui->edEMailReceiver3,
        ui->edEMailReceiver4, ui->edSMSReceiver1,     ui->edSMSReceiver2,        ui->edSMSReceiver3,
        ui->edSMSReceiver4,
    };
    // Modified is worked out afresh each time. A report check box set back to its saved state
    // counts as unchanged, while a line edit's modified flag stays set once the user has edited
    // it.
    bool modified = ui->frameScheduleEditorStatus->Modified || ui->frameScheduleEditorData->Modified
                    || ui->frameScheduleEditorTimeSync->Modified;
    for (const QLineEdit* edit : edits)
        modified = modified || edit->isModified();
    const auto checks = ReportChecks();
    for (int i = 0; i < kReportChecks; ++i)
        modified = modified || checks[i]->isChecked() != SavedChecks[i];
    Modified = modified;
}

void TdlgOstraSettings::ShowSecret(QLineEdit* edit, bool shown)
{
    edit->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
}

void TdlgOstraSettings::btnAdvancedPowerClick()
{
    // Without a power profile dialog the button does nothing.
    if (powerProfile_)
        powerProfile_->exec();
}

void TdlgOstraSettings::btnFactoryDefaultClick()
{
    // Only a Yes answer closes the dialog, with mrFactoryDefault; any other answer leaves it open.
    if (PopupYesNo(LoadStr(10206)) == mrYes)
        done(mrFactoryDefault);
}

std::array<QCheckBox*, TdlgOstraSettings::kReceivers> TdlgOstraSettings::Row(const char* prefix) const
{
    std::array<QCheckBox*, kReceivers> row{};
    for (int n = 0; n < kReceivers; ++n)
        row[n] = Check(QString::fromLatin1(prefix) + QString::number(n + 1));
    return row;
}

std::array<QCheckBox*, TdlgOstraSettings::kReportChecks> TdlgOstraSettings::ReportChecks() const
{
    static const char* const columns[] = {
        "cbEMailReceiverEnable", "cbEMailStatusScheduled", "cbEMailStatusPowerUp", "cbEMailDataScheduled",
        "cbEMailDataPowerUp",    "cbSMSReceiverEnable",    "cbSMSStatusScheduled", "cbSMSNotify",
        "cbSMSDataScheduled",    "cbSMSChange",
    };
    std::array<QCheckBox*, kReportChecks> checks{};
    int i = 0;
    // The array is filled column by column, so all receivers of one column come before those of
    // the next.
    for (const char* column : columns) {
        for (QCheckBox* check : Row(column))
            checks[i++] = check;
    }
    return checks;
}

bool TdlgOstraSettings::AnyEnabledReceiver(const std::array<QCheckBox*, kReceivers>& enable,
                                           const std::array<QCheckBox*, kReceivers>& wanted) const
{
    for (int n = 0; n < kReceivers; ++n) {
        // True only if one and the same receiver is both enabled and wanted. An enable on one
        // receiver and a wanted mark on another do not count.
        if (enable[n]->isChecked() && wanted[n]->isChecked())
            return true;
    }
    return false;
}

bool TdlgOstraSettings::StatusOnPowerUp() const
{
    // The SMS side uses the cbSMSNotify column, which DataOnPowerUp uses as well.
    return AnyEnabledReceiver(Row("cbSMSReceiverEnable"), Row("cbSMSNotify"))
           || AnyEnabledReceiver(Row("cbEMailReceiverEnable"), Row("cbEMailStatusPowerUp"));
}

bool TdlgOstraSettings::DataOnPowerUp() const
{
    return AnyEnabledReceiver(Row("cbSMSReceiverEnable"), Row("cbSMSNotify"))
           || AnyEnabledReceiver(Row("cbEMailReceiverEnable"), Row("cbEMailDataPowerUp"));
}

bool TdlgOstraSettings::TimeSyncOnPowerUp() const
{
    const TframeScheduleEditor* frame = ui->frameScheduleEditorTimeSync;
    // False when no schedule kind is selected (index -1) or the selected kind is off.
    return frame->cboxScheduleType()->currentIndex() >= 0 && frame->SelectedKind() != TframeScheduleEditor::kindOff;
}

TframeScheduleEditor* TdlgOstraSettings::frameScheduleEditorData() const { return ui->frameScheduleEditorData; }
TframeScheduleEditor* TdlgOstraSettings::frameScheduleEditorStatus() const { return ui->frameScheduleEditorStatus; }
TframeScheduleEditor* TdlgOstraSettings::frameScheduleEditorTimeSync() const { return ui->frameScheduleEditorTimeSync; }
QTabWidget* TdlgOstraSettings::tcSettings() const { return ui->tcSettings; }

QLineEdit* TdlgOstraSettings::Edit(const QString& name) const
{
    // Looks the edit up among all descendants by object name; a name with no match gives nullptr.
    return findChild<QLineEdit*>(name);
}

QCheckBox* TdlgOstraSettings::Check(const QString& name) const
{
    return findChild<QCheckBox*>(name);
}
