// The measurement grid of a data window: every reading of one data set in 13 columns under a title
// row of two lines (quantity over unit).
//
// The model formats a cell only when it is asked for it, so a data set of any size opens at once.
// The view draws every cell itself, row by row and left to right, through the grid's painters, the
// way a string grid with its own cell drawing does: the row band first, then each cell's outline and
// text. Sizes are those of the string grid: a column width or row height does not count the
// one-pixel grid line that follows it.
#pragma once

#include "data/Logger.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QStringList>
#include <QTableView>

#include <cstddef>
#include <memory>
#include <string>

class QTimer;
class coWidestTexts;
class TGDEDrawBox;
class TGDEDrawLabel;

// The display text of one cell of reading (columns 0 to 12 as the grid shows them), Windows-1252 bytes.
std::string MeasurementCellText(const coTellurACDFile& data, std::size_t reading, int column);

// The readings of a data set as table cells: row k is reading k, columns 0 to 12 as the grid shows
// them; the horizontal header data are the column titles ("Uac^V": quantity "^" unit).
class TMeasurementModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int kColumns = 13;

    explicit TMeasurementModel(QObject* parent = nullptr);

    // Shows data (borrowed; none shows no readings). The titles are loaded at the same time.
    void SetDataSet(const coTellurACDFile* data);
    const coTellurACDFile* DataSet() const { return data_; }

    // The display text of one cell.
    QString CellText(int reading, int column) const;
    QString Title(int column) const { return titles_.value(column); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const coTellurACDFile* data_ = nullptr;
    QStringList titles_;
};

class TMeasurementGrid;

// The title row: each section is cell (0, column) of the grid, drawn by the grid.
class TMeasurementHeader : public QHeaderView {
    Q_OBJECT

public:
    explicit TMeasurementHeader(TMeasurementGrid* grid);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    TMeasurementGrid* grid_;
};

// The grid view (sgridMeasurements). The current row is the grid's selected row.
class TMeasurementGrid : public QTableView {
    Q_OBJECT

public:
    explicit TMeasurementGrid(QWidget* parent = nullptr);

    // Sizes without the grid line; row 0 is the title row.
    int ColWidth(int column) const;
    void SetColWidth(int column, int width);
    int RowHeight(int row) const;
    void SetRowHeight(int row, int height);
    void SetDefaultRowHeight(int height);

    // The current (selected) row in grid numbers: reading k is row k + 1; 0 when there is none.
    int Row() const;
    // The cell rectangle of grid row row (1 or more) and column, inside the viewport.
    QRect CellRect(int row, int column) const;
    // The width of text in the grid's font.
    int TextWidth(const QString& text) const;
    // The width column needs when its widest value text is widestValue pixels wide: the time column
    // that width + 10, the status column at least 100 + 10; a value column the form's width, or
    // more when a value or a line of its title needs more in the grid's font.
    int FittingWidth(int column, int widestValue) const;
    // The form's column widths, each value column widened where a line of its title needs it.
    void UseFormColWidths();
    // The height a row of lines text lines needs in the grid's font, at least formHeight.
    int FittingRowHeight(int lines, int formHeight) const;

    // Draws cell (row, column) into rect R (row 0: the title row).
    void DrawCell(QPainter& canvas, const QRect& R, int row, int column) const;

    // The painters of the grid.
    TGDEDrawLabel* DUVDrawLabelGrid;
    TGDEDrawBox* DUVDrawBoxGridHeader;
    TGDEDrawBox* DUVDrawBoxGridCell;
    TGDEDrawBox* DUVDrawBoxGridRowClr;
    TGDEDrawBox* DUVDrawBoxGridRowClrSel;
    TGDEDrawBox* DUVDrawBoxGridRowSel;

protected:
    void paintEvent(QPaintEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void DrawTitle(QPainter& canvas, const QRect& R, int column) const;
    void DrawFocus(QPainter& canvas) const;
    void UpdateRow(int reading);
    QString CellText(int row, int column) const;
};

// The column widths follow the widest text of each column in the grid's font (FittingWidth). The
// first readings are measured at once, the rest in short steps while the program is idle, widening
// the columns as it goes, so that the window, and every other, goes on answering meanwhile.
class coColumnWidthScan : public QObject {
    Q_OBJECT

public:
    // Readings measured at once when the scan starts.
    static constexpr std::size_t kStepReadings = 2000;
    // The longest an idle step measures, in milliseconds.
    static constexpr int kStepMilliseconds = 4;

    coColumnWidthScan(TMeasurementGrid& grid, const coTellurACDFile& data);
    ~coColumnWidthScan() override;

    // Measures the first step, sets the widths and schedules the rest.
    void Start();
    // Measures every reading still left (tests and callers that need the final widths at once).
    void Finish();
    bool Finished() const;

signals:
    void finished();

private:
    void Step();
    void Apply();

    TMeasurementGrid& grid_;
    std::unique_ptr<coWidestTexts> widest_;
    QTimer* timer_;
};
