// How much wider than a text another text of its shape (the same text but for its digits) can be in
// a font, in pixels.
//
// Qt lays a line of text out as the sum of its glyphs' advances and of the kerning of each pair of
// neighbours, so another text of the shape differs from a text only at its digits and at the pairs
// beside them: each digit can be as wide as the widest digit, and each such pair as loosely kerned
// as the loosest pair of those characters (a digit standing for any digit). The room is the sum of
// what each of them can add. The advances are exact (QFontMetricsF: multiples of 1/64 pixel), and
// each character's advance and each pair's kerning is measured once. In a font whose digits are
// alike (one width, kerned alike beside each other and beside every other character) the room is 0.
#pragma once

#include <QFontMetricsF>
#include <QString>

#include <cstdint>
#include <unordered_map>

class coDigitRoom {
public:
    explicit coDigitRoom(const QFont& font);

    double Of(const QString& text);

    // The digits of the texts: '0' to '9'.
    static bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

private:
    // The kerning of the pair ab: the advance of "ab" less the advances of a and b alone.
    double Kerning(QChar a, QChar b);
    // The loosest kerning of a pair of these characters, each digit standing for any digit.
    double LoosestKerning(QChar a, QChar b);
    // The advance of c alone.
    double Advance(QChar c);

    const QFontMetricsF metrics_;
    double widestDigit_ = 0;
    std::unordered_map<char16_t, double> advances_;
    std::unordered_map<std::uint32_t, double> kernings_;
    std::unordered_map<std::uint32_t, double> loosestKernings_;
};
