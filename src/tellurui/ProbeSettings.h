// TdlgProbeSettings: the probe certificate editor. It reads every probe file (".prb") of the probe
// folder into a list keyed by serial number, lets the user pick a probe or type a new serial number,
// edit the type and the four certificate constants, save the probe into the folder (as
// "<serial number>.prb") and import a probe file from anywhere.
//
// The main window hands it the probe folder, its set of probe type names (which the editor extends
// by every type it meets, so they reach the system configuration), the way it prepares open dialogs
// and its record of how the last probe open dialog ended.
#pragma once

#include "controls/FileDialogs.h"
#include "data/Logger.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace Ui {
class TdlgProbeSettings;
}
class QLineEdit;
class TGDEDrawLabel;

class TdlgProbeSettings : public QDialog {
    Q_OBJECT

public:
    using PrepareOpenDialogFunc = OpenDialogPreparation;

    explicit TdlgProbeSettings(QWidget* parent = nullptr);
    ~TdlgProbeSettings() override;

    // Shows the editor modally on the probe files of probeFolder. probeTypes and
    // lastProbeOpenResult are borrowed for the showing (4 after a probe file was imported, 0 after
    // the import dialog was cancelled).
    int Execute(const QString& probeFolder, std::set<std::string>& probeTypes,
                PrepareOpenDialogFunc prepareOpenDialog, int& lastProbeOpenResult);

    // Keeps folder, with a '/' added when it is not empty and ends in neither '/' nor '\'.
    void SetProbeFolder(const QString& folder);
    const QString& ProbeFolder() const { return probeFolder_; }

    // The form's handlers.
    void FormShow();
    void cboxSerialNoCloseUp();
    void edAreaExit();
    void edThicknessExit();
    void edRrExit();
    void edRcExit();
    // Save; true when the probe file was written.
    bool btnSaveClick();
    void btnImportClick();
    // Done: asks to save when something was changed and closes, unless a save was asked for and
    // did not complete.
    void btnCancelClick();

    // Rebuilds Probes from the probe folder; true when a probe file was read.
    bool ScanProbeFolder();
    // Reads one probe file into EditProbe and merges it into Probes (a conflicting serial number
    // asks which values to keep); name is a path (fullPath) or a file name in the probe folder.
    // False when the file could not be read.
    bool ReadProbe(const QString& name, bool fullPath, std::string& serialNo);
    // Certificate equality: texts byte for byte, constants as numbers (two without a value are
    // equal); the probe number is not compared.
    static bool SameProbe(const rsProbe& a, const rsProbe& b);
    // Reads edit as a number in the language's format: true when it is above 0; else an error box
    // with text messageId, and the focus back on edit with its text selected.
    bool ValidatePositive(QLineEdit* edit, int messageId, double& value);

    // Escape asks as Done does; the close box closes without a question.
    void reject() override;

    std::set<std::string>* ProbeTypes = nullptr;
    rsProbe EditProbe;
    std::map<std::string, rsProbe> Probes;
    bool Unsaved = false;
    // A number field was edited since the fields last showed a stored probe.
    bool EditsModified = false;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct sNumberField;
    const sNumberField* NumberFieldOf(const QObject* edit) const;
    void NumberFieldExit(const sNumberField& field);
    void FillLists();
    // The first field whose value Save refuses, with its message (a character the file or the
    // logger can't keep as typed is named); false then, true when every field is valid.
    bool CheckProbe(QWidget*& field, QString& message) const;
    // Writes EditProbe as fileName, making the probe folder first when it does not exist yet.
    bool WriteIntoProbeFolder(const QString& fileName) const;

    std::unique_ptr<Ui::TdlgProbeSettings> ui;
    TGDEDrawLabel* TGDELabelDefault;
    QString probeFolder_;
    PrepareOpenDialogFunc prepareOpenDialog_;
    int* lastProbeOpenResult_ = nullptr;
    std::unique_ptr<sNumberField[]> numberFields_;
    bool checkingField_ = false;
};

// A serial number can become a probe file's name and travels to the logger in quotes: true when it
// is not empty and holds no '/', '\', '"' or control character and not only dots.
bool IsValidProbeSerialNo(const std::string& serialNo);
