// The program start: texts, title, folder, the forms, then the message loop; and the application
// object whose exception net keeps the program running when a handler fails.
#pragma once

#include <QApplication>

#include <functional>

// Runs deliver; an exception that leaves it is shown in an error box with its message, and the
// program goes on. Returns what deliver returned, false after an exception.
bool DeliverGuarded(const std::function<bool()>& deliver);

class TApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

// Runs the program in an existing application object until its main window closes.
int RunProgram(QApplication& app);
