// The widest display text of each grid column over the readings of a data set, in one font: what the
// column widths of a data window follow.
//
// Measuring a text costs far more than formatting it, and formatting every cell of a million
// readings costs seconds, so each kind of text is measured once:
// - a value cell's text is a function of the value alone, so each column remembers the texts of
//   the values it met last (by their bits) and formats only the others; texts that differ only in
//   their digits (one shape) share one width, found from the first text of the shape met: its
//   width widened by the room its digits leave in the font (coDigitRoom), so that no text of the
//   shape is wider. Where the font's digits are alike that is the first text's own width, and the
//   widths are those of measuring every text; where they are not (proportional figures), a column
//   can be a few pixels wider than its widest text, never narrower;
// - a time's text is its day's short date, a blank and its time of day, so each day's date text and
//   each time of day's text are formatted once, and a text is measured once per shape of its date
//   and time. That gives every time its own width only where digits are alike in the font: the ten
//   digits of one width, also beside each other and beside each other character of the texts
//   measured. A font where they are not has each time text measured from then on;
// - a status text is measured once per set of status bits.
#pragma once

#include "data/LocalTime.h"
#include "data/Logger.h"
#include "tellurui/DigitRoom.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class coWidestTexts {
public:
    static constexpr int kColumns = 13;

    // data and font are used while the object lives; data must not change meanwhile.
    coWidestTexts(const QFont& font, const coTellurACDFile& data);

    // Measures the next count readings (fewer at the end).
    void Measure(std::size_t count);
    // The number of readings.
    std::size_t Readings() const { return readings_; }
    bool Done() const { return next_ >= readings_; }

    // The width of the widest text of column so far, in pixels; 0 before any reading.
    int Widest(int column) const { return widest_[column]; }

    // The values each value column remembers with their text shapes: a power of two.
    static constexpr std::size_t kCacheSlots = 512;

private:
    struct sCachedShape {
        std::uint64_t bits = 0;
        int shape = -1; // none: the slot is empty
    };
    using ValueCache = std::array<sCachedShape, kCacheSlots>;

    void MeasureTime(std::size_t reading);
    void MeasureValue(int column, double value, std::size_t reading);
    void MeasureStatus(const rsMeasurementInfo& info);
    // The shape number of a value text (Windows-1252 bytes), its width found when it is new.
    int ValueShape(const std::string& text);
    // The shape number of a date or time-of-day text; -1 for an empty text.
    int TimeShape(const QString& text);
    // The width of the time text of reading whose date and time of day have these shapes.
    int TimeWidth(int dateShape, int timeShape, std::size_t reading);
    QString TimeText(std::size_t reading) const;
    // Checks the characters of text that were not checked yet; false once digits are not alike.
    bool DigitsAlikeWith(const QString& text);

    const coTellurACDFile& data_;
    const QFontMetrics metrics_;
    const QFontMetricsF exact_;
    coDigitRoom digitRoom_;
    const std::size_t readings_;
    std::size_t next_ = 0;
    std::array<int, kColumns> widest_{};

    // Value columns: each shape's width, and per column the shapes of the last values met.
    std::unordered_map<std::string, int> valueShapes_;
    std::vector<int> valueShapeWidths_;
    std::vector<ValueCache> valueCaches_;

    // Time column.
    coLocalTimes localTimes_;
    std::unordered_map<QString, int> timeShapes_;
    long long day_ = -1;   // the local day of the last time met
    int dayShape_ = -1;    // the shape of its date text
    std::vector<int> timeOfDayShapes_; // by second of the day; -2: not formatted yet
    std::vector<std::pair<std::pair<int, int>, int>> timeWidths_;
    bool digitsAlike_ = true;
    std::set<QChar> checkedChars_;

    // Status column.
    std::unordered_map<unsigned, int> statusWidths_;
};
