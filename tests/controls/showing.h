// Shows a top-level widget on the offscreen platform and waits until it is exposed and active, so
// that repaints and focus changes take effect at once.
#pragma once

#include <QApplication>
#include <QWidget>
#include <QWindow>

inline bool ShowExposed(QWidget& widget)
{
    widget.show();
    widget.activateWindow();
    for (int round = 0; round < 1000; ++round) {
        QWindow* window = widget.windowHandle();
        if (window && window->isExposed() && QApplication::activeWindow() == widget.window())
            return true;
        QApplication::processEvents();
    }
    return false;
}
