// Acts on the next modal dialog of a type from inside its own event loop: the test calls this,
// then the code that runs the dialog. A dialog that act leaves open is closed with result 0 and the
// test fails, so that no test hangs on a dialog.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

template <class Dialog>
void WhenModal(std::function<void(Dialog&)> act)
{
    QTimer::singleShot(0, [act = std::move(act)] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr) << "no modal " << Dialog::staticMetaObject.className();
        act(*dialog);
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the dialog stayed open";
            dialog->done(0);
        }
    });
}
