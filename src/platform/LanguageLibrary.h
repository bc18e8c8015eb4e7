// The language library: a binary resource file beside the program, named after the program with
// a language code as its extension ("Tarvos.ENU"), holding the program's string table. One is
// chosen and loaded at the first text look-up of a start and stays loaded until the program ends.
#pragma once

#include <QString>

#include <functional>

class LocaleRegistry;

// A language code as it may be read from the settings: two to four capital letters.
bool IsLanguageCode(const QString& code);

class LanguageLibrary {
public:
    // The candidates in the order they are tried: the stored code (from the first locale key that
    // exists, the per-user one before the machine-wide one: the value named by the program, else the
    // key's default value; at most four characters), the system language's three-letter code, and
    // that code's first two letters. basePath is the program's path without extension.
    static QStringList Candidates(const QString& basePath, const LocaleRegistry& registry,
                                  const QString& programPath, const QString& systemCode);

    // The first candidate that loads, or an empty text when none does.
    static QString Choose(const QStringList& candidates, const std::function<bool(const QString&)>& loads);

    LanguageLibrary() = default;
    LanguageLibrary(const LanguageLibrary&) = delete;
    LanguageLibrary& operator=(const LanguageLibrary&) = delete;
    ~LanguageLibrary();

    // Chooses and registers a library; false when none loads (the built-in texts then apply).
    bool Load(const QString& programPath, const LocaleRegistry& registry, const QString& systemCode);

    bool IsLoaded() const { return !loadedPath_.isEmpty(); }
    QString LoadedPath() const { return loadedPath_; }

    // The resource folder under which a loaded library's files appear.
    static QString MountPoint() { return QStringLiteral("/language"); }

private:
    QString loadedPath_;
};
