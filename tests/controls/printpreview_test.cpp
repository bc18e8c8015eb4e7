// The print preview frame and dialog: button states, paging, caption, zoom layout, one or two pages,
// painting of the recorded pages.
#include "ReportTesting.h"
#include "showing.h"

#include "controls/HTMLViewer.h"
#include "controls/MetaFilePrinter.h"
#include "controls/ModalResult.h"
#include "controls/Preview.h"
#include "controls/PrintPreview.h"
#include "platform/Strings.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTimer>

namespace {

// 100 printer pixels an inch, 8.5 x 11 inch paper, printable area 0.25 inch in from each edge.
sPaperMetrics Letter100()
{
    // The printable size is the paper less both offsets: 850 - 2 * 25 = 800 and 1100 - 2 * 25 =
    // 1050.
    sPaperMetrics paper;
    paper.PixelsPerInchX = paper.PixelsPerInchY = 100;
    paper.PaperWidth = 850;
    paper.PaperHeight = 1100;
    paper.OffsetX = paper.OffsetY = 25;
    paper.PrintableWidth = 800;
    paper.PrintableHeight = 1050;
    return paper;
}

// count pages, each a black block over its whole printable area.
std::unique_ptr<TMetaFilePrinter> BlackPages(int count)
{
    // BeginDoc gives the paper before any page is added. Each page fills a rectangle the size of
    // the printable area, so a preview shows black inside a white paper border.
    auto pages = std::make_unique<TMetaFilePrinter>();
    pages->BeginDoc(Letter100());
    for (int i = 0; i < count; ++i) {
        QPicture picture;
        QPainter painter(&picture);
        painter.fillRect(QRect(0, 0, 800, 1050), Qt::black);
        painter.end();
        pages->AddPage(picture);
    }
    return pages;
}

// A frame of the given size, shown, at 100 screen pixels an inch.
struct sShownFrame {
    explicit sShownFrame(int width, int height)
    {
        // The 29 extra pixels go to the parts of the frame outside the view, so the view gets
        // about width x height.
        frame.resize(width, height + 29);
        frame.ScreenPixelsPerInch = 100;
        EXPECT_TRUE(ShowExposed(frame));
    }
    // SetPrinter hands over the recorded pages, and SetPage(0) shows the first of them.
    void Show(TMetaFilePrinter* pages)
    {
        frame.SetPrinter(pages);
        frame.SetPage(0);
    }
    void Zoom(int item)
    {
        frame.cboxZoom->setCurrentIndex(item);
        // cboxZoomSelect is called directly so that the chosen item is applied at once.
        frame.cboxZoomSelect();
    }
    // Resizes the frame so that the view gets the given size.
    void ResizeView(int width, int height)
    {
        frame.resize(width, height + 29);
        // The new size reaches the view only through events, so events are processed until it
        // does, for at most 100 rounds.
        for (int round = 0; round < 100 && frame.sboxView->size() != QSize(width, height); ++round)
            QApplication::processEvents();
        EXPECT_EQ(frame.sboxView->size(), QSize(width, height));
    }
    QSize PageSize() const { return frame.panPage1->size(); }
    // The frame sets the scroll-bar policies itself, so AlwaysOn is read as "this bar is needed".
    bool Horizontal() const { return frame.sboxView->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn; }
    bool Vertical() const { return frame.sboxView->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn; }

    TfrmPrintPreview frame;
};

TEST(PrintPreviewFrame, ButtonsFollowThePageCount)
{
    // Next and the one/two pages button must be enabled only from 2 pages on. Prev is off on the
    // first page, and page 2 starts hidden.
    for (int count : {0, 1, 2, 3}) {
        sShownFrame shown(400, 500);
        auto pages = BlackPages(count);
        shown.Show(pages.get());
        EXPECT_EQ(shown.frame.GetPageCount(), count);
        EXPECT_EQ(shown.frame.btnNext->isEnabled(), count >= 2) << count;
        EXPECT_FALSE(shown.frame.btnPrev->isEnabled()) << count;
        EXPECT_EQ(shown.frame.btnOneTwoPages->isEnabled(), count >= 2) << count;
        EXPECT_FALSE(shown.frame.panPage2->isVisible()) << count;
    }
}

TEST(PrintPreviewFrame, PagingStopsAtBothEndsAndReportsEachChange)
{
    sShownFrame shown(400, 500);
    auto pages = BlackPages(3);
    std::vector<int> changes;
    // OnPageChanged fires on every SetPage, including the first one from Show and steps past
    // either end that leave CurrentPage as it was.
    shown.frame.OnPageChanged = [&](TfrmPrintPreview* sender) { changes.push_back(sender->CurrentPage); };
    shown.Show(pages.get());

    shown.frame.btnNext->click();
    EXPECT_TRUE(shown.frame.btnPrev->isEnabled());
    EXPECT_TRUE(shown.frame.btnNext->isEnabled());
    shown.frame.btnNext->click();
    EXPECT_FALSE(shown.frame.btnNext->isEnabled());
    shown.frame.btnNextClick();  // beyond the last page: stays there
    shown.frame.btnPrev->click();
    shown.frame.btnPrev->click();
    EXPECT_FALSE(shown.frame.btnPrev->isEnabled());
    shown.frame.btnPrevClick();  // before the first page: stays there
    // Trace: Show 0, Next 1, Next 2, extra Next 2, Prev 1, Prev 0, extra Prev 0.
    EXPECT_EQ(changes, (std::vector<int>{0, 1, 2, 2, 1, 0, 0}));
}

struct sZoomCase {
    const char* Name;
    QSize View;        // the scroll box's size
    int Item;          // zoom item
    QSize Page;        // page size on screen
    bool Horizontal;   // scroll bars
    bool Vertical;
};

TEST(PrintPreviewFrame, ZoomLaysThePageOutWithScrollBarsAsNeeded)
{
    // The zoom items are: 0 whole page, 1 width, 2 height, 3 25%, 6 100%, 7 125% and 11 400%. At
    // 100 screen pixels an inch, 100% is the paper's 850 x 1100, and fit modes leave 10 pixels
    // each side. Whole page in 400 x 900: width 400 - 20 = 380, height 380 * 1100 / 850 = 491.
    // Width in 400 x 300: 491 is taller than 300, so a vertical bar appears. 25%: 850 / 4 = 212,
    // 1100 / 4 = 275.
    const sZoomCase cases[] = {
        // whole page: the smaller of the two fits, never a scroll bar
        {"page, tall view", {400, 900}, 0, {380, 491}, false, false},
        {"page, wide view", {900, 500}, 0, {370, 480}, false, false},
        // page width: only a vertical bar, and only when the page is taller than the view
        {"width, narrow", {300, 900}, 1, {280, 362}, false, false},
        {"width, short", {400, 300}, 1, {380, 491}, false, true},
        // page height: only a horizontal bar
        {"height, narrow", {300, 500}, 2, {370, 480}, true, false},
        {"height, wide", {900, 500}, 2, {370, 480}, false, false},
        // fixed factors: both bars as needed
        {"100%", {400, 500}, 6, {850, 1100}, true, true},
        {"400%", {400, 500}, 11, {3400, 4400}, true, true},
        {"25%", {400, 500}, 3, {212, 275}, false, false},
    };
    for (const sZoomCase& c : cases) {
        sShownFrame shown(c.View.width(), c.View.height());
        auto pages = BlackPages(1);
        shown.Show(pages.get());
        shown.Zoom(c.Item);
        EXPECT_EQ(shown.PageSize(), c.Page) << c.Name;
        EXPECT_EQ(shown.Horizontal(), c.Horizontal) << c.Name;
        EXPECT_EQ(shown.Vertical(), c.Vertical) << c.Name;
    }
}

TEST(PrintPreviewFrame, LargePagesKeepTheWorkSpaceAtTheirLeftAndTop)
{
    sShownFrame shown(400, 500);
    auto pages = BlackPages(1);
    shown.Show(pages.get());
    shown.Zoom(11);  // 400%
    // At 400% the page sits 10 pixels in, and its container is the page plus 10 pixels on every
    // side: 3400 + 20 by 4400 + 20.
    EXPECT_EQ(shown.frame.panPage1->pos(), QPoint(10, 10));
    EXPECT_EQ(shown.frame.panPageContainer->size(), QSize(3420, 4420));
}

// The width mode must grow the page when the view widens, while a fixed 125% keeps its size when
// the view shrinks.
TEST(PrintPreviewFrame, ResizingRecomputesFitModesButNotFixedFactors)
{
    sShownFrame shown(400, 500);
    auto pages = BlackPages(1);
    shown.Show(pages.get());
    shown.Zoom(1);  // width
    const QSize before = shown.PageSize();
    shown.ResizeView(600, 500);
    EXPECT_GT(shown.PageSize().width(), before.width());

    shown.Zoom(7);  // 125%
    const QSize fixed = shown.PageSize();
    shown.ResizeView(300, 300);
    EXPECT_EQ(shown.PageSize(), fixed);
}

TEST(PrintPreviewFrame, OneOrTwoPagesFollowsTheButtonCaption)
{
    sShownFrame shown(800, 500);
    auto pages = BlackPages(3);
    shown.Show(pages.get());
    shown.Zoom(7);  // 125%

    // After this click the caption is string 10170 and the second page shows 20 pixels right of
    // the first. ZoomMode reads 0 while the combo box still shows 125%.
    shown.frame.btnOneTwoPages->click();
    EXPECT_EQ(shown.frame.btnOneTwoPages->text(), LoadStr(10170));
    EXPECT_TRUE(shown.frame.TwoPages);
    EXPECT_TRUE(shown.frame.panPage2->isVisible());
    EXPECT_EQ(shown.frame.ZoomMode, 0);
    EXPECT_EQ(shown.frame.cboxZoom->currentText(), QStringLiteral("125%"));
    EXPECT_EQ(shown.frame.panPage2->x(), shown.frame.panPage1->x() + shown.frame.panPage1->width() + 20);

    shown.frame.btnOneTwoPages->click();
    EXPECT_EQ(shown.frame.btnOneTwoPages->text(), LoadStr(10090));
    EXPECT_FALSE(shown.frame.TwoPages);
    EXPECT_FALSE(shown.frame.panPage2->isVisible());

    // A one-page report can't be shown as two pages; a new report of one page leaves the caption.
    shown.frame.btnOneTwoPages->click();
    auto single = BlackPages(1);
    shown.Show(single.get());
    EXPECT_FALSE(shown.frame.TwoPages);
    EXPECT_EQ(shown.frame.btnOneTwoPages->text(), LoadStr(10170));
    shown.frame.btnOneTwoPagesClick();
    shown.frame.btnOneTwoPagesClick();
    EXPECT_FALSE(shown.frame.TwoPages);
    EXPECT_EQ(shown.frame.btnOneTwoPages->text(), LoadStr(10090));
}

TEST(PrintPreviewFrame, PaintsThePagesAndLeavesMissingOnesWhite)
{
    sShownFrame shown(800, 500);
    auto pages = BlackPages(3);
    shown.Show(pages.get());
    shown.frame.btnOneTwoPages->click();
    // In two-page mode the last page has no page after it, so the second box must stay white.
    shown.frame.SetPage(2);  // the last page: nothing beside it
    QApplication::processEvents();

    const QImage first = shown.frame.pbPage1->grab().toImage();
    const QImage second = shown.frame.pbPage2->grab().toImage();
    // The black printable area, a white paper border around it.
    EXPECT_GT(InkShare(first), 0.8);
    EXPECT_LT(InkShare(first), 0.99);
    EXPECT_EQ(first.pixel(1, 1), qRgb(255, 255, 255));
    EXPECT_EQ(first.pixel(first.width() / 2, first.height() / 2), qRgb(0, 0, 0));
    EXPECT_EQ(InkShare(second), 0.0);
}

class PrintPreviewDialog : public testing::Test {
protected:
    PrintPreviewDialog()
    {
        // The dialog lays reports out for the test PDF printer, with title string 10073.
        dialog.SetLayoutPrinter(&pdf.Printer());
        dialog.Title = LoadStr(10073);
    }
    // Shows the dialog modally, runs act once it is up and returns the dialog's result.
    int Run(const std::function<void()>& act)
    {
        // With the dialog as context object, act runs inside exec's modal loop once the dialog is
        // up.
        QTimer::singleShot(0, &dialog, act);
        return dialog.exec();
    }
    QString Caption(int page, int count) const
    {
        return QStringLiteral("Print Preview... [ Ostra Configuration ] Page %1 of %2").arg(page).arg(count);
    }

    TestPdfPrinter pdf;
    THTMLViewer viewer;
    TdlgPrintPreview dialog;
};

TEST_F(PrintPreviewDialog, ShowsEachReportFromItsFirstPageWithTitleAndPageInTheCaption)
{
    // Before any showing, the dialog starts in the width zoom mode, which is mode 1.
    EXPECT_EQ(dialog.preview->cboxZoom->currentText(), QStringLiteral("Width"));
    EXPECT_EQ(dialog.preview->ZoomMode, 1);
    viewer.LoadFromString(NumberedReport(200));
    dialog.Viewer = &viewer;
    int count = 0;
    EXPECT_EQ(Run([&] {
                  count = dialog.preview->GetPageCount();
                  EXPECT_EQ(dialog.windowTitle(), Caption(1, count));
                  dialog.preview->btnNext->click();
                  EXPECT_EQ(dialog.windowTitle(), Caption(2, count));
                  dialog.preview->btnClose->click();
              }),
              mrCancel);
    EXPECT_GE(count, 4);

    // The next showing renders the new report and starts again at page 1.
    viewer.LoadFromString(QStringLiteral("<p>short</p>"));
    // The second showing must render the new content, 1 page, and start at page index 0, even
    // though the last report was left at page 2. Print ends the dialog with mrOk.
    EXPECT_EQ(Run([&] {
                  EXPECT_EQ(dialog.windowTitle(), Caption(1, 1));
                  EXPECT_EQ(dialog.preview->CurrentPage, 0);
                  dialog.preview->btnPrint->click();
              }),
              mrOk);
}

TEST_F(PrintPreviewDialog, CloseBoxEndsWithoutPrintingAndAMissingReportHasNoPage)
{
    // No Viewer is set, so no page is recorded and the caption reads "Page 1 of 0".
    EXPECT_EQ(Run([&] {
                  EXPECT_EQ(dialog.windowTitle(), Caption(1, 0));
                  dialog.reject();
              }),
              mrCancel);
}

TEST_F(PrintPreviewDialog, EscapeClosesWithoutPrintingWhereverTheFocusIs)
{
    viewer.LoadFromString(NumberedReport(200));
    dialog.Viewer = &viewer;
    // Escape is sent to each of several focus holders; the empty name leaves the focus where the
    // dialog put it.
    for (const char* focus : {"", "cboxZoom", "sboxView", "btnNext"}) {
        SCOPED_TRACE(focus);
        EXPECT_EQ(Run([&] {
                      if (*focus)
                          dialog.preview->findChild<QWidget*>(focus)->setFocus();
                      QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &dialog;
                      QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                      QApplication::sendEvent(target, &escape);
                      // done(0) only ends the loop if Escape did not, so the test cannot hang.
                      if (dialog.isVisible())
                          dialog.done(0);
                  }),
                  mrCancel);
    }
}

} // namespace
