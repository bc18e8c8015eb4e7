// The data window: its details panel, the measurement grid's cells, titles, widths and row look, and
// its close question.
#include "DataWindowTesting.h"

#include "controls/DUVDrawLabel.h"
#include "controls/DUVDrawText.h"
#include "controls/DUVLabel.h"
#include "controls/Popupmsg.h"
#include "data/QuantityText.h"
#include "platform/Cp1252.h"
#include "platform/Strings.h"
#include "platform/FileText.h"
#include "tellurui/MeasurementGrid.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <map>
#include <set>

namespace {

const char kSample[] = "pnq/sample-two-probes-48-readings.pnq";

const QColor kWhite(255, 255, 255);
const QColor kMoneyGreen(192, 220, 192);
const QColor kGreen(0, 128, 0);
const QColor kGrey(128, 128, 128);
const QColor kSkyBlue(166, 202, 240);

rsProbeMeasurement Reading(double uac, double rr, double rc)
{
    rsProbeMeasurement m;
    m.Uac = uac;
    m.Iac = 1.2;
    m.Rr = rr;
    m.Rc = rc;
    m.Idc = 0.012;
    m.Edc = -0.45;
    return m;
}

rsMeasurementInfo Info(std::time_t time, unsigned status = 0)
{
    rsMeasurementInfo info;
    info.Time = time;
    info.Power = 12.3;
    info.Status = status;
    return info;
}

// A data set of a TEL-57 with a 500 mOhm limit.
std::unique_ptr<coTellurACDFile> DataSet(std::size_t readings, unsigned lastStatus = 0)
{
    auto data = std::make_unique<coTellurACDFile>();
    data->Logger = rsLogger{"TEL-57 / 500", "T57-0042", "TELLUR_SW VER 2 15", 0.5};
    data->Probe = rsProbe{1, "P1234", "ER", "TAG-1", "north wall", 10, 250, 1.5, 2.25};
    for (std::size_t k = 0; k < readings; ++k) {
        const unsigned status = k + 1 == readings ? lastStatus : 0;
        data->Append(Reading(0.1, 0.21, 0.24), Info(UtcTime(2009, 3, 5, 0, 0) + 600 * static_cast<std::time_t>(k), status));
    }
    return data;
}

QString LabelText(const TMDIChild& window, const char* name)
{
    const auto* label = window.findChild<TGDELabel*>(QString::fromLatin1(name));
    return label ? label->Text() : QStringLiteral("<no label %1>").arg(QString::fromLatin1(name));
}

QString Cell(const TMDIChild& window, int reading, int column)
{
    return window.Grid()->model()->index(reading, column).data().toString();
}

class DataWindow : public DataWindowTest {
protected:
    // A shown window on data, owned by the host.
    TMDIChild* Show(std::unique_ptr<coTellurACDFile> data, const QString& title = QStringLiteral("probe.acd"))
    {
        return windows_.CreateDataWindow(title, std::move(data));
    }
    TMDIChild* OpenSample(int probe)
    {
        windows_.OpenPNQFile(Fixture(kSample));
        return host_.Windows().at(probe - 1);
    }
};

TEST_F(DataWindow, StartsFoldedAndTheButtonTogglesTheDetails)
{
    TMDIChild* window = Show(DataSet(3));
    auto* button = window->findChild<QPushButton*>(QStringLiteral("btnShowSetup"));
    auto* setup = window->findChild<QFrame*>(QStringLiteral("panSetup"));
    auto* details = window->findChild<QFrame*>(QStringLiteral("panProbeDetails"));
    ASSERT_TRUE(button && setup && details);

    EXPECT_EQ(button->text(), LoadStr(10118));
    EXPECT_EQ(setup->height(), 35);
    EXPECT_FALSE(details->isVisible());

    button->click();
    EXPECT_EQ(button->text(), LoadStr(10055));
    EXPECT_EQ(setup->maximumHeight(), 35 + 152);
    EXPECT_TRUE(details->isVisible());

    button->click();
    EXPECT_EQ(button->text(), LoadStr(10118));
    EXPECT_EQ(setup->maximumHeight(), 35);
    EXPECT_FALSE(details->isVisible());
}

// Short windows, stacked one above the other, with their details shown: the grid starts below the
// details and gives up its height first; the details keep their full height while the window can
// hold them.
TEST_F(DataWindow, InAShortWindowTheGridShrinksBelowTheDetails)
{
    QMdiArea area;
    area.resize(700, 3 * 230);
    area.show();
    host_.Area = &area;
    for (int k = 0; k < 3; ++k)
        Show(DataSet(5));
    const QList<QMdiSubWindow*> subWindows = area.subWindowList();
    ASSERT_EQ(subWindows.size(), 3);
    for (int k = 0; k < 3; ++k)
        subWindows[k]->setGeometry(0, k * 230, 700, 230);
    for (TMDIChild* window : host_.Windows())
        window->findChild<QPushButton*>(QStringLiteral("btnShowSetup"))->click();
    QApplication::processEvents();

    for (TMDIChild* window : host_.Windows()) {
        const auto* setup = window->findChild<QFrame*>(QStringLiteral("panSetup"));
        const QRect grid = window->Grid()->geometry();
        ASSERT_LT(window->height(), 187 + window->Grid()->minimumSizeHint().height()) << "the window must be short";
        EXPECT_EQ(setup->height(), 35 + 152);
        EXPECT_GT(grid.top(), setup->geometry().bottom());
        EXPECT_LE(grid.bottom(), window->rect().bottom());
    }
    host_.Area = nullptr;
    for (QMdiSubWindow* sub : subWindows) {
        qobject_cast<TMDIChild*>(sub->widget())->Unsaved = false;
        sub->close();
    }
}

// Tab walks through every control of the window, the details button and the grid included, and
// the control that has the focus shows it.
TEST_F(DataWindow, TabReachesEveryControlWithAVisibleFocus)
{
    TMDIChild* window = Show(DataSet(5));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    auto* button = window->findChild<QPushButton*>(QStringLiteral("btnShowSetup"));
    auto* memo = window->findChild<QPlainTextEdit*>(QStringLiteral("mmoProbeDescription"));
    TMeasurementGrid* grid = window->Grid();
    button->click();  // details shown: the description is reachable too

    std::map<QWidget*, QImage> unfocused;
    for (QWidget* widget : std::initializer_list<QWidget*>{button, memo, grid}) {
        widget->clearFocus();
        QApplication::processEvents();
        unfocused[widget] = widget->grab().toImage();
    }

    button->setFocus(Qt::TabFocusReason);
    std::set<QWidget*> reached;
    for (int press = 0; press < 6; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        reached.insert(focus);
        if (unfocused.count(focus)) {
            EXPECT_NE(focus->grab().toImage(), unfocused[focus]) << focus->objectName().toStdString() << ": the focus is not visible";
        }
    }
    EXPECT_TRUE(reached.count(button));
    EXPECT_TRUE(reached.count(memo));
    EXPECT_TRUE(reached.count(grid)) << "Tab must leave the grid and come back";
    EXPECT_EQ(grid->Row(), 1) << "Tab moves the focus, not the current row";
}

TEST_F(DataWindow, FillsOnceHoweverOftenItIsShown)
{
    TMDIChild* window = Show(DataSet(3));
    auto* button = window->findChild<QPushButton*>(QStringLiteral("btnShowSetup"));
    coColumnWidthScan* scan = window->ColumnWidthScan();
    window->Grid()->setCurrentIndex(window->Grid()->model()->index(2, 0));
    window->hide();
    window->show();
    EXPECT_EQ(button->text(), LoadStr(10118));
    EXPECT_EQ(window->Grid()->model()->rowCount(), 3);
    EXPECT_EQ(window->ColumnWidthScan(), scan);
    EXPECT_EQ(window->Grid()->Row(), 3);
}

TEST_F(DataWindow, DetailsShowTheLoggerAndTheProbe)
{
    TMDIChild* window = OpenSample(2);
    EXPECT_EQ(LabelText(*window, "lblLoggerType"), QStringLiteral("TEL-57 / 500"));
    EXPECT_EQ(LabelText(*window, "lblLoggerSerialNo"), QStringLiteral("T57-0042"));
    EXPECT_EQ(LabelText(*window, "lblLoggerFirmware"), QStringLiteral("TELLUR_SW VER 2 15"));
    EXPECT_EQ(LabelText(*window, "lblProbeNumber"), QStringLiteral("2"));
    EXPECT_EQ(LabelText(*window, "lblProbeSerialNo"), QStringLiteral("P5678"));
    EXPECT_EQ(LabelText(*window, "lblProbeType"), QStringLiteral("LPR"));
    EXPECT_EQ(LabelText(*window, "lblProbeTagNo"), QStringLiteral("TAG-2"));
    EXPECT_EQ(LabelText(*window, "lblProbeArea"), QStringLiteral("5.0"));
    EXPECT_EQ(LabelText(*window, "lblProbeThickness"), QStringLiteral("500"));
    EXPECT_EQ(LabelText(*window, "lblProbeRr"), QStringLiteral("1.60"));
    EXPECT_EQ(LabelText(*window, "lblProbeRc"), QStringLiteral("2.40"));
    EXPECT_EQ(window->findChild<QPlainTextEdit*>(QStringLiteral("mmoProbeDescription"))->toPlainText(),
              QStringLiteral("south, wall =1"));
    // The captions come from the form.
    EXPECT_EQ(LabelText(*window, "lblProbeAreaUnit"), QStringLiteral("cm\u00B2"));
    EXPECT_EQ(LabelText(*window, "lblProbeThicknessUnit"), QStringLiteral("\u00B5m"));
}

TEST_F(DataWindow, GridTitlesAreQuantityOverUnit)
{
    TMDIChild* window = Show(DataSet(1));
    const int ids[] = {10036, 10171, 10056, 10062, 10107, 10058, 10063, 10043, 10106, 10099, 10042, 10091, 10178};
    const QAbstractItemModel* model = window->Grid()->model();
    ASSERT_EQ(model->columnCount(), 13);
    for (int column = 0; column < 13; ++column)
        EXPECT_EQ(model->headerData(column, Qt::Horizontal).toString(), LoadStr(ids[column])) << column;
    EXPECT_EQ(window->Grid()->RowHeight(0), 40);
    EXPECT_EQ(window->Grid()->RowHeight(1), 20);
}

TEST_F(DataWindow, GridCellsShowEveryReadingWithNoValueAndOverload)
{
    TMDIChild* probe1 = OpenSample(1);
    TMDIChild* probe2 = host_.Windows().at(1);
    ASSERT_EQ(probe1->Grid()->model()->rowCount(), 48);

    // The first reading: 05-03-2009 00:00, probe 1.
    const QString first[] = {FromCp1252(FormatMeasurementTime(probe1->Data->MeasurementInfos[0], tkDisplay)),
                             "0.10", "1.20", "", "", "0.010", "", "-0.450", "200.00", "240.00", "", "12.5", "logger ok"};
    for (int column = 0; column < 13; ++column) {
        if (!first[column].isEmpty()) {
            EXPECT_EQ(Cell(*probe1, 0, column), first[column]) << column;
        }
    }
    EXPECT_EQ(Cell(*probe1, 0, 0), QStringLiteral("3/5/09 12:00 AM"));

    // 10:00, weak supply: the ten values have no value, in the data set too.
    for (int column = 1; column <= 10; ++column)
        EXPECT_EQ(Cell(*probe1, 10, column), QStringLiteral("---")) << column;
    EXPECT_EQ(Cell(*probe1, 10, 11), QStringLiteral("12.3"));
    EXPECT_EQ(Cell(*probe1, 10, 12), QStringLiteral("LOGGER FAULT: Power Weak"));
    EXPECT_TRUE(std::isnan(probe1->Data->Measurements[10].Jac));
    EXPECT_TRUE(std::isnan(probe2->Data->Measurements[10].Thickness));

    // 20:00, probe 2's Iac written "OL" in the file, which reads as no value; 06-03 06:00, a fault
    // without weak supply keeps its values.
    EXPECT_EQ(Cell(*probe2, 20, 2), QStringLiteral("---"));
    EXPECT_EQ(Cell(*probe1, 20, 2), QStringLiteral("1.40"));
    EXPECT_EQ(Cell(*probe1, 30, 12), QStringLiteral("LOGGER FAULT: EI2C"));
    EXPECT_EQ(Cell(*probe1, 30, 1), QStringLiteral("0.16"));
}

TEST_F(DataWindow, ResistanceAtTheLoggersLimitAndValuesOutOfRangeShowNoValue)
{
    auto data = DataSet(0);
    const std::time_t t = UtcTime(2009, 3, 5, 0, 0);
    data->Append(Reading(0.1, 0.4999, 0.5), Info(t));     // limit 0.5 Ohm: Rc at the limit
    data->Append(Reading(1000, 0.6, 0.25), Info(t + 60));  // Uac overload, Rr above the limit
    data->Append(Reading(-0.1, -0.1, 0.25), Info(-1));     // negative values, no time
    TMDIChild* window = Show(std::move(data));

    EXPECT_EQ(Cell(*window, 0, 8), QStringLiteral("499.90"));
    EXPECT_EQ(Cell(*window, 0, 9), QStringLiteral("---"));
    EXPECT_EQ(Cell(*window, 1, 1), QStringLiteral("OL"));
    EXPECT_EQ(Cell(*window, 1, 8), QStringLiteral("---"));
    EXPECT_EQ(Cell(*window, 1, 9), QStringLiteral("250.00"));
    EXPECT_EQ(Cell(*window, 2, 0), QStringLiteral("---"));
    EXPECT_EQ(Cell(*window, 2, 1), QStringLiteral("---"));
    EXPECT_EQ(Cell(*window, 2, 8), QStringLiteral("---"));
}

TEST_F(DataWindow, TimeAndStatusColumnsFollowTheirWidestTexts)
{
    struct sCase {
        const char* Name;
        std::size_t Readings;
        unsigned LastStatus;
    };
    // The last case is larger than one step of the width scan, and its widest status comes last.
    const sCase cases[] = {
        {"no readings", 0, 0},
        {"narrow status", 3, 0},
        {"every fault", 3, 0xFF},
        {"several steps", 2 * coColumnWidthScan::kStepReadings + 5, 0xFF},
    };
    for (const sCase& test : cases) {
        SCOPED_TRACE(test.Name);
        TMDIChild* window = Show(DataSet(test.Readings, test.LastStatus));
        TMeasurementGrid* grid = window->Grid();
        coColumnWidthScan* scan = window->ColumnWidthScan();
        ASSERT_TRUE(scan);
        for (int round = 0; round < 1000 && !scan->Finished(); ++round)
            QApplication::processEvents();
        ASSERT_TRUE(scan->Finished());

        int widestTime = 0;
        int widestStatus = 100;
        for (const rsMeasurementInfo& info : window->Data->MeasurementInfos) {
            widestTime = std::max(widestTime, grid->TextWidth(FromCp1252(FormatMeasurementTime(info, tkDisplay))));
            widestStatus = std::max(widestStatus, grid->TextWidth(FromCp1252(FormatLoggerStatus(info, tkDisplay))));
        }
        EXPECT_EQ(grid->ColWidth(0), widestTime + 10);
        EXPECT_EQ(grid->ColWidth(12), widestStatus + 10);
        for (int column = 1; column <= 11; ++column)
            EXPECT_GE(grid->ColWidth(column), 44) << column;
        if (test.Readings == 0) {
            EXPECT_EQ(grid->ColWidth(0), 10);
            EXPECT_EQ(grid->ColWidth(12), 110);
        }
        if (test.LastStatus != 0) {
            EXPECT_GT(grid->ColWidth(12), 110);
        }
        window->Unsaved = false;
        window->close();
    }
}

// Whatever font stands in for the form's, every value, every title line and every unit fits its
// cell: wide values widen their columns (never below the form's widths), and the rows are high
// enough for one line (two in the title row).
TEST_F(DataWindow, NoValueTitleOrUnitIsClipped)
{
    auto data = DataSet(0);
    const std::time_t t = UtcTime(2009, 3, 5, 0, 0);
    rsProbeMeasurement wide = Reading(99.999, 0.4999, 0.4999);
    wide.Jac = 1999.99;
    wide.Rs = -0.00001;
    wide.Idc = -99.999;
    wide.Edc = -9.999;
    wide.Jdc = -199.99;
    wide.Thickness = 4999.99;
    data->Append(Reading(0.1, 0.21, 0.24), Info(t));
    data->Append(wide, Info(t + 600, 0xFF));
    rsProbeMeasurement hundred = Reading(0.1, 0.1, 0.1);
    hundred.Idc = 100.0;
    data->Append(hundred, Info(t + 1200));
    TMDIChild* window = Show(std::move(data));
    window->ColumnWidthScan()->Finish();
    const TMeasurementGrid* grid = window->Grid();
    const auto* titles = grid->model();

    // The cell outline takes one pixel on either side.
    auto fits = [&](const QString& text, int column) { return grid->TextWidth(text) <= grid->ColWidth(column) - 2; };
    const int lineHeight = QFontMetrics(grid->font()).height();
    EXPECT_GE(grid->RowHeight(0), 2 * lineHeight);
    EXPECT_GE(grid->RowHeight(1), lineHeight);
    for (int column = 0; column < TMeasurementModel::kColumns; ++column) {
        const QString title = titles->headerData(column, Qt::Horizontal).toString();
        for (const QString& line : title.split(QLatin1Char('^')))
            EXPECT_TRUE(fits(line, column)) << column << ": " << line.toStdString() << " in " << grid->ColWidth(column);
        for (int reading = 0; reading < 3; ++reading) {
            const QString text = Cell(*window, reading, column);
            EXPECT_TRUE(fits(text, column)) << column << ": " << text.toStdString() << " in " << grid->ColWidth(column);
        }
    }
    EXPECT_EQ(Cell(*window, 2, 5), QStringLiteral("100.000"));
    EXPECT_TRUE(titles->headerData(4, Qt::Horizontal).toString().endsWith(QStringLiteral("m\u00b2")));
}

// A long firmware text and a long probe type in the details: each text lies whole inside its frame
// (neither side cut), no two details overlap, "Initial Thickness" stays on the row of its value, and
// the window is as wide as its details.
TEST_F(DataWindow, EveryDetailIsShownWholeOnItsRow)
{
    auto data = DataSet(1);
    data->Logger.Firmware = "TELLUR_SW VER 2 15 2023-11-02 REV B";
    data->Probe.ProbeType = "ER 40 mil cylindrical";
    TMDIChild* window = Show(std::move(data));
    window->findChild<QPushButton*>(QStringLiteral("btnShowSetup"))->click();
    QCoreApplication::processEvents();

    const QList<TGDELabel*> labels =
        window->findChild<QFrame*>(QStringLiteral("panSetup"))->findChildren<TGDELabel*>();
    for (const TGDELabel* label : labels) {
        const std::string name = label->objectName().toStdString();
        const QFont font = label->Label() ? label->Label()->Label()->Font() : label->font();
        // Inside a frame of two pixels on either side.
        EXPECT_LE(QFontMetrics(font).horizontalAdvance(label->Text()), label->width() - 4) << name;
        const QRect place(label->mapTo(window, QPoint(0, 0)), label->size());
        EXPECT_LE(place.right(), window->width()) << name;
        for (const TGDELabel* other : labels) {
            if (other != label && other->parentWidget() == label->parentWidget()) {
                EXPECT_FALSE(label->geometry().intersects(other->geometry()))
                    << name << " over " << other->objectName().toStdString();
            }
        }
    }
    // "Initial Thickness" on the row of its value.
    const auto* value = window->findChild<TGDELabel*>(QStringLiteral("lblProbeThickness"));
    for (const char* caption : {"lblProbeInitialCaption", "lblProbeThicknessCaption"}) {
        const auto* label = window->findChild<TGDELabel*>(QString::fromLatin1(caption));
        EXPECT_EQ(label->y(), value->y()) << caption;
        EXPECT_EQ(label->height(), value->height()) << caption;
    }
}

TEST_F(DataWindow, WindowWithoutDataSetShowsOnlyTheTitles)
{
    TMDIChild* window = Show(nullptr);
    EXPECT_EQ(window->Grid()->model()->rowCount(), 0);
    EXPECT_EQ(window->Grid()->RowHeight(0), 40);
    EXPECT_EQ(window->ColumnWidthScan(), nullptr);
    EXPECT_FALSE(window->SaveToFile(ScratchFile(QStringLiteral("none.acd"))));
}

// The grid as painted: the selected row money green inside a green frame, the other rows white, every
// cell outlined in grey, the titles on sky blue.
class GridLook : public DataWindow {
protected:
    QImage Picture() const { return grid_->viewport()->grab().toImage(); }
    QColor At(const QImage& image, int x, int y) const { return image.pixelColor(x, y); }

    void Click(int row)
    {
        const QPoint at = grid_->CellRect(row, 5).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, QPointF(at), QPointF(grid_->viewport()->mapToGlobal(at)), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(grid_->viewport(), &event);
        }
    }

    void SetUp() override
    {
        window_ = Show(DataSet(3));
        window_->resize(900, 400);
        grid_ = window_->Grid();
        window_->ColumnWidthScan()->Finish();
    }

    // Checks the look of grid row row: band colour inside its cells, the frame when selected.
    void ExpectRow(const QImage& image, int row, bool selected)
    {
        SCOPED_TRACE(row);
        const QColor band = selected ? kMoneyGreen : kWhite;
        const QRect first = grid_->CellRect(row, 0);
        const QRect last = grid_->CellRect(row, 12);
        const QRect middle = grid_->CellRect(row, 5);
        const int y = middle.top() + middle.height() / 2;
        // Inside a cell, left of its centred text.
        EXPECT_EQ(At(image, middle.left() + 1, y), band);
        // The grey outline on the grid line after the cell and below it.
        EXPECT_EQ(At(image, middle.right() + 1, y), kGrey);
        EXPECT_EQ(At(image, middle.left() + 3, middle.bottom() + 1), kGrey);
        // Top and bottom pixel rows inside the cells: the frame of the selected row, else the band.
        const QColor edge = selected ? kGreen : kWhite;
        EXPECT_EQ(At(image, middle.left() + 3, middle.top()), edge);
        EXPECT_EQ(At(image, middle.left() + 3, middle.bottom()), edge);
        EXPECT_EQ(At(image, first.left(), y), edge);
        EXPECT_EQ(At(image, last.right(), y), edge);
        // Beyond the last column the band runs on to the grid's edge.
        EXPECT_EQ(At(image, last.right() + 5, y), band);
    }

    TMDIChild* window_ = nullptr;
    TMeasurementGrid* grid_ = nullptr;
};

TEST_F(GridLook, FirstRowIsSelectedAtStart)
{
    const QImage image = Picture();
    EXPECT_EQ(grid_->Row(), 1);
    ExpectRow(image, 1, true);
    ExpectRow(image, 2, false);
    ExpectRow(image, 3, false);
}

TEST_F(GridLook, ClickingARowSelectsItAndTheOldRowTurnsWhite)
{
    Click(3);
    EXPECT_EQ(grid_->Row(), 3);
    const QImage image = Picture();
    ExpectRow(image, 1, false);
    ExpectRow(image, 2, false);
    ExpectRow(image, 3, true);
}

TEST_F(GridLook, TitlesAreOnSkyBlue)
{
    QHeaderView* header = grid_->horizontalHeader();
    EXPECT_EQ(header->height(), 41);
    const QImage image = header->grab().toImage();
    const int x = header->sectionViewportPosition(1);
    // A box without border fills from one pixel in at the top to two pixels in at the bottom.
    EXPECT_EQ(image.pixelColor(x + 3, 1), kSkyBlue);
    EXPECT_EQ(image.pixelColor(x + 3, 37), kSkyBlue);
    EXPECT_EQ(image.pixelColor(x + 3, 40), QColor(0, 0, 0));  // the grid line below the titles
}

// The close question and what each answer does, with the owner saving through coDataWindows.
class CloseQuestion : public DataWindow {
protected:
    TMDIChild* OpenUnsaved()
    {
        window_ = OpenSample(1);
        title_ = window_->windowTitle();
        return window_;
    }
    bool Closed()
    {
        DeleteClosedWindows();
        return window_.isNull();
    }
    QString Question() const { return TextWithFileName(10135, title_); }

    QPointer<TMDIChild> window_;
    QString title_;
};

TEST_F(CloseQuestion, YesWithASuccessfulSaveClosesTheWindow)
{
    OpenUnsaved();
    const QString path = ScratchFile(QStringLiteral("saved.acd"));
    host_.Answers = {path};
    PopupRecorder popups({mrYes});

    EXPECT_TRUE(window_->close());
    EXPECT_TRUE(Closed());
    ASSERT_EQ(popups.Requests().size(), 1u);
    EXPECT_EQ(popups.Requests()[0].Text, Question());
    EXPECT_EQ(popups.Requests()[0].Buttons, (std::vector<int>{mrYes, mrNo, mrCancel}));
    EXPECT_EQ(host_.Proposals, std::vector<QString>{title_});
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_F(CloseQuestion, YesWithACancelledOrFailedSaveKeepsTheWindowOpenAndUnsaved)
{
    OpenUnsaved();
    host_.Answers = {QString(), UnwritableFolder() + QStringLiteral("/saved.acd")};
    PopupRecorder popups({mrYes, mrYes});

    EXPECT_FALSE(window_->close());
    EXPECT_FALSE(Closed());
    EXPECT_TRUE(window_->Unsaved);
    EXPECT_EQ(popups.Requests().size(), 1u);

    EXPECT_FALSE(window_->close());
    EXPECT_FALSE(Closed());
    EXPECT_TRUE(window_->Unsaved);
    EXPECT_EQ(window_->windowTitle(), title_);
    ASSERT_EQ(popups.Requests().size(), 3u);
    EXPECT_EQ(popups.Requests()[2].Text, LoadStr(10010));
}

TEST_F(CloseQuestion, NoClosesWithoutSaving)
{
    OpenUnsaved();
    PopupRecorder popups({mrNo});
    EXPECT_TRUE(window_->close());
    EXPECT_TRUE(Closed());
    EXPECT_TRUE(host_.Proposals.empty());
    EXPECT_EQ(popups.Requests().size(), 1u);
}

TEST_F(CloseQuestion, CancelAndTheCloseBoxKeepTheWindowOpen)
{
    OpenUnsaved();
    PopupRecorder popups({mrCancel});
    EXPECT_FALSE(window_->close());  // Cancel
    EXPECT_FALSE(window_->close());  // beyond the script: the box's close box
    EXPECT_FALSE(Closed());
    EXPECT_TRUE(window_->Unsaved);
    EXPECT_TRUE(host_.Proposals.empty());
    EXPECT_EQ(popups.Requests().size(), 2u);
}

TEST_F(CloseQuestion, WithoutTheQuestionAnUnsavedWindowStillOffersToSaveAndCloses)
{
    OpenUnsaved();
    window_->AskOnClose = false;
    PopupRecorder popups;
    EXPECT_TRUE(window_->close());  // the save dialog is cancelled
    EXPECT_TRUE(Closed());
    EXPECT_TRUE(popups.Requests().empty());
    EXPECT_EQ(host_.Proposals, std::vector<QString>{title_});
}

TEST_F(CloseQuestion, ClosingCallbackSeesTheAnswer)
{
    std::vector<bool> unsavedAtCallback;
    auto* window = new TMDIChild(nullptr, [&](TMDIChild* child) { unsavedAtCallback.push_back(child->Unsaved); },
                                 DataSet(1));
    QPointer<TMDIChild> guard(window);
    window->Unsaved = true;
    window->show();
    PopupRecorder popups({mrYes, mrNo});

    EXPECT_FALSE(window->close());  // Yes, but the owner saved nothing
    EXPECT_TRUE(window->close());   // No
    DeleteClosedWindows();
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(unsavedAtCallback, (std::vector<bool>{true, false}));
    delete guard.data();
}

} // namespace
