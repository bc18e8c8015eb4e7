/*
 * Lists the serial ports offered by the tool bar and builds the message for a port that failed to
 * open.
 */
#include "app/PortList.h"

#include "comm/Serialdriver.h"
#include "platform/FileText.h"

#include <QFileInfo>
#include <QSerialPortInfo>

QStringList coSystemPortList::PortNames() const
{
    QStringList names;
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts())
        names << port.systemLocation();
    const QString extra = qEnvironmentVariable("TARVOS_EXTRA_PORTS");
    // Empty entries are dropped, as are paths the system already lists and paths that do not
    // exist.
    for (const QString& path : extra.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (!names.contains(path) && QFileInfo::exists(path))
            names << path;
    }
    return names;
}

QString PortOpenFailedText(const QString& port, int osError)
{
    QString text = TextWithFileName(10049, port);
    // An osError of 0 adds no reason line.
    if (osError != 0)
        text += QStringLiteral("\r\n") + QString::fromLocal8Bit(SystemErrorText(osError).c_str());
    return text;
}
