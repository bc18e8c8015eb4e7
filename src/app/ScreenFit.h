// Placing a top-level window so that all of it, frame and title bar included, is on its screen.
#pragma once

#include <QMargins>
#include <QRect>

// The client rectangle for a window whose client rectangle is wanted and whose frame adds margins,
// on a screen whose free area is available: a window that fits keeps its place and size; a larger
// one is made as large as the area allows (never below minimum), and one that reaches past the area
// is moved into it (centred when it had to shrink).
QRect FitOnScreen(const QRect& wanted, const QMargins& margins, const QRect& available, const QSize& minimum = QSize());
