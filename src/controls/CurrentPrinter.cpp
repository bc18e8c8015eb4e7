/*
 * Holds one lazily created QPrinter for the process and lets either a test handler or the system
 * print dialog change it. The handler slot is a single file-level function object that
 * ScopedPrinterSetupHandler saves and restores.
 */
#include "controls/CurrentPrinter.h"

#include "controls/ScreenFit.h"
#include "platform/Strings.h"

#include <QCoreApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <utility>

namespace {

QPrinter* printer_ = nullptr;
PrinterSetupHandler setupHandler_;

void DeletePrinter()
{
    delete printer_;
    printer_ = nullptr;
}

bool RunPrintDialog(QPrinter& printer, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    KeepOnScreen(dialog);
    dialog.setWindowTitle(LoadStr(10282));
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

QPrinter& CurrentPrinter()
{
    if (!printer_) {
        printer_ = new QPrinter(QPrinter::HighResolution);
        // The printer must go before the application object's platform services do.
        qAddPostRoutine(DeletePrinter);
    }
    return *printer_;
}

bool PrinterReady(const QPrinter& printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return !printer.outputFileName().isEmpty();
    // A named system printer counts only while the system still lists it; QPrinterInfo returns a
    // null entry for an unknown name.
    return !printer.printerName().isEmpty() && !QPrinterInfo::printerInfo(printer.printerName()).isNull();
}

bool PrinterSetup(QWidget* parent)
{
    QPrinter& printer = CurrentPrinter();
    // An installed handler replaces the dialog entirely, so no window opens while one is set.
    if (setupHandler_)
        return setupHandler_(printer);
    return RunPrintDialog(printer, parent);
}

void SetPrinterSetupHandler(PrinterSetupHandler handler)
{
    setupHandler_ = std::move(handler);
}

ScopedPrinterSetupHandler::ScopedPrinterSetupHandler(PrinterSetupHandler handler) : previous_(std::move(setupHandler_))
{
    setupHandler_ = std::move(handler);
}

ScopedPrinterSetupHandler::~ScopedPrinterSetupHandler()
{
    // Whatever handler is installed when the scope ends is replaced by the saved one.
    setupHandler_ = std::move(previous_);
}
