/*
 * Implements the measurement-check dialog and the small grid it draws in. TCheckGrid holds 3 by 11
 * texts with its own column widths and row heights, and paints only its background; every cell is
 * left to the DrawCell callback, which the dialog points at sgridMeasurementsDrawCell. exec fills
 * the titles, fits the columns and runs the first measurement through the borrowed runner before
 * the modal loop starts. Each Repeat runs the measurement again. On success it rewrites both probe
 * rows and the state and power labels, then refits the columns, widening the dialog when they need
 * more room.
 */
#include "tellurui/MeasurementCheck.h"

#include "ui_MeasurementCheck.h"

#include "controls/DUVDrawBox.h"
#include "controls/DUVDrawLabel.h"
#include "controls/DUVLabel.h"
#include "controls/Popupmsg.h"
#include "controls/ScreenFit.h"
#include "data/QuantityText.h"
#include "platform/Cp1252.h"
#include "platform/Strings.h"
#include "tellur/Tellur.h"
#include "tellurui/FormLabels.h"
#include "tellurui/LoggerRunner.h"
#include "tellurui/TellurControl.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

// LoadStr ids of the weak-power state text, the time-out message and the prefix of the
// unexpected-failure message.
constexpr int kTextPowerWeak = 10092;
constexpr int kTextTimeout = 10024;
constexpr int kTextUnexpected = 10018;
// The titles of the grid: "Probe no.", then the ten quantities as "name^unit".
constexpr int kTitleTexts[TCheckGrid::kColumns] = {10096, 10171, 10056, 10062, 10107, 10058,
                                                  10063, 10043, 10106, 10099, 10042};
// LoadStr ids of the two probe row headers in column 0.
constexpr int kRowTexts[2] = {10094, 10095};
// The LoggerState value for which the dialog hides both probe rows and shows PowerWeakText instead
// of the status.
constexpr int kPowerWeakState = 4;

} // namespace

// ---------------------------------------------------------------------------------------------
// TCheckGrid

TCheckGrid::TCheckGrid(QWidget* parent)
    : QWidget(parent)
{
}

QString TCheckGrid::Cell(int column, int row) const
{
    // at() throws std::out_of_range for a column outside 0-10 or a row outside 0-2.
    return cells_.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column));
}

void TCheckGrid::SetCell(int column, int row, const QString& text)
{
    cells_.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column)) = text;
    // Only the changed cell is repainted; width and height changes repaint everything because they
    // move every later cell.
    update(CellRect(column, row));
}

void TCheckGrid::SetRowHeight(int row, int height)
{
    heights_.at(static_cast<std::size_t>(row)) = height;
    update();
}

void TCheckGrid::SetColWidth(int column, int width)
{
    widths_.at(static_cast<std::size_t>(column)) = width;
    update();
}

int TCheckGrid::ContentWidth() const
{
    int width = 0;
    // Each column adds its width plus a one-pixel line. With the form widths this gives 97 + 10 ×
    // 44 + 11 = 548.
    for (int column : widths_)
        width += column + 1;
    return width;
}

QRect TCheckGrid::CellRect(int column, int row) const
{
    // Cells run from the top-left with a one-pixel line after each. Column 2 starts at x = (97 +
    // 1) + (44 + 1) = 143, and after FormShow row 1 starts at y = 41.
    int x = 0;
    for (int c = 0; c < column; ++c)
        x += widths_[static_cast<std::size_t>(c)] + 1;
    int y = 0;
    for (int r = 0; r < row; ++r)
        y += heights_[static_cast<std::size_t>(r)] + 1;
    // Unlike Cell, this indexes with [], so column and row must already be in range.
    return QRect(x, y, widths_[static_cast<std::size_t>(column)], heights_[static_cast<std::size_t>(row)]);
}

void TCheckGrid::paintEvent(QPaintEvent*)
{
    QPainter canvas(this);
    // The one-pixel gaps that CellRect leaves between cells show this fill as the grid lines.
    canvas.fillRect(rect(), palette().color(QPalette::Mid));
    if (!DrawCell)
        return;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            // save/restore stops pen, brush or font changes made by the callback from carrying
            // into the next cell.
            canvas.save();
            DrawCell(canvas, CellRect(column, row), row, column);
            canvas.restore();
        }
    }
}

// ---------------------------------------------------------------------------------------------
// TdlgMeasurementCheck

TdlgMeasurementCheck::TdlgMeasurementCheck(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TdlgMeasurementCheck>())
    , TGDELabelDefault(new TGDEDrawLabel(this))
    , DUVDrawLabelValues(new TGDEDrawLabel(this))
    , DUVDrawBoxGridHeader(new TGDEDrawBox(this))
    , DUVDrawBoxGridCell(new TGDEDrawBox(this))
    , DUVDrawLabelGrid(new TGDEDrawLabel(this))
{
    SetUpCaptionLook(TGDELabelDefault);
    SetUpValueLook(DUVDrawLabelValues);
    // The gradient colour of an active caption, and the window colour.
    DUVDrawBoxGridHeader->SetBorderType(TGDEDrawBox::btNone);
    DUVDrawBoxGridHeader->SetFill(QColor(0xB9, 0xD1, 0xEA));
    DUVDrawBoxGridCell->SetBorderType(TGDEDrawBox::btNone);
    DUVDrawBoxGridCell->SetFill(palette().color(QPalette::Base));
    DUVDrawLabelGrid->Border()->SetBorderType(TGDEDrawBox::btNone);
    DUVDrawLabelGrid->Label()->SetTextPos(TGDEDrawText::tpCenter);
    DUVDrawLabelGrid->Label()->SetSingleLine(true);
    // The grid font belongs to the label that draws the cells, and FitColumns measures with the
    // same font.
    QFont gridFont(QStringLiteral("Tahoma"));
    gridFont.setPointSize(8);
    DUVDrawLabelGrid->Label()->SetFont(gridFont);

    // setupUi comes first so that the widgets exist. The designed widths are recorded only after
    // the font and fixed size are set, and they are the base that every FitColumns grows from.
    ui->setupUi(this);
    KeepOnScreen(*this);
    SetUpFormFontAndSize(this);
    formWidth_ = width();
    formGridWidth_ = ui->sgridMeasurements->width();
    formStateWidth_ = ui->lblLoggerState->width();
    SetUpFormLabels(this, DUVDrawLabelValues);
    // Without this callback the grid paints only its background.
    ui->sgridMeasurements->DrawCell = [this](QPainter& canvas, const QRect& rect, int row, int column) {
        sgridMeasurementsDrawCell(canvas, rect, row, column);
    };
    PowerWeakText = LoadStr(kTextPowerWeak);
    connect(ui->btnRepeat, &QPushButton::clicked, this, [this] { btnRepeatClick(); });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

TdlgMeasurementCheck::~TdlgMeasurementCheck() = default;

int TdlgMeasurementCheck::exec()
{
    // The first measurement, with its progress dialog, runs while this dialog is not yet shown.
    FormShow();
    return QDialog::exec();
}

void TdlgMeasurementCheck::reject()
{
    // Escape and closing the window end with mrCancel, the same result as the Cancel button.
    done(mrCancel);
}

void TdlgMeasurementCheck::FormShow()
{
    TCheckGrid* grid = ui->sgridMeasurements;
    // A double-height title row leaves room for the quantity and unit lines that
    // sgridMeasurementsDrawCell splits at '^'.
    grid->SetRowHeight(0, 40);
    for (int column = 0; column < TCheckGrid::kColumns; ++column)
        grid->SetCell(column, 0, LoadStr(kTitleTexts[column]));
    grid->SetCell(0, 1, LoadStr(kRowTexts[0]));
    grid->SetCell(0, 2, LoadStr(kRowTexts[1]));
    // This first fit sizes the columns to the titles; ShowMeasurement fits them again once values
    // arrive.
    FitColumns();
    btnRepeatClick();
}

void TdlgMeasurementCheck::btnRepeatClick()
{
    // Without a session or a runner the grid is left as it is.
    if (!Session || !runner_)
        return;
    sLoggerOperation check;
    check.Operation = eLoggerOperation::StartMeasurementCheck;
    // The flag is sent with every run, so each Repeat repeats the probe setup as well.
    check.Flag = ProbesChanged;
    const int result = runner_->Run(*Session, check);
    if (result == lrDone) {
        ShowMeasurement();
        return;
    }
    if (result == lrCancelled) {
        // A cancelled wait also cancels the driver, and the grid keeps its last values.
        Session->Driver.Cancel();
        return;
    }
    // Any other result is a failure. A time-out shows only its own message; anything else shows
    // the unexpected-failure text followed by the list's error text.
    PopupError(runner_->TimedOut() ? LoadStr(kTextTimeout) : LoadStr(kTextUnexpected) + runner_->ErrorText(*Session));
}

void TdlgMeasurementCheck::ShowMeasurement()
{
    // When the supply is weak, both rows show "---" and the labels show the weak text and the
    // supply voltage instead of the last info.
    const bool weak = Session->Busy.LoggerState == kPowerWeakState;
    // A probe's values appear only when the logger reported that probe as logged.
    ShowProbeRow(1, !weak && Session->ProbeGet.Probe1Logged);
    ShowProbeRow(2, !weak && Session->ProbeGet.Probe2Logged);
    FitColumns();
    if (weak) {
        ui->lblLoggerState->SetCaption(PowerWeakText);
        ui->lblLoggerPower->SetCaption(SupplyVoltageText(*Session));
        return;
    }
    ui->lblLoggerState->SetCaption(FromCp1252(FormatLoggerStatus(Session->Read.LastInfo, tkDisplay)));
    ui->lblLoggerPower->SetCaption(FromCp1252(FormatPower(Session->Read.LastInfo, tkDisplay)));
}

void TdlgMeasurementCheck::ShowProbeRow(int row, bool shown)
{
    TCheckGrid* grid = ui->sgridMeasurements;
    // Grid rows 1 and 2 map to LastValues[0] and [1]; row 0 is the title row and must not be
    // passed here.
    const rsProbeMeasurement& m = Session->Read.LastValues[row - 1];
    const double limit = Session->Version.Logger.MaxResistance;
    // The ten texts for columns 1 to 10, in title order; the two resistance formats also take the
    // logger's maximum resistance.
    const std::string texts[10] = {FormatUac(m, tkDisplay), FormatIac(m, tkDisplay), FormatJac(m, tkDisplay),
                                   FormatRs(m, tkDisplay),  FormatIdc(m, tkDisplay), FormatJdc(m, tkDisplay),
                                   FormatEdc(m, tkDisplay), FormatRr(m, tkDisplay, limit),
                                   FormatRc(m, tkDisplay, limit), FormatThickness(m, tkDisplay)};
    for (int column = 1; column < TCheckGrid::kColumns; ++column)
        grid->SetCell(column, row, shown ? FromCp1252(texts[column - 1]) : QStringLiteral("---"));
}

void TdlgMeasurementCheck::FitColumns()
{
    // The form's widths suit its own font; a wider one (or a long value) needs more room.
    constexpr int kTextPadding = 6;
    TCheckGrid* grid = ui->sgridMeasurements;
    const QFontMetrics metrics(DUVDrawLabelGrid->Label()->Font());
    for (int column = 0; column < TCheckGrid::kColumns; ++column) {
        // A cell's lines are separated by '^'. Only the widest line counts, so "name^unit" needs
        // the room of its longer half.
        int widest = 0;
        for (int row = 0; row < TCheckGrid::kRows; ++row) {
            for (const QString& line : grid->Cell(column, row).split(QLatin1Char('^')))
                widest = std::max(widest, metrics.horizontalAdvance(line));
        }
        // Columns only ever grow; a narrower text never shrinks a column below its current width.
        if (widest + kTextPadding > grid->ColWidth(column))
            grid->SetColWidth(column, widest + kTextPadding);
    }
    // Example: widening column 1 from 44 to 54 raises ContentWidth from 548 to 558. For a grid
    // laid out 548 wide, extra is then 10.
    const int extra = std::max(0, grid->ContentWidth() - formGridWidth_);
    // The target width always derives from the designed width plus extra, so repeated fits do not
    // add up.
    if (formWidth_ + extra == width())
        return;
    // The grid, the status label and the panels grow by what the columns need; the buttons keep
    // to the right edge.
    const int grown = formWidth_ + extra - width();
    setFixedWidth(formWidth_ + extra);
    grid->resize(formGridWidth_ + extra, grid->height());
    ui->lblLoggerState->resize(formStateWidth_ + extra, ui->lblLoggerState->height());
    for (QWidget* panel : {static_cast<QWidget*>(ui->panTop), static_cast<QWidget*>(ui->panBottom)})
        panel->resize(formWidth_ + extra, panel->height());
    for (QWidget* button : {static_cast<QWidget*>(ui->btnRepeat), static_cast<QWidget*>(ui->btnCancel)})
        button->move(button->x() + grown, button->y());
}

void TdlgMeasurementCheck::sgridMeasurementsDrawCell(QPainter& canvas, const QRect& rect, int row, int column) const
{
    const QString text = ui->sgridMeasurements->Cell(column, row);
    // Value rows fill the cell with the window colour and draw one centred line.
    if (row != 0) {
        DUVDrawBoxGridCell->Draw(canvas, rect);
        DUVDrawLabelGrid->Draw(canvas, rect, text);
        return;
    }
    DUVDrawBoxGridHeader->Draw(canvas, rect);
    // A title is split at its first '^'; with no '^' the unit is empty.
    const qsizetype caret = text.indexOf(QLatin1Char('^'));
    const QString quantity = caret < 0 ? text : text.left(caret);
    // Column 0's title is drawn as one line over the full cell height.
    if (column == 0) {
        DUVDrawLabelGrid->Draw(canvas, rect, quantity);
        return;
    }
    const QString unit = caret < 0 ? QString() : text.mid(caret + 1);
    // The unit line takes the odd pixel: a 40-pixel row splits 20/20, and a 41-pixel row splits
    // 20/21.
    const int half = rect.height() / 2;
    DUVDrawLabelGrid->Draw(canvas, QRect(rect.left(), rect.top(), rect.width(), half), quantity);
    DUVDrawLabelGrid->Draw(canvas, QRect(rect.left(), rect.top() + half, rect.width(), rect.height() - half), unit);
}
