// The drawn box, label and image controls: which painter they draw through (own, named, default,
// destroyed), the label's caption and text, the data-aware label and image over a data source, and
// the image list's placement.
#include "controls/DUVBox.h"
#include "controls/DUVImage.h"
#include "controls/DUVImageList.h"
#include "controls/DUVLabel.h"
#include "pixels.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardItemModel>

#include <memory>

namespace {

QImage Grab(QWidget& control)
{
    // Rendering into an image prefilled with pixels::background, rather than calling grab(), means
    // unpainted pixels read as background, so Ink finds only painted ones, and the control need
    // not be shown.
    QImage image(control.size(), QImage::Format_RGB32);
    image.fill(pixels::background);
    control.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST(DrawnBox, PaintsThroughItsOwnBoxOrTheNamedOne)
{
    TGDEBox box;
    box.resize(4, 3);
    box.Border()->SetBorderType(TGDEDrawBox::btSingle);
    // A 4 x 3 single raised border: white along the top and left, grey along the right and bottom,
    // and two corners left unpainted.
    EXPECT_EQ(pixels::Rows(Grab(box)), (std::vector<std::string>{"WWW.", "W..G", ".GGG"}));

    auto named = std::make_unique<TGDEDrawBox>();
    named->SetBorderType(TGDEDrawBox::btSingle);
    named->SetBorderStyle(TGDEDrawBox::bsLowered);
    box.SetBorder(named.get());
    // The named lowered border turns the top row grey.
    EXPECT_EQ(pixels::Rows(Grab(box))[0], "GGG.");
    named.reset();
    EXPECT_EQ(pixels::Rows(Grab(box))[0], "WWW.") << "a destroyed painter gives way to the own one";
}

TEST(DrawnLabel, CaptionIsTheTextAndThePainterDrawsIt)
{
    TGDELabel label;
    label.resize(60, 20);
    label.SetCaption(QStringLiteral("12.5"));
    EXPECT_EQ(label.Caption(), QStringLiteral("12.5"));
    EXPECT_EQ(label.Text(), QStringLiteral("12.5"));
    // A label has no painter by default.
    EXPECT_EQ(label.Label(), nullptr);
    EXPECT_TRUE(pixels::Ink(Grab(label)).isEmpty()) << "a label without a painter paints nothing";

    auto painter = std::make_unique<TGDEDrawLabel>();
    painter->Border()->SetFill(QColor(0, 0, 0xFF));
    label.SetLabel(painter.get());
    // (3, 3) lies inside the painter's border, so it shows the fill.
    EXPECT_EQ(Grab(label).pixelColor(3, 3), QColor(0, 0, 0xFF));
    painter.reset();
    EXPECT_TRUE(pixels::Ink(Grab(label)).isEmpty()) << "nor one whose painter was destroyed";
}

TEST(DrawnLabel, NoneFindsTheNearestDefaultLabelPainter)
{
    QWidget form;
    auto* formDefault = new TGDEDrawLabel(&form);
    // The name "TGDELabelDefault" is what SetLabel(nullptr) looks for. The test expects the form's
    // one here, two parents up.
    formDefault->setObjectName(QStringLiteral("TGDELabelDefault"));
    auto* group = new QWidget(&form);
    auto* inner = new QWidget(group);
    auto* label = new TGDELabel(inner);
    label->SetLabel(nullptr);
    EXPECT_EQ(label->Label(), formDefault);

    auto* groupDefault = new TGDEDrawLabel(group);
    groupDefault->setObjectName(QStringLiteral("TGDELabelDefault"));
    // SetLabel(nullptr) is called again after the group, the nearer parent, gets its own default,
    // and the nearer one is then expected.
    label->SetLabel(nullptr);
    EXPECT_EQ(label->Label(), groupDefault);

    TGDELabel lonely;
    lonely.SetLabel(nullptr);
    EXPECT_EQ(lonely.Label(), nullptr);
    {
        // With no parent widget to search, a default owned by the application object is found.
        TGDEDrawLabel applicationDefault(QApplication::instance());
        applicationDefault.setObjectName(QStringLiteral("TGDELabelDefault"));
        lonely.SetLabel(nullptr);
        EXPECT_EQ(lonely.Label(), &applicationDefault);
    }
    // The application default is destroyed at the end of the block, and the label falls back to no
    // painter.
    EXPECT_EQ(lonely.Label(), nullptr);
}

// A data set of two records with the fields "Serial" and "Index".
std::unique_ptr<QStandardItemModel> Records()
{
    // Two rows and two columns. The header labels are the field names that labels and images look
    // up.
    auto model = std::make_unique<QStandardItemModel>(2, 2);
    model->setHorizontalHeaderLabels({QStringLiteral("Serial"), QStringLiteral("Index")});
    model->setItem(0, 0, new QStandardItem(QStringLiteral("TL-0042")));
    model->setItem(0, 1, new QStandardItem(QStringLiteral("3")));
    model->setItem(1, 0, new QStandardItem(QStringLiteral("TL-0043")));
    model->setItem(1, 1, new QStandardItem(QStringLiteral("1")));
    return model;
}

TEST(DataAwareLabel, ShowsTheFieldWhileTheLinkIsActiveAndTheCaptionOtherwise)
{
    auto model = Records();
    auto source = std::make_unique<TGDEDataSource>();
    TGDELabel label;
    label.SetCaption(QStringLiteral("none"));
    label.SetFieldName(QStringLiteral("Serial"));
    label.SetDataSource(source.get());
    EXPECT_EQ(label.Text(), QStringLiteral("none")) << "a source without a model is inactive";

    source->SetModel(model.get());
    EXPECT_EQ(label.Text(), QStringLiteral("TL-0042"));
    label.SetCaption(QStringLiteral("set by code"));
    EXPECT_EQ(label.Text(), QStringLiteral("TL-0042")) << "the field keeps showing";
    EXPECT_EQ(label.Caption(), QStringLiteral("set by code"));

    source->SetCurrentRow(1);
    EXPECT_EQ(label.Text(), QStringLiteral("TL-0043"));
    // Editing the model's item changes the text with no further call.
    model->item(1, 0)->setText(QStringLiteral("TL-0099"));
    EXPECT_EQ(label.Text(), QStringLiteral("TL-0099"));
    label.SetFieldName(QStringLiteral("Index"));
    EXPECT_EQ(label.Text(), QStringLiteral("1"));
    label.SetFieldName(QStringLiteral("Missing"));
    EXPECT_EQ(label.Text(), QString()) << "a field the record does not have shows nothing";

    label.SetFieldName(QStringLiteral("Serial"));
    model.reset();
    EXPECT_EQ(label.Text(), QStringLiteral("set by code")) << "a destroyed model ends the link";
    // After the model is replaced, the current row stays 1, so the second model shows "TL-0043".
    source->SetModel(nullptr);
    auto second = Records();
    source->SetModel(second.get());
    EXPECT_EQ(label.Text(), QStringLiteral("TL-0043"));
    source.reset();
    EXPECT_EQ(label.Text(), QStringLiteral("set by code")) << "so does a destroyed source";
    EXPECT_EQ(label.DataSource(), nullptr);
}

TEST(DataAwareImage, ShowsTheFieldsNumberWhileActiveAndTheSelectedOneOtherwise)
{
    auto model = Records();
    TGDEDataSource source;
    TGDEImage image;
    // -1 means nothing is selected, and Shown follows it.
    EXPECT_EQ(image.Selected(), -1);
    EXPECT_EQ(image.Shown(), -1);
    image.SetSelected(2);
    EXPECT_EQ(image.Shown(), 2);
    image.SetDataSource(&source);
    image.SetFieldName(QStringLiteral("Index"));
    source.SetModel(model.get());
    // Row 0's "Index" is "3", which overrides the selected 2 while the link is active.
    EXPECT_EQ(image.Shown(), 3);
    image.SetSelected(0);
    EXPECT_EQ(image.Shown(), 3);
    source.SetCurrentRow(1);
    EXPECT_EQ(image.Shown(), 1);
    source.SetModel(nullptr);
    // With the model gone, Shown falls back to the selection, which was set to 0 meanwhile.
    EXPECT_EQ(image.Shown(), 0);
}

TEST(DrawnImage, DrawsTheShownPictureInsideItsBorder)
{
    TGDEImageList images(4, 4);
    QPixmap red(4, 4);
    red.fill(QColor(0xFF, 0, 0));
    images.Add(red);
    // Without this the picture would be drawn greyed, as the last test shows.
    images.SetDrawEnabled(true);
    images.SetImagePos(TGDEImageList::ipNorthWest);

    TGDEImage image;
    image.resize(10, 10);
    // The single border takes pixel 0, so a north-west picture occupies (1, 1) to (4, 4), and (5,
    // 5) stays background.
    image.BorderInUse()->SetBorderType(TGDEDrawBox::btSingle);
    image.SetImageList(&images);
    EXPECT_TRUE(pixels::Ink(Grab(image)).contains(QPoint(0, 0)));
    EXPECT_EQ(Grab(image).pixelColor(1, 1), pixels::background) << "no picture while -1 is shown";
    image.SetSelected(0);
    EXPECT_EQ(Grab(image).pixelColor(1, 1), QColor(0xFF, 0, 0));
    EXPECT_EQ(Grab(image).pixelColor(5, 5), pixels::background);
    image.SetSelected(7);
    EXPECT_EQ(Grab(image).pixelColor(1, 1), pixels::background) << "a number beyond the list draws nothing";

    TGDEDrawBox named;
    image.SetBorder(&named);
    EXPECT_EQ(image.GetBorder(), &named);
    EXPECT_EQ(image.BorderInUse(), &named);
    image.SetBorder(nullptr);
    EXPECT_EQ(image.GetBorder(), nullptr);
}

TEST(ImageList, PlacesThePictureByItsPosition)
{
    TGDEImageList images(4, 2);
    // With a 4 x 2 picture the centre is 10 + (11 - 4) / 2 = 13 and 20 + (9 - 2) / 2 = 23, the
    // east edge is 21 - 4 = 17, and the south edge is 29 - 2 = 27.
    const QRect rect(10, 20, 11, 9); // left 10, top 20, right 21, bottom 29 (exclusive)
    struct sCase {
        TGDEImageList::eImagePos Pos;
        QPoint Origin;
    };
    const sCase cases[] = {
        {TGDEImageList::ipCenter, {13, 23}},  {TGDEImageList::ipWest, {10, 23}},
        {TGDEImageList::ipNorthWest, {10, 20}}, {TGDEImageList::ipNorth, {13, 20}},
        {TGDEImageList::ipNorthEast, {17, 20}}, {TGDEImageList::ipEast, {17, 23}},
        {TGDEImageList::ipSouthEast, {17, 27}}, {TGDEImageList::ipSouth, {13, 27}},
        {TGDEImageList::ipSouthWest, {10, 27}},
    };
    for (const sCase& c : cases) {
        images.SetImagePos(c.Pos);
        EXPECT_EQ(images.ImageOrigin(rect), c.Origin) << "position " << c.Pos;
    }
}

TEST(ImageList, DrawsGreyedUnlessEnabledAndNothingForMinusOne)
{
    TGDEImageList images(4, 4);
    QPixmap red(4, 4);
    red.fill(QColor(0xFF, 0, 0));
    // Add returns the new picture's index, here the first.
    EXPECT_EQ(images.Add(red), 0);
    EXPECT_EQ(images.Count(), 1);
    auto draw = [&](int index) {
        return pixels::Paint(8, 8, [&](QPainter& c) { images.Draw(c, QRect(0, 0, 8, 8), index); });
    };
    EXPECT_TRUE(pixels::Ink(draw(-1)).isEmpty());
    // Index 1 is past the one picture, so nothing is drawn.
    EXPECT_TRUE(pixels::Ink(draw(1)).isEmpty());
    EXPECT_NE(draw(0).pixelColor(3, 3), QColor(0xFF, 0, 0)) << "greyed after construction";
    images.SetDrawEnabled(true);
    EXPECT_EQ(draw(0).pixelColor(3, 3), QColor(0xFF, 0, 0));
    // With no position set, the 4 x 4 picture in the 8 x 8 rectangle starts at (8 - 4) / 2 = 2 on
    // each axis.
    EXPECT_EQ(pixels::Ink(draw(0)), QRect(2, 2, 4, 4));
}

} // namespace
