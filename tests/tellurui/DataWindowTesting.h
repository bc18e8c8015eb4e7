// Shared pieces of the data window tests: a main window stand-in that keeps the data windows and
// answers the save dialog from a script, and a test base with UTC times, an English (United States)
// user and a scratch folder.
#pragma once

#include "controls/Popupmsg.h"
#include "data/Support.h"
#include "tellurui/CHILDWIN.h"
#include "tellurui/DataWindows.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class FakeHost : public ciDataWindowHost {
public:
    FakeHost() = default;
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;
    ~FakeHost() override
    {
        for (const QPointer<TMDIChild>& window : windows_)
            delete window.data();
    }

    // As the main window does when Area is set, else as a window of its own.
    void ShowDataWindow(std::unique_ptr<TMDIChild> child) override
    {
        windows_.emplace_back(child.get());
        if (Area)
            Area->addSubWindow(child.release())->show();
        else
            child.release()->show();
        if (OnShow)
            OnShow();
    }
    QString ChooseACDFileName(const QString& proposal) override
    {
        Proposals.push_back(proposal);
        if (Answers.empty())
            return {};
        const QString answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    int DataWindowCount() const override { return static_cast<int>(Windows().size()); }
    void EnableSaveACDAs(bool enabled) override { SaveEnabled = enabled; }

    // The windows that still exist, in the order they were shown.
    std::vector<TMDIChild*> Windows() const
    {
        std::vector<TMDIChild*> alive;
        for (const QPointer<TMDIChild>& window : windows_) {
            if (window)
                alive.push_back(window.data());
        }
        return alive;
    }

    // The file names the save dialog gives, in turn; an empty text or none left: cancelled.
    std::deque<QString> Answers;
    // The file names the save dialog was opened with.
    std::vector<QString> Proposals;
    bool SaveEnabled = false;
    // Borrowed; none shows each window on its own.
    QMdiArea* Area = nullptr;
    // Runs after each window is shown.
    std::function<void()> OnShow;

private:
    std::vector<QPointer<TMDIChild>> windows_;
};

// Runs the deletions that closed windows left pending.
inline void DeleteClosedWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline QString Fixture(const char* name)
{
    return QString::fromStdString(FixturePath(name));
}

class DataWindowTest : public testing::Test {
protected:
    QString ScratchFile(const QString& name) const { return scratch_.filePath(name); }
    // A folder in which no file can be created, also for the superuser.
    QString UnwritableFolder();

    // A box that no test expects fails the test rather than waiting for a user.
    ScopedPopupHandler noDialogs_{[](const sPopupRequest& request) {
        ADD_FAILURE() << "unexpected message box: " << request.Text.toStdString();
        return int(mrCancel);
    }};
    ScopedTimeZone timeZone_{"UTC0"};
    ScopedAppLocalization localization_{1033};
    QTemporaryDir scratch_;
    FakeHost host_;
    coDataWindows windows_{host_};
};
