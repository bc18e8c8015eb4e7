// The fast measurement check on scripted logger results: the grid, the labels, and what a failed,
// timed-out or cancelled measurement leaves on screen.
#include "PanelTesting.h"

#include "controls/DUVLabel.h"
#include "platform/Strings.h"
#include "tellurui/MeasurementCheck.h"

#include <QImage>
#include <QPainter>

namespace {

using Op = eLoggerOperation;

// Fixture that wires the check dialog to PanelTest's session_ and scripted runner_. Each test
// shows the dialog and reads back its grid and labels.
class MeasurementCheckTest : public PanelTest {
protected:
    MeasurementCheckTest()
    {
        // Session and runner must be set before FormShow, which starts the measurement through the
        // runner.
        check_.Session = &session_;
        check_.SetRunner(&runner_);
    }

    QString Cell(int column, int row) const { return Grid()->Cell(column, row); }
    // Row leaves out column 0, the probe name, so it holds only the value cells, kColumns - 1 of
    // them.
    QStringList Row(int row) const
    {
        QStringList cells;
        for (int column = 1; column < TCheckGrid::kColumns; ++column)
            cells << Cell(column, row);
        return cells;
    }
    // The grid is looked up by object name on every call.
    TCheckGrid* Grid() const { return check_.findChild<TCheckGrid*>("sgridMeasurements"); }
    QString Label(const char* name) const { return CaptionOf(check_, name); }

    TdlgMeasurementCheck check_;
};

// A row with no values: every value cell shows "---". A Row equals this only if the grid has 10
// value columns.
const QStringList kDashes(10, QStringLiteral("---"));

TEST_F(MeasurementCheckTest, ShowsBothProbesOfTheLastReading)
{
    check_.FormShow();
    // FormShow runs exactly one operation, the check start, with its flag off; btnRepeatClick then
    // adds a second run.
    EXPECT_EQ(runner_.Operations(), std::vector<Op>{Op::StartMeasurementCheck});
    EXPECT_FALSE(runner_.Last(Op::StartMeasurementCheck).Flag);
    EXPECT_EQ(Cell(0, 0), "Probe no.");
    EXPECT_EQ(Cell(1, 0), "Uac^V");
    EXPECT_EQ(Cell(10, 0), QString::fromUtf8("d^µm"));
    EXPECT_EQ(Cell(0, 1), "Probe 1");
    EXPECT_EQ(Cell(0, 2), "Probe 2");
    const QStringList row = Row(1);
    EXPECT_EQ(row[0], "0.52");   // Uac
    EXPECT_EQ(row[1], "1.25");   // Iac
    EXPECT_EQ(row[4], "0.012");  // Idc
    EXPECT_EQ(row[6], "-0.650"); // Edc
    EXPECT_EQ(row[7], "251.20"); // Rr in mOhm
    EXPECT_EQ(Label("lblLoggerState"), "logger ok");
    EXPECT_EQ(Label("lblLoggerPower"), "12.5");
    // Repeat measures again with the same choice.
    check_.btnRepeatClick();
    EXPECT_EQ(runner_.Runs.size(), 2u);
}

TEST_F(MeasurementCheckTest, WhatEachLoggerAnswerShows)
{
    const struct {
        const char* name;
        std::function<void(coTellur&)> logger;
        bool row1;
        bool row2;
        const char* state;
        const char* power;
    } cases[] = {
        {"power weak", [](coTellur& s) { s.Busy.LoggerState = 4; s.Status.SupplyVoltage = 10.96; }, false, false,
         "Power Weak", "11.0"},
        {"only probe 1 logged", [](coTellur& s) { s.ProbeGet.Probe2Logged = false; }, true, false, "logger ok",
         "12.5"},
        {"a fault", [](coTellur& s) { s.Read.LastInfo.Status = 1; }, true, true, nullptr, "12.5"},
    };
    // Each case reloads the known logger so that the previous case's edits to session_ do not
    // carry over. The case's lambda then edits the session as the logger's answer.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadKnownLogger(session_);
        runner_.Then(Op::StartMeasurementCheck, lrDone, c.logger);
        check_.FormShow();
        // A row is either all dashes or fully filled. In the power weak case both rows are dashes;
        // with probe 2 not logged only row 2 is.
        EXPECT_EQ(Row(1) == kDashes, !c.row1);
        EXPECT_EQ(Row(2) == kDashes, !c.row2);
        // A case with a null state expects the fault text, which starts with "LOGGER FAULT:" and
        // continues with details the test does not pin down.
        if (c.state) {
            EXPECT_EQ(Label("lblLoggerState"), c.state);
        }
        else
            EXPECT_TRUE(Label("lblLoggerState").startsWith("LOGGER FAULT:"));
        // Power is shown with one decimal, so 10.96 becomes "11.0".
        EXPECT_EQ(Label("lblLoggerPower"), c.power);
    }
}

TEST_F(MeasurementCheckTest, ResistancesAtTheLoggersLimitShowNoValue)
{
    // Rr at exactly 0.5 shows "---", while Rc just below it, 0.4999, is shown in mOhm as "499.90",
    // that is 0.4999 × 1000.
    session_.Read.LastValues[0].Rr = 0.5;
    session_.Read.LastValues[0].Rc = 0.4999;
    check_.FormShow();
    EXPECT_EQ(Cell(8, 1), "---");
    EXPECT_EQ(Cell(9, 1), "499.90");
}

TEST_F(MeasurementCheckTest, FailuresKeepTheDisplay)
{
    const struct {
        const char* name;
        int result;
        bool timedOut;
        QString message; // empty: no box
    } cases[] = {
        {"cancelled", lrCancelled, false, QString()},
        {"timed out", lrFailed, true, QStringLiteral("A communication timeout has occured")},
        {"failed", lrFailed, false, QStringLiteral("An unexpected error has occured\r\n\r\nInternal Error -5:0")},
    };
    // The first show fills row 1. Every failure case must leave those cells as they were, although
    // its script writes 0.99 into Uac.
    check_.FormShow();
    const QStringList shown = Row(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        runner_.Then(Op::StartMeasurementCheck, c.result, [](coTellur& s) { s.Read.LastValues[0].Uac = 0.99; });
        runner_.TimedOutAnswer = c.timedOut;
        // The runner's error text reaches the box only for a failure that did not time out. A
        // timeout shows the fixed timeout text instead, and a cancel shows no box at all.
        runner_.Error = QStringLiteral("Internal Error -5:0");
        PopupRecorder popups;
        check_.btnRepeatClick();
        // ASSERT ends the whole test at the first case with the wrong number of boxes, so the
        // remaining cases do not run.
        ASSERT_EQ(popups.Requests().size(), c.message.isEmpty() ? 0u : 1u);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(popups.Requests()[0].Type, ePopupType::Error);
            EXPECT_EQ(popups.Requests()[0].Text, c.message);
        }
        EXPECT_EQ(Row(1), shown);
    }
}

TEST_F(MeasurementCheckTest, NoTitleOrValueIsCutAndTheGridFitsTheDialog)
{
    // A value wider than the form's column.
    session_.Read.LastValues[1].Thickness = 9876.54;
    check_.FormShow();
    TCheckGrid* grid = Grid();
    // 9876.54 keeps its two decimals and is wider than the other values.
    ASSERT_EQ(Cell(10, 2), "9876.54");
    // Texts are measured in 8 pt Tahoma, and each line must be strictly narrower than its cell.
    QFont gridFont(QStringLiteral("Tahoma"));
    gridFont.setPointSize(8);
    const QFontMetrics metrics(gridFont);
    for (int row = 0; row < TCheckGrid::kRows; ++row) {
        for (int column = 0; column < TCheckGrid::kColumns; ++column) {
            // Titles join quantity and unit with '^', as in "Uac^V". Each part is drawn on a line
            // of its own, so each part is measured alone.
            for (const QString& line : Cell(column, row).split('^')) {
                EXPECT_LT(metrics.horizontalAdvance(line), grid->CellRect(column, row).width())
                    << line.toStdString();
            }
        }
    }
    // CellRect is in grid coordinates. Translating it by the grid's position puts it in the
    // dialog's coordinates, the same as the grid's geometry.
    const QRect lastCell = grid->CellRect(TCheckGrid::kColumns - 1, 2).translated(grid->pos());
    EXPECT_LE(lastCell.right(), grid->geometry().right());
    EXPECT_LT(grid->geometry().right(), check_.width());
    for (const char* name : {"btnRepeat", "btnCancel", "lblLoggerState"}) {
        const QWidget* control = ChildOf<QWidget>(check_, name);
        // mapTo gives each control's top-left corner in dialog coordinates, even for controls
        // nested in other widgets.
        const QRect inDialog(control->mapTo(&check_, QPoint(0, 0)), control->size());
        EXPECT_TRUE(check_.rect().contains(inDialog)) << name;
    }
}

TEST_F(MeasurementCheckTest, TitlesAreDrawnAsQuantityOverUnit)
{
    check_.FormShow();
    TCheckGrid* grid = Grid();
    const QRect title = grid->CellRect(1, 0);
    // The title row is 40 pixels high, and the first data row starts at 41, one pixel after it.
    EXPECT_EQ(title.height(), 40);
    EXPECT_EQ(grid->CellRect(1, 1).top(), 41);
    // The grid is rendered onto white, so dark pixels come only from what the grid draws.
    QImage image(grid->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    grid->render(&image);
    // Something is drawn in both halves of a title cell, over the header fill.
    auto inked = [&](int top, int bottom) {
        // Scans the cell's full width between top and bottom. Any pixel with a grey value below
        // 100 counts as ink.
        for (int y = top; y < bottom; ++y) {
            for (int x = title.left(); x <= title.right(); ++x) {
                if (qGray(image.pixel(x, y)) < 100)
                    return true;
            }
        }
        return false;
    };
    // The 40-pixel title is split at 20: the quantity must appear in the upper half and the unit
    // in the lower half.
    EXPECT_TRUE(inked(title.top(), title.top() + 20));
    EXPECT_TRUE(inked(title.top() + 20, title.bottom()));
    // The pixel just inside the top-left corner still holds the header fill, so the text was drawn
    // over the fill and did not replace it.
    EXPECT_EQ(image.pixel(title.left() + 1, title.top() + 1), QColor(0xB9, 0xD1, 0xEA).rgb());
}

} // namespace
