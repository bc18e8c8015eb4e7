#include "tellurui/WidestTexts.h"

#include "data/Localization.h"
#include "data/QuantityText.h"
#include "platform/Cp1252.h"
#include "tellurui/MeasurementGrid.h"

#include <algorithm>
#include <bit>

namespace {

constexpr int kTimeColumn = 0;
constexpr int kPowerColumn = 11;
constexpr int kStatusColumn = 12;
constexpr int kSecondsPerDay = 86400;
// Shapes of the time column beside those of real texts.
constexpr int kNoText = -1;        // an empty date or time-of-day text
constexpr int kNotFormatted = -2;  // a time of day not met yet
constexpr int kNoLocalTime = -3;   // no local time, or a negative time

// A text's digits made alike: texts of one shape differ only in their digits.
template <class Text>
Text Shape(Text text)
{
    for (auto& c : text) {
        if (c >= '0' && c <= '9')
            c = '0';
    }
    return text;
}

double ValueOf(const rsProbeMeasurement& m, const rsMeasurementInfo& info, int column)
{
    switch (column) {
    case 1: return m.Uac;
    case 2: return m.Iac;
    case 3: return m.Jac;
    case 4: return m.Rs;
    case 5: return m.Idc;
    case 6: return m.Jdc;
    case 7: return m.Edc;
    case 8: return m.Rr;
    case 9: return m.Rc;
    case 10: return m.Thickness;
    default: return info.Power;
    }
}

// The slot of a value's bits: the top bits of their product with a large odd number, which all
// bits of the value stir (values with only high bits set, as round numbers and no value have, too).
std::size_t CacheSlot(std::uint64_t bits)
{
    constexpr int kSlotBits = std::countr_zero(coWidestTexts::kCacheSlots);
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
}

static_assert(coWidestTexts::kColumns == TMeasurementModel::kColumns);

} // namespace

coWidestTexts::coWidestTexts(const QFont& font, const coTellurACDFile& data)
    : data_(data)
    , metrics_(font)
    , exact_(font)
    , digitRoom_(font)
    , readings_(std::min(data.Measurements.size(), data.MeasurementInfos.size()))
    , valueCaches_(kColumns)
    , timeOfDayShapes_(kSecondsPerDay, kNotFormatted)
{
}

void coWidestTexts::Measure(std::size_t count)
{
    const std::size_t end = std::min(readings_, next_ + std::min(count, readings_));
    for (; next_ < end; ++next_) {
        const rsProbeMeasurement& m = data_.Measurements[next_];
        const rsMeasurementInfo& info = data_.MeasurementInfos[next_];
        MeasureTime(next_);
        for (int column = kTimeColumn + 1; column <= kPowerColumn; ++column)
            MeasureValue(column, ValueOf(m, info, column), next_);
        MeasureStatus(info);
    }
}

void coWidestTexts::MeasureValue(int column, double value, std::size_t reading)
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    sCachedShape& cached = valueCaches_[column][CacheSlot(bits)];
    if (cached.shape < 0 || cached.bits != bits)
        cached = {bits, ValueShape(MeasurementCellText(data_, reading, column))};
    widest_[column] = std::max(widest_[column], valueShapeWidths_[cached.shape]);
}

int coWidestTexts::ValueShape(const std::string& text)
{
    const auto [known, added] = valueShapes_.try_emplace(Shape(text), int(valueShapeWidths_.size()));
    if (added) {
        // As wide as the widest text of the shape can be, and never narrower than this text.
        const QString shown = FromCp1252(text);
        const double widest = exact_.horizontalAdvance(shown) + digitRoom_.Of(shown);
        valueShapeWidths_.push_back(std::max(metrics_.horizontalAdvance(shown), qRound(widest)));
    }
    return known->second;
}

void coWidestTexts::MeasureStatus(const rsMeasurementInfo& info)
{
    // The status text depends on the status bits alone.
    auto [known, added] = statusWidths_.try_emplace(info.Status, 0);
    if (added)
        known->second = metrics_.horizontalAdvance(FromCp1252(FormatLoggerStatus(info, tkDisplay)));
    widest_[kStatusColumn] = std::max(widest_[kStatusColumn], known->second);
}

void coWidestTexts::MeasureTime(std::size_t reading)
{
    if (!digitsAlike_) {
        widest_[kTimeColumn] = std::max(widest_[kTimeColumn], metrics_.horizontalAdvance(TimeText(reading)));
        return;
    }
    const std::time_t t = data_.MeasurementInfos[reading].Time;
    const std::optional<std::tm> local = t < 0 ? std::nullopt : localTimes_.Local(t);
    if (!local) {
        widest_[kTimeColumn] = std::max(widest_[kTimeColumn], TimeWidth(kNoLocalTime, kNoLocalTime, reading));
        return;
    }
    const sDateTimeFields fields = FieldsOfTm(*local);
    const long long day = (static_cast<long long>(fields.Year) * 16 + fields.Month) * 32 + fields.Day;
    if (day != day_) {
        day_ = day;
        dayShape_ = TimeShape(appLocalization().DateText(fields));
    }
    const int second = fields.Hour * 3600 + fields.Minute * 60 + fields.Second;
    int timeShape = kNotFormatted;
    if (second >= 0 && second < kSecondsPerDay && fields.Second < 60) {
        int& known = timeOfDayShapes_[static_cast<std::size_t>(second)];
        if (known == kNotFormatted)
            known = TimeShape(appLocalization().TimeOfDayText(fields, false));
        timeShape = known;
    } else {
        timeShape = TimeShape(appLocalization().TimeOfDayText(fields, false));
    }
    const bool empty = dayShape_ == kNoText || timeShape == kNoText;
    const int width = TimeWidth(empty ? kNoText : dayShape_, empty ? kNoText : timeShape, reading);
    widest_[kTimeColumn] = std::max(widest_[kTimeColumn], width);
}

int coWidestTexts::TimeShape(const QString& text)
{
    if (text.isEmpty())
        return kNoText;
    return timeShapes_.try_emplace(Shape(text), int(timeShapes_.size())).first->second;
}

int coWidestTexts::TimeWidth(int dateShape, int timeShape, std::size_t reading)
{
    const std::pair<int, int> key(dateShape, timeShape);
    for (const auto& [shapes, width] : timeWidths_) {
        if (shapes == key)
            return width;
    }
    const QString text = TimeText(reading);
    const int width = metrics_.horizontalAdvance(text);
    // A text of new characters may show that digits are not alike in this font; the texts before
    // had none of them, so their widths hold.
    if (DigitsAlikeWith(text))
        timeWidths_.emplace_back(key, width);
    return width;
}

QString coWidestTexts::TimeText(std::size_t reading) const
{
    return FromCp1252(FormatMeasurementTime(data_.MeasurementInfos[reading], tkDisplay));
}

bool coWidestTexts::DigitsAlikeWith(const QString& text)
{
    if (!digitsAlike_)
        return false;
    auto advance = [this](std::initializer_list<QChar> chars) {
        return exact_.horizontalAdvance(QString(chars.begin(), qsizetype(chars.size())));
    };
    const QChar zero = QLatin1Char('0');
    if (checkedChars_.empty()) {
        // The digits alone and beside each other.
        for (char a = '0'; a <= '9' && digitsAlike_; ++a) {
            digitsAlike_ = advance({QLatin1Char(a)}) == advance({zero});
            for (char b = '0'; b <= '9' && digitsAlike_; ++b)
                digitsAlike_ = advance({QLatin1Char(a), QLatin1Char(b)}) == advance({zero, zero});
        }
        checkedChars_.insert(zero);
    }
    for (const QChar c : text) {
        if (!digitsAlike_)
            break;
        if (coDigitRoom::IsDigit(c) || !checkedChars_.insert(c).second)
            continue;
        for (char d = '1'; d <= '9' && digitsAlike_; ++d) {
            digitsAlike_ = advance({c, QLatin1Char(d)}) == advance({c, zero}) &&
                           advance({QLatin1Char(d), c}) == advance({zero, c});
        }
    }
    return digitsAlike_;
}
