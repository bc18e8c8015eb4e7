// Shared pieces of the main window tests: a main window on an injected port list in a home folder
// of the test's own, and ways to reach its actions, lists and MDI area.
#pragma once

#include "app/MAIN.h"
#include "app/PortComboBox.h"
#include "app/PortList.h"

#include "TestHome.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

#include <memory>

class MainFormTest : public testing::Test {
protected:
    TestHome home;
    coFixedPortList* ports = nullptr;  // owned by the form

    std::unique_ptr<TMainForm> MakeForm(QStringList portNames = {"/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyUSB1"},
                                        QStringList arguments = {})
    {
        auto list = std::make_unique<coFixedPortList>(std::move(portNames));
        ports = list.get();
        return std::make_unique<TMainForm>(std::move(list), home.ProgramPath(), arguments);
    }

    static QAction* Action(TMainForm& form, const char* name)
    {
        auto* action = form.findChild<QAction*>(name);
        EXPECT_NE(action, nullptr) << name;
        return action;
    }
    static TPortComboBox* List(TMainForm& form, const char* name) { return form.findChild<TPortComboBox*>(name); }
    static QMdiArea* Area(TMainForm& form) { return form.findChild<QMdiArea*>("MdiArea"); }

    static void Activate(TMainForm& form)
    {
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&form, &activate);
    }

    // A data window as the main window sees it: an MDI child whose widget says whether it is unsaved.
    static QMdiSubWindow* AddDataWindow(TMainForm& form, const QString& caption, bool unsaved)
    {
        auto* widget = new QWidget;
        widget->setWindowTitle(caption);
        widget->setProperty("Unsaved", unsaved);
        QMdiSubWindow* window = Area(form)->addSubWindow(widget);
        window->show();
        return window;
    }

    QString ConfigPath() const { return home.AppData() + "Tarvos/Tarvos.tarv"; }
};
