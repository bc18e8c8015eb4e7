// The report viewer: pages laid out for the printer with margins and print scale, recorded for the
// preview, printed into a PDF file.
#include "ReportTesting.h"

#include "controls/CurrentPrinter.h"
#include "controls/HTMLViewer.h"
#include "controls/MetaFilePrinter.h"
#include "controls/Popupmsg.h"
#include "platform/Strings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QApplication>
#include <QPrintDialog>
#include <QTimer>

namespace {

// Loads a 200-line report, records every page for the preview and then prints only pages 1 to 2
// into the PDF. The preview's page count must equal PageCount for the same printer, so layout for
// the preview and for printing break pages alike.
TEST(HTMLViewer, LongReportPrintsTwoPagesWhileThePreviewHasAll)
{
    TestPdfPrinter pdf;
    THTMLViewer viewer;
    viewer.LoadFromString(NumberedReport(200));

    TMetaFilePrinter preview;
    viewer.PrintPreview(preview, pdf.Printer());
    // At least 4 pages make sure that printing pages 1 to 2 really stops before the end of the
    // report.
    ASSERT_GE(preview.PageCount(), 4);
    EXPECT_EQ(viewer.PageCount(pdf.Printer()), preview.PageCount());

    // Print returns the number of pages it printed, here 2 of the 4 or more.
    EXPECT_EQ(viewer.Print(1, 2, pdf.Printer()), 2);
    const QStringList pages = pdf.PageTexts();
    ASSERT_EQ(pages.size(), 2) << pages.join(QStringLiteral("\n----\n")).toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Line 1 of the report")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("Line 60 of the report")));
    // Page 2 goes on where page 1 stopped, and nothing after page 2 is printed.
    const int lastOnFirst = pages[0].count(QStringLiteral("of the report"));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Line %1 of the report").arg(lastOnFirst + 1)));
    EXPECT_FALSE(pages[1].contains(QStringLiteral("Line 200 of the report")));
}

TEST(HTMLViewer, PrintsOnlyThePagesThatExist)
{
    TestPdfPrinter pdf;
    THTMLViewer viewer;
    viewer.LoadFromString(QStringLiteral("<p>Only page</p>"));
    // Asking for pages 1 to 2 of a one-page report prints just that page and reports 1, not 2.
    EXPECT_EQ(viewer.Print(1, 2, pdf.Printer()), 1);
    const QStringList pages = pdf.PageTexts();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Only page")));
}

TEST(HTMLViewer, SmallerPrintScaleFitsMoreOnAPage)
{
    TestPdfPrinter pdf;
    THTMLViewer viewer;
    viewer.LoadFromString(NumberedReport(300));
    const int natural = viewer.PageCount(pdf.Printer());
    viewer.PrintScale = 0.5;
    const int half = viewer.PageCount(pdf.Printer());
    viewer.PrintScale = 0.0;  // not a usable scale: natural size
    const int unusable = viewer.PageCount(pdf.Printer());
    // The two checks allow one page of rounding either way. With natural = 10, only half = 5
    // passes (10 <= 11 and 10 > 8). With natural = 9, half may be 4 or 5.
    EXPECT_LE(half * 2, natural + 1);
    EXPECT_GT(half * 2, natural - 2);
    // Scale 0 must give the same count as the default scale.
    EXPECT_EQ(unusable, natural);
}

TEST(HTMLViewer, RecordedPagesKeepTheMargins)
{
    TestPdfPrinter pdf;
    THTMLViewer viewer;
    // Solid black blocks as wide as the page allows, on every page.
    QString html;
    for (int i = 0; i < 40; ++i)
        html += QStringLiteral("<p style=\"background-color:#000000; font-size:40pt\">x</p>");
    viewer.LoadFromString(html);
    TMetaFilePrinter pages;
    viewer.PrintPreview(pages, pdf.Printer());
    ASSERT_GE(pages.PageCount(), 2);

    // This is the page's width in image pixels; the margin follows from it as 420 * 2 / 21 = 40.
    const int width = 420;  // 2 cm of 21 cm: 40 pixels
    // Index 1 is the second recorded page, which the assertion above makes sure exists.
    const QImage page = RenderPage(pages, 1, width);
    const int margin = width * 2 / 21;
    auto inkIn = [&](QRect area) { return InkShare(page.copy(area)); };
    // Each edge strip is margin - 2 = 38 pixels wide and stops 2 pixels short of the margin line,
    // so that rounding of the page size cannot put ink into it. No ink at all is allowed there.
    EXPECT_EQ(inkIn(QRect(0, 0, margin - 2, page.height())), 0.0);                      // left
    EXPECT_EQ(inkIn(QRect(width - margin + 2, 0, margin - 2, page.height())), 0.0);      // right
    EXPECT_EQ(inkIn(QRect(0, 0, width, margin - 2)), 0.0);                               // top
    EXPECT_EQ(inkIn(QRect(0, page.height() - margin + 2, width, margin - 2)), 0.0);      // bottom
    // Inside the margins, inset by 2 more pixels, the top third of the page must be more than half
    // black.
    EXPECT_GT(inkIn(QRect(margin + 2, margin + 2, width - 2 * margin - 4, page.height() / 3)), 0.5);
}

// A 60 x 60 red PNG in a temporary folder is named in the report only by its relative file name.
// It must be found through ServerRoot and drawn on the single page.
TEST(HTMLViewer, PicturesAreReadFromTheServerRoot)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QImage red(60, 60, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(root.filePath(QStringLiteral("logo.png"))));

    TestPdfPrinter pdf;
    THTMLViewer viewer;
    viewer.ServerRoot = root.path();
    viewer.LoadFromString(QStringLiteral("<p><img src=\"logo.png\" width=200 height=200></p>"));
    TMetaFilePrinter pages;
    viewer.PrintPreview(pages, pdf.Printer());
    ASSERT_EQ(pages.PageCount(), 1);
    const QImage page = RenderPage(pages, 0, 420);
    int redPixels = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            redPixels += page.pixel(x, y) == qRgb(255, 0, 0) ? 1 : 0;
    // More than 400 pure red pixels, more than a 20 x 20 patch, must appear on the page rendered
    // 420 pixels wide.
    EXPECT_GT(redPixels, 400);
}

// Two PDF targets that cannot be written: no file name at all, and a file in a folder that doesn't
// exist. For each, Print must return -1 and raise exactly one Error popup with string 10280.
TEST(HTMLViewer, WithoutAPrinterTheUserIsToldAndNothingIsPrinted)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct sCase {
        const char* Name;
        QString File;
    };
    const sCase cases[] = {{"no PDF file named", QString()},
                           {"PDF file in a missing folder", folder.filePath(QStringLiteral("missing/report.pdf"))}};
    for (const sCase& c : cases) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(c.File);
        THTMLViewer viewer;
        viewer.LoadFromString(QStringLiteral("<p>text</p>"));
        // The recorder answers the one expected popup with mrOk and keeps each request for the
        // checks below.
        PopupRecorder popups({mrOk});
        EXPECT_EQ(viewer.Print(1, 2, printer), -1) << c.Name;
        ASSERT_EQ(popups.Requests().size(), 1u) << c.Name;
        EXPECT_EQ(popups.Requests()[0].Type, ePopupType::Error);
        EXPECT_EQ(popups.Requests()[0].Text, LoadStr(10280));
    }
}

} // namespace

namespace {

// The real dialog is tried first. A zero-delay timer fires inside its modal loop, checks the title
// and rejects it, so PrinterSetup returns false and the current printer keeps its output file.
// Then a scoped handler stands in for the dialog and picks a PDF file, so setup succeeds and
// PrinterReady accepts the printer.
TEST(PrinterSetup, TheSystemDialogChoosesAndCancelLeavesThePrinterAsItWas)
{
    QPrinter& printer = CurrentPrinter();
    const QString before = printer.outputFileName();
    // The timer runs only once an event loop spins, which is inside the dialog that PrinterSetup
    // below shows. Scheduling it first is what lets it reach the dialog.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), LoadStr(10282));
        dialog->reject();
    });
    EXPECT_FALSE(PrinterSetup(nullptr));
    EXPECT_EQ(printer.outputFileName(), before);

    ScopedPrinterSetupHandler handler([](QPrinter& chosen) {
        chosen.setOutputFormat(QPrinter::PdfFormat);
        chosen.setOutputFileName(QStringLiteral("/tmp/chosen.pdf"));
        return true;
    });
    EXPECT_TRUE(PrinterSetup(nullptr));
    EXPECT_TRUE(PrinterReady(printer));
    // CurrentPrinter is shared by every test, so its file name is put back for the tests that
    // follow.
    printer.setOutputFileName(before);
}

} // namespace
