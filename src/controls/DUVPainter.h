// The base of the non-visual painters that hold the program's drawn look. A form holds each painter
// once and any number of controls and pieces of code draw through it.
#pragma once

#include <QObject>

#include <utility>

class TGDEPainter : public QObject {
    Q_OBJECT

public:
    explicit TGDEPainter(QObject* owner = nullptr);

    // Called by every setter after it stored its value: a painter owned by a control repaints that
    // control at once; a painter owned by anything else (a form, another painter) repaints nothing,
    // and the controls that use it show the change when they are next painted.
    void propertyChanged();

protected:
    // What every setter does: store the value, then propertyChanged.
    template <class T, class V>
    void Change(T& property, V&& value)
    {
        property = std::forward<V>(value);
        propertyChanged();
    }
};
