// TGDEBox: a bordered box. It paints nothing of its own: its box painter draws over the whole
// control. Without a painter of the form's (or after that painter is destroyed) it uses its own.
#pragma once

#include "controls/DUVDrawBox.h"

#include <QPointer>
#include <QWidget>

class TGDEBox : public QWidget {
    Q_OBJECT

public:
    explicit TGDEBox(QWidget* parent = nullptr);

    // The painter in use, never none.
    TGDEDrawBox* Border() const;
    // None means the box's own painter.
    void SetBorder(TGDEDrawBox* border);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TGDEDrawBox* ownBorder_;
    QPointer<TGDEDrawBox> border_;
};
