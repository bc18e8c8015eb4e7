#include "DataWindowTesting.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

QString DataWindowTest::UnwritableFolder()
{
    const QString folder = ScratchFile(QStringLiteral("read-only"));
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    // The superuser may write into any folder of a normal file system, but not into /proc.
    if (::access(QFile::encodeName(folder).constData(), W_OK) == 0)
        return QStringLiteral("/proc");
    return folder;
}
