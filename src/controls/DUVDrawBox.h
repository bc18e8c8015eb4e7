// TGDEDrawBox: paints a rectangle with an optional three-dimensional border and a fill, and tells
// the rectangle inside its border. Boxes nest: a box's inner border is drawn into its inner
// rectangle.
#pragma once

#include "controls/DUVPainter.h"

#include <QColor>
#include <QPointer>
#include <QRect>

class QPainter;

class TGDEDrawBox : public TGDEPainter {
    Q_OBJECT

public:
    enum eBorderType { btNone, btBox, btSingle, btDouble, btFrame };
    enum eBorderStyle { bsRaised, bsLowered };

    explicit TGDEDrawBox(QObject* owner = nullptr);

    int IndentTop() const { return indentTop_; }
    int IndentLeft() const { return indentLeft_; }
    int IndentBottom() const { return indentBottom_; }
    int IndentRight() const { return indentRight_; }
    void SetIndentTop(int indent) { Change(indentTop_, indent); }
    void SetIndentLeft(int indent) { Change(indentLeft_, indent); }
    void SetIndentBottom(int indent) { Change(indentBottom_, indent); }
    void SetIndentRight(int indent) { Change(indentRight_, indent); }

    eBorderType BorderType() const { return borderType_; }
    void SetBorderType(eBorderType type) { Change(borderType_, type); }
    eBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(eBorderStyle style) { Change(borderStyle_, style); }

    // An invalid colour is "none": no fill.
    QColor Fill() const { return fill_; }
    void SetFill(const QColor& color) { Change(fill_, color); }
    QColor Light() const { return light_; }
    void SetLight(const QColor& color) { Change(light_, color); }
    QColor Highlight() const { return highlight_; }
    void SetHighlight(const QColor& color) { Change(highlight_, color); }
    QColor Shadow() const { return shadow_; }
    void SetShadow(const QColor& color) { Change(shadow_, color); }
    QColor DarkShadow() const { return darkShadow_; }
    void SetDarkShadow(const QColor& color) { Change(darkShadow_, color); }
    // The line style of btBox borders.
    Qt::PenStyle BoxStyle() const { return boxStyle_; }
    void SetBoxStyle(Qt::PenStyle style) { Change(boxStyle_, style); }

    // Borrowed; none when the box it named is destroyed.
    TGDEDrawBox* InnerBorder() const { return innerBorder_; }
    void SetInnerBorder(TGDEDrawBox* box) { Change(innerBorder_, box); }

    // Paints the box into rect and, when inner is given, writes the rectangle inside the border (of
    // the innermost box of the chain) there. A chain of inner borders that leads back to a box
    // already drawn ends there.
    void Draw(QPainter& canvas, const QRect& rect, QRect* inner = nullptr) const;

private:
    QRect DrawOne(QPainter& canvas, const QRect& rect) const;

    int indentTop_ = 0;
    int indentLeft_ = 0;
    int indentBottom_ = 0;
    int indentRight_ = 0;
    eBorderType borderType_ = btNone;
    eBorderStyle borderStyle_ = bsRaised;
    QColor fill_;
    QColor light_{0xC0, 0xC0, 0xC0};
    QColor highlight_{0xFF, 0xFF, 0xFF};
    QColor shadow_{0x80, 0x80, 0x80};
    QColor darkShadow_{0, 0, 0};
    Qt::PenStyle boxStyle_ = Qt::SolidLine;
    QPointer<TGDEDrawBox> innerBorder_;
};
