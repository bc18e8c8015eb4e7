/*
 * Prints reports into an A4 portrait PDF inside a temporary folder and reads that PDF back as
 * text, one string per page, by running the external pdftotext tool. It also builds long numbered
 * HTML reports. A recorded page of a TMetaFilePrinter can be played back into an image, and
 * InkShare measures the share of its pixels that are not white.
 */
#include "ReportTesting.h"

#include "controls/MetaFilePrinter.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QProcess>

TestPdfPrinter::TestPdfPrinter() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    // folder_ is declared before path_ and printer_, so the temporary folder already exists when
    // its file path is taken here.
    path_ = folder_.filePath(QStringLiteral("report.pdf"));
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setOutputFileName(path_);
    printer_->setPageSize(QPageSize(QPageSize::A4));
    printer_->setPageOrientation(QPageLayout::Portrait);
}

QStringList TestPdfPrinter::PageTexts() const
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path_, QStringLiteral("-")});
    // The wait is capped at 60000 ms. A failed start, a timeout and a nonzero exit all give an
    // empty list, so a missing file looks the same as a missing tool.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    // The "-" argument sends the text to standard output, where pdftotext ends each page with a
    // form feed. For example, "A\fB\f" splits into "A", "B" and "".
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();  // the text after the last page's form feed
    return pages;
}

QString NumberedReport(int count)
{
    QString html = QStringLiteral("<html><body>");
    for (int i = 1; i <= count; ++i)
        html += QStringLiteral("<p>Line %1 of the report</p>").arg(i);
    return html + QStringLiteral("</body></html>");
}

QImage RenderPage(const TMetaFilePrinter& pages, int index, int width)
{
    const sPaperMetrics& paper = pages.Paper();
    // The height keeps the paper's aspect ratio and is truncated by integer division. For example,
    // width 210 on 2100 x 2970 paper gives 297.
    const int height = width * paper.PaperHeight / paper.PaperWidth;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The window starts at minus the offsets, so the logical point (-OffsetX, -OffsetY) lands at
    // the image's top-left corner and the recorded content is shifted in by the offsets.
    painter.setWindow(-paper.OffsetX, -paper.OffsetY, paper.PaperWidth, paper.PaperHeight);
    painter.setViewport(0, 0, width, height);
    painter.drawPicture(0, 0, pages.MetaFile(index));
    painter.end();
    return image;
}

double InkShare(const QImage& image)
{
    qint64 ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                ++ink;
    // An image with no pixels gives 0 instead of dividing by zero.
    return image.width() * image.height() == 0 ? 0.0 : double(ink) / (image.width() * image.height());
}
