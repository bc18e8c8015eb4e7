// TGDEImage: a bordered picture from an image list. Bound to a field of a data source
// (DUVDataLink.h), it shows the picture whose number the field holds while the link is active, and
// the number last set through SetSelected otherwise.
#pragma once

#include "controls/DUVDataLink.h"
#include "controls/DUVDrawBox.h"
#include "controls/DUVImageList.h"

#include <QPointer>
#include <QWidget>

class TGDEImage : public QWidget {
    Q_OBJECT

public:
    explicit TGDEImage(QWidget* parent = nullptr);

    // The picture number last set (-1 after construction) and the one shown.
    int Selected() const { return selected_; }
    void SetSelected(int index);
    int Shown() const { return shown_; }

    TGDEImageList* Images() const { return images_; }
    void SetImageList(TGDEImageList* images);

    TGDEDataSource* DataSource() const { return link_->DataSource(); }
    void SetDataSource(TGDEDataSource* source);
    QString DataField() const { return link_->FieldName(); }
    void SetFieldName(const QString& name);

    // The box painter named for the border; none while the image's own box is in use. Setting
    // none goes back to the own box; neither repaints.
    TGDEDrawBox* GetBorder() const { return border_; }
    void SetBorder(TGDEDrawBox* border);
    // The box painter in use, whose properties BorderType, BorderStyle and the colours are.
    TGDEDrawBox* BorderInUse() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ActiveChanged();
    void DataChange();

    TGDEDrawBox* ownBorder_;
    QPointer<TGDEDrawBox> border_;
    QPointer<TGDEImageList> images_;
    TGDEFieldDataLink* link_;
    int selected_ = -1;
    int shown_ = -1;
};
