/*
 * Builds the print preview dialog around one preview frame and wires Print and Close to end it
 * with mrOk and mrCancel. Each showing that the program starts lays the viewer's report out again
 * into a new metafile printer, hands that to the frame at the first page and sets the caption. The
 * dialog owns the pages of the latest showing, and the frame reads them through a borrowed
 * pointer. From then on the frame's page-change callback keeps the caption naming the title and
 * the page.
 */
#include "controls/PrintPreview.h"

#include "controls/CurrentPrinter.h"
#include "controls/HTMLViewer.h"
#include "controls/MetaFilePrinter.h"
#include "controls/ModalResult.h"
#include "controls/Preview.h"
#include "controls/ScreenFit.h"
#include "platform/Strings.h"
#include "tellur/CheckedFormat.h"

#include <QComboBox>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TdlgPrintPreview* dlgPrintPreview = nullptr;

TdlgPrintPreview::TdlgPrintPreview(QWidget* parent) : QDialog(parent), preview(new TfrmPrintPreview(this))
{
    setObjectName(QStringLiteral("TdlgPrintPreview"));
    setWindowTitle(QStringLiteral("Print Preview"));
    resize(777, 653);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(preview);
    KeepOnScreen(*this);

    // On this form the Print button closes with 1, Close with 2, and the zoom starts at "Width".
    preview->btnPrint->setText(QStringLiteral("&Print"));
    connect(preview->btnPrint, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(preview->btnClose, &QPushButton::clicked, this, [this] { done(mrCancel); });
    preview->cboxZoom->setCurrentIndex(1);
    // Applies the chosen zoom to the frame right away, so the first showing already opens at page
    // width.
    preview->cboxZoomSelect();
    preview->OnPageChanged = [this](TfrmPrintPreview* sender) { OnPageChanged(sender); };
}

TdlgPrintPreview::~TdlgPrintPreview() = default;

void TdlgPrintPreview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TdlgPrintPreview::FormShow()
{
    auto printer = std::make_unique<TMetaFilePrinter>();
    // Without a viewer the frame gets an empty printer, and the caption counts its pages. A
    // printer set by SetLayoutPrinter takes the place of the program's current one.
    if (Viewer)
        Viewer->PrintPreview(*printer, layoutPrinter_ ? *layoutPrinter_ : CurrentPrinter());
    Printer = std::move(printer);
    // Set before SetPrinter and SetPage, so both run with this screen's resolution in place.
    preview->ScreenPixelsPerInch = logicalDpiX();
    preview->SetPrinter(Printer.get());
    preview->SetPage(0);
    // Sets the caption for the first page directly, without waiting for the frame's callback.
    OnPageChanged(preview);
}

void TdlgPrintPreview::OnPageChanged(TfrmPrintPreview* sender)
{
    // The format takes the title, the 1-based page and the page count; CurrentPage 0 of 3 pages
    // gives the arguments Title, 1, 3.
    setWindowTitle(QString::fromStdString(FormatChecked(
        LoadStr(10093).toStdString(), {Title.toStdString(), sender->CurrentPage + 1, sender->GetPageCount()})));
}

void TdlgPrintPreview::reject()
{
    // Escape and the close box give the same result as Close.
    done(mrCancel);
}
