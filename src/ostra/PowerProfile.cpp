/*
 * Builds the power limits dialog. The constructor wires each of the six limit edits so that every
 * change of its text runs CheckNumber with that edit's own message, and Cancel ends the dialog
 * with mrCancel. Each showing runs FormShow after the base show event, so Editable must be set
 * before the dialog is shown. CheckNumber pops up an error only while the dialog is visible, so
 * the holder can fill the edits while it is hidden without any message.
 */
#include "ostra/PowerProfile.h"

#include "ui_PowerProfile.h"

#include "controls/ModalResult.h"
#include "controls/Popupmsg.h"
#include "controls/ScreenFit.h"
#include "data/Localization.h"
#include "platform/Strings.h"

#include <QPalette>

#include <cmath>

TdlgPowerProfile::TdlgPowerProfile(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TdlgPowerProfile>())
{
    ui->setupUi(this);
    KeepOnScreen(*this);
    // Freezes the size the dialog has at this point, so the user cannot resize it.
    setFixedSize(size());

    // Each edit with the text of its own message.
    const struct {
        QLineEdit* edit;
        int message;
    } checks[] = {
        {ui->edVintOff, 10212},     {ui->edVintClose, 10213}, {ui->edVintWarning, 10214},
        {ui->edVextOff, 10215},     {ui->edVextClose, 10216}, {ui->edVextWarning, 10217},
    };
    for (const auto& check : checks) {
        QLineEdit* edit = check.edit;
        const int message = check.message;
        // The edit and the message id are captured by value; the message text is loaded anew on
        // each change.
        connect(edit, &QLineEdit::textChanged, this, [this, edit, message] { CheckNumber(edit, LoadStr(message)); });
    }
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

TdlgPowerProfile::~TdlgPowerProfile() = default;

bool TdlgPowerProfile::CheckNumber(QLineEdit* edit, const QString& message)
{
    // TextToFloat gives NaN for a text it cannot read; any other value passes, zero included.
    if (!std::isnan(appLocalization().TextToFloat(edit->text())))
        return true;
    // Hidden means the holder is filling the edits, so a text that is not a number is kept without
    // a message.
    if (!isVisible())
        return false;
    PopupError(message);
    edit->setFocus();
    edit->selectAll();
    return false;
}

void TdlgPowerProfile::reject()
{
    done(mrCancel);
}

void TdlgPowerProfile::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TdlgPowerProfile::FormShow()
{
    // Editable edits in the window colour, read-only ones in the button face colour.
    const QPalette form = palette();
    // One colour serves all six edits: the window colour when they can be edited, else the button
    // face colour.
    const QColor base = form.color(Editable ? QPalette::Base : QPalette::Button);
    for (QLineEdit* edit : {ui->edVintWarning, ui->edVintClose, ui->edVintOff, ui->edVextWarning, ui->edVextClose,
                            ui->edVextOff}) {
        edit->setReadOnly(!Editable);
        QPalette colours = edit->palette();
        colours.setColor(QPalette::Base, base);
        edit->setPalette(colours);
    }
}

QLineEdit* TdlgPowerProfile::edVintWarning() const { return ui->edVintWarning; }
QLineEdit* TdlgPowerProfile::edVintClose() const { return ui->edVintClose; }
QLineEdit* TdlgPowerProfile::edVintOff() const { return ui->edVintOff; }
QLineEdit* TdlgPowerProfile::edVextWarning() const { return ui->edVextWarning; }
QLineEdit* TdlgPowerProfile::edVextClose() const { return ui->edVextClose; }
QLineEdit* TdlgPowerProfile::edVextOff() const { return ui->edVextOff; }
