// The logger dialogs as the user sees them: every caption fits its control. Set TARVOS_SCREENSHOT
// to a folder to keep the pictures (docs/upload-selected.png, docs/tellur-settings.png and
// docs/probe-settings.png are made this way).
#include "DialogTesting.h"

#include "controls/DUVLabel.h"
#include "controls/Popupmsg.h"
#include "data/ProbeFile.h"
#include "data/Support.h"
#include "tellurui/ProbeSettings.h"
#include "tellurui/TellurSettings.h"
#include "tellurui/UploadSelected.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Fails for every control of dialog whose text does not fit into it.
void ExpectNoTextClipped(const QWidget& dialog)
{
    // Only buttons with a caption are checked. A button's size hint is the width its text needs,
    // so a button narrower than its hint cuts its caption. The object name in each failure message
    // tells which control failed.
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
        if (!button->text().isEmpty()) {
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->objectName().toStdString();
        }
    }
    // Every label is checked, with or without text, against its own size hint.
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->objectName().toStdString();
    // Only non-editable lists are compared with their size hint; editable ones are not checked.
    for (const QComboBox* list : dialog.findChildren<QComboBox*>()) {
        if (!list->isEditable()) {
            EXPECT_GE(list->width(), list->sizeHint().width()) << list->objectName().toStdString();
        }
    }
    // The title is measured in the box's own font rather than against the size hint, because a
    // group box's hint also covers its contents.
    for (const QGroupBox* group : dialog.findChildren<QGroupBox*>()) {
        EXPECT_GE(group->width(), group->fontMetrics().horizontalAdvance(group->title()))
            << group->objectName().toStdString();
    }
    for (const TGDELabel* label : dialog.findChildren<TGDELabel*>()) {
        // ASSERT leaves the function at the first label without an inner label, so the labels
        // after it go unchecked.
        ASSERT_TRUE(label->Label());
        // The text is measured in the font reached through Label()->Label(), not in the widget's
        // own font. The width must be strictly greater than the text, while the height may equal
        // the font's height.
        const QFontMetrics metrics(label->Label()->Label()->Font());
        EXPECT_GT(label->width(), metrics.horizontalAdvance(label->Text())) << label->objectName().toStdString();
        EXPECT_GE(label->height(), metrics.height()) << label->objectName().toStdString();
    }
}

// Checks dialog while it is shown and keeps its picture as fileName when asked to.
void Shoot(QDialog& dialog, const char* fileName)
{
    // The check runs while the modal loop shows the dialog, so it sees the dialog's real layout.
    ExpectNoTextClipped(dialog);
    // A null image here means the dialog rendered nothing.
    const QImage shot = dialog.grab().toImage();
    EXPECT_FALSE(shot.isNull());
    // Without the environment variable the picture is only checked and never written.
    const QString folder = qEnvironmentVariable("TARVOS_SCREENSHOT");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(shot.save(folder + QLatin1Char('/') + QLatin1String(fileName)));
    }
}

TEST(DialogScreenshot, UploadSelection)
{
    // The captions come from a localization fixed for this test's scope.
    ScopedAppLocalization localization(1033);
    TdlgUploadSelected dialog;
    // RunModal runs Execute's modal loop and calls the second lambda while that loop runs. The
    // lambda ends with reject so that the loop returns.
    RunModal(
        dialog, [&] { return dialog.Execute(kRangeReadFirmware, 4811, 96); },
        [&] {
            // Both range controls are clicked first, so the clipping check and the picture cover
            // the dialog in that state.
            Child<QAbstractButton>(dialog, "rbFromTo")->click();
            Child<QAbstractButton>(dialog, "cbTo")->click();
            Shoot(dialog, "upload-selected.png");
            dialog.reject();
        });
}

TEST(DialogScreenshot, LinkSettings)
{
    TdlgTellurSettings dialog;
    // Default-constructed settings: the dialog shows a fresh settings value.
    sTellurLinkSettings settings;
    RunModal(
        dialog, [&] { return dialog.Execute(settings); },
        [&] {
            Shoot(dialog, "tellur-settings.png");
            dialog.reject();
        });
}

TEST(DialogScreenshot, ProbeEditor)
{
    ScopedAppLocalization localization(1033);
    PopupRecorder popups;
    QTemporaryDir folder;
    // Writes one probe file into a temporary folder whose path is handed to Execute.
    ASSERT_TRUE(WriteProbeFile(folder.filePath("P1234.prb").toUtf8().constData(),
                               rsProbe{0, "P1234", "ER", "T1", "north wall", 1, 250, 1.5, 2.25}));
    std::set<std::string> types{"ER", "LPR"};
    int lastOpen = 0;
    TdlgProbeSettings dialog;
    RunModal(
        dialog, [&] { return dialog.Execute(folder.path(), types, nullptr, lastOpen); },
        [&] {
            Shoot(dialog, "probe-settings.png");
            dialog.reject();
        });
    // Opening the dialog and reading the probe file raised no popup.
    EXPECT_TRUE(popups.Requests().empty());
}

} // namespace
