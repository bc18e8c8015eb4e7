// The probe certificate editor: the probes of the folder and their conflicts, the number fields'
// checks and display precision, Save, Import and the question of Done.
#include "DialogTesting.h"

#include "controls/FileDialogs.h"
#include "controls/Popupmsg.h"
#include "data/ProbeFile.h"
#include "data/Support.h"
#include "platform/Cp1252.h"
#include "platform/Strings.h"
#include "tellurui/ProbeSettings.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Reference certificate, listed in the order ExpectSameProbe and the literals below rely on:
// serial number, probe type, tag number and description, then Area, InitialThickness, CertRr and
// CertRc.
const rsProbe kP1234{0, "P1234", "ER", "T1", "north wall", 1, 250, 1.5, 2.25};
// The blanks around " LPR " make it a different type from the offered "LPR", so showing a folder
// that holds this probe adds a third entry to probeTypes_. Its numbers show the display precision:
// 12.5 as "12.5" and CertRc 1 as "1.00".
const rsProbe kP0042{0, "P0042", " LPR ", "T2", "pipe", 12.5, 300, 0.75, 1};

// Maps each recorded popup, in order, to the id of the listed message its text contains, or 0 when
// it contains none of them, so tests can compare boxes as a list of ids.
std::vector<int> TextIds(const PopupRecorder& popups)
{
    std::vector<int> ids;
    for (const sPopupRequest& request : popups.Requests()) {
        int found = 0;
        // The loop keeps going after a match, so if one message's text occurred inside another's,
        // the id listed later would win.
        for (int id : {10009, 10011, 10088, 10139, 10159, 10160, 10161, 10162, 10163, 10164, 10174, 10218}) {
            if (request.Text.contains(LoadStr(id)))
                found = id;
        }
        // The conflict question holds 10143, 10061, 10009 and 10108.
        ids.push_back(request.Text.startsWith(LoadStr(10143)) ? 10143 : found);
    }
    // A text that starts with message 10143 is reported as 10143, even though it also holds other
    // listed texts.
    return ids;
}

// Compares through the dialog's own SameProbe, so the test uses the same equality the editor uses
// for conflicts. On failure it prints every field of the actual probe.
void ExpectSameProbe(const rsProbe& actual, const rsProbe& expected)
{
    EXPECT_TRUE(TdlgProbeSettings::SameProbe(actual, expected))
        << actual.SerialNo << " " << actual.ProbeType << " " << actual.Area << " " << actual.InitialThickness << " "
        << actual.CertRr << " " << actual.CertRc << " " << actual.TagNo << " " << actual.Description;
}

// Each test gets a fresh "probes" folder inside its own temporary directory, and runs under the
// UTC0 time zone and localization 1033. probeTypes_, lastProbeOpen_ and prepared_ are handed to
// the dialog on every Show. dialog_ is reused across showings, so a second Show in the same test
// starts from what the first one left.
class ProbeEditor : public testing::Test {
public:
    // The folder exists before any test runs. SaveMakesAProbeFolderThatDoesNotExistYet points
    // folder_ somewhere else to test folders that are missing.
    ProbeEditor() { folder_ = scratch_.path() + QStringLiteral("/probes"); QDir().mkpath(folder_); }

    QString Folder() const { return folder_; }
    QString ProbePath(const QString& name) const { return folder_ + QLatin1Char('/') + name; }
    void AddProbeFile(const QString& name, const rsProbe& probe) const
    {
        // An ASSERT inside a void helper ends only this helper. The calling test then goes on with
        // the file missing.
        ASSERT_TRUE(WriteProbeFile(ProbePath(name).toUtf8().constData(), probe));
    }
    rsProbe ReadBack(const QString& name) const
    {
        rsProbe probe;
        int truncated = 0;
        // The truncation count is not checked. A read failure shows up as a failed expectation
        // naming the file, and the default probe is returned.
        EXPECT_TRUE(ReadProbeFile(ProbePath(name).toUtf8().constData(), probe, truncated)) << name.toStdString();
        return probe;
    }

    QComboBox* Combo(const char* name) const { return Child<QComboBox>(dialog_, name); }
    QLineEdit* Edit(const char* name) const { return Child<QLineEdit>(dialog_, name); }
    QPushButton* Button(const char* name) const { return Child<QPushButton>(dialog_, name); }
    QStringList Items(const char* name) const
    {
        QStringList items;
        for (int i = 0; i < Combo(name)->count(); ++i)
            items << Combo(name)->itemText(i);
        return items;
    }
    // The order matches the expected lists in the tests: serial number, type, then area,
    // thickness, Rr and Rc, each exactly as displayed.
    QStringList Fields() const
    {
        return {Combo("cboxSerialNo")->currentText(), Combo("cboxType")->currentText(), Edit("edArea")->text(),
                Edit("edThickness")->text(), Edit("edRr")->text(), Edit("edRc")->text()};
    }

    // Shows the editor on the folder; user acts on it. The dialog's result.
    int Show(const std::function<void()>& user)
    {
        // RunModal runs user while Execute holds the dialog modal, and returns Execute's result.
        // The preparer records every file-dialog request. It sets InitialDir only when the dialog
        // asks to use the folder, and always clears FileName, so the import tests can see which
        // start folder was asked for.
        return RunModal(
            dialog_,
            [&] {
                return dialog_.Execute(folder_, probeTypes_,
                                       [this](sFileDialog& dialog, bool useFolder, const QString& folder,
                                              const QString& extension) {
                                           prepared_.push_back({useFolder, folder, extension});
                                           dialog.InitialDir = useFolder ? folder : QString();
                                           dialog.FileName.clear();
                                       },
                                       lastProbeOpen_);
            },
            user);
    }
    // Shows the editor, lets user act and presses Done; the dialog has to close.
    void ShowAndDone(const std::function<void()>& user)
    {
        // btnCancel is the button the tests call Done. Clicking it may raise the save question
        // before the dialog closes.
        Show([&] {
            user();
            Button("btnCancel")->click();
        });
    }
    // Types text into edit as the user does, then leaves the field.
    void Type(const char* edit, const QString& text)
    {
        QLineEdit* field = Edit(edit);
        field->selectAll();
        field->insert(text);
        if (field == Edit("edArea"))
            dialog_.edAreaExit();
        else if (field == Edit("edThickness"))
            dialog_.edThicknessExit();
        else if (field == Edit("edRr"))
            dialog_.edRrExit();
        else
            dialog_.edRcExit();
    }
    // Sets all six texts without calling any exit handler, so the numbers stay unchecked until
    // Save checks them. numbers must hold at least four entries.
    void TypeCertificate(const QString& serialNo, const QString& type, const QStringList& numbers)
    {
        Combo("cboxSerialNo")->setEditText(serialNo);
        Combo("cboxType")->setEditText(type);
        const char* edits[] = {"edArea", "edThickness", "edRr", "edRc"};
        for (int i = 0; i < 4; ++i)
            Edit(edits[i])->setText(numbers.at(i));
    }

    // One call of the file-dialog preparer: whether the probe folder was to be the start folder,
    // the folder passed, and the extension.
    struct sPrepared {
        bool UseFolder;
        QString Folder;
        QString Extension;
    };

    ScopedTimeZone timeZone_{"UTC0"};
    ScopedAppLocalization localization_{1033};
    QTemporaryDir scratch_;
    QString folder_;
    std::set<std::string> probeTypes_{"ER", "LPR"};
    int lastProbeOpen_ = 0;
    std::vector<sPrepared> prepared_;
    TdlgProbeSettings dialog_;
};

// Empty stays empty, a missing '/' is added once, a trailing '/' is not doubled, and a trailing
// backslash also counts as a separator.
TEST(ProbeEditorFolder, KeepsTheFolderWithOneTrailingSeparator)
{
    const struct {
        const char* Given;
        const char* Kept;
    } cases[] = {{"", ""}, {"/data/prb", "/data/prb/"}, {"/data/prb/", "/data/prb/"}, {"prb\\", "prb\\"}};
    TdlgProbeSettings dialog;
    for (const auto& c : cases) {
        dialog.SetProbeFolder(QString::fromLatin1(c.Given));
        EXPECT_EQ(dialog.ProbeFolder(), QString::fromLatin1(c.Kept)) << c.Given;
    }
}

TEST_F(ProbeEditor, ShowsTheFolderProbesFirstSelectedWithTheDisplayPrecision)
{
    // notes.txt holds a valid probe, but only .prb files are read. That is why just two serial
    // numbers appear.
    AddProbeFile("b.prb", kP1234);
    AddProbeFile("a.prb", kP0042);
    AddProbeFile("notes.txt", kP1234);
    PopupRecorder popups;
    QStringList types, serials, fields;
    ShowAndDone([&] {
        serials = Items("cboxSerialNo");
        types = Items("cboxType");
        fields = Fields();
    });
    // The list is sorted and its first entry is selected. Here that is P0042, from a.prb.
    EXPECT_EQ(serials, QStringList({"P0042", "P1234"}));
    // A type that only a probe file names is offered from the next showing on.
    EXPECT_EQ(types, QStringList({"ER", "LPR"}));
    // The type list shown on this first showing was filled before the folder was read, so " LPR "
    // reaches probeTypes_ but not the combo until the next Show.
    EXPECT_EQ(probeTypes_, (std::set<std::string>{" LPR ", "ER", "LPR"}));
    // Display precision: area with one decimal, thickness with none, Rr and Rc with two. So 12.5
    // shows as "12.5", 300 as "300", 0.75 as "0.75" and 1 as "1.00".
    EXPECT_EQ(fields, QStringList({"P0042", "LPR", "12.5", "300", "0.75", "1.00"}));
    EXPECT_TRUE(popups.Requests().empty());

    // Choosing a serial number from the list shows its certificate.
    ShowAndDone([&] {
        // setCurrentIndex does not run the close-up handler, so it is called by hand to load the
        // chosen certificate. Area 1 then shows as "1.0".
        Combo("cboxSerialNo")->setCurrentIndex(1);
        dialog_.cboxSerialNoCloseUp();
        fields = Fields();
        types = Items("cboxType");
    });
    EXPECT_EQ(fields, QStringList({"P1234", "ER", "1.0", "250", "1.50", "2.25"}));
    EXPECT_EQ(types, QStringList({" LPR ", "ER", "LPR"}));
    EXPECT_TRUE(popups.Requests().empty());
}

TEST_F(ProbeEditor, EmptyFolderLeavesTheSerialNumberEmptyAndTheFieldsAsTheyWere)
{
    // With no probe files the serial number stays empty. The typed type and numbers stay in the
    // reused dialog and are shown again on the next Show.
    ShowAndDone([&] { TypeCertificate("", "ER", {"5.0", "100", "1.00", "2.00"}); });
    QStringList fields;
    ShowAndDone([&] { fields = Fields(); });
    EXPECT_EQ(fields, QStringList({"", "ER", "5.0", "100", "1.00", "2.00"}));
    EXPECT_EQ(Items("cboxSerialNo"), QStringList());
}

TEST_F(ProbeEditor, FolderScanTellsOfBadAndCutFilesAndAsksAboutConflicts)
{
    // Same serial number as kP1234 but another area, so reading both files raises the conflict
    // question.
    rsProbe otherArea = kP1234;
    otherArea.Area = 2;
    // Empty number cells: constants without a value.
    const std::string noValuesFile = "serialno\tprobetype\tarea\td0\trr\trc\ttagno\tusertext\n"
                                     "\"P0042\"\t\"LPR\"\t\"\"\t\"300\"\t\"0.75\"\t\"\"\t\"T2\"\t\"pipe\"\n";
    // The empty cells read as NaN. Case "no values in both" expects no box, so NaN in the same
    // fields counts as the same probe.
    const rsProbe noValues{0, "P0042", "LPR", "T2", "pipe", NotANumber(), 300, 0.75, NotANumber()};
    struct sCase {
        const char* Name;
        std::vector<std::pair<QString, rsProbe>> Files;
        std::vector<QString> Fixtures;
        std::vector<QString> NoValueFiles;
        std::vector<int> Answers;
        std::vector<int> Boxes;
        // Only the last recorded box is checked for this name, so in the conflict cases it must
        // name b.prb, the second file read.
        QString BoxNames;             // the file named by the last box
        std::map<std::string, rsProbe> Listed;
        QString SerialShown;
        bool Unsaved;
    };
    const sCase cases[] = {
        {"same values twice", {{"a.prb", kP1234}, {"b.prb", kP1234}}, {}, {}, {}, {}, "", {{"P1234", kP1234}}, "P1234",
         false},
        {"no values in both", {}, {}, {"a.prb", "b.prb"}, {}, {}, "", {{"P0042", noValues}},
         "P0042", false},
        {"other area, keep the first", {{"a.prb", kP1234}, {"b.prb", otherArea}}, {}, {}, {mrNo}, {10143}, "b.prb",
         {{"P1234", kP1234}}, "P1234", false},
        {"other area, take the second", {{"a.prb", kP1234}, {"b.prb", otherArea}}, {}, {}, {mrYes}, {10143}, "b.prb",
         {{"P1234", otherArea}}, "P1234", true},
        {"bad header", {{"a.prb", kP0042}}, {"header-upper-case.prb"}, {}, {mrOk}, {10174}, "header-upper-case.prb",
         {{"P0042", kP0042}}, "P0042", false},
        {"long texts", {}, {"long-texts.prb"}, {}, {mrOk}, {10088}, "long-texts.prb", {}, "P123456789", false},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case rebuilds the folder from nothing, so files from the case before cannot be
        // read.
        QDir(Folder()).removeRecursively();
        QDir().mkpath(Folder());
        for (const auto& [name, probe] : c.Files)
            AddProbeFile(name, probe);
        for (const QString& fixture : c.Fixtures)
            QFile::copy(QString::fromStdString(FixturePath("probe/" + fixture.toStdString())), ProbePath(fixture));
        for (const QString& name : c.NoValueFiles)
            WriteFileBytes(ProbePath(name).toStdString(), noValuesFile);
        PopupRecorder popups(c.Answers);
        QStringList serials;
        QString shown;
        bool unsaved = false;
        Show([&] {
            serials = Items("cboxSerialNo");
            shown = Combo("cboxSerialNo")->currentText();
            unsaved = dialog_.Unsaved;
            // reject closes without going through Done, so no save question is asked and the boxes
            // seen are only those of the folder scan.
            dialog_.reject();
        });
        EXPECT_EQ(TextIds(popups), c.Boxes);
        if (!popups.Requests().empty()) {
            EXPECT_TRUE(popups.Requests().back().Text.contains(c.BoxNames)) << popups.Requests().back().Text.toStdString();
        }
        EXPECT_EQ(shown, c.SerialShown);
        // Taking the second file's values (mrYes) marks the editor Unsaved. Keeping the first
        // (mrNo) does not.
        EXPECT_EQ(unsaved, c.Unsaved);
        // Fixture cases that list nothing are skipped here, because the fixture's contents are not
        // spelled out in this test. The long-texts result is checked after the loop instead.
        if (c.Fixtures.empty() || c.Listed.size()) {
            ASSERT_EQ(dialog_.Probes.size(), c.Listed.size());
            for (const auto& [serial, probe] : c.Listed)
                ExpectSameProbe(dialog_.Probes.at(serial), probe);
        }
    }
    // The cut file is listed by its first ten characters.
    EXPECT_EQ(dialog_.Probes.count("P123456789"), 1u);
}

// Each row types into one field and leaves it. Valid text is reformatted to the field's precision
// while full precision is stored: 12.345 shows as "12.3", 249.6 as "250", 1e-1 as "0.10". Invalid
// rows come after the valid row for the same field, so Stored is the earlier valid value, left
// unchanged by the refusal.
TEST_F(ProbeEditor, NumberFieldsTakePositiveNumbersAndShowThemWithTheirPrecision)
{
    struct sCase {
        const char* Edit;
        const char* Typed;
        double rsProbe::*Value;
        int Message;        // 0: valid
        const char* Shown;  // after leaving the field
        double Stored;
    };
    const sCase cases[] = {
        {"edArea", "12.345", &rsProbe::Area, 0, "12.3", 12.345},
        {"edThickness", " 249.6 ", &rsProbe::InitialThickness, 0, "250", 249.6},
        {"edRr", "1e-1", &rsProbe::CertRr, 0, "0.10", 0.1},
        {"edRc", "2.255", &rsProbe::CertRc, 0, "2.26", 2.255},
        {"edArea", "0", &rsProbe::Area, 10159, "0", 12.345},
        {"edThickness", "-5", &rsProbe::InitialThickness, 10164, "-5", 249.6},
        {"edRr", "word", &rsProbe::CertRr, 10161, "word", 0.1},
        {"edRc", "2,5", &rsProbe::CertRc, 10160, "2,5", 2.255},
        {"edRc", "", &rsProbe::CertRc, 10160, "", 2.255},
    };
    Show([&] {
        for (const sCase& c : cases) {
            SCOPED_TRACE(std::string(c.Edit) + " " + c.Typed);
            PopupRecorder popups;
            Type(c.Edit, QString::fromLatin1(c.Typed));
            EXPECT_EQ(Edit(c.Edit)->text(), QString::fromLatin1(c.Shown));
            // The member pointer picks which EditProbe field the row checks.
            EXPECT_DOUBLE_EQ(dialog_.EditProbe.*c.Value, c.Stored);
            if (c.Message == 0) {
                EXPECT_TRUE(popups.Requests().empty());
                continue;
            }
            // A refused value raises one error box with the field's own message. The text is kept
            // and fully selected, and focus goes back to the field so it can be typed over.
            ASSERT_EQ(popups.Requests().size(), 1u);
            EXPECT_EQ(popups.Requests()[0].Type, ePopupType::Error);
            EXPECT_EQ(popups.Requests()[0].Text, LoadStr(c.Message));
            EXPECT_TRUE(Edit(c.Edit)->hasFocus());
            EXPECT_EQ(Edit(c.Edit)->selectedText(), QString::fromLatin1(c.Shown));
        }
        dialog_.reject();
    });
}

TEST_F(ProbeEditor, NumberFieldsReadAndShowTheLanguagesDecimalSeparator)
{
    // Under the German C locale and localization 1031 the comma is the decimal separator both
    // ways. "12,345" is read as 12.345 and shown as "12,3".
    ScopedGermanCLocale german;
    ScopedAppLocalization localization(1031);
    Show([&] {
        Type("edArea", "12,345");
        EXPECT_EQ(Edit("edArea")->text(), "12,3");
        EXPECT_DOUBLE_EQ(dialog_.EditProbe.Area, 12.345);
        dialog_.reject();
    });
}

TEST_F(ProbeEditor, LeavingAFieldForAnotherControlChecksIt)
{
    PopupRecorder popups;
    Show([&] {
        Edit("edArea")->setFocus();
        Edit("edArea")->setText("7.77");
        // A real focus move runs the same check as Type: 7.77 is shown as "7.8".
        Edit("edRr")->setFocus();
        EXPECT_EQ(Edit("edArea")->text(), "7.8");
        Edit("edRr")->setText("0");
        // edRr holds "0", which is refused, so focus is pulled back and the combo never keeps it.
        // The one box is 10161.
        Combo("cboxType")->setFocus();
        EXPECT_TRUE(Edit("edRr")->hasFocus());
        dialog_.reject();
    });
    EXPECT_EQ(TextIds(popups), std::vector<int>{10161});
}

TEST_F(ProbeEditor, SaveWritesAProbeFileThatReadsBackAsShown)
{
    // The file is named old-name.prb, but Save writes P1234.prb. It names files by serial number,
    // and the list still holds P1234 only once.
    AddProbeFile("old-name.prb", kP1234);
    PopupRecorder popups({mrOk, mrOk});
    QStringList serials, types;
    ShowAndDone([&] {
        // A new probe: no tag number or description, whatever was read last.
        // The fields left with their display precision: saved as shown.
        TypeCertificate("P77", "ZRA", {"", "", "", ""});
        // Saved values are the displayed ones, not the typed ones: 10.04 is saved as 10.0, 99.5 as
        // 100 and 3.333 as 3.33.
        Type("edArea", "10.04");
        Type("edThickness", "99.5");
        Type("edRr", "3.333");
        Type("edRc", "0.5");
        // The tag number and description are not taken from the P1234 shown first. P77.prb reads
        // back with both empty.
        EXPECT_TRUE(dialog_.btnSaveClick());
        // A listed probe keeps its tag number and description.
        TypeCertificate("P1234", "ER", {"2", "250", "1.5", "2.25"});
        EXPECT_TRUE(dialog_.btnSaveClick());
        serials = Items("cboxSerialNo");
        types = Items("cboxType");
    });
    EXPECT_EQ(TextIds(popups), (std::vector<int>{10218, 10218}));
    // Each successful save shows one information box, 10218, answered with one of the two mrOk.
    EXPECT_EQ(popups.Requests()[0].Type, ePopupType::Information);
    ExpectSameProbe(ReadBack("P77.prb"), rsProbe{0, "P77", "ZRA", "", "", 10.0, 100, 3.33, 0.5});
    ExpectSameProbe(ReadBack("P1234.prb"), rsProbe{0, "P1234", "ER", "T1", "north wall", 2, 250, 1.5, 2.25});
    EXPECT_EQ(serials, QStringList({"P1234", "P77"}));
    // A saved type not yet known is added both to the combo and to probeTypes_, the set passed to
    // Execute.
    EXPECT_TRUE(types.contains("ZRA"));
    EXPECT_EQ(probeTypes_.count("ZRA"), 1u);

    // Shown again, the editor lists what was saved.
    ShowAndDone([&] { serials = Items("cboxSerialNo"); });
    EXPECT_EQ(serials, QStringList({"P1234", "P77"}));
}

TEST_F(ProbeEditor, SaveMakesAProbeFolderThatDoesNotExistYet)
{
    // The configured folder, two levels of it missing; and one that can't be made (a file is in
    // the way).
    const QString missing = scratch_.filePath("site/probes");
    // A plain file stands where the parent folder would go, so mkpath cannot make the folder and
    // the save fails with 10011.
    const QString blocked = scratch_.filePath("plain-file/probes");
    QFile blocker(scratch_.filePath("plain-file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const struct {
        QString Folder;
        std::vector<int> Boxes;
        bool Saved;
    } cases[] = {{missing, {10218}, true}, {blocked, {10011}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Folder.toStdString());
        // Set before Show, so both Execute and ProbePath use this case's folder.
        folder_ = c.Folder;
        // The single mrOk answers 10218 when the save succeeds, or 10011 when it fails. For the
        // failed case that answer ends the save without a retry.
        PopupRecorder popups({mrOk});
        // Starts as the opposite of the expected result, so the check proves btnSaveClick really
        // returned it.
        bool saved = !c.Saved;
        QStringList serials;
        Show([&] {
            TypeCertificate("P5", "ER", {"1.0", "250", "1.50", "2.25"});
            saved = dialog_.btnSaveClick();
            serials = Items("cboxSerialNo");
            dialog_.reject();
        });
        EXPECT_EQ(saved, c.Saved);
        EXPECT_EQ(TextIds(popups), c.Boxes);
        EXPECT_EQ(QFileInfo::exists(ProbePath("P5.prb")), c.Saved);
        EXPECT_EQ(serials, c.Saved ? QStringList({"P5"}) : QStringList());
        if (c.Saved)
            ExpectSameProbe(ReadBack("P5.prb"), rsProbe{0, "P5", "ER", "", "", 1, 250, 1.5, 2.25});
    }
}

TEST_F(ProbeEditor, SaveRefusesInvalidFieldsAndSerialNumbersThatCantBeAFileName)
{
    struct sCase {
        QString SerialNo;
        QString Type;
        QStringList Numbers;
        int Message;
        const char* Focus;
    };
    const QStringList valid{"1", "250", "1.5", "2.25"};
    // Each case has exactly one fault and expects exactly that field's message, with focus on that
    // field. A serial number is refused when empty, when it holds '/', '\\', '"', a tab or DEL,
    // and when it is "." or "..".
    const sCase cases[] = {
        {"P1", "ER", {"0", "250", "1.5", "2.25"}, 10159, "edArea"},
        {"P1", "ER", {"1", "", "1.5", "2.25"}, 10164, "edThickness"},
        {"P1", "ER", {"1", "250", "---", "2.25"}, 10161, "edRr"},
        {"P1", "ER", {"1", "250", "1.5", "-1"}, 10160, "edRc"},
        {"", "ER", valid, 10162, "cboxSerialNo"},
        {"a/b", "ER", valid, 10162, "cboxSerialNo"},
        {"a\\b", "ER", valid, 10162, "cboxSerialNo"},
        {"a\"b", "ER", valid, 10162, "cboxSerialNo"},
        {"a\tb", "ER", valid, 10162, "cboxSerialNo"},
        {"a\x7F", "ER", valid, 10162, "cboxSerialNo"},
        {".", "ER", valid, 10162, "cboxSerialNo"},
        {"..", "ER", valid, 10162, "cboxSerialNo"},
        {"P1", "", valid, 10163, "cboxType"},
    };
    Show([&] {
        for (const sCase& c : cases) {
            SCOPED_TRACE(c.SerialNo.toStdString() + " " + c.Numbers.join(' ').toStdString());
            PopupRecorder popups;
            TypeCertificate(c.SerialNo, c.Type, c.Numbers);
            EXPECT_FALSE(dialog_.btnSaveClick());
            EXPECT_EQ(TextIds(popups), std::vector<int>{c.Message});
            // For a combo the focus may sit in its line edit, a child widget, so an ancestor of
            // the focus widget counts as well.
            EXPECT_TRUE(Child<QWidget>(dialog_, c.Focus)->hasFocus() ||
                        Child<QWidget>(dialog_, c.Focus)->isAncestorOf(QApplication::focusWidget()));
        }
        dialog_.reject();
    });
    // No refused case may leave any file behind, hidden ones included.
    EXPECT_EQ(QDir(Folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    // Dots inside a serial number are fine.
    EXPECT_TRUE(IsValidProbeSerialNo("P.1"));
    EXPECT_TRUE(IsValidProbeSerialNo(".P1"));
}

// The probe type and the serial number are saved exactly as typed or refused, naming the
// character: a file that would hold another text (a quote turned into "'", a tab into a blank, a
// character outside Windows-1252 into "?") is never reported as saved.
TEST_F(ProbeEditor, SaveKeepsTheTypeAndSerialNumberAsTypedOrRefusesThem)
{
    // Builds the full expected error: the field's message, a blank line, then the refused
    // character. A printable character is shown in quotes with its code point, a control character
    // only as its code point.
    const auto refused = [](int messageId, const char* character) {
        return LoadStr(messageId) + QStringLiteral("\r\n\r\nThe character ") + QString::fromUtf8(character) +
               QStringLiteral(" is not allowed in this field");
    };
    const struct {
        QString serialNo;
        QString type;
        QString message; // empty: saved
    } cases[] = {
        {"S1", "ER-250", ""},
        {"S2", " LPR ", ""},
        {"S3", "ER\\", ""},
        {"S4", QString::fromUtf8("\u00b5m \u00b0 \u00e9"), ""},
        {"S5", QString::fromUtf8("\u20ac\u201a\u0192\u017e"), ""},
        {"S6", "ER\"250", refused(10163, "\"\"\" (U+0022)")},
        {"S7", "ER\t250", refused(10163, "U+0009")},
        {"S8", QString::fromUtf8("ER\u03a9"), refused(10163, "\"\u03a9\" (U+03A9)")},
        {"S9", QString::fromUtf8("ER\U0001F600"), refused(10163, "\"\U0001F600\" (U+1F600)")},
        {"S10", QString::fromUtf8("ER\u0081"), refused(10163, "U+0081")},
        {QString::fromUtf8("S\u03a9"), "ER", refused(10162, "\"\u03a9\" (U+03A9)")},
    };
    Show([&] {
        for (const auto& c : cases) {
            SCOPED_TRACE((c.serialNo + " " + c.type).toStdString());
            PopupRecorder popups({mrOk});
            TypeCertificate(c.serialNo, c.type, {"1", "250", "1.5", "2.25"});
            const bool saved = dialog_.btnSaveClick();
            ASSERT_EQ(popups.Requests().size(), 1u);
            if (c.message.isEmpty()) {
                EXPECT_TRUE(saved);
                EXPECT_EQ(popups.Requests()[0].Text, LoadStr(10218));
                const rsProbe read = ReadBack(c.serialNo + ".prb");
                EXPECT_EQ(FromCp1252(read.ProbeType), c.type);
                EXPECT_EQ(FromCp1252(read.SerialNo), c.serialNo);
            } else {
                EXPECT_FALSE(saved);
                EXPECT_EQ(popups.Requests()[0].Type, ePopupType::Error);
                EXPECT_EQ(popups.Requests()[0].Text, c.message);
                EXPECT_FALSE(QFileInfo::exists(ProbePath(c.serialNo + ".prb")));
                // The name the Windows-1252 round trip would give must not exist either, so a
                // refused serial number cannot leave a file under a changed name.
                EXPECT_FALSE(QFileInfo::exists(ProbePath(FromCp1252(ToCp1252(c.serialNo)) + ".prb")));
            }
        }
        dialog_.reject();
    });
}

TEST_F(ProbeEditor, FailedWriteAsksRetryAndCancelKeepsEverything)
{
    AddProbeFile("P1234.prb", kP1234);
    // A probe file nobody may write: the save fails.
    const QString path = ProbePath("P1234.prb");
    // With no write permission for anyone, writing P1234.prb fails and the write-error box 10011
    // appears.
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(path, readOnly));
    const std::string before = ReadFileBytes(path.toStdString());
    // Returns a user action that saves P1234 with area 9, stores Save's result in the caller's
    // saved, then closes the dialog without the Done question.
    const auto saveArea9 = [this](bool& saved) {
        return [this, &saved] {
            TypeCertificate("P1234", "ER", {"9", "250", "1.5", "2.25"});
            saved = dialog_.btnSaveClick();
            dialog_.reject();
        };
    };

    bool saved = true;
    {
        // Cancel on 10011 ends the save. The file's bytes, the in-memory probe list and the folder
        // contents must all be as before, with no extra or hidden file left.
        PopupRecorder popups({mrCancel});
        Show(saveArea9(saved));
        EXPECT_EQ(TextIds(popups), std::vector<int>{10011});
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadFileBytes(path.toStdString()), before);
    ExpectSameProbe(dialog_.Probes.at("P1234"), kP1234);
    EXPECT_EQ(QDir(Folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"P1234.prb"}));

    // Retry after the file was freed: one write, one information box.
    std::vector<QString> texts;
    // The handler frees the file inside the 10011 box and answers Retry, so the second attempt
    // succeeds. Any other box is answered mrOk. The texts must then be exactly one 10011 and one
    // 10218.
    ScopedPopupHandler answers([&](const sPopupRequest& request) {
        texts.push_back(request.Text);
        if (request.Text != LoadStr(10011))
            return int(mrOk);
        QFile::setPermissions(path, readOnly | QFile::WriteOwner);
        return int(mrRetry);
    });
    Show(saveArea9(saved));
    EXPECT_TRUE(saved);
    EXPECT_EQ(texts, (std::vector<QString>{LoadStr(10011), LoadStr(10218)}));
    ExpectSameProbe(ReadBack("P1234.prb"), rsProbe{0, "P1234", "ER", "T1", "north wall", 9, 250, 1.5, 2.25});
}

TEST_F(ProbeEditor, ImportReadsAProbeFileFromAnywhere)
{
    AddProbeFile("listed.prb", kP0042);
    rsProbe otherP0042 = kP0042;
    otherP0042.CertRr = 5;
    // Written outside the probe folder: same serial number as the listed P0042, but CertRr 5
    // instead of 0.75.
    const QString conflicting = scratch_.filePath("conflict.prb");
    ASSERT_TRUE(WriteProbeFile(conflicting.toUtf8().constData(), otherP0042));
    const auto fixture = [](const char* name) { return QString::fromStdString(FixturePath(name)); };
    struct sCase {
        const char* Name;
        QString File;
        std::vector<int> Answers;
        std::vector<int> Boxes;
        QStringList Fields;
        int LastOpen;
    };
    // Each chosen file replaces the shown fields, and lastProbeOpen_ becomes 4. "cancelled"
    // returns an empty path, which leaves the fields as they were and lastProbeOpen_ at 0. For
    // long-texts the type shows cut to its 16 characters, and area and thickness show "---".
    const sCase cases[] = {
        {"valid", fixture("probe/P1234.prb"), {}, {}, {"P1234", "ER", "1.0", "250", "1.50", "2.25"}, 4},
        {"bad header", fixture("probe/header-upper-case.prb"), {mrOk}, {10174}, {"P0042", "LPR", "12.5", "300", "0.75", "1.00"}, 4},
        {"long texts", fixture("probe/long-texts.prb"), {mrOk}, {10088},
         {"P123456789", "ER-LONG-TYPE-NAM", "---", "---", "1.50", "2.25"}, 4},
        {"conflict, keep the listed values", conflicting, {mrNo}, {10143}, {"P0042", "LPR", "12.5", "300", "0.75", "1.00"}, 4},
        {"conflict, take the file's values", conflicting, {mrYes}, {10143}, {"P0042", "LPR", "12.5", "300", "5.00", "1.00"}, 4},
        {"cancelled", QString(), {}, {}, {"P0042", "LPR", "12.5", "300", "0.75", "1.00"}, 0},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The fixture's members last across cases, so they are reset to let each case see only its
        // own dialog requests.
        lastProbeOpen_ = 0;
        prepared_.clear();
        std::vector<sFileDialog> requests;
        ScopedFileDialogHandler files([&](const sFileDialog& dialog) {
            requests.push_back(dialog);
            return c.File;
        });
        PopupRecorder popups(c.Answers);
        QStringList fields;
        bool unsaved = false;
        Show([&] {
            Button("btnImport")->click();
            fields = Fields();
            unsaved = dialog_.Unsaved;
            dialog_.reject();
        });
        EXPECT_EQ(TextIds(popups), c.Boxes);
        // A read-error box is the message text followed directly by the file's full path.
        if (c.Boxes.size() == 1 && c.Boxes[0] != 10143) {
            EXPECT_EQ(popups.Requests()[0].Text, LoadStr(c.Boxes[0]) + c.File);
        }
        EXPECT_EQ(fields, c.Fields);
        // Only taking the file's values in a conflict marks the editor Unsaved. A plain import
        // does not.
        EXPECT_EQ(unsaved, c.Answers == std::vector<int>{mrYes});
        EXPECT_EQ(lastProbeOpen_, c.LastOpen);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].Mode, sFileDialog::eMode::Open);
        EXPECT_EQ(requests[0].Filter, "Probe Certificate File (*.prb)|*.prb");
        // The file dialog opens in the probe folder, with the one trailing separator that
        // SetProbeFolder keeps.
        EXPECT_EQ(requests[0].InitialDir, Folder() + "/");
        ASSERT_EQ(prepared_.size(), 1u);
        EXPECT_TRUE(prepared_[0].UseFolder);
        EXPECT_EQ(prepared_[0].Extension, ".prb");
    }
    // The imported file is not copied into the probe folder.
    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files), QStringList({"listed.prb"}));
}

TEST_F(ProbeEditor, ImportAfterAnImportStartsWhereTheSystemDialogWasLast)
{
    std::vector<sFileDialog> requests;
    ScopedFileDialogHandler files([&](const sFileDialog& dialog) {
        requests.push_back(dialog);
        return QString::fromStdString(FixturePath("probe/P1234.prb"));
    });
    Show([&] {
        Button("btnImport")->click();
        Button("btnImport")->click();
        dialog_.reject();
    });
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].InitialDir, Folder() + "/");
    // On the second import the preparer was told not to use the folder. InitialDir therefore stays
    // empty, which leaves the start folder to the system dialog.
    EXPECT_EQ(requests[1].InitialDir, QString());
    EXPECT_EQ(lastProbeOpen_, 4);
}

TEST_F(ProbeEditor, DoneAsksToSaveOnlyAfterAChangeAndStaysOpenWhenTheSaveDidNotComplete)
{
    rsProbe otherArea = kP1234;
    otherArea.Area = 3;
    struct sCase {
        const char* Name;
        std::function<void(ProbeEditor&)> User;
        std::vector<int> Answers;
        std::vector<int> Boxes;
        bool Closed;
        double SavedArea; // the area in P0042.prb, the probe shown first, afterwards
    };
    // Choosing serial numbers, or editing only the type, raises no question. Any typing in a
    // number field does, even "12.50" for the shown 12.5. A save refused after Yes keeps the
    // dialog open and the file unchanged.
    const sCase cases[] = {
        {"nothing changed", [](ProbeEditor&) {}, {}, {}, true, 12.5},
        {"only another serial number chosen",
         [](ProbeEditor& t) {
             t.Combo("cboxSerialNo")->setCurrentIndex(1);
             t.dialog_.cboxSerialNoCloseUp();
             t.Combo("cboxSerialNo")->setCurrentIndex(0);
             t.dialog_.cboxSerialNoCloseUp();
         },
         {}, {}, true, 12.5},
        {"type edited only", [](ProbeEditor& t) { t.Combo("cboxType")->setEditText("XX"); }, {}, {}, true, 12.5},
        {"area edited, not saved", [](ProbeEditor& t) { t.Type("edArea", "4"); }, {mrNo}, {10139}, true, 12.5},
        {"area edited, saved", [](ProbeEditor& t) { t.Type("edArea", "4"); }, {mrYes, mrOk}, {10139, 10218}, true, 4},
        {"area typed as it was shown", [](ProbeEditor& t) { t.Type("edArea", "12.50"); }, {mrNo}, {10139}, true, 12.5},
        {"edited, save refused", [](ProbeEditor& t) { t.Type("edArea", "4"); t.Edit("edRc")->setText("0"); },
         {mrYes, mrOk}, {10139, 10160}, false, 12.5},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QDir(Folder()).removeRecursively();
        QDir().mkpath(Folder());
        AddProbeFile("P1234.prb", kP1234);
        AddProbeFile("P0042.prb", kP0042);
        PopupRecorder popups(c.Answers);
        bool open = false;
        Show([&] {
            c.User(*this);
            Button("btnCancel")->click();
            // Visibility right after Done tells whether it closed. If it did not, reject closes it
            // so Show can return.
            open = dialog_.isVisible();
            if (open)
                dialog_.reject();
        });
        EXPECT_EQ(TextIds(popups), c.Boxes);
        EXPECT_EQ(open, !c.Closed);
        // P0042.prb is the probe shown first, so Area is checked there: 4 after a completed save,
        // 12.5 otherwise.
        EXPECT_DOUBLE_EQ(ReadBack("P0042.prb").Area, c.SavedArea);
    }

    // New values taken in a conflict make Done ask; the question's Yes saves them.
    QDir(Folder()).removeRecursively();
    QDir().mkpath(Folder());
    AddProbeFile("a.prb", kP1234);
    AddProbeFile("b.prb", otherArea);
    // Yes takes b.prb's area 3 in the conflict, Yes at Done saves, and mrOk answers 10218. The
    // save writes P1234.prb next to a.prb and b.prb.
    PopupRecorder popups({mrYes, mrYes, mrOk});
    ShowAndDone([] {});
    EXPECT_EQ(TextIds(popups), (std::vector<int>{10143, 10139, 10218}));
    EXPECT_DOUBLE_EQ(ReadBack("P1234.prb").Area, 3);
}

TEST_F(ProbeEditor, EscapeAsksAsDoneDoesTheCloseBoxDoesNotAndOnlySaveIsDefault)
{
    AddProbeFile("P1234.prb", kP1234);
    PopupRecorder popups({mrNo});
    Show([&] {
        Type("edArea", "4");
        // Escape goes to the same question as Done. The mrNo answer lets the dialog close, so this
        // Show ends without reject.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&dialog_, &escape);
    });
    EXPECT_EQ(TextIds(popups), std::vector<int>{10139});

    Show([&] {
        Type("edArea", "4");
        // The close box closes without asking: the recorder still holds only the one box from the
        // Escape showing.
        dialog_.close();
    });
    EXPECT_EQ(popups.Requests().size(), 1u);

    // Only Save is default, and the others are not autoDefault, so in a QDialog the Enter key
    // triggers Save and nothing else.
    EXPECT_TRUE(Button("btnSave")->isDefault());
    for (const char* name : {"btnImport", "btnCancel"}) {
        EXPECT_FALSE(Button(name)->isDefault()) << name;
        EXPECT_FALSE(Button(name)->autoDefault()) << name;
    }
    // These lengths match the cuts seen on import: ten characters of serial number and sixteen of
    // type.
    EXPECT_EQ(Combo("cboxSerialNo")->lineEdit()->maxLength(), 10);
    EXPECT_EQ(Combo("cboxType")->lineEdit()->maxLength(), 16);
}

} // namespace
