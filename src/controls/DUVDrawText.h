// TGDEDrawText: paints a text into a rectangle at one of nine positions, on one line or line by
// line, optionally on a background of its own behind the characters.
#pragma once

#include "controls/DUVPainter.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

class TGDEDrawText : public TGDEPainter {
    Q_OBJECT

public:
    enum eTextPos { tpCenter, tpWest, tpNorthWest, tpNorth, tpNorthEast, tpEast, tpSouthEast, tpSouth, tpSouthWest };

    explicit TGDEDrawText(QObject* owner = nullptr);

    // The font is kept as a value: a change to a font elsewhere reaches the painter only through
    // SetFont. The colour of the characters goes with it.
    QFont Font() const { return font_; }
    void SetFont(const QFont& font) { Change(font_, font); }
    QColor FontColor() const { return fontColor_; }
    void SetFontColor(const QColor& color) { Change(fontColor_, color); }

    bool SingleLine() const { return singleLine_; }
    void SetSingleLine(bool singleLine) { Change(singleLine_, singleLine); }
    // Kept for the forms that set it; no shadow is drawn with it.
    QColor ShadowColor() const { return shadowColor_; }
    void SetShadowColor(const QColor& color) { Change(shadowColor_, color); }
    // An invalid colour is "none": the text is drawn transparently.
    QColor Background() const { return background_; }
    void SetBackground(const QColor& color) { Change(background_, color); }
    eTextPos TextPos() const { return textPos_; }
    void SetTextPos(eTextPos position);

    // The alignment derived from TextPos (centred both ways after construction).
    Qt::Alignment Alignment() const { return alignment_; }

    // Paints text into rect, clipped to it. On one line it takes the full alignment; otherwise it
    // is drawn line by line at its line breaks (no wrapping) from the top, aligned only
    // horizontally.
    void Draw(QPainter& canvas, const QRect& rect, const QString& text) const;

private:
    QFont font_;
    QColor fontColor_{0, 0, 0};
    bool singleLine_ = true;
    QColor shadowColor_{0, 0, 0};
    QColor background_;
    eTextPos textPos_ = tpCenter;
    Qt::Alignment alignment_ = Qt::AlignCenter;
};
