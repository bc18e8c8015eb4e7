// TdlgPowerProfile ("Power Supply Profile"): the six power limits of an Ostra settings document,
// a warning, close and off limit for the internal battery (Vint) and for the external supply
// (Vext). The holder puts the values into the edits as screen number texts and reads them back.
//
// The edits can be changed only while Editable is set when the dialog is shown; every change of an
// edit's text is checked for being a number in the screen number format. The dialog's result is
// not used.
#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QLineEdit;

namespace Ui {
class TdlgPowerProfile;
}

class TdlgPowerProfile : public QDialog {
    Q_OBJECT

public:
    explicit TdlgPowerProfile(QWidget* parent = nullptr);
    ~TdlgPowerProfile() override;

    // Applied to the six edits each time the dialog is shown.
    bool Editable = false;

    // True when the edit's text is a number in the screen number format. Else, while the dialog is
    // shown, the message is shown as an error and the edit gets the focus with its whole text
    // selected; while it is hidden (its holder filling the edits) the text is just kept.
    bool CheckNumber(QLineEdit* edit, const QString& message);

    QLineEdit* edVintWarning() const;
    QLineEdit* edVintClose() const;
    QLineEdit* edVintOff() const;
    QLineEdit* edVextWarning() const;
    QLineEdit* edVextClose() const;
    QLineEdit* edVextOff() const;

    // Escape and the close box: Close (2).
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();

    std::unique_ptr<Ui::TdlgPowerProfile> ui;
};
