/*
 * Reads a printer's resolution, paper size and printable area in device pixels, and resets a
 * preview recording to no pages.
 */
#include "controls/MetaFilePrinter.h"

#include <QPrinter>

sPaperMetrics sPaperMetrics::Of(const QPrinter& printer)
{
    // Both rectangles are in device pixels, so each number matches the printer's own pixel grid.
    const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
    const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
    sPaperMetrics metrics;
    metrics.PixelsPerInchX = printer.logicalDpiX();
    metrics.PixelsPerInchY = printer.logicalDpiY();
    metrics.PaperWidth = paper.width();
    metrics.PaperHeight = paper.height();
    // The printable area's distance from the paper's corner.
    metrics.OffsetX = page.left() - paper.left();
    metrics.OffsetY = page.top() - paper.top();
    metrics.PrintableWidth = page.width();
    metrics.PrintableHeight = page.height();
    return metrics;
}

void TMetaFilePrinter::BeginDoc(const sPaperMetrics& paper)
{
    paper_ = paper;
    pages_.clear();
}
