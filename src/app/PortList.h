// The serial ports of this computer, as the two port lists of the tool bar offer them.
#pragma once

#include <QString>
#include <QStringList>

class ciPortList {
public:
    virtual ~ciPortList() = default;
    // The device paths of the ports present now ("/dev/ttyUSB0"), in the order the system gives them.
    virtual QStringList PortNames() const = 0;
};

// The ports the system reports (QSerialPortInfo), then the existing device paths named in the
// environment variable TARVOS_EXTRA_PORTS (separated by ':'), such as the pseudo-terminal of a
// device simulator, which the system does not list as a serial port.
class coSystemPortList final : public ciPortList {
public:
    QStringList PortNames() const override;
};

// A fixed list.
class coFixedPortList final : public ciPortList {
public:
    explicit coFixedPortList(QStringList names) : names_(std::move(names)) {}
    QStringList PortNames() const override { return names_; }
    void SetPortNames(QStringList names) { names_ = std::move(names); }

private:
    QStringList names_;
};

// Text 10049 for a port that did not open, followed by the system's reason (osError) on a line of
// its own when there is one.
QString PortOpenFailedText(const QString& port, int osError);
