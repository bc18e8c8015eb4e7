/*
 * Tests the string table, the built-in texts, the Windows-1252 conversion, the cutting of a
 * program path's extension and the choice of a language library. The language tests build a
 * temporary program folder holding copies of the built English library, each named as the program
 * path plus a dot and a code. They fill a MemoryLocaleRegistry, let LanguageLibrary::Candidates
 * list the paths in order of preference, and let Choose take the first one for which the file
 * exists. The last test points QSettings at temporary folders and checks the settings form of the
 * same keys.
 */
#include "platform/Cp1252.h"
#include "platform/LanguageLibrary.h"
#include "platform/LocaleRegistry.h"
#include "platform/ProgramPath.h"
#include "platform/Strings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QResource>
#include <QSettings>
#include <QTemporaryDir>

#include <functional>

namespace {

TEST(StringTable, ParsesEntriesAndEscapes)
{
    const QByteArray tsv = "# comment\n10000\tplain\n10001\ta\\r\\nb\\tc\\\\d\r\n\n65299\tOK\n";
    const std::optional<StringTable> table = StringTable::Parse(tsv);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->Entries().size(), 3u);
    EXPECT_EQ(table->Text(10000), QStringLiteral("plain"));
    EXPECT_EQ(table->Text(10001), QStringLiteral("a\r\nb\tc\\d"));
    EXPECT_EQ(table->Text(65299), QStringLiteral("OK"));
    EXPECT_FALSE(table->Contains(10002));
}

TEST(StringTable, RefusesBadOrRepeatedIds)
{
    // The cases are an id that is not a number, the same id twice, a line without a tab and an
    // empty id; each must be refused with an error text.
    for (const char* tsv : {"x\ttext\n", "10000\ta\n10000\tb\n", "notab\n", "\ttext\n"}) {
        QString error;
        EXPECT_FALSE(StringTable::Parse(tsv, &error)) << tsv;
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(Strings, BuiltinTableServesLoadStr)
{
    // Both ids are read without a loaded language library, so LoadStr answers from the built-in
    // table.
    EXPECT_EQ(LoadStr(10069), BuiltinStrings().Text(10069));
    EXPECT_FALSE(LoadStr(65327).isEmpty());
}

TEST(StringsDeathTest, MissingIdIsLoudWhenStrict)
{
    // Both test mains turn strict strings on, so an id the table lacks ends the process with a
    // message that names the id; EXPECT_DEATH runs it in a child process.
    EXPECT_DEATH(LoadStr(9999), "9999");
}

TEST(Cp1252, RoundTripsEveryByte)
{
    // Bytes 1 to 255, including the few that Windows-1252 leaves unassigned, must all come back as
    // the same bytes.
    std::string all;
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    EXPECT_EQ(ToCp1252(FromCp1252(all)), all);
}

TEST(Cp1252, MapsUnitsAndUnknownCharacters)
{
    EXPECT_EQ(FromCp1252("A/m\xB2"), QString::fromUtf8("A/m\u00b2"));
    EXPECT_EQ(FromCp1252("\xB5m"), QString::fromUtf8("\u00b5m"));
    EXPECT_EQ(FromCp1252("\x80"), QString::fromUtf8("\u20ac"));
    // The euro sign has a byte of its own, 0x80. A character outside the code page becomes one
    // '?', and so does the emoji, though it takes two UTF-16 units in the QString.
    EXPECT_EQ(ToCp1252(QString::fromUtf8("\u20ac \u4e2d \U0001F600")), std::string("\x80 ? ?"));
}

TEST(ProgramPath, CutsOnlyTheFileNamesExtension)
{
    const struct {
        const char* path;
        const char* cut;
    } cases[] = {
        {"/opt/tarvos/Tarvos", "/opt/tarvos/Tarvos"},
        {"/opt/tarvos/Tarvos.exe", "/opt/tarvos/Tarvos"},
        {"/opt/tar.vos/Tarvos", "/opt/tar.vos/Tarvos"},
        {"/opt/a.b/Tarvos.x.y", "/opt/a.b/Tarvos.x"},
        {"", ""},
    };
    // Only the last dot of the file name counts. A dot in a folder name stays, so "tar.vos" is
    // kept whole, and "Tarvos.x.y" loses only ".y".
    for (const auto& c : cases)
        EXPECT_EQ(CutFileExtension(QString::fromUtf8(c.path)), QString::fromUtf8(c.cut)) << c.path;
}

TEST(LanguageLibrary, CodesAreTwoToFourCapitals)
{
    for (const char* good : {"EN", "ENU", "ENUS"})
        EXPECT_TRUE(IsLanguageCode(QString::fromLatin1(good))) << good;
    // A code is refused if it has lowercase letters, a digit, a blank, a path part such as "../",
    // or fewer than two or more than four letters.
    for (const char* bad : {"", "E", "enu", "ENUSA", "../X", "E1U", "EN U"})
        EXPECT_FALSE(IsLanguageCode(QString::fromLatin1(bad))) << bad;
}

// Program folder with a fake program and the libraries named in `codes`, each a copy of the built
// English library.
struct ProgramFolder {
    // Removes the folder and its copies when the test ends.
    QTemporaryDir dir;
    // The program's path without an extension; each library path is this plus "." and a code.
    QString program;

    explicit ProgramFolder(std::initializer_list<const char*> codes)
    {
        // TARVOS_BINARY_DIR comes from the build; it is where the built English library Tarvos.ENU
        // is found.
        program = dir.filePath(QStringLiteral("Tarvos"));
        for (const char* code : codes)
            EXPECT_TRUE(QFile::copy(QStringLiteral(TARVOS_BINARY_DIR "/Tarvos.ENU"),
                                    program + QLatin1Char('.') + QString::fromLatin1(code)));
    }
};

// Returns the chosen library's suffix, such as ".ENU", or an empty string when no candidate
// exists, which leaves the built-in texts in use.
QString Chosen(const ProgramFolder& folder, const MemoryLocaleRegistry& registry, const char* systemCode)
{
    const QStringList candidates = LanguageLibrary::Candidates(folder.program, registry, folder.program,
                                                               QString::fromLatin1(systemCode));
    // Choose tests the files only through this check, so a candidate counts only when its file
    // exists.
    const QString path = LanguageLibrary::Choose(candidates, [](const QString& p) { return QFile::exists(p); });
    return path.isEmpty() ? QString() : path.mid(folder.program.size());
}

TEST(LanguageLibrary, ChoosesStoredThenSystemThenTwoLetterCode)
{
    MemoryLocaleRegistry none;
    MemoryLocaleRegistry userEnu;
    MemoryLocaleRegistry userFra;
    MemoryLocaleRegistry machineDeu;
    MemoryLocaleRegistry userBad;
    ProgramFolder enu({"ENU"});
    ProgramFolder enuDeu({"ENU", "DEU"});
    ProgramFolder twoLetter({"DE"});
    ProgramFolder empty({});
    userEnu.User[enu.program] = QStringLiteral("ENU");
    userEnu.User[enuDeu.program] = QStringLiteral("ENU");
    userFra.User[enu.program] = QStringLiteral("FRA");
    userFra.User[empty.program] = QStringLiteral("FRA");
    machineDeu.Machine[enuDeu.program] = QStringLiteral("DEU");
    // "../../DEU" is not a language code, so the stored value is dropped and the system code DEU
    // picks .DEU.
    userBad.User[enuDeu.program] = QStringLiteral("../../DEU");

    EXPECT_EQ(Chosen(enu, none, "ENU"), QStringLiteral(".ENU"));        // system language
    EXPECT_EQ(Chosen(enuDeu, userEnu, "DEU"), QStringLiteral(".ENU"));  // stored beats system
    EXPECT_EQ(Chosen(enu, userFra, "ENU"), QStringLiteral(".ENU"));     // stored missing: system next
    EXPECT_EQ(Chosen(enuDeu, machineDeu, "ENU"), QStringLiteral(".DEU")); // machine-wide value
    // The folder has no DEU library, so the system code DEU is cut to its first two letters and
    // .DE is found.
    EXPECT_EQ(Chosen(twoLetter, none, "DEU"), QStringLiteral(".DE"));   // first two letters
    EXPECT_EQ(Chosen(enuDeu, userBad, "DEU"), QStringLiteral(".DEU"));  // unsafe value ignored
    EXPECT_EQ(Chosen(empty, userFra, "ENU"), QString());                // built-in texts
}

// The first key that exists decides: its value for the program, else its default value; the
// machine-wide key is read only when there is no per-user key at all.
TEST(LanguageLibrary, FirstExistingKeyThenProgramValueThenDefaultValue)
{
    ProgramFolder folder({"ENU", "DEU", "FRA"});
    // A second program path; giving it a value makes the user key exist while holding nothing for
    // the tested program.
    const QString other = folder.program + QStringLiteral("-other");
    const struct {
        const char* name;
        std::function<void(MemoryLocaleRegistry&)> setUp;
        const char* chosen;
    } cases[] = {
        {"user value hides machine value",
         [&](MemoryLocaleRegistry& r) {
             r.User[folder.program] = "ENU";
             r.Machine[folder.program] = "DEU";
         },
         ".ENU"},
        {"user key without value or default: no stored code, machine key not read",
         [&](MemoryLocaleRegistry& r) {
             r.User[other] = "FRA";
             r.Machine[folder.program] = "DEU";
         },
         ".ENU"},
        {"empty user key hides the machine key",
         [&](MemoryLocaleRegistry& r) {
             // The user key exists without any value and without a default, yet the machine key is
             // still not read.
             r.UserKeyExists = true;
             r.Machine[folder.program] = "DEU";
         },
         ".ENU"},
        {"user default value",
         [&](MemoryLocaleRegistry& r) {
             r.User[other] = "ENU";
             r.UserDefault = "FRA";
         },
         ".FRA"},
        {"program value beats the default value",
         [&](MemoryLocaleRegistry& r) {
             r.User[folder.program] = "DEU";
             r.UserDefault = "FRA";
         },
         ".DEU"},
        {"machine default value when there is no user key",
         [&](MemoryLocaleRegistry& r) { r.MachineDefault = "DEU"; },
         ".DEU"},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh registry, so no case sees values set by another.
        MemoryLocaleRegistry registry;
        c.setUp(registry);
        EXPECT_EQ(Chosen(folder, registry, "ENU"), QString::fromLatin1(c.chosen)) << c.name;
    }
}

TEST(LanguageLibrary, EnglishLibraryHoldsExactlyTheBuiltinTable)
{
    ProgramFolder folder({"ENU"});
    MemoryLocaleRegistry registry;
    LanguageLibrary library;
    ASSERT_TRUE(library.Load(folder.program, registry, QStringLiteral("ENU")));
    EXPECT_EQ(library.LoadedPath(), folder.program + QStringLiteral(".ENU"));

    // After Load the library's files can be read under the ":" resource prefix at MountPoint.
    QFile strings(QStringLiteral(":") + LanguageLibrary::MountPoint() + QStringLiteral("/strings.tsv"));
    ASSERT_TRUE(strings.open(QIODevice::ReadOnly));
    const std::optional<StringTable> table = StringTable::Parse(strings.readAll());
    ASSERT_TRUE(table);
    // The English library's table must match the built-in one entry for entry, ids and texts
    // alike.
    EXPECT_EQ(table->Entries(), BuiltinStrings().Entries());

    QFile manifest(QStringLiteral(":") + LanguageLibrary::MountPoint() + QStringLiteral("/manifest.ini"));
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
    EXPECT_TRUE(manifest.readAll().contains("FileVersion=2.1.0.0"));
}

TEST(LanguageLibrary, NothingLoadsWithoutALibrary)
{
    ProgramFolder folder({});
    MemoryLocaleRegistry registry;
    LanguageLibrary library;
    // Without any library file next to the program, Load fails and nothing stays loaded.
    EXPECT_FALSE(library.Load(folder.program, registry, QStringLiteral("ENU")));
    EXPECT_FALSE(library.IsLoaded());
}

} // namespace

namespace {

// The settings form of the locale keys: a key is the group "Locales" of the scope's file, its
// default value the entry "Default".
TEST(LocaleRegistry, SettingsKeysAndDefaultValues)
{
    QTemporaryDir user, machine;
    // Both scopes read their INI files from temporary folders, so the test never touches the
    // machine's real settings.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, user.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, machine.path());
    QDir().mkpath(user.filePath("Tarvos"));
    // Only the user scope gets a Locales file, so the machine key is missing and has no default.
    QFile file(user.filePath("Tarvos/Locales.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Locales]\nDefault=FRA\n");
    file.close();

    SettingsLocaleRegistry registry;
    using eKey = LocaleRegistry::eKey;
    EXPECT_TRUE(registry.HasKey(eKey::User));
    EXPECT_FALSE(registry.HasKey(eKey::Machine));
    EXPECT_EQ(registry.DefaultValue(eKey::User), std::optional<QString>(QStringLiteral("FRA")));
    EXPECT_EQ(registry.DefaultValue(eKey::Machine), std::nullopt);
    EXPECT_EQ(registry.UserValue("/opt/tarvos/Tarvos"), std::nullopt);
    // Storing a value for one program must leave the key's default value as it was.
    ASSERT_TRUE(registry.SetUserValue("/opt/tarvos/Tarvos", "DEU"));
    EXPECT_EQ(registry.UserValue("/opt/tarvos/Tarvos"), std::optional<QString>(QStringLiteral("DEU")));
    EXPECT_EQ(registry.DefaultValue(eKey::User), std::optional<QString>(QStringLiteral("FRA")));
}

} // namespace
