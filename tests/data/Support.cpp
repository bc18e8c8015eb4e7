/*
 * Helpers for tests: fixture paths, whole-file byte reads and writes, a UTC time builder, and
 * scoped changes of process-wide settings (TZ, the C library locale, the app localization) that
 * their destructors undo. ForEachUserLocale runs a test once for each entry of kUserLocales under
 * that localization, adding a German C locale where the entry asks for one. That locale comes from
 * the system or else from a folder built once by localedef.
 */
#include "Support.h"

#include <QDir>

#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>

namespace {

// A folder that holds a German locale built by localedef, made once for all test programs of the
// build: built under a private name, then renamed into place (a parallel test that loses the race
// finds the winner's).
QString BuiltLocaleFolder()
{
    const QString folder = QStringLiteral(TARVOS_BINARY_DIR "/test-locales");
    const QString target = folder + QStringLiteral("/de_DE.UTF-8");
    // A target holding LC_NUMERIC counts as already built.
    if (QDir(target).exists(QStringLiteral("LC_NUMERIC")))
        return folder;
    const QString scratch = folder + QStringLiteral("/build-") + QString::number(getpid());
    QDir().mkpath(scratch);
    const std::string command = "localedef -i de_DE -f UTF-8 '" + scratch.toStdString() +
                                "/de_DE.UTF-8' >/dev/null 2>&1";
    // localedef may warn and still build; what counts is whether setlocale takes it.
    [[maybe_unused]] const int status = std::system(command.c_str());
    // If another process already put the target in place, this rename does not replace it; the
    // scratch folder is removed either way.
    QDir().rename(scratch + QStringLiteral("/de_DE.UTF-8"), target);
    QDir(scratch).removeRecursively();
    return folder;
}

} // namespace

std::string FixturePath(const std::string& name)
{
    return std::string(TARVOS_FIXTURES) + "/" + name;
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// timegm reads the fields as UTC whatever TZ is; months are 1-based, so (2020, 1, 1, 0, 0) gives
// 1577836800.
std::time_t UtcTime(int year, int month, int day, int hour, int minute)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    return timegm(&tm);
}

void ForEachUserLocale(const std::function<void(const sUserLocale&)>& test)
{
    // Both scopes end with each pass, the C locale before the localization.
    for (const sUserLocale& locale : kUserLocales) {
        ScopedAppLocalization localization(locale.lcid);
        std::unique_ptr<ScopedGermanCLocale> cLocale;
        if (locale.germanCLocale)
            cLocale = std::make_unique<ScopedGermanCLocale>();
        test(locale);
    }
}

ScopedTimeZone::ScopedTimeZone(const char* tz)
{
    // The old value is copied, since the pointer getenv returns may not survive setenv.
    if (const char* old = std::getenv("TZ")) {
        had_ = true;
        old_ = old;
    }
    setenv("TZ", tz, 1);
    tzset();
}

ScopedTimeZone::~ScopedTimeZone()
{
    if (had_)
        setenv("TZ", old_.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// System names come first; LOCPATH is set only while setlocale loads the built locale, and active_
// stays false if neither works.
ScopedGermanCLocale::ScopedGermanCLocale()
{
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
        if (std::setlocale(LC_ALL, name)) {
            active_ = true;
            return;
        }
    }
    const QString folder = BuiltLocaleFolder();
    setenv("LOCPATH", folder.toLocal8Bit().constData(), 1);
    active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    unsetenv("LOCPATH");
}

ScopedGermanCLocale::~ScopedGermanCLocale()
{
    // Resets to "C" whatever locale was set before, also when active_ is false.
    std::setlocale(LC_ALL, "C");
}

ScopedAppLocalization::ScopedAppLocalization(uint32_t userDefaultLcid)
{
    InitAppLocalization(std::make_unique<AppLocalization>(SystemLanguages(), &registry_,
                                                          QStringLiteral("/nonexistent/tarvos/Tarvos"),
                                                          userDefaultLcid));
}

// Undoes the localization installed by the constructor.
ScopedAppLocalization::~ScopedAppLocalization()
{
    ExitAppLocalization();
}
