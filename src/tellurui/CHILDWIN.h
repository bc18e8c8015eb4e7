// TMDIChild: the data window. It shows one data set inside the main window: the logger and probe
// details in a panel that folds away, and every reading in the measurement grid. The window owns its
// data set and destroys it when it closes.
//
// The window knows whether its data set is in an ACD file already (Unsaved). Closing an unsaved
// window asks whether to save it and hands the saving to its owner through OnChildClosing; the owner
// saves (coDataWindows::ChildClosing in DataWindows.h) and clears Unsaved when the file was written.
//
// The main window shows a data window as the widget of an MDI sub-window (QMdiArea::addSubWindow):
// closing the sub-window closes the data window first, and a data window that refuses to close keeps
// the sub-window open. The caption (windowTitle) is set by the window's creator and names the file.
#pragma once

#include "data/Logger.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class TMDIChild;
}
class coColumnWidthScan;
class TGDEDrawLabel;
class TMeasurementGrid;
class TMeasurementModel;

class TMDIChild : public QWidget {
    Q_OBJECT
    // Read by the main window's close question through the property system.
    Q_PROPERTY(bool Unsaved MEMBER Unsaved)

public:
    // The owner's callback when a window closes that is (or was, until the user answered No)
    // unsaved. It runs while the window still exists.
    using TChildClosingEvent = std::function<void(TMDIChild* child)>;

    // The data set passes to the window (none: the window shows only the column titles). The window
    // frees itself when it closes.
    TMDIChild(QWidget* owner, TChildClosingEvent onChildClosing, std::unique_ptr<coTellurACDFile> data);
    ~TMDIChild() override;

    // Writes the data set as an ACD file (a UTF-8 path); true when it was written. The window's
    // state does not change: the caller clears Unsaved and renames the window.
    bool SaveToFile(const QString& fileName) const;

    // The form's handlers.
    void FormShow();
    void btnShowSetupClick();
    void FormCloseQuery(bool& CanClose);
    void FormClose();

    TMeasurementGrid* Grid() const;
    // The scan that sets the widths of the time and status columns; none until the window is shown
    // with a data set.
    coColumnWidthScan* ColumnWidthScan() const { return widthScan_; }

    // The data set is not in an ACD file yet.
    bool Unsaved = false;
    // Whether closing asks about an unsaved data set; the main window switches it off while its own
    // close question covers every data window.
    bool AskOnClose = true;
    std::unique_ptr<coTellurACDFile> Data;
    TChildClosingEvent OnChildClosing;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowDetails();
    void PlaceDetails();
    void NotifyClosing();

    std::unique_ptr<Ui::TMDIChild> ui;
    TGDEDrawLabel* TGDELabelDefault;
    TGDEDrawLabel* TGDELabelInfo;
    TMeasurementModel* model_;
    coColumnWidthScan* widthScan_ = nullptr;
    bool filled_ = false;
};

// Sets every measured and derived value of a reading with the weak-supply fault to no value, in the
// data set itself: such readings show "---" and are saved with empty cells.
void ClearWeakSupplyReadings(coTellurACDFile& data);
