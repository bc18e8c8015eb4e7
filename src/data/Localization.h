// The application's language and locale services: the choice of the language library (stored in
// the per-user locale value), screen texts of numbers, dates and times in the active language, and
// the fixed English (United States) conventions of the values exchanged with the Ostra unit.
#pragma once

#include "data/DateTime.h"
#include "platform/Languages.h"

#include <QChar>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <ctime>
#include <memory>
#include <vector>

class LocaleRegistry;

// Number and date conventions of one locale. The patterns use QDateTime's format syntax
// ("dd.MM.yy", "h:mm AP").
struct sFormatSettings {
    QChar DecimalSeparator;
    QChar DateSeparator;
    QChar TimeSeparator;
    QString ShortDateFormat;
    QString ShortTimeFormat; // without seconds
    QString LongTimeFormat;  // with seconds

    static sFormatSettings Of(const QLocale& locale);
};

class AppLocalization {
public:
    // The system's languages, the program's registry, path and user default locale.
    AppLocalization();
    // languages must outlive the object; registry too unless it is null (then the program's
    // registry, ActiveLocaleRegistry(), is used at each access).
    AppLocalization(const LanguageList& languages, LocaleRegistry* registry, const QString& programPath,
                    uint32_t userDefaultLcid);
    AppLocalization(const AppLocalization&) = delete;
    AppLocalization& operator=(const AppLocalization&) = delete;

    // Fixed notation in the active (start-up) number format; see FixedText in NumberText.h.
    QString FloatToText(double value, int precision, int digits) const;
    // The same in the fixed English (United States) format.
    QString FloatToFixedText(double value, int precision, int digits) const;

    // The active locale's short date, a blank and its time (seconds only when asked); empty when t
    // has no local time.
    QString TimeToText(std::time_t t, bool withSeconds) const;
    // The same for a date-time (no local-time conversion); empty for no date-time.
    QString DateTimeToText(TDateTime t, bool withSeconds) const;
    // The two halves of those texts: the short date of fields' day and the time of fields' time of
    // day, each empty when it does not exist. The whole text is the two with a blank between, or
    // empty when either is empty.
    QString DateText(const sDateTimeFields& fields) const;
    QString TimeOfDayText(const sDateTimeFields& fields, bool withSeconds) const;

    // The number a user typed: [blanks] [sign] digits [separator digits] [exponent] [blanks], with
    // the active (start-up) decimal separator; no value (NotANumber) for anything else, also for a
    // number too large for a double.
    double TextToFloat(const QString& text) const;
    // The same in the fixed English (United States) format.
    double FixedTextToFloat(const QString& text) const;

    // "User Default" and one entry per language whose library lies beside the program.
    const QStringList& GetLanguageList();
    // Chooses entry index of the last language list; 0 or an index out of the list chooses the
    // user default (and removes the stored value).
    void SelectLanguage(int index);
    // Makes code (any case) the active language and stores it; an empty code restores the user
    // default. False when no system locale has that code (nothing changes then).
    bool SetLanguage(const QString& code);

    // The stored code: two or three letters (the loader takes codes of two to four letters, the
    // stored value is read as at most three characters), else empty.
    QString ReadLanguageSetting() const;
    // Stores code upper-cased; an empty code removes the stored value. Failures are silent.
    void WriteLanguageSetting(const QString& code);

    const QString& ModulePath() const { return modulePath_; }
    int SelectedIndex() const { return selectedIndex_; }
    const QString& ChosenExt() const { return chosenExt_; }
    const QString& UserDefaultExt() const { return userDefaultExt_; }
    uint32_t UserDefaultLcid() const { return userDefaultLcid_; }
    const QString& ActiveExt() const { return activeExt_; }
    // May be read from any thread.
    uint32_t ActiveLcid() const { return activeLcid_.load(std::memory_order_relaxed); }
    const sFormatSettings& ActiveFormat() const { return activeFormat_; }
    const QString& FixedExt() const { return fixedExt_; }
    uint32_t FixedLcid() const { return fixedLcid_; }
    const sFormatSettings& FixedFormat() const { return fixedFormat_; }
    const QStringList& LanguageNames() const { return languageNames_; }
    const std::vector<int>& LanguageMap() const { return languageMap_; }
    const LanguageList& Languages() const { return *languages_; }

private:
    LocaleRegistry& Registry() const;
    const LanguageEntry* FindCode(const QString& code) const;
    QLocale ActiveLocale() const;
    QString DateAndTimeText(const sDateTimeFields& fields, bool withSeconds) const;

    QString modulePath_;
    QString programPath_; // the name of the stored value
    const LanguageList* languages_;
    LocaleRegistry* registry_;
    int selectedIndex_ = 0;
    QString chosenExt_;
    QString userDefaultExt_;
    uint32_t userDefaultLcid_ = 0;
    QString activeExt_;
    std::atomic<uint32_t> activeLcid_{0};
    sFormatSettings activeFormat_;
    QString fixedExt_;
    uint32_t fixedLcid_ = 1033;
    sFormatSettings fixedFormat_;
    QStringList languageNames_;
    std::vector<int> languageMap_;
};

// The program's single AppLocalization, from InitAppLocalization until ExitAppLocalization.
// Using it outside that time ends the program with a message.
AppLocalization& appLocalization();

// Builds appLocalization from the system (or takes the given object, for tests).
void InitAppLocalization();
void InitAppLocalization(std::unique_ptr<AppLocalization> localization);
void ExitAppLocalization();
bool HasAppLocalization();
