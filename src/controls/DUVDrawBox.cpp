#include "controls/DUVDrawBox.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace {

using Polyline = std::array<QPoint, 3>;

// On and off lengths of a one-pixel line of each style, in pixels; empty for a solid line.
std::vector<int> DashPattern(Qt::PenStyle style)
{
    switch (style) {
    case Qt::DashLine: return {18, 6};
    case Qt::DotLine: return {3, 3};
    case Qt::DashDotLine: return {9, 6, 3, 6};
    case Qt::DashDotDotLine: return {9, 3, 3, 3, 3, 3};
    default: return {};
    }
}

// Draws one-pixel lines as filled runs of pixels, the way a line-to drawing does: each segment
// starts at its first point and stops one pixel before its last, and a dash pattern runs on from
// one segment of a polyline into the next.
class RunPen {
public:
    RunPen(QPainter& canvas, const QColor& color, Qt::PenStyle style)
        : canvas_(canvas)
        , color_(color)
        , visible_(color.isValid() && style != Qt::NoPen)
        , pattern_(DashPattern(style))
    {
        for (int length : pattern_)
            period_ += length;
    }

    void Draw(const Polyline& points)
    {
        if (!visible_)
            return;
        int index = 0;
        Segment(points[0], points[1], index);
        Segment(points[1], points[2], index);
    }

private:
    bool On(int index) const
    {
        if (pattern_.empty())
            return true;
        int offset = index % period_;
        for (std::size_t i = 0; i < pattern_.size(); ++i) {
            if (offset < pattern_[i])
                return i % 2 == 0;
            offset -= pattern_[i];
        }
        return false;
    }

    // Pixels from 'from' toward 'to', without 'to'. Segments are horizontal or vertical.
    void Segment(QPoint from, QPoint to, int& index)
    {
        const int dx = to.x() - from.x();
        const int dy = to.y() - from.y();
        const int count = std::max(std::abs(dx), std::abs(dy));
        const QPoint step((dx > 0) - (dx < 0), (dy > 0) - (dy < 0));
        int runStart = -1;
        for (int i = 0; i <= count; ++i, ++index) {
            const bool on = i < count && On(index);
            if (on && runStart < 0)
                runStart = i;
            if (!on && runStart >= 0) {
                FillRun(from + step * runStart, from + step * (i - 1));
                runStart = -1;
            }
        }
        --index; // the end point was not drawn and is the next segment's first
    }

    void FillRun(QPoint a, QPoint b)
    {
        const QPoint topLeft(std::min(a.x(), b.x()), std::min(a.y(), b.y()));
        const QPoint bottomRight(std::max(a.x(), b.x()), std::max(a.y(), b.y()));
        canvas_.fillRect(QRect(topLeft, bottomRight), color_);
    }

    QPainter& canvas_;
    QColor color_;
    bool visible_;
    std::vector<int> pattern_;
    int period_ = 0;
};

} // namespace

TGDEDrawBox::TGDEDrawBox(QObject* owner)
    : TGDEPainter(owner)
{
}

void TGDEDrawBox::Draw(QPainter& canvas, const QRect& rect, QRect* inner) const
{
    std::vector<const TGDEDrawBox*> drawn;
    QRect current = rect;
    for (const TGDEDrawBox* box = this; box; box = box->innerBorder_) {
        if (std::find(drawn.begin(), drawn.end(), box) != drawn.end())
            break;
        drawn.push_back(box);
        current = box->DrawOne(canvas, current);
    }
    if (inner)
        *inner = current;
}

QRect TGDEDrawBox::DrawOne(QPainter& canvas, const QRect& rect) const
{
    // Right and bottom are exclusive here.
    const int L = rect.left() + indentLeft_;
    const int T = rect.top() + indentTop_;
    const int R = rect.left() + rect.width() - indentRight_;
    const int B = rect.top() + rect.height() - indentBottom_;
    const Polyline innerTopLeft{QPoint(L + 1, B - 3), QPoint(L + 1, T + 1), QPoint(R - 2, T + 1)};
    const Polyline innerBottomRight{QPoint(R - 2, T + 2), QPoint(R - 2, B - 2), QPoint(L + 1, B - 2)};
    const Polyline outerTopLeft{QPoint(L, B - 2), QPoint(L, T), QPoint(R - 1, T)};
    const Polyline outerBottomRight{QPoint(R - 1, T + 1), QPoint(R - 1, B - 1), QPoint(L, B - 1)};
    const bool raised = borderStyle_ == bsRaised;
    auto line = [&](const Polyline& points, const QColor& color, Qt::PenStyle style = Qt::SolidLine) {
        RunPen(canvas, color, style).Draw(points);
    };

    int in = 1;      // inner rectangle: left and top in by 'in'
    int inEnd = 1;   // right and bottom in by 'inEnd'
    switch (borderType_) {
    case btNone:
        inEnd = 2;
        break;
    case btBox:
        line(outerTopLeft, raised ? highlight_ : shadow_, boxStyle_);
        line(outerBottomRight, raised ? highlight_ : shadow_, boxStyle_);
        break;
    case btSingle:
        line(outerTopLeft, raised ? highlight_ : shadow_);
        line(outerBottomRight, raised ? shadow_ : highlight_);
        break;
    case btDouble:
        if (raised) {
            line(innerTopLeft, highlight_);
            line(innerBottomRight, shadow_);
            line(outerTopLeft, light_);
            line(outerBottomRight, darkShadow_);
        } else {
            line(outerTopLeft, shadow_);
            line(outerBottomRight, highlight_);
            line(innerTopLeft, darkShadow_);
            line(innerBottomRight, light_);
        }
        in = inEnd = 2;
        break;
    case btFrame:
        if (raised) {
            line(innerTopLeft, shadow_);
            line(innerBottomRight, highlight_);
            line(outerTopLeft, highlight_);
            line(outerBottomRight, shadow_);
        } else {
            line(outerTopLeft, shadow_);
            line(outerBottomRight, highlight_);
            line(innerTopLeft, highlight_);
            line(innerBottomRight, shadow_);
        }
        in = inEnd = 2;
        break;
    }

    const QRect inner(L + in, T + in, (R - inEnd) - (L + in), (B - inEnd) - (T + in));
    if (fill_.isValid() && inner.width() > 0 && inner.height() > 0)
        canvas.fillRect(inner, fill_);
    return inner;
}
