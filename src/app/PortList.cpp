#include "app/PortList.h"

#include <QFileInfo>
#include <QSerialPortInfo>

QStringList coSystemPortList::PortNames() const
{
    QStringList names;
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts())
        names << port.systemLocation();
    const QString extra = qEnvironmentVariable("TARVOS_EXTRA_PORTS");
    for (const QString& path : extra.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (!names.contains(path) && QFileInfo::exists(path))
            names << path;
    }
    return names;
}
