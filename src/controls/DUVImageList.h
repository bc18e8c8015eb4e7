// TGDEImageList: a list of pictures of one size that places a picture in a rectangle, in its
// normal look or greyed.
#pragma once

#include <QObject>
#include <QPixmap>
#include <QRect>

#include <vector>

class QPainter;

class TGDEImageList : public QObject {
    Q_OBJECT

public:
    enum eImagePos { ipCenter, ipWest, ipNorthWest, ipNorth, ipNorthEast, ipEast, ipSouthEast, ipSouth, ipSouthWest };

    TGDEImageList(int width, int height, QObject* owner = nullptr);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Count() const { return int(images_.size()); }
    // Adds a picture (scaled to the list's size when it differs) and returns its number.
    int Add(const QPixmap& image);
    void Clear();

    eImagePos ImagePos() const { return imagePos_; }
    void SetImagePos(eImagePos position) { imagePos_ = position; }
    // False (after construction): pictures are drawn greyed, as disabled.
    bool DrawEnabled() const { return drawEnabled_; }
    void SetDrawEnabled(bool enabled) { drawEnabled_ = enabled; }

    // Where the picture's top-left corner goes in rect: centred on an axis, or against the left,
    // top, right or bottom edge, by ImagePos.
    QPoint ImageOrigin(const QRect& rect) const;
    // Draws picture number index into rect; a number outside the list draws nothing.
    void Draw(QPainter& canvas, const QRect& rect, int index) const;

private:
    int width_;
    int height_;
    std::vector<QPixmap> images_;
    eImagePos imagePos_ = ipCenter;
    bool drawEnabled_ = false;
};
