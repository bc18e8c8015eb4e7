/*
 * Reads and writes the per-program locale value. SettingsLocaleRegistry opens a fresh QSettings
 * INI file for each call, so every read sees the file as it is now, and each write is synced
 * before its status is checked. MemoryLocaleRegistry keeps the same data in plain maps for tests.
 * One registry instance lives in a static slot; ActiveLocaleRegistry hands it out, and
 * ReplaceLocaleRegistry swaps another one in.
 */
#include "platform/LocaleRegistry.h"

#include <QSettings>
#include <QUrl>

#include <mutex>

namespace {

const char kOrganization[] = "Tarvos";
const char kApplication[] = "Locales";

QString KeyOf(const QString& programPath)
{
    // The path is percent-encoded so that its slashes don't open nested groups:
    // "/opt/tarvos/Tarvos" becomes "Locales/%2Fopt%2Ftarvos%2FTarvos".
    return QStringLiteral("Locales/") + QString::fromLatin1(QUrl::toPercentEncoding(programPath));
}

std::optional<QString> ValueIn(QSettings::Scope scope, const QString& programPath)
{
    QSettings settings(QSettings::IniFormat, scope, kOrganization, kApplication);
    const QVariant value = settings.value(KeyOf(programPath));
    // A missing key gives nothing at all, while a stored empty text gives an empty QString.
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

QSettings::Scope ScopeOf(LocaleRegistry::eKey key)
{
    return key == LocaleRegistry::eKey::User ? QSettings::UserScope : QSettings::SystemScope;
}

std::optional<QString> Lookup(const std::map<QString, QString>& values, const QString& key)
{
    const auto it = values.find(key);
    if (it == values.end())
        return std::nullopt;
    return it->second;
}

std::unique_ptr<LocaleRegistry>& Slot()
{
    // The slot is created on first use and holds the QSettings-backed registry until something
    // replaces it.
    static std::unique_ptr<LocaleRegistry> registry = std::make_unique<SettingsLocaleRegistry>();
    return registry;
}

} // namespace

bool SettingsLocaleRegistry::HasKey(eKey key) const
{
    QSettings settings(QSettings::IniFormat, ScopeOf(key), kOrganization, kApplication);
    // A key counts as existing when its scope's file has a "Locales" group. That group may hold
    // only a "Default" entry.
    return settings.childGroups().contains(QStringLiteral("Locales"));
}

std::optional<QString> SettingsLocaleRegistry::DefaultValue(eKey key) const
{
    QSettings settings(QSettings::IniFormat, ScopeOf(key), kOrganization, kApplication);
    const QVariant value = settings.value(QStringLiteral("Locales/Default"));
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

std::optional<QString> SettingsLocaleRegistry::UserValue(const QString& programPath) const
{
    return ValueIn(QSettings::UserScope, programPath);
}

std::optional<QString> SettingsLocaleRegistry::MachineValue(const QString& programPath) const
{
    return ValueIn(QSettings::SystemScope, programPath);
}

bool SettingsLocaleRegistry::SetUserValue(const QString& programPath, const QString& value)
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, kOrganization, kApplication);
    settings.setValue(KeyOf(programPath), value);
    // sync writes the file at once, so that status reports a failed write to the caller instead of
    // losing it later.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool SettingsLocaleRegistry::RemoveUserValue(const QString& programPath)
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, kOrganization, kApplication);
    settings.remove(KeyOf(programPath));
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool MemoryLocaleRegistry::HasKey(eKey key) const
{
    // The user key exists when it is marked as existing, holds a value or holds a default. Every
    // other key is answered from the machine fields.
    if (key == eKey::User)
        return UserKeyExists || !User.empty() || UserDefault;
    return MachineKeyExists || !Machine.empty() || MachineDefault;
}

std::optional<QString> MemoryLocaleRegistry::DefaultValue(eKey key) const
{
    return key == eKey::User ? UserDefault : MachineDefault;
}

std::optional<QString> MemoryLocaleRegistry::UserValue(const QString& programPath) const
{
    return Lookup(User, programPath);
}

std::optional<QString> MemoryLocaleRegistry::MachineValue(const QString& programPath) const
{
    return Lookup(Machine, programPath);
}

bool MemoryLocaleRegistry::SetUserValue(const QString& programPath, const QString& value)
{
    // With Writable false, writes and removals fail and leave the maps unchanged.
    if (!Writable)
        return false;
    User[programPath] = value;
    return true;
}

bool MemoryLocaleRegistry::RemoveUserValue(const QString& programPath)
{
    if (!Writable)
        return false;
    User.erase(programPath);
    return true;
}

LocaleRegistry& ActiveLocaleRegistry()
{
    return *Slot();
}

std::unique_ptr<LocaleRegistry> ReplaceLocaleRegistry(std::unique_ptr<LocaleRegistry> registry)
{
    // The swap returns the old registry to the caller. References that ActiveLocaleRegistry gave
    // out earlier still point to that old object, so the caller must keep it alive for as long as
    // those references are used.
    std::swap(Slot(), registry);
    return registry;
}
