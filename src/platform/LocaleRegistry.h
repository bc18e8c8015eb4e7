// The per-user (and machine-wide) locale value that decides which language library a start loads:
// one text per program, named by the program's absolute path, in a per-user and a machine-wide key;
// each key may also hold a default value that stands for every program without a value of its own.
#pragma once

#include <QString>

#include <map>
#include <memory>
#include <optional>

class LocaleRegistry {
public:
    enum class eKey { User, Machine };

    virtual ~LocaleRegistry() = default;

    // Whether the key exists (can be opened for reading).
    virtual bool HasKey(eKey key) const = 0;
    // The key's default value, or nothing when it has none.
    virtual std::optional<QString> DefaultValue(eKey key) const = 0;

    // The stored value for programPath, or nothing when there is none.
    virtual std::optional<QString> UserValue(const QString& programPath) const = 0;
    virtual std::optional<QString> MachineValue(const QString& programPath) const = 0;
    // False when the value could not be stored or removed.
    virtual bool SetUserValue(const QString& programPath, const QString& value) = 0;
    virtual bool RemoveUserValue(const QString& programPath) = 0;
};

// QSettings in INI form: the user scope file holds the per-user value, the system scope file the
// machine-wide one; group "Locales", key = the program's path, percent-encoded.
// The default value is the key "Default" of that group.
class SettingsLocaleRegistry final : public LocaleRegistry {
public:
    bool HasKey(eKey key) const override;
    std::optional<QString> DefaultValue(eKey key) const override;
    std::optional<QString> UserValue(const QString& programPath) const override;
    std::optional<QString> MachineValue(const QString& programPath) const override;
    bool SetUserValue(const QString& programPath, const QString& value) override;
    bool RemoveUserValue(const QString& programPath) override;
};

// For tests.
// A key exists when it holds a value or a default value, or when it is marked as existing.
class MemoryLocaleRegistry final : public LocaleRegistry {
public:
    std::map<QString, QString> User;
    std::map<QString, QString> Machine;
    std::optional<QString> UserDefault;
    std::optional<QString> MachineDefault;
    bool UserKeyExists = false;
    bool MachineKeyExists = false;

    bool HasKey(eKey key) const override;
    std::optional<QString> DefaultValue(eKey key) const override;
    bool Writable = true;

    std::optional<QString> UserValue(const QString& programPath) const override;
    std::optional<QString> MachineValue(const QString& programPath) const override;
    bool SetUserValue(const QString& programPath, const QString& value) override;
    bool RemoveUserValue(const QString& programPath) override;
};

// The registry the program uses; tests may replace it (the old one is returned).
LocaleRegistry& ActiveLocaleRegistry();
std::unique_ptr<LocaleRegistry> ReplaceLocaleRegistry(std::unique_ptr<LocaleRegistry> registry);
