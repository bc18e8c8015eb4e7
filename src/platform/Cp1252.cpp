/*
 * Converts between Windows-1252 bytes and QString one unit at a time. Bytes below 0x80 and from
 * 0xA0 up equal their code points; only 0x80 to 0x9F go through the table, where a zero entry
 * makes a byte decode to itself. Encoding inverts this by searching the table, so decoding and
 * then encoding gives back every byte.
 */
#include "platform/Cp1252.h"

#include <array>

namespace {

// Code points of the bytes 0x80-0x9F; 0 marks the five unassigned bytes, which map to themselves.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

char16_t Decode(unsigned char byte)
{
    if (byte < 0x80 || byte > 0x9F)
        return byte;
    const char16_t mapped = kHigh[byte - 0x80];
    return mapped != 0 ? mapped : byte;
}

char Encode(char16_t ch)
{
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return static_cast<char>(ch);
    for (size_t i = 0; i < kHigh.size(); ++i) {
        // A zero entry is matched by the code point equal to its byte, the inverse of Decode.
        const char16_t mapped = kHigh[i] != 0 ? kHigh[i] : static_cast<char16_t>(0x80 + i);
        if (mapped == ch)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

} // namespace

bool IsUndefinedCp1252(unsigned char byte)
{
    return byte >= 0x80 && byte <= 0x9F && kHigh[byte - 0x80] == 0;
}

QString FromCp1252(std::string_view bytes)
{
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (const char c : bytes)
        text.append(QChar(Decode(static_cast<unsigned char>(c))));
    return text;
}

std::string ToCp1252(const QString& text)
{
    std::string bytes;
    bytes.reserve(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A surrogate pair is one character that no single byte can hold: its low half is skipped
        // and the pair gives one '?'; a lone surrogate also becomes '?'.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i; // one character outside the code page
        bytes.push_back(c.isSurrogate() ? '?' : Encode(c.unicode()));
    }
    return bytes;
}
