// The program's one current printer: every report is laid out for it and printed on it. It is made
// at the first use (the system's default printer, else a PDF file still to be named) and lives until
// the application object ends. File > Printer Setup changes it.
#pragma once

#include <QString>

#include <functional>

class QPrinter;
class QWidget;

QPrinter& CurrentPrinter();

// True when the printer can print: a system printer, or a PDF file with a name.
bool PrinterReady(const QPrinter& printer);

// The printer set-up: lets the user choose the printer (a PDF file is one), its paper and
// orientation. True when the user confirmed; the choice then holds for every later report.
bool PrinterSetup(QWidget* parent);

// Tests put a handler in place of the dialog; it gets the printer to set up and answers as the
// user would. Without one the system's print dialog runs.
using PrinterSetupHandler = std::function<bool(QPrinter&)>;
void SetPrinterSetupHandler(PrinterSetupHandler handler);

// Installs a handler for its lifetime and restores the previous one.
class ScopedPrinterSetupHandler {
public:
    explicit ScopedPrinterSetupHandler(PrinterSetupHandler handler);
    ~ScopedPrinterSetupHandler();
    ScopedPrinterSetupHandler(const ScopedPrinterSetupHandler&) = delete;
    ScopedPrinterSetupHandler& operator=(const ScopedPrinterSetupHandler&) = delete;

private:
    PrinterSetupHandler previous_;
};
