// TdlgMeasurementCheck: the fast measurement check. On showing, and again on every Repeat, the
// logger takes one immediate measurement of both probes; the dialog waits for it in the progress
// dialog and shows each probe's ten values in a row, the logger's status text and its supply.
//
// The control panel sets Session (borrowed) and ProbesChanged (every measurement first clears the
// logger's memory and writes the connection's ProbeSet) before it shows the dialog; the result
// (always 2) carries nothing.
#pragma once

#include <QDialog>
#include <QString>

#include <array>
#include <functional>

class ciLoggerRunner;
class coTellur;
class QPainter;
class TGDEDrawBox;
class TGDEDrawLabel;

namespace Ui {
class TdlgMeasurementCheck;
}

// A grid of texts whose cells its owner draws (DrawCell, called for every cell in paint order).
class TCheckGrid : public QWidget {
    Q_OBJECT

public:
    static constexpr int kColumns = 11;
    static constexpr int kRows = 3;

    using DrawCellEvent = std::function<void(QPainter& canvas, const QRect& rect, int row, int column)>;

    explicit TCheckGrid(QWidget* parent = nullptr);

    QString Cell(int column, int row) const;
    void SetCell(int column, int row, const QString& text);
    void SetRowHeight(int row, int height);
    int ColWidth(int column) const { return widths_.at(static_cast<std::size_t>(column)); }
    void SetColWidth(int column, int width);
    // The width of all columns with their grid lines.
    int ContentWidth() const;
    // The rectangle of a cell, one pixel of grid line to its right and below.
    QRect CellRect(int column, int row) const;

    DrawCellEvent DrawCell;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<std::array<QString, kColumns>, kRows> cells_;
    std::array<int, kColumns> widths_{97, 44, 44, 44, 44, 44, 44, 44, 44, 44, 44};
    std::array<int, kRows> heights_{20, 20, 20};
};

class TdlgMeasurementCheck : public QDialog {
    Q_OBJECT

public:
    explicit TdlgMeasurementCheck(QWidget* parent = nullptr);
    ~TdlgMeasurementCheck() override;

    coTellur* Session = nullptr;
    bool ProbesChanged = false;
    // The runner of the measurements (borrowed).
    void SetRunner(ciLoggerRunner* runner) { runner_ = runner; }

    // Runs FormShow (the first measurement), then the dialog modally.
    int exec() override;
    void reject() override;

    void FormShow();
    void btnRepeatClick();
    void sgridMeasurementsDrawCell(QPainter& canvas, const QRect& rect, int row, int column) const;


private:
    void ShowProbeRow(int row, bool shown);
    void ShowMeasurement();
    // Widens the columns whose texts the grid font would cut, and the dialog with them.
    void FitColumns();

    std::unique_ptr<Ui::TdlgMeasurementCheck> ui;
    TGDEDrawLabel* TGDELabelDefault;
    TGDEDrawLabel* DUVDrawLabelValues;
    TGDEDrawBox* DUVDrawBoxGridHeader;
    TGDEDrawBox* DUVDrawBoxGridCell;
    TGDEDrawLabel* DUVDrawLabelGrid;
    ciLoggerRunner* runner_ = nullptr;
    QString PowerWeakText;
    // The form's width of the dialog, of the grid and of the status label.
    int formWidth_ = 0;
    int formGridWidth_ = 0;
    int formStateWidth_ = 0;
};
