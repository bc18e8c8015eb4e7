// Pixel pictures for the drawing tests: an image painted by a painter, written as rows of letters
// (one letter per colour of a legend) so that a test states exactly which pixel gets which colour.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace pixels {

// The colour every picture starts with ('.').
inline const QColor background{0x12, 0x34, 0x56};

inline const std::map<QRgb, char>& Legend()
{
    static const std::map<QRgb, char> legend{
        {background.rgb(), '.'},
        {QColor(0xFF, 0xFF, 0xFF).rgb(), 'W'},   // white: Highlight
        {QColor(0xC0, 0xC0, 0xC0).rgb(), 'S'},   // silver: Light
        {QColor(0x80, 0x80, 0x80).rgb(), 'G'},   // grey: Shadow
        {QColor(0x00, 0x00, 0x00).rgb(), 'K'},   // black: DarkShadow
        {QColor(0xFF, 0x00, 0x00).rgb(), 'R'},
        {QColor(0x00, 0xFF, 0x00).rgb(), 'N'},
        {QColor(0x00, 0x00, 0xFF).rgb(), 'B'},
        {QColor(0xFF, 0xFF, 0x00).rgb(), 'Y'},
    };
    return legend;
}

inline QImage Paint(int width, int height, const std::function<void(QPainter&)>& paint)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(background);
    QPainter canvas(&image);
    paint(canvas);
    canvas.end();
    return image;
}

inline std::vector<std::string> Rows(const QImage& image)
{
    std::vector<std::string> rows;
    for (int y = 0; y < image.height(); ++y) {
        std::string row;
        for (int x = 0; x < image.width(); ++x) {
            const auto found = Legend().find(image.pixelColor(x, y).rgb());
            row += found == Legend().end() ? '?' : found->second;
        }
        rows.push_back(row);
    }
    return rows;
}

// Pixels that differ from the background, as their bounding rectangle.
inline QRect Ink(const QImage& image)
{
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) != background)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

} // namespace pixels
