/*
 * Lays an HTML report out as pages in fixed 1/96-inch units and paints them either into recorded
 * pictures for the preview or straight onto a printer. LoadFromString builds a fresh document with
 * the default fonts and copies the named pictures into it. LayOut turns the printer's numbers, the
 * margins and the print scale into a printed area, scale factors and a page size, and gives that
 * size to the document. DrawPage paints one page through such a layout. PrintPreview, PageCount
 * and Print each lay the document out again for the printer they are given, so changed margins or
 * scale take effect on the next call.
 */
#include "controls/HTMLViewer.h"

#include "controls/CurrentPrinter.h"
#include "controls/MetaFilePrinter.h"
#include "controls/Popupmsg.h"
#include "platform/Strings.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QTextBlock>
#include <QTextFragment>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// The document is laid out in units of 1/96 inch, whatever the printer's resolution.
constexpr double kLayoutDpi = 96.0;
constexpr double kCentimetresPerInch = 2.54;

// A paint device of exactly kLayoutDpi for the document's layout, so that the pages of a report
// don't depend on the screen the program runs on.
QImage& LayoutDevice()
{
    // The factor is 96 / 0.0254 = 3779.5, rounded to 3780 dots per metre; Qt reads it back as 96
    // dpi. One image serves every document.
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dotsPerMetre = static_cast<int>(std::lround(kLayoutDpi / 0.0254));
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        return image;
    }();
    return device;
}

// NaN, infinity, zero and negative values all give 1.0, so the scale divisions in LayOut never
// produce a zero or infinite page.
double EffectiveScale(double scale)
{
    return std::isfinite(scale) && scale > 0 ? scale : 1.0;
}

} // namespace

// The result of one layout pass: where the pages go on the printer, and how printer pixels and
// layout units relate.
struct THTMLViewer::sLayout {
    // Kept relative to the printable area because the painter's origin on a QPrinter is that
    // area's corner.
    QRectF Content;        // the printed area in printer pixels, relative to the printable area
    double ScaleX = 1.0;   // printer pixels per layout unit
    double ScaleY = 1.0;
    QSizeF Page;           // one page in layout units
    int PageCount = 0;
};

// Sets the layout device here as well, so an object that was never loaded still lays out at 96
// dpi.
THTMLViewer::THTMLViewer() : document_(std::make_unique<QTextDocument>())
{
    document_->documentLayout()->setPaintDevice(&LayoutDevice());
}

THTMLViewer::~THTMLViewer() = default;

void THTMLViewer::LoadFromString(const QString& html, const QString& reference)
{
    reference_ = reference;
    // A new document drops the pictures and formats of the previous load instead of piling up
    // resources.
    document_ = std::make_unique<QTextDocument>();
    document_->documentLayout()->setPaintDevice(&LayoutDevice());
    // Zero, so that the only margins are the PrintMargin values that LayOut applies.
    document_->setDocumentMargin(0);
    QFont font(DefFontName);
    font.setPointSizeF(DefFontSize);
    document_->setDefaultFont(font);
    document_->setDefaultStyleSheet(QStringLiteral("pre, code, tt { font-family: \"%1\"; }").arg(DefPreFontName));
    // The trailing slash makes relative names resolve inside ServerRoot rather than next to it.
    if (!ServerRoot.isEmpty())
        document_->setBaseUrl(QUrl::fromLocalFile(QDir(ServerRoot).absolutePath() + QLatin1Char('/')));
    document_->setHtml(html);
    // Runs after setHtml, because the image fragments exist only once the HTML has been parsed.
    LoadPictures();
}

QString THTMLViewer::DocumentText() const
{
    return document_->toPlainText();
}

// Puts every picture that the document names into its resources, read from the file the name
// gives (relative names below ServerRoot), so that each page holds the picture itself.
void THTMLViewer::LoadPictures()
{
    // A relative name is resolved against the current folder when ServerRoot is empty.
    const QDir root(ServerRoot.isEmpty() ? QDir::currentPath() : ServerRoot);
    for (QTextBlock block = document_->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QString name = format.toImageFormat().name();
            const QUrl url(name);
            QString path;
            // A file URL gives its local path and a name with no scheme is taken below root; any
            // other scheme leaves path empty and the picture is skipped.
            if (url.isLocalFile())
                path = url.toLocalFile();
            else if (url.scheme().isEmpty())
                path = root.filePath(name);
            QImage picture;
            // A picture that can't be loaded is left to the document's own lookup.
            if (path.isEmpty() || !picture.load(path))
                continue;
            // Stored under the name exactly as written, so the document finds it where the HTML
            // refers to it.
            document_->addResource(QTextDocument::ImageResource, QUrl(name), picture);
        }
    }
}

THTMLViewer::sLayout THTMLViewer::LayOut(const sPaperMetrics& paper)
{
    // At least 1, so a printer that reports 0 dpi doesn't cause a division by zero.
    const double rx = std::max(paper.PixelsPerInchX, 1);
    const double ry = std::max(paper.PixelsPerInchY, 1);
    const double printableWidth = paper.PrintableWidth;
    const double printableHeight = paper.PrintableHeight;
    // Centimetres become printer pixels as cm × dpi / 2.54, minus the printable area's offset,
    // because Content is relative to that area. Example: 2 cm at 600 dpi is 472.4 px, and with an
    // offset of 100 the left edge is 372.4. The clamp to 0 keeps the margin out of the unprintable
    // border.
    const double left = std::max(PrintMarginLeft * rx / kCentimetresPerInch - paper.OffsetX, 0.0);
    const double top = std::max(PrintMarginTop * ry / kCentimetresPerInch - paper.OffsetY, 0.0);
    // The right edge is the paper width less the margin, moved into printable-area coordinates and
    // limited to the printable width. Example: 5100 − 472.4 − 100 = 4527.6.
    const double right = std::min(paper.PaperWidth - PrintMarginRight * rx / kCentimetresPerInch - paper.OffsetX,
                                  printableWidth);
    const double bottom = std::min(paper.PaperHeight - PrintMarginBottom * ry / kCentimetresPerInch - paper.OffsetY,
                                   printableHeight);
    const double scale = EffectiveScale(PrintScale);

    sLayout layout;
    // At least one pixel each way, so margins that overlap still give a non-empty area.
    layout.Content = QRectF(left, top, std::max(right - left, 1.0), std::max(bottom - top, 1.0));
    // Example: 600 dpi at scale 1 gives 6.25 printer pixels per layout unit, so a content width of
    // 4155.2 px is a page 664.8 units wide.
    layout.ScaleX = rx / kLayoutDpi * scale;
    layout.ScaleY = ry / kLayoutDpi * scale;
    layout.Page = QSizeF(layout.Content.width() / layout.ScaleX, layout.Content.height() / layout.ScaleY);
    // The page size decides where the document breaks pages, and pageCount depends on it.
    document_->setPageSize(layout.Page);
    layout.PageCount = document_->pageCount();
    return layout;
}

void THTMLViewer::DrawPage(QPainter& painter, const sLayout& layout, int page)
{
    painter.save();
    // The translation and clip are set before the scale, so the clip is measured in printer pixels
    // and covers exactly the printed area.
    painter.translate(layout.Content.topLeft());
    painter.setClipRect(QRectF(QPointF(0, 0), layout.Content.size()));
    painter.scale(layout.ScaleX, layout.ScaleY);
    // Each page is a strip of the one continuous layout; shifting the painter up by page × page
    // height puts page n's strip at the area's corner.
    const double top = page * layout.Page.height();
    painter.translate(0, -top);
    QAbstractTextDocumentLayout::PaintContext context;
    // Limits the drawing to this page's strip in layout units, so neighbouring pages are not
    // drawn.
    context.clip = QRectF(QPointF(0, top), layout.Page);
    // Black text whatever the application's palette.
    context.palette.setColor(QPalette::Text, Qt::black);
    document_->documentLayout()->draw(&painter, context);
    painter.restore();
}

void THTMLViewer::PrintPreview(TMetaFilePrinter& into, QPrinter& printer)
{
    const sPaperMetrics paper = sPaperMetrics::Of(printer);
    // Clears any earlier recording and stores the paper numbers that the preview later maps the
    // pictures with.
    into.BeginDoc(paper);
    const sLayout layout = LayOut(paper);
    for (int page = 0; page < layout.PageCount; ++page) {
        QPicture picture;
        QPainter painter(&picture);
        DrawPage(painter, layout, page);
        // The painter is ended before the picture is stored, so the recording is complete.
        painter.end();
        into.AddPage(picture);
    }
}

int THTMLViewer::PageCount(QPrinter& printer)
{
    return LayOut(sPaperMetrics::Of(printer)).PageCount;
}

int THTMLViewer::Print(int fromPage, int toPage, QPrinter& printer)
{
    QPainter painter;
    // Both checks come before the layout, so a failure prints nothing and returns -1 after the
    // error box.
    if (!PrinterReady(printer) || !painter.begin(&printer)) {
        PopupError(LoadStr(10280));
        return -1;
    }
    const sLayout layout = LayOut(sPaperMetrics::Of(printer));
    // Clamping to 1 and to PageCount. Example: fromPage 0, toPage 99 with 5 pages prints pages 1
    // to 5 and returns 5; fromPage 7 prints nothing and returns 0.
    const int first = std::max(fromPage, 1);
    const int last = std::min(toPage, layout.PageCount);
    int printed = 0;
    for (int page = first; page <= last; ++page) {
        // newPage only between pages: the first page already exists once the painter begins.
        if (printed > 0)
            printer.newPage();
        DrawPage(painter, layout, page - 1);
        ++printed;
    }
    painter.end();
    return printed;
}
