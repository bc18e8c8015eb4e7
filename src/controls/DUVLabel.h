// TGDELabel: a framed text drawn by a label painter, the most used control of the program. Code
// shows a value with SetCaption. Bound to a field of a data source (DUVDataLink.h), the label shows
// the field's value while the link is active and its caption otherwise.
#pragma once

#include "controls/DUVDataLink.h"
#include "controls/DUVDrawLabel.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class TGDELabel : public QWidget {
    Q_OBJECT

public:
    explicit TGDELabel(QWidget* parent = nullptr);

    QString Caption() const { return caption_; }
    // Stores the caption; while no field is shown it becomes the text shown too.
    void SetCaption(const QString& caption);
    // What is shown: the field's value while the data link is active, else the caption.
    QString Text() const { return text_; }

    // The painter that draws the label; none after construction. A label without a painter (or
    // whose painter was destroyed) paints nothing.
    TGDEDrawLabel* Label() const { return label_; }
    // None picks GetDefaultLabel(). Stores without repainting.
    void SetLabel(TGDEDrawLabel* label);
    // The label painter named "TGDELabelDefault" of the nearest parent that holds one, else of
    // the application object; none when there is no such painter.
    TGDEDrawLabel* GetDefaultLabel() const;
    // The width the label needs to show its caption whole: the caption in the font it is painted
    // with, and room for a frame on either side.
    int CaptionWidth() const;

    TGDEDataSource* DataSource() const { return link_->DataSource(); }
    void SetDataSource(TGDEDataSource* source);
    QString DataField() const { return link_->FieldName(); }
    void SetFieldName(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ActiveChanged();
    void DataChange();

    QString caption_;
    QString text_;
    QPointer<TGDEDrawLabel> label_;
    TGDEFieldDataLink* link_;
};
