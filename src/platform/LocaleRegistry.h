// The per-user (and machine-wide) locale value that decides which language library a start loads:
// one text per program, named by the program's absolute path.
#pragma once

#include <QString>

#include <map>
#include <memory>
#include <optional>

class LocaleRegistry {
public:
    virtual ~LocaleRegistry() = default;

    // The stored value for programPath, or nothing when there is none.
    virtual std::optional<QString> UserValue(const QString& programPath) const = 0;
    virtual std::optional<QString> MachineValue(const QString& programPath) const = 0;
    // False when the value could not be stored or removed.
    virtual bool SetUserValue(const QString& programPath, const QString& value) = 0;
    virtual bool RemoveUserValue(const QString& programPath) = 0;
};

// QSettings in INI form: the user scope file holds the per-user value, the system scope file the
// machine-wide one; group "Locales", key = the program's path, percent-encoded.
class SettingsLocaleRegistry final : public LocaleRegistry {
public:
    std::optional<QString> UserValue(const QString& programPath) const override;
    std::optional<QString> MachineValue(const QString& programPath) const override;
    bool SetUserValue(const QString& programPath, const QString& value) override;
    bool RemoveUserValue(const QString& programPath) override;
};

// For tests.
class MemoryLocaleRegistry final : public LocaleRegistry {
public:
    std::map<QString, QString> User;
    std::map<QString, QString> Machine;
    bool Writable = true;

    std::optional<QString> UserValue(const QString& programPath) const override;
    std::optional<QString> MachineValue(const QString& programPath) const override;
    bool SetUserValue(const QString& programPath, const QString& value) override;
    bool RemoveUserValue(const QString& programPath) override;
};

// The registry the program uses; tests may replace it (the old one is returned).
LocaleRegistry& ActiveLocaleRegistry();
std::unique_ptr<LocaleRegistry> ReplaceLocaleRegistry(std::unique_ptr<LocaleRegistry> registry);
