/*
 * Implements the measurement table. A model exposes each reading of a data set as one row of 13
 * formatted texts. A QTableView draws every cell itself, and its header draws the titles, using
 * draw boxes and a draw label. A timer-driven scan widens the columns to the widest texts in short
 * steps. The view counts grid rows from 1 and keeps row 0 for the title row, so its row arguments
 * are one above model rows. The widths and heights passed to it leave out the one-pixel line that
 * each section adds.
 */
#include "tellurui/MeasurementGrid.h"

#include "controls/DUVDrawBox.h"
#include "controls/DUVDrawLabel.h"
#include "data/QuantityText.h"
#include "platform/Cp1252.h"
#include "platform/Strings.h"
#include "tellurui/WidestTexts.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace {

// Column titles by column: quantity "^" unit.
constexpr int kTitleIds[TMeasurementModel::kColumns] = {10036, 10171, 10056, 10062, 10107, 10058, 10063,
                                                        10043, 10106, 10099, 10042, 10091, 10178};

// Column widths of the form; a font wider than the form's widens them.
constexpr int kFormColWidths[TMeasurementModel::kColumns] = {97, 44, 44, 44, 44, 44, 44, 44, 44, 44, 44, 44, 98};
// The room a text needs around it inside its cell's outline.
constexpr int kTextPadding = 4;

// The time and status columns are sized and drawn differently from the eleven value columns
// between them.
constexpr int kTimeColumn = 0;
constexpr int kStatusColumn = 12;
// The grid line after each column and row.
constexpr int kGridLine = 1;

const QColor kSkyBlue(166, 202, 240);
const QColor kMoneyGreen(192, 220, 192);
const QColor kGreen(0, 128, 0);
const QColor kWhite(255, 255, 255);
// The lines between the title cells, as a string grid draws its fixed lines.
const QColor kFixedLine(0, 0, 0);

// The box is created with owner as its QObject parent, so it is deleted along with the grid.
TGDEDrawBox* NewBox(QObject* owner, const char* name, TGDEDrawBox::eBorderType type,
                    TGDEDrawBox::eBorderStyle style, const QColor& fill)
{
    auto* box = new TGDEDrawBox(owner);
    box->setObjectName(QString::fromLatin1(name));
    box->SetBorderType(type);
    box->SetBorderStyle(style);
    box->SetFill(fill);
    return box;
}

} // namespace

// ---- TMeasurementModel ----

TMeasurementModel::TMeasurementModel(QObject* parent)
    : QAbstractTableModel(parent)
{
    // Titles are loaded once here; headerData returns the stored texts.
    for (int id : kTitleIds)
        titles_.append(LoadStr(id));
}

void TMeasurementModel::SetDataSet(const coTellurACDFile* data)
{
    // Rows are removed and inserted rather than reset, so the columns keep their widths.
    if (const int rows = rowCount(); rows > 0) {
        // The old rows are announced as removed while data_ is cleared, so views never see rows of
        // the old data set.
        beginRemoveRows(QModelIndex(), 0, rows - 1);
        data_ = nullptr;
        endRemoveRows();
    }
    // The row count is the shorter of the two lists, so each row has both a measurement and its
    // info; a null data set gives 0 rows.
    const int rows = data ? static_cast<int>(std::min(data->Measurements.size(), data->MeasurementInfos.size())) : 0;
    // beginInsertRows needs a non-empty range, so an empty data set is only stored.
    if (rows == 0) {
        data_ = data;
        return;
    }
    beginInsertRows(QModelIndex(), 0, rows - 1);
    data_ = data;
    endInsertRows();
}

int TMeasurementModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !data_)
        return 0;
    const std::size_t rows = std::min(data_->Measurements.size(), data_->MeasurementInfos.size());
    // The model API counts rows as int, so the count is capped at its maximum.
    return static_cast<int>(std::min<std::size_t>(rows, std::numeric_limits<int>::max()));
}

int TMeasurementModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

// The caller must keep reading below both list sizes, as CellText does through rowCount. Columns
// outside 0-12 give an empty text.
std::string MeasurementCellText(const coTellurACDFile& data, std::size_t reading, int column)
{
    const rsProbeMeasurement& m = data.Measurements[reading];
    const rsMeasurementInfo& info = data.MeasurementInfos[reading];
    const double maxResistance = data.Logger.MaxResistance;
    switch (column) {
    case 0: return FormatMeasurementTime(info, tkDisplay);
    case 1: return FormatUac(m, tkDisplay);
    case 2: return FormatIac(m, tkDisplay);
    case 3: return FormatJac(m, tkDisplay);
    case 4: return FormatRs(m, tkDisplay);
    case 5: return FormatIdc(m, tkDisplay);
    case 6: return FormatJdc(m, tkDisplay);
    case 7: return FormatEdc(m, tkDisplay);
    case 8: return FormatRr(m, tkDisplay, maxResistance);
    case 9: return FormatRc(m, tkDisplay, maxResistance);
    case 10: return FormatThickness(m, tkDisplay);
    case 11: return FormatPower(info, tkDisplay);
    case 12: return FormatLoggerStatus(info, tkDisplay);
    default: return {};
    }
}

QString TMeasurementModel::CellText(int reading, int column) const
{
    // A missing data set or an out-of-range reading gives an empty text before any list is
    // indexed.
    if (!data_ || reading < 0 || reading >= rowCount())
        return {};
    return FromCp1252(MeasurementCellText(*data_, static_cast<std::size_t>(reading), column));
}

QVariant TMeasurementModel::data(const QModelIndex& index, int role) const
{
    // Only display text is provided; DrawCell does all the styling.
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return CellText(index.row(), index.column());
}

QVariant TMeasurementModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= kColumns)
        return {};
    return titles_.value(section);
}

// ---- TMeasurementHeader ----

TMeasurementHeader::TMeasurementHeader(TMeasurementGrid* grid)
    : QHeaderView(Qt::Horizontal, grid)
    , grid_(grid)
{
    // Fixed sections: only SetColWidth sizes the columns, and the user can neither drag nor click
    // them.
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(false);
    setHighlightSections(false);
    // A one-pixel minimum lets a column shrink to just its grid line.
    setMinimumSectionSize(kGridLine);
}

void TMeasurementHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    painter->fillRect(rect, kWhite);
    // R is the section without its right and bottom pixel, which are filled black as the title
    // lines. A 45-pixel section gives a 44-pixel cell, matching ColWidth.
    const QRect R = rect.adjusted(0, 0, -kGridLine, -kGridLine);
    painter->fillRect(QRect(R.right() + 1, rect.top(), kGridLine, rect.height()), kFixedLine);
    painter->fillRect(QRect(rect.left(), R.bottom() + 1, rect.width(), kGridLine), kFixedLine);
    // Titles take the grid's own DrawCell path, with row 0.
    grid_->DrawCell(*painter, R, 0, logicalIndex);
}

// ---- TMeasurementGrid ----

TMeasurementGrid::TMeasurementGrid(QWidget* parent)
    : QTableView(parent)
    , DUVDrawLabelGrid(new TGDEDrawLabel(this))
    , DUVDrawBoxGridHeader(NewBox(this, "DUVDrawBoxGridHeader", TGDEDrawBox::btNone, TGDEDrawBox::bsRaised, kSkyBlue))
    , DUVDrawBoxGridCell(NewBox(this, "DUVDrawBoxGridCell", TGDEDrawBox::btBox, TGDEDrawBox::bsLowered, QColor()))
    , DUVDrawBoxGridRowClr(NewBox(this, "DUVDrawBoxGridRowClr", TGDEDrawBox::btBox, TGDEDrawBox::bsRaised, kWhite))
    , DUVDrawBoxGridRowClrSel(
          NewBox(this, "DUVDrawBoxGridRowClrSel", TGDEDrawBox::btBox, TGDEDrawBox::bsRaised, kMoneyGreen))
    , DUVDrawBoxGridRowSel(NewBox(this, "DUVDrawBoxGridRowSel", TGDEDrawBox::btBox, TGDEDrawBox::bsRaised, QColor()))
{
    DUVDrawLabelGrid->setObjectName(QStringLiteral("DUVDrawLabelGrid"));
    DUVDrawLabelGrid->Border()->SetBorderType(TGDEDrawBox::btNone);
    DUVDrawLabelGrid->Label()->SetTextPos(TGDEDrawText::tpCenter);
    DUVDrawLabelGrid->Label()->SetSingleLine(true);
    DUVDrawLabelGrid->Label()->SetFont(QFont(QStringLiteral("Tahoma"), 8));
    setFont(DUVDrawLabelGrid->Label()->Font());

    // Raised box borders are drawn in the highlight colour: white around the bands, green around
    // the selected row. The cell outline is lowered: the shadow colour, grey 128.
    DUVDrawBoxGridRowClr->SetHighlight(kWhite);
    DUVDrawBoxGridRowClrSel->SetHighlight(kWhite);
    DUVDrawBoxGridRowSel->SetHighlight(kGreen);
    DUVDrawBoxGridCell->SetShadow(QColor(128, 128, 128));
    for (auto setIndent : {&TGDEDrawBox::SetIndentTop, &TGDEDrawBox::SetIndentLeft, &TGDEDrawBox::SetIndentBottom,
                           &TGDEDrawBox::SetIndentRight})
        (DUVDrawBoxGridCell->*setIndent)(-1);

    // The custom header paints the title row; the vertical header is hidden, so rows start at the
    // viewport's top.
    setHorizontalHeader(new TMeasurementHeader(this));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(kGridLine);
    // There is no built-in grid; the lines are the one pixel that each section adds beyond its
    // cell.
    setShowGrid(false);
    setCornerButtonEnabled(false);
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Contiguous row selection is allowed, but the drawing marks only the current row as selected.
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    // Tab moves the focus on to the next control, as in any other control of the window.
    setTabKeyNavigation(false);

    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Base, kWhite);
    viewport()->setPalette(palette);
}

int TMeasurementGrid::ColWidth(int column) const
{
    // A section includes its grid line, so a 45-pixel section is a 44-pixel column. SetColWidth
    // adds the line back and clamps negative widths to 0.
    return horizontalHeader()->sectionSize(column) - kGridLine;
}

void TMeasurementGrid::SetColWidth(int column, int width)
{
    horizontalHeader()->resizeSection(column, std::max(width, 0) + kGridLine);
}

int TMeasurementGrid::RowHeight(int row) const
{
    // Row 0 is the header's height; grid row 1 is vertical section 0.
    if (row == 0)
        return horizontalHeader()->height() - kGridLine;
    return verticalHeader()->sectionSize(row - 1) - kGridLine;
}

void TMeasurementGrid::SetRowHeight(int row, int height)
{
    if (row == 0)
        horizontalHeader()->setFixedHeight(std::max(height, 0) + kGridLine);
    else
        verticalHeader()->resizeSection(row - 1, std::max(height, 0) + kGridLine);
}

void TMeasurementGrid::SetDefaultRowHeight(int height)
{
    // The default applies to rows created later and includes the grid line, as explicit heights
    // do.
    verticalHeader()->setDefaultSectionSize(std::max(height, 0) + kGridLine);
}

int TMeasurementGrid::Row() const
{
    const QModelIndex current = currentIndex();
    // Model row 0 is grid row 1; 0 means there is no current row.
    return current.isValid() ? current.row() + 1 : 0;
}

QRect TMeasurementGrid::CellRect(int row, int column) const
{
    // row - 1 turns the grid row into a model row for rowViewportPosition.
    return QRect(columnViewportPosition(column), rowViewportPosition(row - 1), ColWidth(column), RowHeight(row));
}

int TMeasurementGrid::TextWidth(const QString& text) const
{
    return QFontMetrics(DUVDrawLabelGrid->Label()->Font()).horizontalAdvance(text);
}

QString TMeasurementGrid::CellText(int row, int column) const
{
    const QAbstractItemModel* source = model();
    if (!source)
        return {};
    // Row 0 reads the model's title ("quantity^unit"); grid row n reads model row n - 1.
    if (row == 0)
        return source->headerData(column, Qt::Horizontal).toString();
    return source->index(row - 1, column).data().toString();
}

void TMeasurementGrid::DrawCell(QPainter& canvas, const QRect& R, int row, int column) const
{
    if (row == 0) {
        DrawTitle(canvas, R, column);
        return;
    }
    // Only the current row is drawn as selected, even within a multi-row selection.
    const bool selected = row == Row();
    // The time column paints the row's band from its own left edge to the viewport's right edge,
    // underneath the cells drawn after it. This is why paintEvent draws each row in column order.
    if (column == kTimeColumn) {
        const QRect band(R.left(), R.top(), viewport()->width() - R.left(), R.height());
        (selected ? DUVDrawBoxGridRowClrSel : DUVDrawBoxGridRowClr)->Draw(canvas, band);
    }
    // The last column draws the selection frame back from x = 0 to its own right edge, over the
    // cells already drawn.
    if (column == kStatusColumn && selected)
        DUVDrawBoxGridRowSel->Draw(canvas, QRect(0, R.top(), R.left() + R.width(), R.height()));
    QRect inner;
    // The text is centred in the box's inner rectangle, not in the whole cell.
    DUVDrawBoxGridCell->Draw(canvas, R, &inner);
    DUVDrawLabelGrid->Draw(canvas, inner, CellText(row, column));
}

void TMeasurementGrid::DrawTitle(QPainter& canvas, const QRect& R, int column) const
{
    DUVDrawBoxGridHeader->Draw(canvas, R);
    const QString title = CellText(0, column);
    const qsizetype caret = title.indexOf(QLatin1Char('^'));
    const QString quantity = caret < 0 ? title : title.left(caret);
    const QString unit = caret < 0 ? QString() : title.mid(caret + 1);
    // Time and status titles are one line over the full height; the other titles put the quantity
    // above the unit.
    if (column == kTimeColumn || column == kStatusColumn) {
        DUVDrawLabelGrid->Draw(canvas, R, quantity);
        return;
    }
    // A 40-pixel title gives two 20-pixel lines, at y = 0 and y = 20.
    const int half = R.height() / 2;
    DUVDrawLabelGrid->Draw(canvas, QRect(R.left(), R.top(), R.width(), R.height() - half), quantity);
    DUVDrawLabelGrid->Draw(canvas, QRect(R.left(), R.top() + half, R.width(), R.height() - half), unit);
}

void TMeasurementGrid::paintEvent(QPaintEvent* event)
{
    const QAbstractItemModel* source = model();
    // An empty grid draws nothing in the viewport; the header paints the titles by itself.
    if (!source || source->rowCount() == 0)
        return;
    const QRect area = event->rect();
    // If the damaged area starts below the last row, rowAt gives -1 and nothing is drawn. If it
    // only ends below the last row, drawing runs through the last row.
    const int first = rowAt(area.top());
    if (first < 0)
        return;
    int last = rowAt(area.bottom());
    if (last < 0)
        last = source->rowCount() - 1;

    // Whole rows in column order, as the band of column 0 and the frame of column 12 span the row.
    QPainter canvas(viewport());
    // reading + 1 turns each model row into the grid row that DrawCell and CellRect expect.
    for (int reading = first; reading <= last; ++reading) {
        for (int column = 0; column < TMeasurementModel::kColumns; ++column)
            DrawCell(canvas, CellRect(reading + 1, column), reading + 1, column);
    }
    // The focus frame is drawn last, so no cell covers it.
    DrawFocus(canvas);
}

void TMeasurementGrid::DrawFocus(QPainter& canvas) const
{
    // The focused grid shows a dotted frame inside its current row.
    if (!hasFocus() || Row() == 0)
        return;
    // The frame spans from the first cell's top-left to the last cell's bottom-right, inset 2
    // pixels at the top-left and 3 at the bottom-right.
    const QRect first = CellRect(Row(), 0);
    const QRect last = CellRect(Row(), TMeasurementModel::kColumns - 1);
    QPen pen(palette().color(QPalette::Text), 1, Qt::DotLine);
    canvas.setPen(pen);
    canvas.setBrush(Qt::NoBrush);
    canvas.drawRect(QRect(first.topLeft(), last.bottomRight()).adjusted(2, 2, -3, -3));
}

void TMeasurementGrid::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    // The focus frame depends on hasFocus, so the current row is repainted whenever focus comes or
    // goes.
    if (Row() > 0)
        UpdateRow(Row() - 1);
}

void TMeasurementGrid::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    if (Row() > 0)
        UpdateRow(Row() - 1);
}

void TMeasurementGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // Both the old and the new current row are repainted, since the selected look and the focus
    // frame follow the current row.
    if (previous.isValid())
        UpdateRow(previous.row());
    if (current.isValid())
        UpdateRow(current.row());
}

void TMeasurementGrid::UpdateRow(int reading)
{
    // rowHeight includes the grid line, and the strip spans the full viewport width, so the band
    // is repainted as well.
    viewport()->update(QRect(0, rowViewportPosition(reading), viewport()->width(), rowHeight(reading)));
}

int TMeasurementGrid::FittingWidth(int column, int widestValue) const
{
    // The time column fits its widest value plus 10 pixels and ignores its form width.
    if (column == kTimeColumn)
        return widestValue + 10;
    // The status column is at least 110 pixels: a widest value of 80 gives 110, one of 130 gives
    // 140.
    if (column == kStatusColumn)
        return std::max(100, widestValue) + 10;
    // A value column: the form's width, wider when a value or a title line needs it in this font.
    const QString title = CellText(0, column);
    const qsizetype caret = title.indexOf(QLatin1Char('^'));
    const QString quantity = caret < 0 ? title : title.left(caret);
    const QString unit = caret < 0 ? QString() : title.mid(caret + 1);
    const int widest = std::max({widestValue, TextWidth(quantity), TextWidth(unit)});
    // A value column never drops below its form width. A widest text of 50 gives max(44, 50 + 4) =
    // 54.
    return std::max(kFormColWidths[column], widest + kTextPadding);
}

void TMeasurementGrid::UseFormColWidths()
{
    for (int column = 0; column < TMeasurementModel::kColumns; ++column) {
        const bool valueColumn = column != kTimeColumn && column != kStatusColumn;
        // Value columns fit their titles in the current font; time and status keep their form
        // widths until a scan measures their values.
        SetColWidth(column, valueColumn ? FittingWidth(column, 0) : kFormColWidths[column]);
    }
}

int TMeasurementGrid::FittingRowHeight(int lines, int formHeight) const
{
    const int lineHeight = QFontMetrics(DUVDrawLabelGrid->Label()->Font()).height();
    // At least the form height. Two lines of a 13-pixel font need 2 × 13 + 4 = 30.
    return std::max(formHeight, lines * lineHeight + kTextPadding);
}

// ---- coColumnWidthScan ----

coColumnWidthScan::coColumnWidthScan(TMeasurementGrid& grid, const coTellurACDFile& data)
    : QObject(&grid)
    , grid_(grid)
    , widest_(std::make_unique<coWidestTexts>(grid.DUVDrawLabelGrid->Label()->Font(), data))
    , timer_(new QTimer(this))
{
    // With an interval of 0, Step runs each time the event loop has handled pending events, so the
    // window stays responsive during the scan.
    timer_->setInterval(0);
    connect(timer_, &QTimer::timeout, this, [this] { Step(); });
}

coColumnWidthScan::~coColumnWidthScan() = default;

bool coColumnWidthScan::Finished() const
{
    return widest_->Done();
}

void coColumnWidthScan::Start()
{
    // The first step is taken at once. A short data set finishes here and emits finished without
    // starting the timer.
    widest_->Measure(kStepReadings);
    Apply();
    if (Finished())
        emit finished();
    else
        timer_->start();
}

void coColumnWidthScan::Step()
{
    // Small pieces until the step's time is up, so that a slow font or locale keeps it short too.
    constexpr std::size_t kPiece = 256;
    // Measure runs at least once per step. It then repeats in 256-reading pieces until the
    // measuring is done or kStepMilliseconds has passed.
    QElapsedTimer clock;
    clock.start();
    do
        widest_->Measure(kPiece);
    while (!Finished() && !clock.hasExpired(kStepMilliseconds));
    // Widths are applied after every step, so the columns widen gradually as wider texts turn up.
    Apply();
    if (Finished()) {
        timer_->stop();
        emit finished();
    }
}

void coColumnWidthScan::Finish()
{
    // A scan that is already finished does not emit finished again.
    if (Finished())
        return;
    timer_->stop();
    // The remaining readings are measured in one blocking call instead of timer steps.
    widest_->Measure(widest_->Readings());
    Apply();
    emit finished();
}

void coColumnWidthScan::Apply()
{
    // Only columns whose fitting width differs are resized, so a step that found nothing wider
    // changes nothing.
    for (int column = 0; column < TMeasurementModel::kColumns; ++column) {
        const int width = grid_.FittingWidth(column, widest_->Widest(column));
        if (grid_.ColWidth(column) != width)
            grid_.SetColWidth(column, width);
    }
}
