// File New, Open Ostra Settings, Save and Save As in the main window, through the replaceable file
// dialogs, with their enabled states, error boxes and the close question.
#include "app/MAIN.h"
#include "app/SettingsFile.h"
#include "controls/Popupmsg.h"
#include "platform/Strings.h"
#include "platform/FileText.h"

#include "FileDialogRecorder.h"
#include "MainFormTesting.h"
#include "RawSql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <tuple>

namespace {

// Each test gets a fresh main window and a docs folder under the home directory that MainFormTest
// provides.
class SettingsDocumentActions : public MainFormTest {
protected:
    void SetUp() override
    {
        form = MakeForm();
        // The folder must exist for MakeDocument and for the paths the dialog recorder answers
        // with.
        QDir().mkpath(home.Path("docs"));
    }

    // A document on disk whose APN is apn and whose unit record names imei.
    QString MakeDocument(const char* name, const char* apn, const char* imei)
    {
        TSettingsModel model;
        model.SettingList.Find("GSM_APN")->Value = apn;
        // Bit 23 differs from the default HourMask of 1 seen after File New, so it shows whether a
        // read reached the model.
        model.DataSchedule.HourMask = 0x00800000;
        const QString path = home.Path(QString("docs/") + name);
        WriteSettingsDocument(path, model, {imei, "SIM", EncodeDateTime(2024, 5, 1, 12, 0, 0)});
        return path;
    }

    QString Apn() const { return QString::fromStdString(form->Model.SettingList.Find("GSM_APN")->Value); }
    // Across these tests Save is enabled only for a modified document that has a path.
    bool SaveEnabled() { return Action(*form, "FileSave1")->isEnabled(); }

    std::unique_ptr<TMainForm> form;
};

TEST_F(SettingsDocumentActions, OpenReadsTheChosenDocumentIntoTheModel)
{
    const QString path = MakeDocument("unit.wtkf", "apn.example", "IMEI-1");
    {
        // A recorder given no answers cancels, but the request is still recorded for checking.
        FileDialogRecorder cancel;
        Action(*form, "FileOpenWTKF")->trigger();
        ASSERT_EQ(cancel.Requests().size(), 1u);
        const sFileDialog& dialog = cancel.Requests()[0];
        EXPECT_EQ(dialog.Mode, sFileDialog::eMode::Open);
        EXPECT_EQ(dialog.Filter, LoadStr(10070));
        EXPECT_EQ(dialog.DefaultExt, "wtkf");
        // A cancelled open leaves the model and the path untouched.
        EXPECT_EQ(Apn(), "");
        EXPECT_TRUE(form->Document.Path().isEmpty());
    }
    // The document is modified before the open, yet opening replaces it without asking.
    form->SetModified();
    PopupRecorder popups;
    FileDialogRecorder dialogs({path});
    Action(*form, "FileOpenWTKF")->trigger();
    EXPECT_TRUE(popups.Requests().empty()) << "opening asks nothing about the unsaved changes";
    EXPECT_EQ(Apn(), "apn.example");
    EXPECT_EQ(form->Model.DataSchedule.HourMask, 0x00800000u);
    EXPECT_EQ(form->Document.Unit.Imei, "IMEI-1");
    EXPECT_EQ(form->Document.Path(), path);
    EXPECT_FALSE(form->Document.Modified());
    // The folder is stored with a trailing slash.
    EXPECT_EQ(form->Config.LastWTKFFolder, home.Path("docs/"));
    // A freshly opened document is unmodified, so Save is disabled.
    EXPECT_FALSE(SaveEnabled());
}

TEST_F(SettingsDocumentActions, ABrokenDocumentIsToldAndChangesNothing)
{
    const QString good = MakeDocument("good.wtkf", "apn.example", "IMEI-1");
    // `good` is the document that each refused open must leave in place.
    ASSERT_TRUE(form->Document.OpenSettingsDocument(good));
    form->Model.SettingList.Find("GSM_APN")->Value = "edited";
    form->SetModified();
    const QString broken = home.Path("docs/broken.wtkf");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a database");
    file.close();
    // A document whose data upload runs on day "abc" of the month.
    const QString wrongType = MakeDocument("wrong-type.wtkf", "apn.other", "IMEI-2");
    RawSql(wrongType).Exec("UPDATE schedule SET DayOfMonth = 'abc' WHERE ActionID = 1;");
    // OnPowerUp is included so the whole data schedule is compared, not just the masks.
    const auto masks = [](const TScheduleEntry& e) {
        return std::tuple(e.MonthMask, e.DayMask, e.WeekdayMask, e.HourMask, e.MinuteMask, e.OnPowerUp);
    };
    const auto schedule = masks(form->Model.DataSchedule);

    // Three ways to fail: a file that is not a database, a missing file, and a readable document
    // holding a wrong type.
    for (const QString& path : {broken, home.Path("docs/missing.wtkf"), wrongType}) {
        PopupRecorder popups;
        FileDialogRecorder dialogs({path});
        Action(*form, "FileOpenWTKF")->trigger();
        ASSERT_EQ(popups.Requests().size(), 1u);
        EXPECT_EQ(popups.Requests()[0].Type, ePopupType::Error);
        // The message starts with text 10271 and the path; the length check below shows a reason
        // follows it.
        EXPECT_TRUE(popups.Requests()[0].Text.startsWith(TextWithFileName(10271, path)));
        EXPECT_GT(popups.Requests()[0].Text.size(), TextWithFileName(10271, path).size()) << "with the reason";
        // Model, unit record, path and modified state all stay as they were before the refused
        // open.
        EXPECT_EQ(Apn(), "edited");
        EXPECT_EQ(masks(form->Model.DataSchedule), schedule);
        EXPECT_EQ(form->Document.Unit.Imei, "IMEI-1");
        EXPECT_EQ(form->Document.Path(), good);
        EXPECT_TRUE(form->Document.Modified());
        EXPECT_TRUE(SaveEnabled());
    }
    // A failed open does not create the missing file.
    EXPECT_FALSE(QFileInfo::exists(home.Path("docs/missing.wtkf")));
    // Opening the good document again still works, so nothing is left behind by a refusal.
    EXPECT_TRUE(form->Document.OpenSettingsDocument(good)) << "nothing is left over from a refused document";
}

TEST_F(SettingsDocumentActions, SaveAsProposesTheUnitsImeiThenSaveWritesBackWithoutAsking)
{
    form->Model.StatusRecord.Imei = "351234567890123";
    form->Model.SettingList.Find("GSM_APN")->Value = "first";
    form->SetModified();
    // Modified but without a path, the document has nothing for Save to write to.
    EXPECT_FALSE(SaveEnabled()) << "a document without a file has nothing to save to";
    const QString path = home.Path("docs/351234567890123.wtkf");
    FileDialogRecorder dialogs({path});
    PopupRecorder popups;
    Action(*form, "FileSaveAs1")->trigger();
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    const sFileDialog& dialog = dialogs.Requests()[0];
    EXPECT_EQ(dialog.Mode, sFileDialog::eMode::Save);
    EXPECT_EQ(dialog.Filter, LoadStr(10070));
    // The name is proposed without an extension; DefaultExt supplies "wtkf".
    EXPECT_EQ(dialog.FileName, "351234567890123");
    EXPECT_EQ(dialog.DefaultExt, "wtkf");
    EXPECT_TRUE(dialog.RefuseReadOnly);
    EXPECT_EQ(form->Document.Path(), path);
    EXPECT_FALSE(form->Document.Modified());
    EXPECT_FALSE(SaveEnabled());
    EXPECT_EQ(form->Config.LastWTKFFolder, home.Path("docs/"));

    form->Model.SettingList.Find("GSM_APN")->Value = "second";
    form->SetModified();
    ASSERT_TRUE(SaveEnabled());
    Action(*form, "FileSave1")->trigger();
    // Save writes to the document's path, so the recorder still holds only the Save As request.
    EXPECT_EQ(dialogs.Requests().size(), 1u) << "Save asks for no file";
    EXPECT_FALSE(form->Document.Modified());
    EXPECT_FALSE(SaveEnabled());
    TSettingsModel read;
    sUnitRecord unit;
    // The saved file is read back into separate objects, so the check does not depend on the
    // window's state.
    ApplySettingsDocument(ReadSettingsDocument(path), read, unit, false);
    EXPECT_EQ(read.SettingList.Find("GSM_APN")->Value, "second");
    EXPECT_TRUE(popups.Requests().empty());

    // Nothing unsaved: closing asks nothing.
    form->show();
    // close() returns true because nothing is unsaved, and no question is asked.
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(popups.Requests().empty());
}

// The IMEI is the unit's text: as a proposed file name it can't lead out of the chosen folder, nor
// hide the file or carry control characters.
TEST_F(SettingsDocumentActions, SaveAsProposesTheImeiMadeFitForAFileName)
{
    const struct {
        const char* Imei;
        const char* Proposed;
    } cases[] = {
        {"../../etc/passwd", "___.._etc_passwd"},
        {"/tmp/x", "_tmp_x"},
        {"..", "__"},
        {".hidden", "_hidden"},
        {"35\\12\r\n\x7F", "35_12___"},
        {"35.69\xE9", "35.69\xC3\xA9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Imei);
        form->Model.StatusRecord.Imei = c.Imei;
        // Each dialog is cancelled, so nothing is saved between cases.
        FileDialogRecorder cancel;
        Action(*form, "FileSaveAs1")->trigger();
        ASSERT_EQ(cancel.Requests().size(), 1u);
        EXPECT_EQ(cancel.Requests()[0].FileName, QString::fromUtf8(c.Proposed));
    }
}

TEST_F(SettingsDocumentActions, AFailedSaveIsToldAndKeepsTheDocumentUnsaved)
{
    const QString path = MakeDocument("unit.wtkf", "apn.example", "IMEI-1");
    ASSERT_TRUE(form->Document.OpenSettingsDocument(path));
    form->Model.SettingList.Find("GSM_APN")->Value = "edited";
    form->SetModified();
    ::chmod(QFile::encodeName(path).constData(), 0444);
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    const QByteArray bytes = old.readAll();

    PopupRecorder popups;
    // Save uses the document's path and asks for no file.
    Action(*form, "FileSave1")->trigger();
    // Save As into a folder nobody can write.
    FileDialogRecorder dialogs({"/proc/unit.wtkf"});
    Action(*form, "FileSaveAs1")->trigger();

    // One error box per failure, each starting with text 10270 and the path that failed.
    ASSERT_EQ(popups.Requests().size(), 2u);
    EXPECT_TRUE(popups.Requests()[0].Text.startsWith(TextWithFileName(10270, path)));
    EXPECT_TRUE(popups.Requests()[1].Text.startsWith(TextWithFileName(10270, "/proc/unit.wtkf")));
    // A failed Save As keeps the old path, and the document stays modified.
    EXPECT_EQ(form->Document.Path(), path);
    EXPECT_TRUE(form->Document.Modified());
    EXPECT_TRUE(SaveEnabled());
    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // The refused Save left the file's bytes unchanged.
    EXPECT_EQ(after.readAll(), bytes);
}

TEST_F(SettingsDocumentActions, FileNewAfterOpeningKeepsTheUnitRecordAndForgetsThePath)
{
    const QString path = MakeDocument("unit.wtkf", "apn.example", "IMEI-1");
    ASSERT_TRUE(form->Document.OpenSettingsDocument(path));
    PopupRecorder popups;
    // The document is unmodified, so File New asks nothing.
    Action(*form, "FileNew1")->trigger();
    EXPECT_TRUE(popups.Requests().empty()) << "nothing was modified";
    EXPECT_EQ(Apn(), "");
    // The model is back to defaults: an empty APN and HourMask 1 instead of the document's bit 23.
    EXPECT_EQ(form->Model.DataSchedule.HourMask, 1u);
    // File New keeps the unit record but forgets the path.
    EXPECT_EQ(form->Document.Unit.Imei, "IMEI-1");
    EXPECT_TRUE(form->Document.Path().isEmpty());
}

} // namespace
