/*
 * Connects an item model to drawn controls in two steps. TGDEDataSource emits activeChanged() when
 * its model is set or destroyed, and recordChanged() when the current row, its data or the model's
 * shape changes. TGDEFieldDataLink listens to one source, keeps its own active flag and calls the
 * owning control's handlers. Values are read on demand by header name.
 */
#include "controls/DUVDataLink.h"

#include <QAbstractItemModel>

TGDEDataSource::TGDEDataSource(QObject* parent)
    : QObject(parent)
{
}

void TGDEDataSource::SetModel(QAbstractItemModel* model)
{
    // Setting the same model again emits nothing.
    if (model_ == model)
        return;
    // Drops every connection from the old model to this source, including the destroyed handler.
    if (model_)
        disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    if (model_) {
        connect(model_, &QAbstractItemModel::dataChanged, this, &TGDEDataSource::OnDataChanged);
        // Any header or shape change counts as a record change, since the named column or current
        // row may now point elsewhere.
        connect(model_, &QAbstractItemModel::headerDataChanged, this, &TGDEDataSource::recordChanged);
        connect(model_, &QAbstractItemModel::modelReset, this, &TGDEDataSource::recordChanged);
        connect(model_, &QAbstractItemModel::layoutChanged, this, &TGDEDataSource::recordChanged);
        connect(model_, &QAbstractItemModel::rowsInserted, this, &TGDEDataSource::recordChanged);
        connect(model_, &QAbstractItemModel::rowsRemoved, this, &TGDEDataSource::recordChanged);
        connect(model_, &QAbstractItemModel::columnsInserted, this, &TGDEDataSource::recordChanged);
        connect(model_, &QAbstractItemModel::columnsRemoved, this, &TGDEDataSource::recordChanged);
        connect(model_, &QObject::destroyed, this, [this] {
            model_ = nullptr;
            emit activeChanged();
        });
    }
    // Emitted on every model switch, even from one model to another when IsActive() stays true.
    emit activeChanged();
}

void TGDEDataSource::SetCurrentRow(int row)
{
    if (row_ == row)
        return;
    row_ = row;
    emit recordChanged();
}

int TGDEDataSource::FieldColumn(const QString& name) const
{
    if (!model_ || name.isEmpty())
        return -1;
    // A linear scan; with duplicate header texts the first matching column wins.
    for (int column = 0; column < model_->columnCount(); ++column) {
        if (model_->headerData(column, Qt::Horizontal).toString() == name)
            return column;
    }
    return -1;
}

QVariant TGDEDataSource::FieldValue(const QString& name) const
{
    const int column = FieldColumn(name);
    // A column of 0 or more means a model was present, so model_ is set here.
    if (column < 0 || row_ < 0 || row_ >= model_->rowCount())
        return QVariant();
    return model_->data(model_->index(row_, column), Qt::DisplayRole);
}

void TGDEDataSource::OnDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    // Only the current row is checked; the changed columns are not.
    if (topLeft.row() <= row_ && row_ <= bottomRight.row())
        emit recordChanged();
}

TGDEFieldDataLink::TGDEFieldDataLink(QObject* owner, std::function<void()> onActiveChanged,
                                     std::function<void()> onRecordChanged)
    : QObject(owner)
    , onActiveChanged_(std::move(onActiveChanged))
    , onRecordChanged_(std::move(onRecordChanged))
{
}

void TGDEFieldDataLink::SetDataSource(TGDEDataSource* source)
{
    if (source_ == source)
        return;
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    if (source_) {
        connect(source_, &TGDEDataSource::activeChanged, this, &TGDEFieldDataLink::UpdateActive);
        connect(source_, &QObject::destroyed, this, [this] {
            source_ = nullptr;
            UpdateActive();
        });
        connect(source_, &TGDEDataSource::recordChanged, this, [this] {
            // Record changes reach the control only while the link is active.
            if (active_ && onRecordChanged_)
                onRecordChanged_();
        });
    }
    UpdateActive();
}

void TGDEFieldDataLink::SetFieldName(const QString& name)
{
    if (fieldName_ == name)
        return;
    fieldName_ = name;
    const bool wasActive = active_;
    UpdateActive();
    // A name change that also flips the active state reports only onActiveChanged_. For example,
    // renaming a field to an empty name deactivates the link and calls only onActiveChanged_.
    if (wasActive && active_ && onRecordChanged_)
        onRecordChanged_();
}

bool TGDEFieldDataLink::IsActive() const
{
    return active_;
}

QString TGDEFieldDataLink::FieldText() const
{
    return source_ ? source_->FieldValue(fieldName_).toString() : QString();
}

int TGDEFieldDataLink::FieldInteger() const
{
    return source_ ? source_->FieldValue(fieldName_).toInt() : 0;
}

void TGDEFieldDataLink::UpdateActive()
{
    const bool active = source_ && source_->IsActive() && !fieldName_.isEmpty();
    // Handlers run only on transitions, so repeated source signals with no change stay silent.
    if (active == active_)
        return;
    active_ = active;
    if (onActiveChanged_)
        onActiveChanged_();
}
