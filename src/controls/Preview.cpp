/*
 * Shows the recorded pages of a TMetaFilePrinter in a scroll box, one page or two side by side,
 * each in a white panel whose paint box draws the page's picture scaled to the panel. SetPrinter
 * must come first: until it sets LayoutReady, ViewResize and ViewPaint do nothing. The navigation
 * buttons move CurrentPage through SetPage, which repaints. The zoom box and the one/two-page
 * button change ZoomMode, ZoomFactor and TwoPages and lay out again through ViewResize. An event
 * filter also runs ViewResize whenever the scroll box's viewport is resized.
 */
#include "controls/Preview.h"

#include "controls/MetaFilePrinter.h"
#include "platform/Strings.h"
#include "ui_Preview.h"

#include <QEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <array>

namespace {

// The fixed factors of the zoom items "25%" to "400%".
constexpr std::array<double, 9> kZoomFactors{0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};

void FillPanel(QWidget* panel, const QColor& colour)
{
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, colour);
    panel->setPalette(palette);
}

// Keeps a paint box inside its panel's one-pixel border.
void FitIntoPanel(TPaintBox* box, const QFrame* panel)
{
    box->setGeometry(panel->contentsRect());
}

} // namespace

void TPaintBox::paintEvent(QPaintEvent*)
{
    if (OnPaint)
        OnPaint(this);
}

TfrmPrintPreview::TfrmPrintPreview(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::TfrmPrintPreview>())
{
    ui_->setupUi(this);
    frPrintPreview = ui_->frPrintPreview;
    btnPrint = ui_->btnPrint;
    btnNext = ui_->btnNext;
    btnPrev = ui_->btnPrev;
    cboxZoom = ui_->cboxZoom;
    btnOneTwoPages = ui_->btnOneTwoPages;
    btnClose = ui_->btnClose;
    panPageContainer = ui_->panPageContainer;
    panPage1 = ui_->panPage1;
    panPage2 = ui_->panPage2;
    sboxView = ui_->sboxView;
    pbPage1 = new TPaintBox(panPage1);
    pbPage2 = new TPaintBox(panPage2);

    FillPanel(panPageContainer, palette().color(QPalette::Dark));
    FillPanel(panPage1, Qt::white);
    FillPanel(panPage2, Qt::white);
    for (TPaintBox* box : {pbPage1, pbPage2})
        box->OnPaint = [this](TPaintBox* sender) { ViewPaint(sender); };
    // The panels are watched so that their paint boxes follow each resize.
    panPage1->installEventFilter(this);
    panPage2->installEventFilter(this);
    // The view's own size is known to its viewport only after the scroll box has laid it out.
    sboxView->viewport()->installEventFilter(this);
    // The second panel stays hidden until ViewResize shows it for two-page mode.
    panPage2->hide();

    connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
    connect(btnPrev, &QPushButton::clicked, this, [this] { btnPrevClick(); });
    connect(cboxZoom, &QComboBox::activated, this, [this] { cboxZoomSelect(); });
    connect(btnOneTwoPages, &QPushButton::clicked, this, [this] { btnOneTwoPagesClick(); });
}

TfrmPrintPreview::~TfrmPrintPreview() = default;

bool TfrmPrintPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == panPage1)
            FitIntoPanel(pbPage1, panPage1);
        else if (watched == panPage2)
            FitIntoPanel(pbPage2, panPage2);
        else if (watched == sboxView->viewport())
            ViewResize();
    }
    // The events are passed on, so the watched widgets still handle them.
    return QWidget::eventFilter(watched, event);
}

void TfrmPrintPreview::SetPrinter(TMetaFilePrinter* printer)
{
    Printer = printer;
    btnPrev->setEnabled(false);
    // With fewer than two pages, Next and the two-page button are disabled and two-page mode is
    // switched off.
    const bool several = GetPageCount() >= 2;
    btnNext->setEnabled(several);
    btnOneTwoPages->setEnabled(several);
    if (!several)
        TwoPages = false;
    LayoutReady = true;
    ViewResize();
}

void TfrmPrintPreview::SetPage(int page)
{
    CurrentPage = page;
    // The page is not range-checked here; callers clamp it first.
    btnNext->setEnabled(page < GetPageCount() - 1);
    btnPrev->setEnabled(page >= 1);
    pbPage1->update();
    pbPage2->update();
    if (OnPageChanged)
        OnPageChanged(this);
}

int TfrmPrintPreview::GetPageCount() const
{
    return Printer ? Printer->PageCount() : 0;
}

void TfrmPrintPreview::btnPrintClick()
{
    // The dialog that holds the frame closes through the button itself.
}

void TfrmPrintPreview::btnNextClick()
{
    // Stops at the last page, and at 0 when there are no pages.
    SetPage(std::min(CurrentPage + 1, std::max(GetPageCount() - 1, 0)));
}

void TfrmPrintPreview::btnPrevClick()
{
    SetPage(std::max(CurrentPage - 1, 0));
}

void TfrmPrintPreview::cboxZoomSelect()
{
    const int item = cboxZoom->currentIndex();
    // Items 3 to 11 are the fixed factors (item 3 is 0.25), items 1 and 2 choose modes 1 and 2,
    // and any other index, including -1, falls back to mode 0.
    if (item >= 3 && item < 3 + static_cast<int>(kZoomFactors.size())) {
        ZoomMode = 3;
        ZoomFactor = kZoomFactors[static_cast<std::size_t>(item - 3)];
    } else if (item == 1 || item == 2) {
        ZoomMode = item;
    } else {
        ZoomMode = 0;
    }
    ViewResize();
}

void TfrmPrintPreview::btnOneTwoPagesClick()
{
    // The button's caption holds the state; two-page mode starts only with more than one page and
    // forces whole-page zoom.
    if (btnOneTwoPages->text() == LoadStr(10170)) {
        btnOneTwoPages->setText(LoadStr(10090));
        TwoPages = false;
    } else if (GetPageCount() > 1) {
        btnOneTwoPages->setText(LoadStr(10170));
        TwoPages = true;
        ZoomMode = 0;
    }
    ViewResize();
}

void TfrmPrintPreview::ViewPaint(TPaintBox* box)
{
    if (!LayoutReady || !Printer)
        return;
    const int count = GetPageCount();
    int page = -1;
    // A box with no page of its own, such as the second box on the last page, shows only its white
    // panel.
    if (box == pbPage1 && CurrentPage < count)
        page = CurrentPage;
    else if (box == pbPage2 && TwoPages && CurrentPage + 1 < count)
        page = CurrentPage + 1;

    const sPaperMetrics& paper = Printer->Paper();
    QPainter painter(box);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The window spans the whole paper, starting at minus the offset, because the pictures have
    // (0, 0) at the printable corner; the page therefore appears with its unprintable border at
    // the size of the box.
    painter.setWindow(-paper.OffsetX, -paper.OffsetY, std::max(paper.PaperWidth, 1), std::max(paper.PaperHeight, 1));
    painter.setViewport(0, 0, box->width(), box->height());
    if (page >= 0)
        painter.drawPicture(0, 0, Printer->MetaFile(page));
}

void TfrmPrintPreview::ViewResize()
{
    if (!LayoutReady || !Printer)
        return;
    const sPaperMetrics& paper = Printer->Paper();
    const double P = ScreenPixelsPerInch;
    const int M = PageMargin;
    const double rx = std::max(paper.PixelsPerInchX, 1);
    const double ry = std::max(paper.PixelsPerInchY, 1);
    const double pw = std::max(paper.PaperWidth, 1);
    const double ph = std::max(paper.PaperHeight, 1);

    const double W = sboxView->viewport()->width() - M;
    const double H = sboxView->viewport()->height() - M;
    // The zoom at which the paper's width in inches fills the view. Example: a view 790 px wide at
    // 96 dpi and paper 5100 px wide at 600 dpi give (790/96)/(5100/600) ≈ 0.968.
    const double zw = (W / P) / (pw / rx);
    const double zh = (H / P) / (ph / ry);
    double z = ZoomFactor;
    // Mode 0 takes the smaller factor so the whole page fits, mode 1 fits the width, mode 2 fits
    // the height, and mode 3 keeps ZoomFactor. Example: with zh ≈ 0.559 from a view 590 px high
    // and paper 6600 px high, mode 0 gives about 455 × 590 pixels.
    if (ZoomMode == 0)
        z = zw < zh ? zw : zh;
    else if (ZoomMode == 1)
        z = zw;
    else if (ZoomMode == 2)
        z = zh;

    panPage2->setVisible(TwoPages);
    // Halving the zoom lets two pages share the space one page would take.
    if (TwoPages)
        z /= 2;
    const int pageWidth = std::max(static_cast<int>(pw * P * z / rx), 0);
    const int pageHeight = std::max(static_cast<int>(z * ph * P / ry), 0);
    panPage1->resize(pageWidth, pageHeight);
    panPage2->resize(pageWidth, pageHeight);
    // The total width of one or two pages, each with its margin, and the height of one page with
    // its margin.
    const int T = (pageWidth + M) * (TwoPages ? 2 : 1);
    const int U = pageHeight + M;

    // Showing or hiding a scroll bar resizes the view; that resize must not lay out again.
    LayoutReady = false;
    const bool horizontal = (ZoomMode == 2 || ZoomMode == 3) && W < T;
    const bool vertical = (ZoomMode == 1 || ZoomMode == 3) && H < U;
    sboxView->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    sboxView->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    LayoutReady = true;

    // The viewport is measured again after the scroll bars changed. The container is at least as
    // large as the view, so that the pages can be centred in it.
    const int containerWidth = std::max(T, sboxView->viewport()->width() - 1);
    const int containerHeight = std::max(U, sboxView->viewport()->height() - 1);
    panPageContainer->resize(containerWidth, containerHeight);
    const int left = containerWidth / 2 - (T - M) / 2;
    const int top = containerHeight / 2 - pageHeight / 2;
    panPage1->move(left, top);
    // The second page sits one margin to the right of the first.
    panPage2->move(left + panPage1->width() + M, top);
}
