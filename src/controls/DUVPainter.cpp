/*
 * Lets a painter repaint its owning control at once when a property changes.
 */
#include "controls/DUVPainter.h"

#include <QWidget>

TGDEPainter::TGDEPainter(QObject* owner)
    : QObject(owner)
{
}

void TGDEPainter::propertyChanged()
{
    if (auto* control = qobject_cast<QWidget*>(parent()))
        control->repaint();
}
