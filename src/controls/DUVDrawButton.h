// TGDEDrawButton: paints one of twelve button looks, each a box and a text. It owns a box painter
// and a text painter of its own for every look and names them until other painters are set.
#pragma once

#include "controls/DUVDrawBox.h"
#include "controls/DUVDrawText.h"
#include "controls/DUVPainter.h"

#include <QPointer>

#include <array>

class TGDEDrawButton : public TGDEPainter {
    Q_OBJECT

public:
    // The six looks of a button whose State is false, then the same six with State true.
    enum TDrawState {
        dsDisabledOff,
        dsNormalOff,
        dsFocusedOff,
        dsMouseDownInOff,
        dsMouseDownOutOff,
        dsMouseOverOff,
        dsDisabledOn,
        dsNormalOn,
        dsFocusedOn,
        dsMouseDownInOn,
        dsMouseDownOutOn,
        dsMouseOverOn,
    };
    static constexpr int StateCount = 12;
    // The look with State true of a look with State false.
    static constexpr int OnOffset = 6;

    explicit TGDEDrawButton(QObject* owner = nullptr);

    // The painters of a look. A look set to none (or whose painter was destroyed) draws nothing of
    // that part; a look without a border draws no caption either.
    TGDEDrawBox* GetBorder(TDrawState state) const;
    void SetBorder(TDrawState state, TGDEDrawBox* border);
    TGDEDrawText* GetLabel(TDrawState state) const;
    void SetLabel(TDrawState state, TGDEDrawText* label);

    // The look's border into rect, then its label with the caption inside the border.
    void Draw(QPainter& canvas, const QRect& rect, const QString& caption, TDrawState state) const;

private:
    std::array<QPointer<TGDEDrawBox>, StateCount> borders_;
    std::array<QPointer<TGDEDrawText>, StateCount> labels_;
};
