/*
 * Holds the fixed table of known locales and the look-ups over it. SystemLanguages builds the list
 * once, on its first call, and returns the same object after that, so pointers that FindLanguage
 * returns into it stay valid for the rest of the program. UserDefaultLcid maps a QLocale onto the
 * table by language first and territory second, with 1033 as the last resort.
 */
#include "platform/Languages.h"

namespace {

// The name is read as UTF-8, so "Norwegian Bokmål" keeps its accented letter. The code is read as
// Latin-1.
LanguageEntry Entry(const char* name, uint32_t lcid, const char* code, QLocale::Language language,
                    QLocale::Territory territory)
{
    return {QString::fromUtf8(name), lcid, QString::fromLatin1(code), QLocale(language, territory)};
}

} // namespace

const LanguageList& SystemLanguages()
{
    // Order matters. The same-language fallback of UserDefaultLcid takes the first entry of a
    // language, so German (Germany) must stay ahead of Austria and Switzerland, and English
    // (United States) ahead of the other English entries.
    static const LanguageList list = {
        Entry("Danish (Denmark)", 1030, "DAN", QLocale::Danish, QLocale::Denmark),
        Entry("German (Germany)", 1031, "DEU", QLocale::German, QLocale::Germany),
        Entry("German (Austria)", 3079, "DEA", QLocale::German, QLocale::Austria),
        Entry("German (Switzerland)", 2055, "DES", QLocale::German, QLocale::Switzerland),
        Entry("English (United States)", 1033, "ENU", QLocale::English, QLocale::UnitedStates),
        Entry("English (United Kingdom)", 2057, "ENG", QLocale::English, QLocale::UnitedKingdom),
        Entry("English (Australia)", 3081, "ENA", QLocale::English, QLocale::Australia),
        Entry("English (Canada)", 4105, "ENC", QLocale::English, QLocale::Canada),
        Entry("Spanish (Spain)", 1034, "ESP", QLocale::Spanish, QLocale::Spain),
        Entry("Spanish (Mexico)", 2058, "ESM", QLocale::Spanish, QLocale::Mexico),
        Entry("Finnish (Finland)", 1035, "FIN", QLocale::Finnish, QLocale::Finland),
        Entry("French (France)", 1036, "FRA", QLocale::French, QLocale::France),
        Entry("French (Belgium)", 2060, "FRB", QLocale::French, QLocale::Belgium),
        Entry("French (Canada)", 3084, "FRC", QLocale::French, QLocale::Canada),
        Entry("Italian (Italy)", 1040, "ITA", QLocale::Italian, QLocale::Italy),
        Entry("Dutch (Netherlands)", 1043, "NLD", QLocale::Dutch, QLocale::Netherlands),
        Entry("Dutch (Belgium)", 2067, "NLB", QLocale::Dutch, QLocale::Belgium),
        Entry("Norwegian Bokm\u00e5l (Norway)", 1044, "NOR", QLocale::NorwegianBokmal, QLocale::Norway),
        Entry("Polish (Poland)", 1045, "PLK", QLocale::Polish, QLocale::Poland),
        Entry("Portuguese (Brazil)", 1046, "PTB", QLocale::Portuguese, QLocale::Brazil),
        Entry("Portuguese (Portugal)", 2070, "PTG", QLocale::Portuguese, QLocale::Portugal),
        Entry("Swedish (Sweden)", 1053, "SVE", QLocale::Swedish, QLocale::Sweden),
        Entry("Czech (Czech Republic)", 1029, "CSY", QLocale::Czech, QLocale::CzechRepublic),
    };
    return list;
}

const LanguageEntry* FindLanguage(const LanguageList& list, uint32_t lcid)
{
    // This is a linear search. Every id in the table is distinct, so the first match is the only
    // one.
    for (const LanguageEntry& entry : list)
        if (entry.Lcid == lcid)
            return &entry;
    return nullptr;
}

uint32_t UserDefaultLcid(const LanguageList& list, const QLocale& system)
{
    const LanguageEntry* sameLanguage = nullptr;
    // An entry with the same language and territory returns at once; otherwise the first entry of
    // the same language is remembered. A de_LU system therefore gets 1031, and ja_JP, whose
    // language is not in the table, gets 1033.
    for (const LanguageEntry& entry : list) {
        if (entry.Locale.language() != system.language())
            continue;
        if (entry.Locale.territory() == system.territory())
            return entry.Lcid;
        if (!sameLanguage)
            sameLanguage = &entry;
    }
    return sameLanguage ? sameLanguage->Lcid : 1033;
}
