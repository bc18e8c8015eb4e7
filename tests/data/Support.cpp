#include "Support.h"

#include <QDir>
#include <QTemporaryDir>

#include <clocale>
#include <cstdlib>
#include <ctime>

namespace {

// The folder that holds a locale built by localedef, made once per test program.
const QString& BuiltLocaleFolder()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        if (!folder.isValid())
            return QString();
        const std::string command = "localedef -i de_DE -f UTF-8 '" + folder.path().toStdString() +
                                    "/de_DE.UTF-8' >/dev/null 2>&1";
        // localedef may warn and still build; what counts is whether setlocale takes it.
        [[maybe_unused]] const int status = std::system(command.c_str());
        return folder.path();
    }();
    return path;
}

} // namespace

ScopedTimeZone::ScopedTimeZone(const char* tz)
{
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

ScopedGermanCLocale::ScopedGermanCLocale()
{
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
        if (std::setlocale(LC_ALL, name)) {
            active_ = true;
            return;
        }
    }
    const QString folder = BuiltLocaleFolder();
    if (folder.isEmpty())
        return;
    setenv("LOCPATH", folder.toLocal8Bit().constData(), 1);
    active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    unsetenv("LOCPATH");
}

ScopedGermanCLocale::~ScopedGermanCLocale()
{
    std::setlocale(LC_ALL, "C");
}

ScopedAppLocalization::ScopedAppLocalization(uint32_t userDefaultLcid)
{
    InitAppLocalization(std::make_unique<AppLocalization>(SystemLanguages(), &registry_,
                                                          QStringLiteral("/nonexistent/tarvos/Tarvos"),
                                                          userDefaultLcid));
}

ScopedAppLocalization::~ScopedAppLocalization()
{
    ExitAppLocalization();
}
