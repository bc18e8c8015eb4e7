// A home folder of the test's own: HOME, the XDG folders and the current folder point into a
// temporary folder for the lifetime of the object, so that no test reads or writes the real ones.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

class TestHome {
public:
    TestHome()
    {
        Set("HOME", Path("home"));
        Set("XDG_CONFIG_HOME", Path("home/.config"));
        Set("XDG_CONFIG_DIRS", Path("etc/xdg"));
        Set("XDG_DATA_HOME", Path("home/.local/share"));
        Set("XDG_DATA_DIRS", Path("usr/share"));
        Set("TARVOS_EXTRA_PORTS", QString());
        oldCurrent_ = QDir::currentPath();
        QDir().mkpath(Path("bin"));
        QDir::setCurrent(Path("bin"));
    }
    ~TestHome()
    {
        QDir::setCurrent(oldCurrent_);
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    QString Path(const QString& relative) const { return dir_.filePath(relative); }
    // The program file the main window is told about; its folder is the current folder.
    QString ProgramPath() const { return Path("bin/Tarvos"); }
    QString Documents() const { return Path("home/Documents/"); }
    QString AppData() const { return Path("home/.config/"); }
    QString CommonAppData() const { return Path("etc/xdg/"); }

private:
    void Set(const char* name, const QString& value)
    {
        const char* old = std::getenv(name);
        saved_.emplace(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name, value.toUtf8().constData(), 1);
    }

    QTemporaryDir dir_;
    QString oldCurrent_;
    std::map<std::string, std::optional<std::string>> saved_;
};
