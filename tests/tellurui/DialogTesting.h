// Running a modal dialog in a test: what the user does is queued before the dialog's modal loop
// starts and runs once the dialog is shown.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QString>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

// Runs execute (which shows dialog modally) while user acts on the shown dialog; a dialog the user
// left open is cancelled so that the test never hangs. The result of execute.
template <typename Execute>
auto RunModal(QDialog& dialog, Execute execute, const std::function<void()>& user)
{
    QTimer::singleShot(0, &dialog, [&dialog, user] {
        EXPECT_TRUE(dialog.isVisible());
        // Active, so that focus changes take effect at once.
        dialog.activateWindow();
        for (int round = 0; round < 1000 && QApplication::activeWindow() != &dialog; ++round)
            QApplication::processEvents();
        user();
        if (dialog.isVisible()) {
            ADD_FAILURE() << "the dialog stayed open";
            dialog.done(QDialog::Rejected);
        }
    });
    return execute();
}

// The child of dialog with that name and type; fails the test when there is none.
template <typename T>
T* Child(const QWidget& dialog, const char* name)
{
    T* child = dialog.findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(child) << name;
    return child;
}
