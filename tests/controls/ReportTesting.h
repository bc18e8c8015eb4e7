// Helpers of the report tests: a PDF printer in a temporary folder, long reports, and the text of
// a printed PDF read back with pdftotext.
#pragma once

#include <QImage>
#include <QPrinter>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class TMetaFilePrinter;

// A4 portrait, printed into a PDF file in its own temporary folder.
class TestPdfPrinter {
public:
    TestPdfPrinter();
    QPrinter& Printer() { return *printer_; }
    QString FilePath() const { return path_; }
    // The PDF's text per page (pdftotext); empty when the file doesn't exist.
    QStringList PageTexts() const;

private:
    QTemporaryDir folder_;
    QString path_;
    std::unique_ptr<QPrinter> printer_;
};

// A report of count numbered paragraphs "Line <n> of the report".
QString NumberedReport(int count);

// Page index of a recorded report, played back into a white image of the given width (the height
// follows the paper).
QImage RenderPage(const TMetaFilePrinter& pages, int index, int width);
// The share of pixels in image that are not white.
double InkShare(const QImage& image);
