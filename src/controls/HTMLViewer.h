// The hidden HTML viewer of a report: holds the finished HTML text, lays it out page by page for a
// printer with the print margins and the print scale, records the pages for the preview and prints
// a range of them. Pictures that the document names by a relative path are read from ServerRoot.
#pragma once

#include <QString>
#include <QTextDocument>

#include <memory>

class QPainter;
class QPrinter;
class TMetaFilePrinter;
struct sPaperMetrics;

class THTMLViewer {
public:
    THTMLViewer();
    ~THTMLViewer();
    THTMLViewer(const THTMLViewer&) = delete;
    THTMLViewer& operator=(const THTMLViewer&) = delete;

    // The folder against which relative picture references are resolved.
    QString ServerRoot;
    QString DefFontName = QStringLiteral("Times New Roman");
    QString DefPreFontName = QStringLiteral("Courier New");
    int DefFontSize = 12;  // points
    // Margins in centimetres from the paper's edges (never inside the printer's unprintable border).
    double PrintMarginLeft = 2.0;
    double PrintMarginRight = 2.0;
    double PrintMarginTop = 2.0;
    double PrintMarginBottom = 2.0;
    // 1.0 prints at natural size; 0.8 prints smaller, so that more fits on a page. A value that is
    // not a positive number counts as 1.0.
    double PrintScale = 1.0;

    // Makes html the document; the reference name is kept for the caller and has no other effect.
    void LoadFromString(const QString& html, const QString& reference = QString());
    QString Reference() const { return reference_; }
    // The document's plain text (what a reader of the printed pages would find).
    QString DocumentText() const;

    // Lays the document out for printer and records every page into into (the preview rendering).
    void PrintPreview(TMetaFilePrinter& into, QPrinter& printer);
    // Prints pages fromPage to toPage (1-based; pages beyond the document's end are left out) on
    // printer without a dialog. When the printer isn't ready or can't start, the user is told in
    // an error box and nothing is printed. The number of pages printed, or -1 when none could be.
    int Print(int fromPage, int toPage, QPrinter& printer);
    // The number of pages the document has when laid out for printer.
    int PageCount(QPrinter& printer);

private:
    struct sLayout;
    sLayout LayOut(const sPaperMetrics& paper);
    void DrawPage(QPainter& painter, const sLayout& layout, int page);
    void LoadPictures();

    std::unique_ptr<QTextDocument> document_;
    QString reference_;
};
