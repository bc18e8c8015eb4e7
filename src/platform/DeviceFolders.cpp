#include "platform/DeviceFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/vfs.h>

#include <algorithm>
#include <array>

namespace {

// The kernel's magic numbers of its pseudo file systems (linux/magic.h).
constexpr std::array<unsigned long, 17> kPseudoFileSystems = {
    0x9fa0,      // proc
    0x62656572,  // sysfs
    0x64626720,  // debugfs
    0x74726163,  // tracefs
    0x1cd1,      // devpts
    0x27e0eb,    // cgroup
    0x63677270,  // cgroup2
    0x73636673,  // securityfs
    0xcafe4a11,  // bpf
    0x62656570,  // configfs
    0x6165676c,  // pstore
    0xde5e81e4,  // efivarfs
    0x65735543,  // fusectl
    0x19800202,  // mqueue
    0x958458f6,  // hugetlbfs
    0x42494e4d,  // binfmt_misc
    0x6e736673,  // nsfs
};

// The folder itself when it exists, else the nearest existing folder above it.
QString ExistingFolder(const QString& folder)
{
    QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    while (!QFileInfo(path).isDir()) {
        const QString parent = QFileInfo(path).absolutePath();
        if (parent == path)
            break;
        path = parent;
    }
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

} // namespace

bool HoldsSpecialFiles(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QString path = ExistingFolder(folder);
    if (path == QLatin1String("/dev") || path.startsWith(QLatin1String("/dev/")))
        return true;
    struct statfs info {};
    if (statfs(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    const auto type = static_cast<unsigned long>(info.f_type);
    return std::find(kPseudoFileSystems.begin(), kPseudoFileSystems.end(), type) != kPseudoFileSystems.end();
}
