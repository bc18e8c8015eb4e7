// The program start: texts, title, folder, the forms, then the message loop; and the application
// object whose exception net keeps the program running when a handler fails.
#pragma once

#include <QApplication>

class QWidget;

#include <functional>

// Runs deliver; an exception that leaves it is shown in an error box with its message, and the
// program goes on. Returns what deliver returned, false after an exception.
bool DeliverGuarded(const std::function<bool()>& deliver);

class TApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

// Gives the program its title, text 10069, as the main window's icon text: X11 puts it into
// _NET_WM_ICON_NAME, the name that task bars and minimised windows show. It is deliberately not Qt's
// application display name, which Qt's X11, Wayland and Windows platforms append to every window
// title ("Harnvik Configuration - Tarvos — Harnvik Configuration Tool").
void SetApplicationTitle(QWidget& mainWindow);

// Runs the program in an existing application object until its main window closes.
int RunProgram(QApplication& app);
