// TdlgTellurSettings: the three settings of the serial link to the logger: the highest baud rate an
// upload may switch to, the handshake and the size of the port's receive buffer. Execute shows the
// settings in force and hands back the ones chosen.
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TdlgTellurSettings;
}

// The link settings as the main window keeps them.
struct sTellurLinkSettings {
    int MaxBaudRate = 115200;
    int Handshake = 0;  // 0 none, 1 Xon/Xoff
    int BufferSize = 0; // index of the receive buffer size: 0 64 KB ... 8 16 MB

    bool operator==(const sTellurLinkSettings&) const = default;
};

// The handshake mode of the serial port for a handshake choice: 3 (Xon/Xoff with DTR and RTS on)
// for 1, else 1 (DTR and RTS on, no flow control).
int PortHandshakeMode(int handshake);
// The receive queue of the port in bytes for a buffer size index: 65536 for 0 up to 16777216 for 8;
// an index out of the list counts as 0.
int InputQueueBytes(int bufferSize);

class TdlgTellurSettings : public QDialog {
    Q_OBJECT

public:
    // The handshake list gets its texts; the first entry of every list is selected.
    explicit TdlgTellurSettings(QWidget* parent = nullptr);
    ~TdlgTellurSettings() override;

    // Selects the rate and the handshake of settings (no rate when the list doesn't hold it; the
    // buffer list keeps the size chosen last) and shows the dialog modally. After OK settings takes
    // the entries chosen and the result is true; a rate list without a selection keeps the rate in
    // force. After Cancel nothing changes.
    bool Execute(sTellurLinkSettings& settings);

    // Escape and the close box: Cancel (2).
    void reject() override;

private:
    std::unique_ptr<Ui::TdlgTellurSettings> ui;
};
