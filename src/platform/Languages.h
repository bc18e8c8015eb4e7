// The list of system locales the program knows: name, Windows locale id, three-letter code and the
// QLocale whose decimal separator and date/time patterns stand for it.
#pragma once

#include <QLocale>
#include <QString>

#include <cstdint>
#include <vector>

struct LanguageEntry {
    QString Name;     // "English (United States)"
    uint32_t Lcid;    // 1033
    QString Code;     // "ENU"
    QLocale Locale;   // en_US
};

using LanguageList = std::vector<LanguageEntry>;

// Every locale of the table, in a fixed order.
const LanguageList& SystemLanguages();

// The entry with locale id lcid, or nullptr.
const LanguageEntry* FindLanguage(const LanguageList& list, uint32_t lcid);

// The user's default locale id, taken from the process locale (LC_ALL / LC_MESSAGES / LANG as Qt
// reads it). A locale the table doesn't hold falls back to an entry of the same language, then to
// English (United States), 1033.
uint32_t UserDefaultLcid(const LanguageList& list, const QLocale& system = QLocale::system());
