// What the data-aware drawn controls show a field of. A data source presents one record: the
// current row of an item model whose columns are named by their horizontal header texts. It is
// active while it has a model. A field link joins one control to one named field of a source and
// tells the control when the link turns active or inactive and when the record changes.
#pragma once

#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

class TGDEDataSource : public QObject {
    Q_OBJECT

public:
    explicit TGDEDataSource(QObject* parent = nullptr);

    // Borrowed; none (or a model that is destroyed) makes the source inactive.
    void SetModel(QAbstractItemModel* model);
    QAbstractItemModel* Model() const { return model_; }
    bool IsActive() const { return model_ != nullptr; }

    // The row of the current record; the record changes with it.
    void SetCurrentRow(int row);
    int CurrentRow() const { return row_; }

    // The column named name in the model's header, or -1.
    int FieldColumn(const QString& name) const;
    // The display value of the field named name in the current record; invalid (Null) when the
    // source is inactive, the field does not exist or the current row is outside the model.
    QVariant FieldValue(const QString& name) const;

signals:
    void activeChanged();
    void recordChanged();

private:
    void OnDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);

    QPointer<QAbstractItemModel> model_;
    int row_ = 0;
};

class TGDEFieldDataLink : public QObject {
    Q_OBJECT

public:
    // onActiveChanged and onRecordChanged are the owning control's handlers.
    TGDEFieldDataLink(QObject* owner, std::function<void()> onActiveChanged, std::function<void()> onRecordChanged);

    // Borrowed; a source that is destroyed leaves the link inactive.
    void SetDataSource(TGDEDataSource* source);
    TGDEDataSource* DataSource() const { return source_; }
    // Changing the field of an active link shows the new field's value (a record change).
    void SetFieldName(const QString& name);
    QString FieldName() const { return fieldName_; }

    // Active while a field is named and the source is active.
    bool IsActive() const;
    // The field's value as text (empty for Null or a field the record does not have).
    QString FieldText() const;
    // The field's value as a whole number (0 for Null or a field the record does not have).
    int FieldInteger() const;

private:
    void UpdateActive();

    std::function<void()> onActiveChanged_;
    std::function<void()> onRecordChanged_;
    QPointer<TGDEDataSource> source_;
    QString fieldName_;
    bool active_ = false;
};
