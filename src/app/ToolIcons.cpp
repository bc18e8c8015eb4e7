/*
 * Draws every tool icon in code with QPainter instead of loading image files. The small helpers
 * each paint one shape (a page with a folded corner, a folder, a disk, a window or data bars) in a
 * 16-unit coordinate space, and Draw combines them according to the requested kind. ToolIcon
 * renders that drawing onto transparent pixmaps at scale 1 and 2 and puts both into one QIcon.
 */
#include "app/ToolIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Logical edge length of an icon; every coordinate below lies between 0 and 16 at any scale.
constexpr int kSize = 16;

const QColor kOutline(64, 64, 64);
const QColor kPaper(255, 255, 255);
const QColor kFolder(232, 192, 72);
const QColor kDisk(48, 96, 176);
const QColor kTitle(40, 80, 160);
const QColor kData(32, 144, 64);

// The outline cuts a 4-unit corner off the top right, and the two lines draw the fold. For r (3.5,
// 1.5, 9, 13) the cut runs from (8.5, 1.5) to (12.5, 5.5). The .5 offsets centre the 1-wide
// outline on pixel centres at scale 1.
void Page(QPainter& p, const QRectF& r)
{
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - 4, r.top());
    path.lineTo(r.right(), r.top() + 4);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(kOutline);
    p.setBrush(kPaper);
    p.drawPath(path);
    p.drawLine(QPointF(r.right() - 4, r.top()), QPointF(r.right() - 4, r.top() + 4));
    p.drawLine(QPointF(r.right() - 4, r.top() + 4), QPointF(r.right(), r.top() + 4));
}

// The darker tab is painted first, and the body starting at y 5.5 covers its lower part.
void Folder(QPainter& p)
{
    p.setPen(kOutline);
    p.setBrush(kFolder.darker(115));
    p.drawRect(QRectF(1.5, 3.5, 6, 3));
    p.setBrush(kFolder);
    p.drawRect(QRectF(1.5, 5.5, 13, 8));
}

// The colour alone tells Save (kDisk) from SaveData (kData). The label strip at the top is white,
// and the shutter at the bottom is the colour lightened to 160%.
void Disk(QPainter& p, const QColor& colour)
{
    p.setPen(kOutline);
    p.setBrush(colour);
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(kPaper);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.setBrush(colour.lighter(160));
    p.drawRect(QRectF(4.5, 9.5, 7, 5));
}

// Later calls paint over earlier ones, so the order of calls sets which window lies on top.
void Window(QPainter& p, const QRectF& r)
{
    p.setPen(kOutline);
    p.setBrush(kPaper);
    p.drawRect(r);
    p.setBrush(kTitle);
    p.drawRect(QRectF(r.left(), r.top(), r.width(), 2.5));
}

// Three 1.5-wide strokes stand on the baseline 12.5 with heights 2.5, 5 and 3.5. They sit in the
// right half, over the folder body.
void Bars(QPainter& p)
{
    p.setPen(QPen(kData, 1.5));
    p.drawLine(QPointF(8, 12.5), QPointF(8, 10));
    p.drawLine(QPointF(10.5, 12.5), QPointF(10.5, 7.5));
    p.drawLine(QPointF(13, 12.5), QPointF(13, 9));
}

void Draw(QPainter& p, eToolIcon kind)
{
    switch (kind) {
    case eToolIcon::New:
        Page(p, QRectF(3.5, 1.5, 9, 13));
        break;
    case eToolIcon::Open:
        Folder(p);
        break;
    case eToolIcon::OpenData:
        Folder(p);
        Bars(p);
        break;
    case eToolIcon::Save:
        Disk(p, kDisk);
        break;
    case eToolIcon::SaveData:
        Disk(p, kData);
        break;
    case eToolIcon::Cut:
        p.setPen(QPen(kOutline, 1.2));
        p.drawLine(QPointF(4, 2), QPointF(11, 10));
        p.drawLine(QPointF(12, 2), QPointF(5, 10));
        p.drawEllipse(QRectF(2.5, 10.5, 4, 4));
        p.drawEllipse(QRectF(9.5, 10.5, 4, 4));
        break;
    case eToolIcon::Copy:
        // The second page is drawn after the first and covers its lower right part.
        Page(p, QRectF(1.5, 1.5, 8, 10));
        Page(p, QRectF(6.5, 4.5, 8, 10));
        break;
    case eToolIcon::Paste:
        p.setPen(kOutline);
        p.setBrush(kFolder);
        p.drawRect(QRectF(1.5, 2.5, 10, 12));
        Page(p, QRectF(6.5, 5.5, 8, 9));
        break;
    case eToolIcon::Cascade:
        Window(p, QRectF(1.5, 1.5, 9, 7));
        Window(p, QRectF(3.5, 4.5, 9, 7));
        Window(p, QRectF(5.5, 7.5, 9, 7));
        break;
    case eToolIcon::TileHorizontal:
        Window(p, QRectF(1.5, 1.5, 13, 6));
        Window(p, QRectF(1.5, 8.5, 13, 6));
        break;
    case eToolIcon::TileVertical:
        Window(p, QRectF(1.5, 1.5, 6, 13));
        Window(p, QRectF(8.5, 1.5, 6, 13));
        break;
    }
}

} // namespace

// Each pixmap has 16 times scale device pixels and a device pixel ratio of scale, so Draw keeps
// its 16-unit coordinates. QIcon then picks the sharper pixmap for the screen. The fill is needed
// because a new pixmap's content is undefined, and end() finishes the painting before the pixmap
// is added.
QIcon ToolIcon(eToolIcon kind)
{
    QIcon icon;
    for (const int scale : {1, 2}) {
        QPixmap pixmap(kSize * scale, kSize * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        Draw(painter, kind);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
