// Shared helpers of the data tests: time zone, C library locale and appLocalization set for the
// length of one test.
#pragma once

#include "data/Localization.h"
#include "platform/LocaleRegistry.h"

#include <QString>

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

// The path of a file under tests/fixtures.
std::string FixturePath(const std::string& name);
// The bytes of a file; empty when it can't be read.
std::string ReadFileBytes(const std::string& path);
// Creates or replaces a file with bytes.
void WriteFileBytes(const std::string& path, const std::string& bytes);

// The time_t of a UTC calendar time (seconds 0); the local time of tests that set TZ to "UTC0".
std::time_t UtcTime(int year, int month, int day, int hour, int minute);

// Sets TZ (and tzset) and restores the previous value.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    bool had_ = false;
    std::string old_;
};

// Sets the C library's locale (LC_ALL) to German (Germany), comma decimal point, as Qt would for a
// German user, and restores the C locale. When the system has no such locale it is built once into
// a temporary folder with localedef; Active() tells whether that worked.
class ScopedGermanCLocale {
public:
    ScopedGermanCLocale();
    ~ScopedGermanCLocale();
    ScopedGermanCLocale(const ScopedGermanCLocale&) = delete;
    ScopedGermanCLocale& operator=(const ScopedGermanCLocale&) = delete;

    bool Active() const { return active_; }

private:
    bool active_ = false;
};

// An appLocalization for a user whose default locale is lcid (1033 en-US, 1031 de-DE), with an
// in-memory registry and a program path that has no language libraries beside it.
class ScopedAppLocalization {
public:
    explicit ScopedAppLocalization(uint32_t userDefaultLcid);
    ~ScopedAppLocalization();
    ScopedAppLocalization(const ScopedAppLocalization&) = delete;
    ScopedAppLocalization& operator=(const ScopedAppLocalization&) = delete;

private:
    MemoryLocaleRegistry registry_;
};

// The user locales the locale-dependent tests run under.
struct sUserLocale {
    const char* name;
    uint32_t lcid;
    bool germanCLocale;
};
inline const sUserLocale kUserLocales[] = {{"en-US", 1033, false}, {"de-DE", 1031, true}};

inline void PrintTo(const sUserLocale& locale, std::ostream* out)
{
    *out << locale.name;
}

// Runs test once under each user locale: appLocalization for its language and, for de-DE, the C
// library's comma locale as Qt would set it.
void ForEachUserLocale(const std::function<void(const sUserLocale&)>& test);
