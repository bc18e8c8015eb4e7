/*
 * Checks the application localization under the en-US and de-DE user locales. It covers float text
 * in both directions, with one rounding step and a strict grammar, and time and day-count text in
 * the active short formats. It also covers the format settings of the active and fixed locales and
 * the choice of language library. Number and time tests run under a ScopedAppLocalization and
 * reach it through appLocalization(). The language-choice tests build their own AppLocalization
 * over a temporary folder of empty library files and an in-memory registry keyed by the program
 * path. The stored choice is read at construction, so every case builds a fresh instance after
 * changing the registry.
 */
#include "Support.h"

#include "data/Localization.h"
#include "data/Logger.h"
#include "data/NumberText.h"
#include "platform/LocaleRegistry.h"
#include "platform/Strings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

namespace {

// These are the lcid values given to ScopedAppLocalization and AppLocalization. The number tests
// tell locales apart only by comparing with kGerman, so any other parameter is expected to format
// like en-US.
constexpr uint32_t kEnglishUS = 1033;
constexpr uint32_t kGerman = 1031;

// The en-US text; under de-DE the same with "," for ".".
QString German(const char* english)
{
    // Only '.' is replaced, because the float texts hold no grouping. For example, "1234.570"
    // becomes "1234,570" and "1.23457E06" becomes "1,23457E06".
    return QString::fromLatin1(english).replace(QLatin1Char('.'), QLatin1Char(','));
}

// ---------------------------------------------------------------------------------------------
// Numbers

struct sFloatCase {
    double value;
    // Significant digits: 1234.5678 at 6 keeps 1234.57, so the third decimal of "1234.570" is a
    // padded zero; the last cases show it is clamped into 2..18.
    int precision;
    // Decimals after the separator, padded with zeros; a negative count is taken as 0.
    int digits;
    const char* text; // en-US
};

// Each text is the expected output of FloatToText under en-US and of FloatToFixedText under either
// locale. When a carry needs more integer digits than the precision allows, the output switches to
// mantissa and exponent. For example, 999999.6 at precision 6 and 0 digits rounds to 1000000,
// which gives "1E6", while 999999.4 still fits as "999999.00".
const sFloatCase kFloatCases[] = {
    {1234.5678, 6, 3, "1234.570"},     // precision limits the decimals, the rest are zeros
    {0.5, 6, 0, "1"},                  // half away from zero
    {-0.5, 6, 0, "-1"},
    {2.5, 6, 0, "3"},
    {0.125, 6, 2, "0.13"},
    {1.005, 6, 2, "1.01"},             // the decimal the double stands for is rounded, once
    {0.445, 6, 1, "0.4"},              // rounded once, not 0.445 -> 0.45 -> 0.5
    {25.4, 6, 1, "25.4"},
    {0.5, 6, 2, "0.50"},
    {-0.001, 6, 2, "0.00"},            // a value that rounds to zero has no sign
    {-0.0, 6, 2, "0.00"},
    {0, 6, 0, "0"},
    {-12.345, 6, 2, "-12.35"},
    {999.9999, 6, 2, "1000.00"},       // carry adds an integer digit
    {999999.4, 6, 2, "999999.00"},
    {999999.6, 6, 0, "1E6"},           // carry beyond the precision: scientific
    {1234567.0, 6, 2, "1.23457E06"},
    {-1e20, 15, 0, "-1E20"},
    {123456789012.0, 18, 0, "123456789012"},
    {0.000123456789, 6, 10, "0.0001234570"},
    {1.5, 1, 3, "1.500"},              // precision taken as at least 2
    {1.5, 6, -3, "2"},                 // digits taken as at least 0
    {0.1, 30, 20, "0.100000000000000000"}, // precision and digits taken as at most 18
};

// Parameterised over kUserLocales, and each test runs under a ScopedAppLocalization for the
// parameter's lcid.
class LocalizedNumbers : public testing::TestWithParam<sUserLocale> {};

// Both conversions share the same rounding table. Only FloatToText follows the active separator;
// FloatToFixedText must give the en-US text whatever the locale.
TEST_P(LocalizedNumbers, FloatToTextRoundsOnceWithTheStartUpSeparator)
{
    ScopedAppLocalization localization(GetParam().lcid);
    const bool comma = GetParam().lcid == kGerman;
    for (const sFloatCase& c : kFloatCases) {
        const QString expected = comma ? German(c.text) : QString::fromLatin1(c.text);
        EXPECT_EQ(appLocalization().FloatToText(c.value, c.precision, c.digits), expected)
            << c.value << " " << c.precision << "/" << c.digits;
        EXPECT_EQ(appLocalization().FloatToFixedText(c.value, c.precision, c.digits), QString::fromLatin1(c.text))
            << c.value;
    }
}

// The expected strings are the same under both locales, so these texts carry no separator and
// ignore the locale.
TEST_P(LocalizedNumbers, FloatToTextOfNoValueAndInfinities)
{
    ScopedAppLocalization localization(GetParam().lcid);
    EXPECT_EQ(appLocalization().FloatToText(NotANumber(), 6, 2), QStringLiteral("NAN"));
    EXPECT_EQ(appLocalization().FloatToText(std::numeric_limits<double>::infinity(), 6, 2), QStringLiteral("INF"));
    EXPECT_EQ(appLocalization().FloatToText(-std::numeric_limits<double>::infinity(), 6, 2), QStringLiteral("-INF"));
}

struct sTextCase {
    const char* text; // en-US form; "," and "." swapped for de-DE
    double value;     // NaN: no value
};

// Marks a case that must give no value; ExpectValue checks it with isnan, because a NaN never
// compares equal to itself.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// As these cases show, the accepted form is optional spaces around one optional sign, then digits
// with at most one separator, and at least one digit on either side. An optional exponent with
// digits may follow. Underflow gives 0, overflow gives no value, and tabs, grouping, hex, inf and
// nan are all refused.
const sTextCase kTextCases[] = {
    {"1.5", 1.5},
    {"  -1.5  ", -1.5},
    {"+2", 2},
    {".5", 0.5},
    {"5.", 5},
    {"1e3", 1000},
    {"1.5E-2", 0.015},
    {"-0", 0},
    {"1e-400", 0},     // underflow is zero
    {"1e400", kNaN},   // overflow is no value
    {"", kNaN},
    {"   ", kNaN},
    {".", kNaN},
    {"1e", kNaN},
    {"1.5.2", kNaN},
    {"1,000", kNaN},   // no grouping
    {"1 000", kNaN},
    {"inf", kNaN},
    {"nan", kNaN},
    {"0x10", kNaN},
    {"abc", kNaN},
    {"1.5x", kNaN},
    {"--1", kNaN},
    {"\t1.5", kNaN},   // blanks only
};

// Swaps both separators, unlike German, so that "1,000" becomes "1.000" under de-DE and must still
// be refused as grouping. If it became "1,000", it would read as 1.
std::string Swapped(const char* text)
{
    std::string s = text;
    for (char& c : s)
        c = c == '.' ? ',' : c == ',' ? '.' : c;
    return s;
}

// A NaN expectation calls for IsNoValue; any other expectation uses EXPECT_DOUBLE_EQ, which allows
// a few units in the last place.
void ExpectValue(double actual, double expected, const std::string& text)
{
    if (std::isnan(expected))
        EXPECT_TRUE(IsNoValue(actual)) << "'" << text << "' gave " << actual;
    else
        EXPECT_DOUBLE_EQ(actual, expected) << "'" << text << "'";
}

// TextToFloat gets the locale's form of each text, while FixedTextToFloat always gets the en-US
// form; both must give the same value.
TEST_P(LocalizedNumbers, TextToFloatAcceptsTheStrictGrammarOnly)
{
    ScopedAppLocalization localization(GetParam().lcid);
    const bool comma = GetParam().lcid == kGerman;
    for (const sTextCase& c : kTextCases) {
        const std::string text = comma ? Swapped(c.text) : std::string(c.text);
        ExpectValue(appLocalization().TextToFloat(QString::fromLatin1(text)), c.value, text);
        ExpectValue(appLocalization().FixedTextToFloat(QString::fromLatin1(c.text)), c.value, c.text);
    }
}

// Each locale's TextToFloat refuses the other locale's separator, while FixedTextToFloat accepts
// only '.'. Non-ASCII characters are refused even where they look like a sign or a digit.
TEST_P(LocalizedNumbers, TextToFloatRefusesTheOtherSeparatorAndNonAscii)
{
    ScopedAppLocalization localization(GetParam().lcid);
    const bool comma = GetParam().lcid == kGerman;
    EXPECT_EQ(IsNoValue(appLocalization().TextToFloat(QStringLiteral("1.5"))), comma);
    EXPECT_EQ(IsNoValue(appLocalization().TextToFloat(QStringLiteral("1,5"))), !comma);
    EXPECT_DOUBLE_EQ(appLocalization().FixedTextToFloat(QStringLiteral("1.5")), 1.5);
    EXPECT_TRUE(IsNoValue(appLocalization().FixedTextToFloat(QStringLiteral("1,5"))));
    EXPECT_TRUE(IsNoValue(appLocalization().TextToFloat(QString::fromUtf8("\u2212" "1"))));
    EXPECT_TRUE(IsNoValue(appLocalization().TextToFloat(QString::fromUtf8("\u0661"))));
}

// Switches the C library's locale to a German one where the system has one. Results must match
// those under the C locale, so a conversion that relied on the C library's locale would show up
// here.
TEST_P(LocalizedNumbers, NumbersDoNotDependOnTheCLibraryLocale)
{
    ScopedAppLocalization localization(GetParam().lcid);
    ScopedGermanCLocale cLocale;
    // Without a German C library locale the test cannot show anything, so it is skipped rather
    // than passed.
    if (!cLocale.Active())
        GTEST_SKIP() << "no German C library locale could be set";
    EXPECT_EQ(appLocalization().FloatToFixedText(1.5, 6, 2), QStringLiteral("1.50"));
    EXPECT_EQ(appLocalization().FloatToText(1.5, 6, 2), GetParam().lcid == kGerman ? QStringLiteral("1,50") : QStringLiteral("1.50"));
    EXPECT_DOUBLE_EQ(appLocalization().FixedTextToFloat(QStringLiteral("2.25")), 2.25);
    EXPECT_TRUE(IsNoValue(appLocalization().FixedTextToFloat(QStringLiteral("2,25"))));
}

// Instance names follow the same kGerman check as the expectations, so each lcid other than
// kGerman is named enUS.
INSTANTIATE_TEST_SUITE_P(UserLocales, LocalizedNumbers, testing::ValuesIn(kUserLocales),
                         [](const auto& info) { return std::string(info.param.lcid == kGerman ? "deDE" : "enUS"); });

// ---------------------------------------------------------------------------------------------
// Dates and times

TEST(LocalizedTimes, TimeToTextUsesTheActiveShortFormats)
{
    // A POSIX TZ rule of one hour ahead of UTC with summer time from March to October. The chosen
    // moment is in winter, so local time is UTC plus one hour.
    ScopedTimeZone tz("CET-1CEST,M3.5.0,M10.5.0/3");
    const std::time_t t = 1236233049; // 2009-03-05 07:04:09 CET
    {
        ScopedAppLocalization localization(kEnglishUS);
        // The flag selects the long time format with seconds instead of the short one; both follow
        // the short date.
        EXPECT_EQ(appLocalization().TimeToText(t, false), QStringLiteral("3/5/09 7:04 AM"));
        EXPECT_EQ(appLocalization().TimeToText(t, true), QStringLiteral("3/5/09 7:04:09 AM"));
        // Six hours later is 13:04 local, shown in the 12-hour AM/PM form.
        EXPECT_EQ(appLocalization().TimeToText(t + 6 * 3600, false), QStringLiteral("3/5/09 1:04 PM"));
    }
    {
        ScopedAppLocalization localization(kGerman);
        // The German locale gives a day-first date with '.' and a 24-hour time.
        EXPECT_EQ(appLocalization().TimeToText(t, false), QStringLiteral("05.03.09 07:04"));
        EXPECT_EQ(appLocalization().TimeToText(t, true), QStringLiteral("05.03.09 07:04:09"));
    }
}

// TimeToText converts to local time first. It returns an empty string when the time is negative or
// when its local time falls before 1970.
TEST(LocalizedTimes, TimeBefore1970InLocalTimeHasNoText)
{
    ScopedAppLocalization localization(kEnglishUS);
    {
        ScopedTimeZone tz("EST5");
        EXPECT_EQ(appLocalization().TimeToText(-1, false), QString());
        // Under EST5, 3600 is 01:00 UTC on 1970-01-01, which is 20:00 on the previous day locally,
        // so there is no text.
        EXPECT_EQ(appLocalization().TimeToText(3600, false), QString()); // 1969-12-31 20:00 local
        // 5 * 3600 is 05:00 UTC, which is exactly local midnight of 1970-01-01, the first time
        // that is shown.
        EXPECT_EQ(appLocalization().TimeToText(5 * 3600, false), QStringLiteral("1/1/70 12:00 AM"));
    }
    {
        // A negative time is no time, also where its local time is already 1970.
        ScopedTimeZone tz("CET-1");
        // -1800 is 00:30 local on 1970-01-01 under CET-1, yet it is refused because the time
        // itself is negative.
        EXPECT_EQ(appLocalization().TimeToText(-1800, false), QString());
        EXPECT_EQ(appLocalization().TimeToText(0, false), QStringLiteral("1/1/70 1:00 AM"));
    }
}

// DateTimeToText takes a day count from 1899-12-30, with the fraction as the time of day. It
// formats the fields without any time zone conversion, so the EST5 zone here has no effect.
TEST(LocalizedTimes, DateTimeToTextTakesTheFieldsAsTheyAre)
{
    ScopedTimeZone tz("EST5");
    ScopedAppLocalization localization(kGerman);
    // 2009-03-05 is day 39877 after 1899-12-30.
    EXPECT_EQ(appLocalization().DateTimeToText(39877.0 + (7 * 60 + 4) / 1440.0, false),
              QStringLiteral("05.03.09 07:04"));
    // 7:04:09 is 25449 seconds, so the fraction is 25449 / 86400.
    EXPECT_EQ(appLocalization().DateTimeToText(39877.0 + (7 * 3600 + 4 * 60 + 9) / 86400.0, true),
              QStringLiteral("05.03.09 07:04:09"));
    // Before 1970 is fine here: no local-time conversion.
    EXPECT_EQ(appLocalization().DateTimeToText(0.25, false), QStringLiteral("30.12.99 06:00"));
    // A negative count takes its whole part as the day and its absolute fraction as the time.
    // -1.25 gives 1899-12-29 06:00, not 1899-12-28 18:00, which plain arithmetic would give.
    EXPECT_EQ(appLocalization().DateTimeToText(-1.25, false), QStringLiteral("29.12.99 06:00"));
    // A NaN day count, or one as large as 1e12 days, gives an empty string.
    EXPECT_EQ(appLocalization().DateTimeToText(NotANumber(), false), QString());
    EXPECT_EQ(appLocalization().DateTimeToText(1e12, false), QString());
}

// ActiveFormat follows the active locale, here German. FixedFormat, FixedExt and FixedLcid stay
// en-US whatever is active.
TEST(LocalizedTimes, FormatSettingsOfTheActiveAndFixedLocales)
{
    ScopedAppLocalization localization(kGerman);
    const sFormatSettings& active = appLocalization().ActiveFormat();
    EXPECT_EQ(active.DecimalSeparator, QLatin1Char(','));
    EXPECT_EQ(active.DateSeparator, QLatin1Char('.'));
    EXPECT_EQ(active.TimeSeparator, QLatin1Char(':'));
    EXPECT_EQ(active.ShortTimeFormat, QStringLiteral("HH:mm"));
    EXPECT_EQ(active.LongTimeFormat, QStringLiteral("HH:mm:ss"));
    const sFormatSettings& fixed = appLocalization().FixedFormat();
    EXPECT_EQ(fixed.DecimalSeparator, QLatin1Char('.'));
    EXPECT_EQ(fixed.DateSeparator, QLatin1Char('/'));
    EXPECT_EQ(fixed.LongTimeFormat, QStringLiteral("h:mm:ss AP"));
    EXPECT_EQ(appLocalization().FixedExt(), QStringLiteral("ENU"));
    EXPECT_EQ(appLocalization().FixedLcid(), 1033u);
}

// 't' is the time-zone letter in Qt's time patterns. The long time format must carry seconds and
// no zone, and each table locale must use '.' or ',' as its decimal separator.
TEST(LocalizedTimes, EveryLocaleOfTheTableHasPatternsWithoutTimeZone)
{
    for (const LanguageEntry& entry : SystemLanguages()) {
        const sFormatSettings f = sFormatSettings::Of(entry.Locale);
        EXPECT_FALSE(f.ShortDateFormat.isEmpty()) << entry.Code.toStdString();
        EXPECT_TRUE(f.LongTimeFormat.contains(QLatin1String("ss"))) << entry.Code.toStdString();
        EXPECT_FALSE(f.LongTimeFormat.contains(QLatin1Char('t'))) << f.LongTimeFormat.toStdString();
        EXPECT_FALSE(f.LongTimeFormat.contains(QLatin1Char('('))) << f.LongTimeFormat.toStdString();
        EXPECT_TRUE(f.DecimalSeparator == QLatin1Char('.') || f.DecimalSeparator == QLatin1Char(','));
    }
}

// ---------------------------------------------------------------------------------------------
// Language choice

class LanguageChoice : public testing::Test {
protected:
    // program_ names a file in the temporary folder that is never created; only the library files
    // beside it are.
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        program_ = folder_.filePath(QStringLiteral("Tarvos"));
    }

    // Creates an empty file named program_ + "." + code, which is what the language list looks for
    // as a library. An ASSERT failure here returns only from this helper, not from the test.
    void AddLibrary(const char* code)
    {
        QFile file(folder_.filePath(QStringLiteral("Tarvos.") + QLatin1String(code)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // Each call builds a new instance that reads registry_ again, so a test sees the effect of a
    // stored choice on a later start.
    std::unique_ptr<AppLocalization> Make(uint32_t userDefault = kEnglishUS)
    {
        return std::make_unique<AppLocalization>(SystemLanguages(), &registry_, program_, userDefault);
    }

    // Gives nullopt when the registry holds no entry for program_, which is how a removed choice
    // shows.
    std::optional<QString> Stored() const { return registry_.UserValue(program_); }

    // The position of a language name in the list.
    static int IndexOf(const QStringList& list, const char* name) { return list.indexOf(QLatin1String(name)); }

    // Removed with its contents when the fixture is destroyed.
    QTemporaryDir folder_;
    QString program_;
    // Shared by every instance Make builds within one test, so values written by one instance are
    // read by the next.
    MemoryLocaleRegistry registry_;
};

TEST_F(LanguageChoice, NoStoredSettingTakesTheUserDefault)
{
    AddLibrary("ENU");
    AddLibrary("DEU");
    const auto l = Make(kGerman);
    // program_ has no extension, so ModulePath gives it back unchanged.
    EXPECT_EQ(l->ModulePath(), program_);
    // Nothing is stored, so no code is chosen, and the active language comes from the user default
    // lcid.
    EXPECT_EQ(l->ChosenExt(), QString());
    EXPECT_EQ(l->ActiveExt(), QStringLiteral("DEU"));
    EXPECT_EQ(l->ActiveLcid(), kGerman);
    EXPECT_EQ(l->UserDefaultExt(), QStringLiteral("DEU"));

    const QStringList& list = l->GetLanguageList();
    // "User Default", then the languages with a library, in the order of the system's list.
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0], LoadStr(10186));
    EXPECT_EQ(list[1], QStringLiteral("German (Germany)"));
    EXPECT_EQ(list[2], QStringLiteral("English (United States)"));
    // Index 0, the user-default entry, is preselected when nothing is stored.
    EXPECT_EQ(l->SelectedIndex(), 0);
    // Each list position maps to an index into SystemLanguages, and entry 0 maps to the user
    // default's language.
    const std::vector<int>& map = l->LanguageMap();
    ASSERT_EQ(map.size(), 3u);
    EXPECT_EQ(SystemLanguages()[static_cast<std::size_t>(map[0])].Code, QStringLiteral("DEU"));
    EXPECT_EQ(SystemLanguages()[static_cast<std::size_t>(map[2])].Code, QStringLiteral("ENU"));
}

// Without a DEU library, the list holds only the user-default entry and English, yet entry 0 still
// maps to DEU.
TEST_F(LanguageChoice, UserDefaultEntryIsMappedEvenWithoutItsLibrary)
{
    AddLibrary("ENU");
    const auto l = Make(kGerman);
    const QStringList& list = l->GetLanguageList();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(SystemLanguages()[static_cast<std::size_t>(l->LanguageMap()[0])].Code, QStringLiteral("DEU"));
}

// A stored code whose library exists is taken over the German user default.
TEST_F(LanguageChoice, StoredCodeWithItsLibraryIsPreselected)
{
    AddLibrary("ENU");
    AddLibrary("DAN");
    registry_.User[program_] = QStringLiteral("ENU");
    const auto l = Make(kGerman);
    EXPECT_EQ(l->ChosenExt(), QStringLiteral("ENU"));
    EXPECT_EQ(l->ActiveExt(), QStringLiteral("ENU"));
    EXPECT_EQ(l->ActiveLcid(), kEnglishUS);
    // The number format is the active language's at start-up.
    EXPECT_EQ(l->ActiveFormat().DecimalSeparator, QLatin1Char('.'));
    const QStringList& list = l->GetLanguageList();
    EXPECT_EQ(l->SelectedIndex(), IndexOf(list, "English (United States)"));
    // The list is the user-default entry, then Danish, then English, following the system order.
    EXPECT_EQ(l->SelectedIndex(), 2); // after Danish
}

// Each stored value is refused. The instance falls back to the user default and leaves the
// registry value as it was.
TEST_F(LanguageChoice, StoredValuesThatAreNotTaken)
{
    const struct {
        QString stored;
        const char* why;
    } cases[] = {
        {QStringLiteral("enu"), "the start-up comparison is case-sensitive"},
        {QStringLiteral("ENUX"), "four characters do not fit the value's buffer"},
        {QStringLiteral("ENUXY"), "five characters"},
        {QStringLiteral(""), "empty"},
        {QStringLiteral("E"), "one letter is no code"},
        {QStringLiteral("XYZ"), "no system locale has it"},
        {QStringLiteral("E/U"), "not letters"},
        {QStringLiteral("../"), "not letters"},
    };
    // Builds a fresh instance for each case, because the stored value is read only at
    // construction.
    for (const auto& c : cases) {
        registry_.User[program_] = c.stored;
        const auto l = Make(kGerman);
        EXPECT_EQ(l->ChosenExt(), QString()) << c.why;
        EXPECT_EQ(l->ActiveExt(), QStringLiteral("DEU")) << c.why;
        EXPECT_EQ(l->ActiveLcid(), kGerman) << c.why;
        EXPECT_EQ(Stored(), std::optional<QString>(c.stored)) << "nothing is rewritten: " << c.why;
    }
}

// The value is cut at its first NUL: "DE\0" gives "DE". The four-character "DE\0X" gives nothing.
// "deu" comes back as it is, so this read does neither upper-casing nor checking.
TEST_F(LanguageChoice, ReadLanguageSettingStopsAtTheTerminator)
{
    registry_.User[program_] = QString::fromLatin1("DE\0X", 4);
    EXPECT_EQ(Make()->ReadLanguageSetting(), QString());
    registry_.User[program_] = QString::fromLatin1("DE\0", 3);
    EXPECT_EQ(Make()->ReadLanguageSetting(), QStringLiteral("DE"));
    registry_.User[program_] = QStringLiteral("deu");
    EXPECT_EQ(Make()->ReadLanguageSetting(), QStringLiteral("deu"));
}

TEST_F(LanguageChoice, SelectLanguageStoresTheChosenCode)
{
    AddLibrary("ENU");
    AddLibrary("DEU");
    const auto l = Make(kEnglishUS);
    const QStringList list = l->GetLanguageList();
    const int german = IndexOf(list, "German (Germany)");
    // Greater than 0 rules out both the user-default entry and a missing name (-1).
    ASSERT_GT(german, 0);
    l->SelectLanguage(german);
    EXPECT_EQ(l->ChosenExt(), QStringLiteral("DEU"));
    EXPECT_EQ(l->ActiveExt(), QStringLiteral("DEU"));
    EXPECT_EQ(l->ActiveLcid(), kGerman);
    EXPECT_EQ(l->SelectedIndex(), german);
    // SelectLanguage writes the chosen code to the registry, so the next Make reads it.
    EXPECT_EQ(Stored(), std::optional<QString>(QStringLiteral("DEU")));

    // A new start takes it and preselects it.
    const auto next = Make(kEnglishUS);
    EXPECT_EQ(next->ActiveExt(), QStringLiteral("DEU"));
    // The list is built before SelectedIndex is read, as in every test here.
    next->GetLanguageList();
    EXPECT_EQ(next->SelectedIndex(), german);
}

TEST_F(LanguageChoice, SelectLanguageZeroOrBeyondTheListChoosesTheUserDefault)
{
    AddLibrary("DEU");
    // Index 0 is the user-default entry, 2 is one past the last entry of a two-entry list, and 99
    // and -1 are out of range; every one of them falls back to the user default.
    for (int index : {0, 2, 99, -1}) {
        // Stored again on each round, because the previous round removed it.
        registry_.User[program_] = QStringLiteral("DEU");
        const auto l = Make(kEnglishUS);
        ASSERT_EQ(l->GetLanguageList().size(), 2);
        EXPECT_EQ(l->SelectedIndex(), 1);
        l->SelectLanguage(index);
        EXPECT_EQ(l->SelectedIndex(), 0) << index;
        EXPECT_EQ(l->ChosenExt(), QString()) << index;
        EXPECT_EQ(l->ActiveExt(), QStringLiteral("ENU")) << index;
        EXPECT_EQ(l->ActiveLcid(), kEnglishUS) << index;
        EXPECT_EQ(Stored(), std::nullopt) << "the stored value is removed: " << index;
    }
}

// SetLanguage takes a code, upper-cases it and stores it. Numbers keep the separator from
// construction, while times follow the new locale at once.
TEST_F(LanguageChoice, SetLanguageUpperCasesAndKeepsTheStartUpNumberFormat)
{
    const auto l = Make(kEnglishUS);
    EXPECT_TRUE(l->SetLanguage(QStringLiteral("deu")));
    EXPECT_EQ(l->ActiveExt(), QStringLiteral("DEU"));
    EXPECT_EQ(l->ActiveLcid(), kGerman);
    EXPECT_EQ(Stored(), std::optional<QString>(QStringLiteral("DEU")));
    // Numbers keep the start-up separator; dates follow the new locale at once.
    EXPECT_EQ(l->FloatToText(1.5, 6, 2), QStringLiteral("1.50"));
    ScopedTimeZone tz("UTC0");
    // 1236236640 is 2009-03-05 07:04 UTC, so under UTC0 the text is in the German short form.
    EXPECT_EQ(l->TimeToText(1236236640, false), QStringLiteral("05.03.09 07:04"));
}

// Codes of an unknown language, of the wrong length, or with a leading space are refused, and both
// the state and the registry stay as they were. An empty code returns to the user default and
// removes the stored value.
TEST_F(LanguageChoice, SetLanguageWithAnUnknownCodeChangesNothing)
{
    registry_.User[program_] = QStringLiteral("ENU");
    const auto l = Make(kGerman);
    for (const char* code : {"XYZ", "EN", "ENUX", " ENU"}) {
        EXPECT_FALSE(l->SetLanguage(QLatin1String(code))) << code;
        EXPECT_EQ(l->ActiveExt(), QStringLiteral("ENU"));
        EXPECT_EQ(l->ActiveLcid(), kEnglishUS);
        EXPECT_EQ(Stored(), std::optional<QString>(QStringLiteral("ENU")));
    }
    EXPECT_TRUE(l->SetLanguage(QString()));
    EXPECT_EQ(l->ActiveExt(), QStringLiteral("DEU"));
    EXPECT_EQ(l->ActiveLcid(), kGerman);
    EXPECT_EQ(Stored(), std::nullopt);
}

// When the registry cannot be written, SetLanguage still succeeds and switches the active
// language, but the stored value stays.
TEST_F(LanguageChoice, UnwritableSettingLeavesTheStoredChoice)
{
    registry_.User[program_] = QStringLiteral("ENU");
    registry_.Writable = false;
    const auto l = Make(kGerman);
    EXPECT_TRUE(l->SetLanguage(QStringLiteral("DEU")));
    EXPECT_EQ(l->ActiveLcid(), kGerman);
    EXPECT_EQ(Stored(), std::optional<QString>(QStringLiteral("ENU")));
}

// With an empty program path, an entry stored under the empty key is ignored. The list holds only
// the user-default entry, and SetLanguage succeeds without writing, so the registry keeps its
// single entry.
TEST_F(LanguageChoice, WithoutAProgramPathNothingIsReadOrWritten)
{
    registry_.User[QString()] = QStringLiteral("DEU");
    const auto l = std::make_unique<AppLocalization>(SystemLanguages(), &registry_, QString(), kEnglishUS);
    EXPECT_EQ(l->ModulePath(), QString());
    EXPECT_EQ(l->ActiveExt(), QStringLiteral("ENU"));
    EXPECT_EQ(l->GetLanguageList().size(), 1);
    EXPECT_TRUE(l->SetLanguage(QStringLiteral("FRA")));
    EXPECT_EQ(registry_.User.size(), 1u);
}

// Only the file name's extension is cut; the dot in the folder "t.v" stays.
TEST_F(LanguageChoice, ModulePathCutsOnlyTheFileNamesExtension)
{
    const auto withExtension =
        std::make_unique<AppLocalization>(SystemLanguages(), &registry_, QStringLiteral("/opt/t.v/Tarvos.bin"), kEnglishUS);
    EXPECT_EQ(withExtension->ModulePath(), QStringLiteral("/opt/t.v/Tarvos"));
    const auto without =
        std::make_unique<AppLocalization>(SystemLanguages(), &registry_, QStringLiteral("/opt/t.v/Tarvos"), kEnglishUS);
    EXPECT_EQ(without->ModulePath(), QStringLiteral("/opt/t.v/Tarvos"));
}

// A user default missing from the table keeps its lcid but has no code. Numbers fall back to '.'.
TEST_F(LanguageChoice, UserDefaultOutsideTheTableHasNoCode)
{
    const auto l = Make(0x0419); // Russian: not in the table
    EXPECT_EQ(l->UserDefaultExt(), QString());
    EXPECT_EQ(l->ActiveExt(), QString());
    EXPECT_EQ(l->ActiveLcid(), 0x0419u);
    EXPECT_EQ(l->ActiveFormat().DecimalSeparator, QLatin1Char('.'));
    EXPECT_EQ(l->FloatToText(2.5, 6, 1), QStringLiteral("2.5"));
}

// The global instance exists only between InitAppLocalization and ExitAppLocalization.
// appLocalization() is to be used only in between.
TEST(AppLocalizationInstance, LivesFromInitToExit)
{
    ASSERT_FALSE(HasAppLocalization());
    InitAppLocalization();
    EXPECT_TRUE(HasAppLocalization());
    EXPECT_EQ(appLocalization().FixedExt(), QStringLiteral("ENU"));
    ExitAppLocalization();
    EXPECT_FALSE(HasAppLocalization());
}

// Runs in a child process, as death tests do. The first check makes sure no other test has left an
// instance behind.
TEST(AppLocalizationInstanceDeathTest, UseOutsideItsLifetimeIsLoud)
{
    ASSERT_FALSE(HasAppLocalization());
    EXPECT_DEATH(appLocalization(), "appLocalization");
}

} // namespace
