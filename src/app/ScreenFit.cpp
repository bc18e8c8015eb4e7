/*
 * Computes the client rectangle that keeps a window, frame included, inside a screen's free area.
 */
#include "app/ScreenFit.h"

#include <algorithm>

QRect FitOnScreen(const QRect& wanted, const QMargins& margins, const QRect& available, const QSize& minimum)
{
    const QRect frame = wanted.marginsAdded(margins);
    // If the framed window already fits, its place and size are kept.
    if (available.contains(frame))
        return wanted;

    const QSize room = available.marginsRemoved(margins).size();
    // Each side is cut to the room left after the frame, but minimum wins over room.
    const QSize size(std::max(std::min(wanted.width(), room.width()), minimum.width()),
                     std::max(std::min(wanted.height(), room.height()), minimum.height()));
    QRect placed(wanted.topLeft(), size);
    if (size != wanted.size())
        placed.moveCenter(available.marginsRemoved(margins).center());
    // Into the area: the title bar first, should the window still be larger than the area.
    const QRect area = available.marginsRemoved(margins);
    // Example: with an area from 0 to 999 and width 400 at left 800, the left becomes min(800,
    // 600) = 600. If the window is wider than the area, max puts it at the area's left edge.
    placed.moveLeft(std::max(area.left(), std::min(placed.left(), area.right() + 1 - placed.width())));
    placed.moveTop(std::max(area.top(), std::min(placed.top(), area.bottom() + 1 - placed.height())));
    return placed;
}
