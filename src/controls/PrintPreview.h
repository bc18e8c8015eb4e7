// The print preview dialog: lays the report of a given HTML viewer out for the current printer each
// time it is shown, shows its pages in the preview frame and names the title and page in its caption.
// exec() returns 1 for Print (the caller then prints the report itself) and 2 for Close or the
// close box.
#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class TfrmPrintPreview;
class THTMLViewer;
class TMetaFilePrinter;
class QPrinter;

class TdlgPrintPreview : public QDialog {
    Q_OBJECT
public:
    explicit TdlgPrintPreview(QWidget* parent = nullptr);
    ~TdlgPrintPreview() override;

    TfrmPrintPreview* preview;
    // Set by the caller before each showing: the viewer that holds the report (borrowed) and the
    // title for the caption.
    THTMLViewer* Viewer = nullptr;
    QString Title;
    // The pages of the latest showing.
    std::unique_ptr<TMetaFilePrinter> Printer;

    void FormShow();
    void OnPageChanged(TfrmPrintPreview* sender);
    void reject() override;

    // The printer the reports are laid out for; the program's current printer unless a test sets
    // another (borrowed).
    void SetLayoutPrinter(QPrinter* printer) { layoutPrinter_ = printer; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPrinter* layoutPrinter_ = nullptr;
};

// The one print preview dialog, made by the program start and kept until the program ends.
extern TdlgPrintPreview* dlgPrintPreview;
