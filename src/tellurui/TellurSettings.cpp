/*
 * Turns the stored serial-link choices into port values and runs the dialog that edits them.
 * PortHandshakeMode and InputQueueBytes map the handshake and buffer indexes to the port's mode
 * and receive-queue size. TdlgTellurSettings::Execute shows an sTellurLinkSettings and writes the
 * chosen entries back only after OK.
 */
#include "tellurui/TellurSettings.h"

#include "ui_TellurSettings.h"

#include "controls/ModalResult.h"
#include "controls/ScreenFit.h"
#include "platform/Strings.h"

#include <algorithm>

namespace {

constexpr int kBufferSizes = 9;

} // namespace

int PortHandshakeMode(int handshake)
{
    // Any value other than 1, including one out of range, gives mode 1.
    return handshake == 1 ? 3 : 1;
}

int InputQueueBytes(int bufferSize)
{
    if (bufferSize < 0 || bufferSize >= kBufferSizes)
        bufferSize = 0;
    // Index 0 gives 1 << 16 = 65536 and index 8 gives 1 << 24 = 16777216, so nine sizes each
    // double the one before.
    return 1 << (16 + bufferSize);
}

TdlgTellurSettings::TdlgTellurSettings(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TdlgTellurSettings>())
{
    ui->setupUi(this);
    KeepOnScreen(*this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ui->cboxHandshake->addItem(LoadStr(10190));
    ui->cboxHandshake->addItem(LoadStr(10191));
    ui->cboxHandshake->setCurrentIndex(0);
    connect(ui->btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

TdlgTellurSettings::~TdlgTellurSettings() = default;

void TdlgTellurSettings::reject()
{
    done(mrCancel);
}

bool TdlgTellurSettings::Execute(sTellurLinkSettings& settings)
{
    // findText returns -1 for a rate the list lacks, which leaves the list with no selection.
    ui->cboxTellurMaxBaudrate->setCurrentIndex(
        ui->cboxTellurMaxBaudrate->findText(QString::number(settings.MaxBaudRate), Qt::MatchExactly));
    ui->cboxHandshake->setCurrentIndex(settings.Handshake);
    if (exec() != mrOk)
        return false;

    bool isNumber = false;
    const int rate = ui->cboxTellurMaxBaudrate->currentText().toInt(&isNumber);
    // Without a selection, or with text that isn't a number, the rate in force stays.
    if (ui->cboxTellurMaxBaudrate->currentIndex() >= 0 && isNumber)
        settings.MaxBaudRate = rate;
    // std::max turns a missing selection (-1) into index 0.
    settings.Handshake = std::max(0, ui->cboxHandshake->currentIndex());
    settings.BufferSize = std::max(0, ui->cboxBufferSize->currentIndex());
    return true;
}
