// TGDEDrawLabel: paints a box and a text inside it. It owns a box painter and a text painter of
// its own and uses them while no other painter is named (or the one named is destroyed).
#pragma once

#include "controls/DUVDrawBox.h"
#include "controls/DUVDrawText.h"
#include "controls/DUVPainter.h"

#include <QPointer>

class TGDEDrawLabel : public TGDEPainter {
    Q_OBJECT

public:
    explicit TGDEDrawLabel(QObject* owner = nullptr);

    // Never none: none names the label's own painter again.
    TGDEDrawBox* Border() const;
    void SetBorder(TGDEDrawBox* border);
    TGDEDrawText* Label() const;
    void SetLabel(TGDEDrawText* label);

    // The border into rect, then the text into the rectangle inside the border.
    void Draw(QPainter& canvas, const QRect& rect, const QString& text) const;

private:
    TGDEDrawBox* ownBorder_;
    TGDEDrawText* ownLabel_;
    QPointer<TGDEDrawBox> border_;
    QPointer<TGDEDrawText> label_;
};
