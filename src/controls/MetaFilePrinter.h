// The pages of one report as the preview shows them: one recorded picture per page, drawn in printer
// pixels with (0, 0) at the corner of the printable area, and the printer's numbers that the
// recording used.
#pragma once

#include <QPicture>

#include <vector>

class QPrinter;

// The printer's numbers, all in printer pixels.
struct sPaperMetrics {
    int PixelsPerInchX = 0;
    int PixelsPerInchY = 0;
    int PaperWidth = 0;   // physical page size
    int PaperHeight = 0;
    int OffsetX = 0;      // printable area from the paper's corner
    int OffsetY = 0;
    int PrintableWidth = 0;  // size of the printable area
    int PrintableHeight = 0;

    static sPaperMetrics Of(const QPrinter& printer);
};

class TMetaFilePrinter {
public:
    // Starts a new recording: no pages, the given numbers.
    void BeginDoc(const sPaperMetrics& paper);
    void AddPage(const QPicture& page) { pages_.push_back(page); }

    int PageCount() const { return static_cast<int>(pages_.size()); }
    // The picture of page index (0-based, below PageCount()).
    const QPicture& MetaFile(int index) const { return pages_.at(static_cast<std::size_t>(index)); }
    const sPaperMetrics& Paper() const { return paper_; }

private:
    sPaperMetrics paper_;
    std::vector<QPicture> pages_;
};
