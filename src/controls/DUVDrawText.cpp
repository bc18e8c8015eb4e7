/*
 * Maps a text position to a Qt alignment and paints text with the painter's font, colour and
 * background. The QPainter state is saved and restored around each draw, so none of it reaches the
 * caller. SetTextPos keeps the position and its alignment in step.
 */
#include "controls/DUVDrawText.h"

#include <QPainter>

namespace {

Qt::Alignment AlignmentOf(TGDEDrawText::eTextPos position)
{
    switch (position) {
    case TGDEDrawText::tpCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
    case TGDEDrawText::tpWest: return Qt::AlignLeft | Qt::AlignVCenter;
    case TGDEDrawText::tpNorthWest: return Qt::AlignLeft | Qt::AlignTop;
    case TGDEDrawText::tpNorth: return Qt::AlignHCenter | Qt::AlignTop;
    case TGDEDrawText::tpNorthEast: return Qt::AlignRight | Qt::AlignTop;
    case TGDEDrawText::tpEast: return Qt::AlignRight | Qt::AlignVCenter;
    case TGDEDrawText::tpSouthEast: return Qt::AlignRight | Qt::AlignBottom;
    case TGDEDrawText::tpSouth: return Qt::AlignHCenter | Qt::AlignBottom;
    case TGDEDrawText::tpSouthWest: return Qt::AlignLeft | Qt::AlignBottom;
    }
    // A value outside the enum falls back to centred.
    return Qt::AlignHCenter | Qt::AlignVCenter;
}

// Carriage return, line feed and both together each break a line.
QString WithLineFeeds(const QString& text)
{
    QString lines = text;
    // Pairs go first: "a\r\nb" becomes "a\nb", where replacing lone returns first would give
    // "a\n\nb" with an empty line.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lines;
}

} // namespace

TGDEDrawText::TGDEDrawText(QObject* owner)
    : TGDEPainter(owner)
{
}

void TGDEDrawText::SetTextPos(eTextPos position)
{
    textPos_ = position;
    // Both fields change before the single propertyChanged, so a repaint already sees the new
    // alignment.
    alignment_ = AlignmentOf(position);
    propertyChanged();
}

void TGDEDrawText::Draw(QPainter& canvas, const QRect& rect, const QString& text) const
{
    if (rect.width() <= 0 || rect.height() <= 0 || text.isEmpty())
        return;
    canvas.save();
    // IntersectClip keeps any clip the caller set and narrows it to rect.
    canvas.setClipRect(rect, Qt::IntersectClip);
    canvas.setFont(font_);
    canvas.setPen(fontColor_);
    if (background_.isValid()) {
        // Opaque mode fills the area behind the characters with background_.
        canvas.setBackgroundMode(Qt::OpaqueMode);
        canvas.setBackground(background_);
    } else {
        canvas.setBackgroundMode(Qt::TransparentMode);
    }
    if (singleLine_) {
        canvas.drawText(rect, int(alignment_) | Qt::TextSingleLine, text);
    } else {
        // Only the horizontal bits are kept: tpSouthEast draws right-aligned from the top.
        const Qt::Alignment horizontal = alignment_ & Qt::AlignHorizontal_Mask;
        canvas.drawText(rect, int(horizontal | Qt::AlignTop), WithLineFeeds(text));
    }
    canvas.restore();
}
