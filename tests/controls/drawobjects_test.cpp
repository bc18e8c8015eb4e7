// The draw objects on a QImage: the box borders pixel by pixel, fills, indents, nested and cyclic
// inner borders, texts at their positions, labels and the twelve button looks.
#include "controls/DUVDrawBox.h"
#include "controls/DUVDrawButton.h"
#include "controls/DUVDrawLabel.h"
#include "controls/DUVDrawText.h"
#include "pixels.h"
#include "showing.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <memory>

namespace {

using Rows = std::vector<std::string>;

// Paints box into a width x height picture at rect and returns the picture's rows.
Rows PaintBox(const TGDEDrawBox& box, int width, int height, const QRect& rect, QRect* inner = nullptr)
{
    // Paints only through box.Draw, so every non-background pixel comes from the box.
    return pixels::Rows(pixels::Paint(width, height, [&](QPainter& canvas) { box.Draw(canvas, rect, inner); }));
}

TEST(DrawBox, SingleBordersRaisedAndLowered)
{
    TGDEDrawBox box;
    box.SetBorderType(TGDEDrawBox::btSingle);
    QRect inner;
    // White from (0, 8) up to (0, 0) and across to (9, 0), grey from (9, 1) down to (9, 9) and
    // across to (0, 9); each line stops short of its last point.
    EXPECT_EQ(PaintBox(box, 10, 10, QRect(0, 0, 10, 10), &inner), (Rows{
        "WWWWWWWWW.",
        "W........G",
        "W........G",
        "W........G",
        "W........G",
        "W........G",
        "W........G",
        "W........G",
        "W........G",
        ".GGGGGGGGG",
    }));
    // One pixel in on every side: (1, 1) to (8, 8) for a 10 x 10 rectangle.
    EXPECT_EQ(inner, QRect(QPoint(1, 1), QPoint(8, 8)));

    box.SetBorderStyle(TGDEDrawBox::bsLowered);
    // Lowered swaps the colours: grey along the top and left, white along the right and bottom.
    EXPECT_EQ(PaintBox(box, 6, 5, QRect(0, 0, 6, 5)), (Rows{
        "GGGGG.",
        "G....W",
        "G....W",
        "G....W",
        ".WWWWW",
    }));
}

TEST(DrawBox, DoubleAndFrameBorders)
{
    struct sCase {
        TGDEDrawBox::eBorderType Type;
        TGDEDrawBox::eBorderStyle Style;
        Rows Expected;
    };
    // Each row's letters are the colour codes from pixels::Rows, one per pixel.
    const sCase cases[] = {
        {TGDEDrawBox::btDouble, TGDEDrawBox::bsRaised, {
            "SSSSSSS.",
            "SWWWWW.K",
            "SW....GK",
            "SW....GK",
            "SW....GK",
            "S.GGGGGK",
            ".KKKKKKK",
        }},
        {TGDEDrawBox::btDouble, TGDEDrawBox::bsLowered, {
            "GGGGGGG.",
            "GKKKKK.W",
            "GK....SW",
            "GK....SW",
            "GK....SW",
            "G.SSSSSW",
            ".WWWWWWW",
        }},
        {TGDEDrawBox::btFrame, TGDEDrawBox::bsRaised, {
            "WWWWWWW.",
            "WGGGGG.G",
            "WG....WG",
            "WG....WG",
            "WG....WG",
            "W.WWWWWG",
            ".GGGGGGG",
        }},
        {TGDEDrawBox::btFrame, TGDEDrawBox::bsLowered, {
            "GGGGGGG.",
            "GWWWWW.W",
            "GW....GW",
            "GW....GW",
            "GW....GW",
            "G.GGGGGW",
            ".WWWWWWW",
        }},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.Type << " style " << c.Style);
        TGDEDrawBox box;
        box.SetBorderType(c.Type);
        box.SetBorderStyle(c.Style);
        QRect inner;
        EXPECT_EQ(PaintBox(box, 8, 7, QRect(0, 0, 8, 7), &inner), c.Expected);
        // Every two-line border leaves two pixels on each side: right 7 - 2 = 5 and bottom 6 - 2 =
        // 4 for the 8 x 7 rectangle.
        EXPECT_EQ(inner, QRect(QPoint(2, 2), QPoint(5, 4)));
    }
}

TEST(DrawBox, NoneDrawsNothingAndStillGivesAnUnevenInnerRectangle)
{
    TGDEDrawBox box;
    QRect inner;
    // An empty ink rectangle means no pixel changed.
    EXPECT_EQ(pixels::Ink(pixels::Paint(10, 10, [&](QPainter& c) { box.Draw(c, QRect(0, 0, 10, 10), &inner); })), QRect());
    // One pixel in at the left and top, two at the right and bottom.
    EXPECT_EQ(inner, QRect(QPoint(1, 1), QPoint(7, 7)));
}

TEST(DrawBox, IndentsMoveEveryLineIn)
{
    TGDEDrawBox box;
    box.SetBorderType(TGDEDrawBox::btSingle);
    box.SetIndentLeft(2);
    box.SetIndentTop(2);
    box.SetIndentRight(2);
    box.SetIndentBottom(2);
    QRect inner;
    // Indents of 2 move the lines to run from (2, 2) to (6, 5), that is 9 - 1 - 2 and 8 - 1 - 2,
    // leaving inner (3, 3) to (5, 4).
    EXPECT_EQ(PaintBox(box, 9, 8, QRect(0, 0, 9, 8), &inner), (Rows{
        ".........",
        ".........",
        "..WWWW...",
        "..W...G..",
        "..W...G..",
        "...GGGG..",
        ".........",
        ".........",
    }));
    EXPECT_EQ(inner, QRect(QPoint(3, 3), QPoint(5, 4)));
}

TEST(DrawBox, FillCoversTheInnerRectangleAfterTheLines)
{
    TGDEDrawBox box;
    box.SetBorderType(TGDEDrawBox::btSingle);
    box.SetFill(QColor(0xFF, 0, 0));
    // The red fill lands exactly between the lines, one pixel in on each side.
    EXPECT_EQ(PaintBox(box, 5, 4, QRect(0, 0, 5, 4)), (Rows{
        "WWWW.",
        "WRRRG",
        "WRRRG",
        ".GGGG",
    }));
    // An invalid QColor means no fill, so the inside stays background.
    box.SetFill(QColor());
    EXPECT_EQ(PaintBox(box, 5, 4, QRect(0, 0, 5, 4))[1], "W...G");
}

TEST(DrawBox, BoxBordersUseTheBoxStyle)
{
    TGDEDrawBox box;
    box.SetBorderType(TGDEDrawBox::btBox);
    box.SetBorderStyle(TGDEDrawBox::bsLowered);
    const Rows solid = PaintBox(box, 5, 4, QRect(0, 0, 5, 4));
    EXPECT_EQ(solid, (Rows{"GGGG.", "G...G", "G...G", ".GGGG"}));

    // A dotted line: three pixels on, three off, running on from the left edge into the top.
    box.SetBoxStyle(Qt::DotLine);
    const Rows dotted = PaintBox(box, 16, 5, QRect(0, 0, 16, 5));
    EXPECT_EQ(dotted[0], "...GGG...GGG....");
    EXPECT_EQ(dotted[1][0], 'G');
    EXPECT_EQ(dotted[2][0], 'G');
    EXPECT_EQ(dotted[3][0], 'G');

    // With no pen, even the box border draws nothing.
    box.SetBoxStyle(Qt::NoPen);
    EXPECT_EQ(pixels::Ink(pixels::Paint(16, 5, [&](QPainter& c) { box.Draw(c, QRect(0, 0, 16, 5)); })), QRect());
}

TEST(DrawBox, InnerBordersNestAndTheOutputIsTheInnermostRectangle)
{
    TGDEDrawBox outer;
    outer.SetBorderType(TGDEDrawBox::btSingle);
    TGDEDrawBox inside;
    inside.SetBorderType(TGDEDrawBox::btSingle);
    inside.SetBorderStyle(TGDEDrawBox::bsLowered);
    outer.SetInnerBorder(&inside);
    QRect inner;
    EXPECT_EQ(PaintBox(outer, 7, 7, QRect(0, 0, 7, 7), &inner), (Rows{
        "WWWWWW.",
        "WGGGG.G",
        "WG...WG",
        "WG...WG",
        "WG...WG",
        "W.WWWWG",
        ".GGGGGG",
    }));
    // Each single border takes one pixel, so the rectangle handed on shrinks from (1, 1)-(5, 5) to
    // (2, 2)-(4, 4).
    EXPECT_EQ(inner, QRect(QPoint(2, 2), QPoint(4, 4)));
}

TEST(DrawBox, CyclesAndDestroyedInnerBordersEndTheChain)
{
    TGDEDrawBox first;
    first.SetBorderType(TGDEDrawBox::btSingle);
    auto second = std::make_unique<TGDEDrawBox>();
    second->SetBorderType(TGDEDrawBox::btSingle);
    first.SetInnerBorder(second.get());
    second->SetInnerBorder(&first);
    QRect inner;
    PaintBox(first, 10, 10, QRect(0, 0, 10, 10), &inner);
    EXPECT_EQ(inner, QRect(QPoint(2, 2), QPoint(7, 7))) << "each box of the cycle drawn once";

    TGDEDrawBox self;
    // A box that is its own inner border is drawn once, giving the same rectangle as a box with no
    // border type alone.
    self.SetInnerBorder(&self);
    PaintBox(self, 10, 10, QRect(0, 0, 10, 10), &inner);
    EXPECT_EQ(inner, QRect(QPoint(1, 1), QPoint(7, 7)));

    second.reset();
    // Destroying the inner border clears the pointer to it.
    EXPECT_EQ(first.InnerBorder(), nullptr);
    PaintBox(first, 10, 10, QRect(0, 0, 10, 10), &inner);
    // Only the first single border is left, one pixel in: (1, 1) to (8, 8).
    EXPECT_EQ(inner, QRect(QPoint(1, 1), QPoint(8, 8)));
}

TEST(DrawText, PositionsAndLines)
{
    TGDEDrawText text;
    text.SetFontColor(QColor(0, 0, 0));
    const QRect area(0, 0, 200, 60);
    auto ink = [&](const QString& s) {
        // Returns the bounding box of everything painted for s in the 200 x 60 area.
        return pixels::Ink(pixels::Paint(200, 60, [&](QPainter& c) { text.Draw(c, area, s); }));
    };

    text.SetTextPos(TGDEDrawText::tpWest);
    const QRect west = ink(QStringLiteral("Hxg"));
    ASSERT_FALSE(west.isEmpty());
    EXPECT_LE(west.left(), 2);
    // The tolerance of 4 pixels allows for font metrics.
    EXPECT_NEAR(west.center().y(), area.center().y(), 4) << "vertically centred";

    text.SetSingleLine(false);
    const QRect top = ink(QStringLiteral("Hxg"));
    EXPECT_LE(top.top(), 4) << "several lines start at the top";
    const QRect twoLines = ink(QStringLiteral("Hxg\r\nHxg"));
    // More than one and a half times the height of a single line means a second line was drawn.
    EXPECT_GT(twoLines.height(), top.height() * 3 / 2) << "a line break starts a second line";

    text.SetSingleLine(true);
    text.SetTextPos(TGDEDrawText::tpSouthEast);
    const QRect southEast = ink(QStringLiteral("Hxg"));
    // Within 5 pixels of the right and bottom edges of the 200 x 60 area.
    EXPECT_GE(southEast.right(), 195);
    EXPECT_GE(southEast.bottom(), 55);
    text.SetTextPos(TGDEDrawText::tpNorth);
    const QRect north = ink(QStringLiteral("Hxg"));
    EXPECT_NEAR(north.center().x(), area.center().x(), 3);
    EXPECT_LE(north.top(), 4);
}

TEST(DrawText, BackgroundOnlyBehindTheCharactersAndClippedToTheRectangle)
{
    TGDEDrawText text;
    text.SetBackground(QColor(0xFF, 0xFF, 0x00));
    text.SetTextPos(TGDEDrawText::tpWest);
    const QImage image = pixels::Paint(200, 60, [&](QPainter& c) { text.Draw(c, QRect(0, 0, 200, 60), QStringLiteral("ab")); });
    QRect filled;
    // Collects the bounding box of the yellow background pixels only.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == QColor(0xFF, 0xFF, 0x00))
                filled |= QRect(x, y, 1, 1);
        }
    }
    ASSERT_FALSE(filled.isEmpty()) << "behind the characters";
    // "ab" is short, so the background ends well before x = 60 and stays between the top and
    // bottom margins.
    EXPECT_LT(filled.right(), 60) << "not across the whole rectangle";
    EXPECT_GT(filled.top(), 5);
    EXPECT_LT(filled.bottom(), 55);

    const QRect small(50, 20, 10, 8);
    const QImage clipped = pixels::Paint(200, 60, [&](QPainter& c) {
        text.Draw(c, small, QStringLiteral("a long text that does not fit"));
    });
    // All ink, text and background alike, stays inside the small rectangle.
    EXPECT_TRUE(small.contains(pixels::Ink(clipped)));
    EXPECT_FALSE(pixels::Ink(clipped).isEmpty());
}

TEST(DrawLabel, BorderThenTextInsideItAndOwnPaintersInPlaceOfNone)
{
    TGDEDrawLabel label;
    label.Border()->SetBorderType(TGDEDrawBox::btSingle);
    label.Border()->SetFill(QColor(0, 0, 0xFF));
    label.Label()->SetFontColor(QColor(0xFF, 0xFF, 0xFF));
    const QImage image = pixels::Paint(60, 20, [&](QPainter& c) { label.Draw(c, QRect(0, 0, 60, 20), QStringLiteral("MMMM")); });
    // The top border's first five pixels are white.
    EXPECT_EQ(pixels::Rows(image)[0].substr(0, 5), "WWWWW");
    EXPECT_EQ(image.pixelColor(2, 2), QColor(0, 0, 0xFF)) << "filled inside the border";
    bool textOnFill = false;
    for (int x = 1; x < 59; ++x)
        textOnFill |= image.pixelColor(x, 10) != QColor(0, 0, 0xFF) && image.pixelColor(x, 10) != pixels::background;
    EXPECT_TRUE(textOnFill);

    TGDEDrawBox* own = label.Border();
    auto other = std::make_unique<TGDEDrawBox>();
    label.SetBorder(other.get());
    EXPECT_EQ(label.Border(), other.get());
    other.reset();
    EXPECT_EQ(label.Border(), own) << "a destroyed painter gives way to the own one";
    label.SetBorder(nullptr);
    EXPECT_EQ(label.Border(), own);
    EXPECT_NE(label.Label(), nullptr);
}

TEST(DrawButton, EachLookDrawsItsOwnBorderAndLabel)
{
    TGDEDrawButton button;
    const QColor colours[] = {QColor(0xFF, 0, 0), QColor(0, 0xFF, 0), QColor(0, 0, 0xFF)};
    // Colours cycle by state % 3, so neighbouring looks get different fills.
    for (int state = 0; state < TGDEDrawButton::StateCount; ++state) {
        auto s = TGDEDrawButton::TDrawState(state);
        button.GetBorder(s)->SetBorderType(TGDEDrawBox::btSingle);
        button.GetBorder(s)->SetFill(colours[state % 3]);
    }
    for (int state = 0; state < TGDEDrawButton::StateCount; ++state) {
        const QImage image = pixels::Paint(20, 10, [&](QPainter& c) {
            button.Draw(c, QRect(0, 0, 20, 10), QString(), TGDEDrawButton::TDrawState(state));
        });
        // (10, 5) is inside every look's border, so it shows that look's fill.
        EXPECT_EQ(image.pixelColor(10, 5), colours[state % 3]) << "state " << state;
    }

    // A look without a border draws nothing, not even its caption; one without a label only its border.
    button.SetBorder(TGDEDrawButton::dsNormalOn, nullptr);
    EXPECT_EQ(pixels::Ink(pixels::Paint(60, 20, [&](QPainter& c) {
        button.Draw(c, QRect(0, 0, 60, 20), QStringLiteral("MMM"), TGDEDrawButton::dsNormalOn);
    })), QRect());
    auto label = std::make_unique<TGDEDrawText>();
    button.SetLabel(TGDEDrawButton::dsFocusedOff, label.get());
    label.reset();
    // A destroyed label reads as null for that look.
    EXPECT_EQ(button.GetLabel(TGDEDrawButton::dsFocusedOff), nullptr);
    const QImage borderOnly = pixels::Paint(60, 20, [&](QPainter& c) {
        button.Draw(c, QRect(0, 0, 60, 20), QStringLiteral("MMM"), TGDEDrawButton::dsFocusedOff);
    });
    // The centre still shows this look's fill, so the border is drawn without text.
    EXPECT_EQ(borderOnly.pixelColor(30, 10), colours[2]);
}

// A control that counts its paints.
class PaintCounter : public QWidget {
public:
    int Paints = 0;

protected:
    // Only counts paints and draws nothing.
    void paintEvent(QPaintEvent*) override { ++Paints; }
};

TEST(Painters, APainterOwnedByAControlRepaintsItAtOnceOthersDoNot)
{
    PaintCounter control;
    control.resize(20, 20);
    ASSERT_TRUE(ShowExposed(control));
    // This painter is a child of the control. The next one belongs to a plain QObject instead.
    auto* owned = new TGDEDrawBox(&control);
    QObject form;
    auto* formPainter = new TGDEDrawBox(&form);
    const int before = control.Paints;
    owned->SetFill(QColor(0xFF, 0, 0));
    // The count is checked right after the change with no event processing, so the owning control
    // must have repainted synchronously.
    EXPECT_EQ(control.Paints, before + 1);
    formPainter->SetFill(QColor(0xFF, 0, 0));
    EXPECT_EQ(control.Paints, before + 1);
}

} // namespace
