/*
 * Keeps the program's language choice and the locale conventions it implies. The constructor reads
 * the stored language code through a LocaleRegistry and falls back to the user default when that
 * code is missing or unknown. It then caches the active and the fixed English (United States)
 * number formats once. Number texts use the cached decimal separators, while date and time texts
 * rebuild their formats from the active locale on every call. GetLanguageList fills the name list
 * and index map that SelectLanguage reads, and one instance lives in a static holder between
 * InitAppLocalization and ExitAppLocalization.
 */
#include "data/Localization.h"

#include "data/LocalTime.h"
#include "data/Logger.h"
#include "data/NumberText.h"
#include "platform/LocaleRegistry.h"
#include "platform/ProgramPath.h"
#include "platform/Strings.h"

#include <QDate>
#include <QFile>
#include <QTime>
#include <QtGlobal>

#include <cmath>
#include <string>

namespace {

constexpr int kStringUserDefault = 10186;
constexpr uint32_t kEnglishUnitedStates = 1033;

// A function-local static, so the holder exists on first use whatever the order of static
// initialisation; it stays empty until InitAppLocalization.
std::unique_ptr<AppLocalization>& Instance()
{
    static std::unique_ptr<AppLocalization> instance;
    return instance;
}

QLocale EnglishUnitedStates()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

// The pattern without its time-zone field ("h:mm:ss AP t" -> "h:mm:ss AP", "H:mm:ss (t)" -> "H:mm:ss").
QString WithoutTimeZone(const QString& pattern)
{
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // Quotes toggle literal text, so a 't' between quotes is copied and not taken for the
        // time-zone field.
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            out.append(c);
            continue;
        }
        if (quoted || c != QLatin1Char('t')) {
            out.append(c);
            continue;
        }
        // Drops the blanks and an opening parenthesis written before the zone field, so "H:mm:ss
        // (t)" loses " (" before the ')' is skipped below.
        while (!out.isEmpty() && (out.back().isSpace() || out.back() == QLatin1Char('(')))
            out.chop(1);
        // Repeated letters such as "tttt" form one field and are all skipped.
        while (i + 1 < pattern.size() && pattern[i + 1] == QLatin1Char('t'))
            ++i;
        if (i + 1 < pattern.size() && pattern[i + 1] == QLatin1Char(')'))
            ++i;
    }
    // Trimming removes blanks left by a leading zone field, e.g. "t h:mm" gives " h:mm", then
    // "h:mm".
    return out.trimmed();
}

// The first character of the pattern after `from` that is neither a letter nor quoted.
QChar SeparatorIn(const QString& pattern, qsizetype from, QChar fallback)
{
    // A quote means the next non-letter would be literal text, so the fallback is returned
    // instead.
    for (qsizetype i = from; i >= 0 && i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('\''))
            return fallback;
        if (!c.isLetter())
            return c;
    }
    return fallback;
}

bool IsAsciiLetters(const QString& text)
{
    for (QChar c : text)
        if (!((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))))
            return false;
    return true;
}

// A number typed by the user, with the given decimal separator.
double NumberFromText(const QString& text, QChar separator)
{
    // ScanDecimal and DecimalValue work on bytes, so any character above 127 makes the text no
    // number.
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (QChar c : text) {
        if (c.unicode() > 127)
            return NotANumber();
        bytes.push_back(static_cast<char>(c.unicode()));
    }
    const std::size_t first = bytes.find_first_not_of(' ');
    if (first == std::string::npos)
        return NotANumber();
    // Only spaces are trimmed; a tab or other blank makes the scan below stop short and the text
    // is rejected.
    const std::string_view number = std::string_view(bytes).substr(first, bytes.find_last_not_of(' ') + 1 - first);
    const char sep = separator.toLatin1();
    // The whole trimmed text must be one number: "1,5" passes with separator ',' but "1,5x" does
    // not.
    if (ScanDecimal(number, sep) != number.size())
        return NotANumber();
    const double value = DecimalValue(number, sep);
    return std::isinf(value) ? NotANumber() : value;
}

} // namespace

sFormatSettings sFormatSettings::Of(const QLocale& locale)
{
    sFormatSettings f;
    const QString decimalPoint = locale.decimalPoint();
    // A decimal point of several characters cannot be held in a QChar, so '.' is used.
    f.DecimalSeparator = decimalPoint.size() == 1 ? decimalPoint[0] : QLatin1Char('.');
    f.ShortDateFormat = locale.dateFormat(QLocale::ShortFormat);
    f.ShortTimeFormat = locale.timeFormat(QLocale::ShortFormat);
    f.LongTimeFormat = WithoutTimeZone(locale.timeFormat(QLocale::LongFormat));
    f.DateSeparator = SeparatorIn(f.ShortDateFormat, 0, QLatin1Char('/'));
    // The separator is looked for from the hour field on, so "AP h:mm" gives ':' and not the blank
    // after the marker.
    qsizetype hour = f.ShortTimeFormat.indexOf(QLatin1Char('h'), 0, Qt::CaseInsensitive);
    f.TimeSeparator = SeparatorIn(f.ShortTimeFormat, hour < 0 ? 0 : hour, QLatin1Char(':'));
    return f;
}

AppLocalization::AppLocalization()
    : AppLocalization(SystemLanguages(), nullptr, ProgramFilePath(), ::UserDefaultLcid(SystemLanguages()))
{
}

AppLocalization::AppLocalization(const LanguageList& languages, LocaleRegistry* registry,
                                 const QString& programPath, uint32_t userDefaultLcid)
    : modulePath_(CutFileExtension(programPath)),
      programPath_(programPath),
      languages_(&languages),
      registry_(registry),
      userDefaultLcid_(userDefaultLcid)
{
    // userDefaultExt_ stays empty when no language has the user default LCID.
    if (const LanguageEntry* entry = FindLanguage(languages, userDefaultLcid))
        userDefaultExt_ = entry->Code;

    chosenExt_ = ReadLanguageSetting();
    // A stored code that names no known language counts as none, and the user default is used; the
    // stored value is left as it is.
    const LanguageEntry* chosen = chosenExt_.isEmpty() ? nullptr : FindCode(chosenExt_);
    if (chosen) {
        activeExt_ = chosenExt_;
        activeLcid_ = chosen->Lcid;
    } else {
        chosenExt_.clear();
        activeExt_ = userDefaultExt_;
        activeLcid_ = userDefaultLcid_;
    }
    // Computed only here: SetLanguage later changes the LCID but not these separators, so number
    // texts keep the start-up format.
    activeFormat_ = sFormatSettings::Of(ActiveLocale());

    fixedExt_ = QStringLiteral("ENU");
    fixedLcid_ = kEnglishUnitedStates;
    fixedFormat_ = sFormatSettings::Of(EnglishUnitedStates());
}

LocaleRegistry& AppLocalization::Registry() const
{
    // A null registry_ is resolved on each access, not once at construction.
    return registry_ ? *registry_ : ActiveLocaleRegistry();
}

// The comparison is case-sensitive; SetLanguage upper-cases the code before calling this.
const LanguageEntry* AppLocalization::FindCode(const QString& code) const
{
    for (const LanguageEntry& entry : *languages_)
        if (entry.Code == code)
            return &entry;
    return nullptr;
}

QLocale AppLocalization::ActiveLocale() const
{
    const LanguageEntry* entry = FindLanguage(*languages_, ActiveLcid());
    // An LCID without an entry, such as 0, formats as English (United States).
    return entry ? entry->Locale : EnglishUnitedStates();
}

QString AppLocalization::FloatToText(double value, int precision, int digits) const
{
    return QString::fromLatin1(FixedText(value, precision, digits, activeFormat_.DecimalSeparator.toLatin1()));
}

QString AppLocalization::FloatToFixedText(double value, int precision, int digits) const
{
    return QString::fromLatin1(FixedText(value, precision, digits, fixedFormat_.DecimalSeparator.toLatin1()));
}

QString AppLocalization::DateText(const sDateTimeFields& fields) const
{
    // An impossible day such as month 13 or day 0 gives an invalid QDate and an empty text.
    const QDate date(fields.Year, fields.Month, fields.Day);
    if (!date.isValid())
        return {};
    const QLocale locale = ActiveLocale();
    // The pattern comes from the current active locale, so a language change shows in dates at
    // once, unlike in numbers.
    return locale.toString(date, sFormatSettings::Of(locale).ShortDateFormat);
}

QString AppLocalization::TimeOfDayText(const sDateTimeFields& fields, bool withSeconds) const
{
    const QTime time(fields.Hour, fields.Minute, fields.Second, fields.Millisecond);
    if (!time.isValid())
        return {};
    const QLocale locale = ActiveLocale();
    const sFormatSettings format = sFormatSettings::Of(locale);
    return locale.toString(time, withSeconds ? format.LongTimeFormat : format.ShortTimeFormat);
}

QString AppLocalization::DateAndTimeText(const sDateTimeFields& fields, bool withSeconds) const
{
    const QString dateText = DateText(fields);
    const QString timeText = TimeOfDayText(fields, withSeconds);
    // Both halves are built first; one empty half makes the whole text empty rather than half a
    // text.
    if (dateText.isEmpty() || timeText.isEmpty())
        return {};
    return dateText + QLatin1Char(' ') + timeText;
}

QString AppLocalization::TimeToText(std::time_t t, bool withSeconds) const
{
    const std::optional<std::tm> local = LocalTime(t);
    if (!local)
        return {};
    return DateAndTimeText(FieldsOfTm(*local), withSeconds);
}

QString AppLocalization::DateTimeToText(TDateTime t, bool withSeconds) const
{
    const std::optional<sDateTimeFields> fields = DecodeDateTime(t);
    if (!fields)
        return {};
    return DateAndTimeText(*fields, withSeconds);
}

double AppLocalization::TextToFloat(const QString& text) const
{
    return NumberFromText(text, activeFormat_.DecimalSeparator);
}

double AppLocalization::FixedTextToFloat(const QString& text) const
{
    return NumberFromText(text, fixedFormat_.DecimalSeparator);
}

const QStringList& AppLocalization::GetLanguageList()
{
    // Rebuilt from scratch on each call; index 0 is always the "User Default" string.
    languageNames_.clear();
    languageNames_.append(LoadStr(kStringUserDefault));
    // languageMap_ stays index-aligned with languageNames_; entry 0 starts at 0 and becomes the
    // user default language below.
    languageMap_.assign(1, 0);
    selectedIndex_ = 0;
    for (std::size_t i = 0; i < languages_->size(); ++i) {
        const LanguageEntry& entry = (*languages_)[i];
        // A language is listed only when its library, e.g. "prog.DEU" beside module path "prog",
        // exists.
        if (!modulePath_.isEmpty() && QFile::exists(modulePath_ + QLatin1Char('.') + entry.Code)) {
            languageNames_.append(entry.Name);
            languageMap_.push_back(static_cast<int>(i));
            if (entry.Code == chosenExt_)
                selectedIndex_ = static_cast<int>(languageNames_.size()) - 1;
        }
        // The user default is mapped even when its library is absent, so entry 0 points to it
        // either way.
        if (entry.Code == userDefaultExt_)
            languageMap_[0] = static_cast<int>(i);
    }
    return languageNames_;
}

void AppLocalization::SelectLanguage(int index)
{
    // Indices refer to the last GetLanguageList result; 0, negative or too large indices fall back
    // to the user default.
    if (index > 0 && index < languageNames_.size()) {
        chosenExt_ = (*languages_)[static_cast<std::size_t>(languageMap_[static_cast<std::size_t>(index)])].Code;
        SetLanguage(chosenExt_);
        selectedIndex_ = index;
        return;
    }
    chosenExt_.clear();
    SetLanguage(QString());
    selectedIndex_ = 0;
}

bool AppLocalization::SetLanguage(const QString& code)
{
    // An empty code restores the user default and removes the stored value.
    if (code.isEmpty()) {
        activeExt_ = userDefaultExt_;
        activeLcid_ = userDefaultLcid_;
        WriteLanguageSetting(QString());
        return true;
    }
    const QString upper = code.toUpper();
    const LanguageEntry* entry = FindCode(upper);
    if (!entry)
        return false;
    activeExt_ = upper;
    activeLcid_ = entry->Lcid;
    WriteLanguageSetting(upper);
    return true;
}

QString AppLocalization::ReadLanguageSetting() const
{
    // Without a program path there is no value name, so nothing is read from the registry.
    if (programPath_.isEmpty())
        return {};
    const std::optional<QString> value = Registry().UserValue(programPath_);
    // The value is read as at most three characters and a terminator; a longer one reads as none.
    if (!value || value->size() > 3)
        return {};
    QString code = *value;
    // A stored value padded with a NUL, e.g. "DE" followed by NUL, is cut to "DE".
    const qsizetype terminator = code.indexOf(QChar(0));
    if (terminator >= 0)
        code.truncate(terminator);
    // One letter, digits or non-ASCII letters make the stored value count as none.
    if (code.size() < 2 || !IsAsciiLetters(code))
        return {};
    return code;
}

void AppLocalization::WriteLanguageSetting(const QString& code)
{
    if (programPath_.isEmpty())
        return;
    // An empty code deletes the value instead of storing an empty one.
    if (code.isEmpty())
        Registry().RemoveUserValue(programPath_);
    else
        Registry().SetUserValue(programPath_, code.toUpper());
}

AppLocalization& appLocalization()
{
    AppLocalization* instance = Instance().get();
    // qFatal ends the program, so a call before Init or after Exit never returns.
    if (!instance)
        qFatal("appLocalization used outside InitAppLocalization / ExitAppLocalization");
    return *instance;
}

void InitAppLocalization()
{
    // Assigning destroys any instance set up earlier.
    Instance() = std::make_unique<AppLocalization>();
}

void InitAppLocalization(std::unique_ptr<AppLocalization> localization)
{
    Instance() = std::move(localization);
}

void ExitAppLocalization()
{
    Instance().reset();
}

bool HasAppLocalization()
{
    return Instance() != nullptr;
}
