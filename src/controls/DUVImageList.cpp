/*
 * Stores pictures brought to one size, so ImageOrigin can place any of them using the list's width
 * and height.
 */
#include "controls/DUVImageList.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

TGDEImageList::TGDEImageList(int width, int height, QObject* owner)
    : QObject(owner)
    , width_(width)
    , height_(height)
{
}

int TGDEImageList::Add(const QPixmap& image)
{
    const bool fits = image.width() == width_ && image.height() == height_;
    // scaled with its default mode ignores the aspect ratio: a 32x16 picture in a 16x16 list is
    // squeezed.
    images_.push_back(fits ? image : image.scaled(width_, height_));
    return Count() - 1;
}

void TGDEImageList::Clear()
{
    images_.clear();
}

QPoint TGDEImageList::ImageOrigin(const QRect& rect) const
{
    const int L = rect.left();
    const int T = rect.top();
    // R and B lie one past the last pixel, so R - width_ puts the picture's last column on the
    // rect's last one: rect (10,20,100,50) with 16x16 pictures gives R=110, B=70, centre (52,37)
    // and south-east (94,54).
    const int R = rect.left() + rect.width();
    const int B = rect.top() + rect.height();
    const int centreX = L + (R - L) / 2 - width_ / 2;
    const int centreY = T + (B - T) / 2 - height_ / 2;
    switch (imagePos_) {
    case ipCenter: return {centreX, centreY};
    case ipWest: return {L, centreY};
    case ipNorthWest: return {L, T};
    case ipNorth: return {centreX, T};
    case ipNorthEast: return {R - width_, T};
    case ipEast: return {R - width_, centreY};
    case ipSouthEast: return {R - width_, B - height_};
    case ipSouth: return {centreX, B - height_};
    case ipSouthWest: return {L, B - height_};
    }
    return {centreX, centreY};
}

void TGDEImageList::Draw(QPainter& canvas, const QRect& rect, int index) const
{
    if (index < 0 || index >= Count())
        return;
    const QPixmap& image = images_[std::size_t(index)];
    if (drawEnabled_) {
        canvas.drawPixmap(ImageOrigin(rect), image);
        return;
    }
    QStyleOption option;
    // The greyed look is the application style's disabled-icon pixmap, made anew on each draw.
    const QPixmap greyed = QApplication::style()->generatedIconPixmap(QIcon::Disabled, image, &option);
    canvas.drawPixmap(ImageOrigin(rect), greyed);
}
