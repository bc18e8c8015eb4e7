/*
 * Chooses the language library for a start and mounts it as a Qt resource. Candidates builds the
 * file paths to try from the stored code and the system code, and Choose tries them in order with
 * Registers. Registers mounts a file under MountPoint and keeps it only when it holds strings.tsv.
 * The path that was kept goes into loadedPath_, and the destructor unregisters it. Load works only
 * once: later calls return the earlier result without trying again.
 */
#include "platform/LanguageLibrary.h"

#include "platform/LocaleRegistry.h"
#include "platform/ProgramPath.h"

#include <QFile>
#include <QRegularExpression>
#include <QResource>

bool IsLanguageCode(const QString& code)
{
    // The match is anchored and case-sensitive: "ENU" and "DEAX" pass, but "enu", "E" and "ENUS1"
    // don't.
    static const QRegularExpression pattern(QStringLiteral("^[A-Z]{2,4}$"));
    return pattern.match(code).hasMatch();
}

namespace {

// The code of the first key that exists: its value named by the program, else its default value.
QString StoredCode(const LocaleRegistry& registry, const QString& programPath)
{
    using eKey = LocaleRegistry::eKey;
    // The user key is tried first. The first key that exists decides, so when it holds no usable
    // code the machine key is never read.
    for (const eKey key : {eKey::User, eKey::Machine}) {
        if (!registry.HasKey(key))
            continue;
        std::optional<QString> value =
            key == eKey::User ? registry.UserValue(programPath) : registry.MachineValue(programPath);
        if (!value)
            value = registry.DefaultValue(key);
        // Only the first four characters count: a stored "ENUX9" gives "ENUX", and a missing or
        // empty value gives empty text.
        const QString code = value.value_or(QString()).left(4);
        return IsLanguageCode(code) ? code : QString();
    }
    return {};
}

bool Registers(const QString& path)
{
    if (!QFile::exists(path))
        return false;
    // A file that registers but holds no strings.tsv is unregistered again, so the next candidate
    // can mount at the same point.
    if (!QResource::registerResource(path, LanguageLibrary::MountPoint()))
        return false;
    if (QFile::exists(QStringLiteral(":") + LanguageLibrary::MountPoint() + QStringLiteral("/strings.tsv")))
        return true;
    QResource::unregisterResource(path, LanguageLibrary::MountPoint());
    return false;
}

} // namespace

QStringList LanguageLibrary::Candidates(const QString& basePath, const LocaleRegistry& registry,
                                        const QString& programPath, const QString& systemCode)
{
    QStringList candidates;
    const QString stored = StoredCode(registry, programPath);
    if (!stored.isEmpty())
        candidates << basePath + QLatin1Char('.') + stored;
    // For example, system code "DEA" adds ".DEA" and then ".DE". Repeats are not removed, so a
    // stored code equal to the system code is simply tried twice.
    if (IsLanguageCode(systemCode)) {
        candidates << basePath + QLatin1Char('.') + systemCode;
        candidates << basePath + QLatin1Char('.') + systemCode.left(2);
    }
    return candidates;
}

QString LanguageLibrary::Choose(const QStringList& candidates, const std::function<bool(const QString&)>& loads)
{
    for (const QString& candidate : candidates)
        if (loads(candidate))
            return candidate;
    return {};
}

LanguageLibrary::~LanguageLibrary()
{
    if (IsLoaded())
        QResource::unregisterResource(loadedPath_, MountPoint());
}

bool LanguageLibrary::Load(const QString& programPath, const LocaleRegistry& registry, const QString& systemCode)
{
    // An empty program path gives false without trying any candidate.
    if (IsLoaded() || programPath.isEmpty())
        return IsLoaded();
    // For "/opt/tarvos/Tarvos" with a stored "ENU", the first candidate is
    // "/opt/tarvos/Tarvos.ENU".
    const QStringList candidates = Candidates(CutFileExtension(programPath), registry, programPath, systemCode);
    loadedPath_ = Choose(candidates, Registers);
    return IsLoaded();
}
