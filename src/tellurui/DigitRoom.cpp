/*
 * Works out how much wider a text could become if each of its digits were replaced by any other
 * digit, using the font's advances. Of adds two amounts: for each digit, the widest digit's
 * advance minus its own; and for each neighbouring pair that contains a digit, the loosest kerning
 * over every digit substitution minus the actual kerning. Advances, pair kernings and loosest
 * kernings are each cached on first use.
 */
#include "tellurui/DigitRoom.h"

#include <algorithm>
#include <limits>

namespace {

constexpr QStringView kDigits = u"0123456789";

// The character of c in a text's shape: '0' for every digit.
QChar ShapeOf(QChar c)
{
    return coDigitRoom::IsDigit(c) ? QLatin1Char('0') : c;
}

// The characters that the character c of a shape stands for.
QString StandsFor(QChar c)
{
    return c == QLatin1Char('0') ? kDigits.toString() : QString(c);
}

std::uint32_t PairKey(QChar a, QChar b)
{
    // The first character goes in the high 16 bits and the second in the low 16, so each pair of
    // UTF-16 units gets its own key.
    return std::uint32_t(a.unicode()) << 16 | b.unicode();
}

} // namespace

coDigitRoom::coDigitRoom(const QFont& font)
    : metrics_(font)
{
    for (const QChar digit : kDigits)
        widestDigit_ = std::max(widestDigit_, Advance(digit));
}

double coDigitRoom::Of(const QString& text)
{
    double room = 0;
    for (qsizetype k = 0; k < text.size(); ++k) {
        const QChar c = text[k];
        // With '1' at 5 and the widest digit at 7, a '1' adds 2.
        if (IsDigit(c))
            room += widestDigit_ - Advance(c);
        // A pair counts when either side is a digit, such as "1." or ".1".
        if (k > 0 && (IsDigit(c) || IsDigit(text[k - 1])))
            room += LoosestKerning(text[k - 1], c) - Kerning(text[k - 1], c);
    }
    return room;
}

double coDigitRoom::Advance(QChar c)
{
    const auto [known, added] = advances_.try_emplace(c.unicode(), 0.0);
    if (added)
        known->second = metrics_.horizontalAdvance(QString(c));
    return known->second;
}

double coDigitRoom::Kerning(QChar a, QChar b)
{
    const auto [known, added] = kernings_.try_emplace(PairKey(a, b), 0.0);
    if (added)
        known->second = metrics_.horizontalAdvance(QString(a) + b) - Advance(a) - Advance(b);
    return known->second;
}

double coDigitRoom::LoosestKerning(QChar a, QChar b)
{
    const QChar shapeA = ShapeOf(a);
    const QChar shapeB = ShapeOf(b);
    const auto [known, added] = loosestKernings_.try_emplace(PairKey(shapeA, shapeB), 0.0);
    if (added) {
        // A digit shape stands for ten characters, so a digit-digit pair compares 100 kernings,
        // starting from minus infinity.
        double loosest = -std::numeric_limits<double>::infinity();
        for (const QChar x : StandsFor(shapeA)) {
            for (const QChar y : StandsFor(shapeB))
                loosest = std::max(loosest, Kerning(x, y));
        }
        known->second = loosest;
    }
    return known->second;
}
