// The print preview frame: one or two pages of a recorded report side by side on the work-space
// background, with a tool bar for printing, paging, zoom and one or two pages.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class TfrmPrintPreview;
}
class QComboBox;
class QFrame;
class QPushButton;
class QScrollArea;
class TMetaFilePrinter;

// A paint box: a plain widget whose painting its owner does.
class TPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TPaintBox(QWidget* parent) : QWidget(parent) {}
    std::function<void(TPaintBox*)> OnPaint;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TfrmPrintPreview : public QWidget {
    Q_OBJECT
public:
    explicit TfrmPrintPreview(QWidget* parent = nullptr);
    ~TfrmPrintPreview() override;

    // Shows the pages of printer (borrowed; it must live while the frame shows it).
    void SetPrinter(TMetaFilePrinter* printer);
    void SetPage(int page);
    int GetPageCount() const;

    // Handlers of the tool bar and the view.
    void btnPrintClick();
    void btnNextClick();
    void btnPrevClick();
    void cboxZoomSelect();
    void btnOneTwoPagesClick();
    void ViewPaint(TPaintBox* box);
    void ViewResize();

    // The tool bar's and the view's parts.
    QFrame* frPrintPreview;
    QPushButton* btnPrint;
    QPushButton* btnNext;
    QPushButton* btnPrev;
    QComboBox* cboxZoom;
    QPushButton* btnOneTwoPages;
    QPushButton* btnClose;
    QWidget* panPageContainer;
    QFrame* panPage1;
    QFrame* panPage2;
    TPaintBox* pbPage1;
    TPaintBox* pbPage2;
    QScrollArea* sboxView;

    bool LayoutReady = false;
    int CurrentPage = 0;
    int ZoomMode = 0;  // 0 whole page, 1 page width, 2 page height, 3 ZoomFactor
    double ZoomFactor = 1.0;
    int ScreenPixelsPerInch = 96;
    int PageMargin = 20;
    std::function<void(TfrmPrintPreview*)> OnPageChanged;
    bool TwoPages = false;
    TMetaFilePrinter* Printer = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::TfrmPrintPreview> ui_;
};
