// The main window's settings document: its path, whether the model differs from the file, the
// record of the unit the settings were last sent to, and the File actions New, Open, Save and
// Save As. The file format is SettingsFile.h; what needs the main window itself (the file dialogs
// and their folders, the Save action, the power-limits switch) comes through
// ciSettingsDocumentHost.
#pragma once

#include "app/SettingsFile.h"
#include "controls/FileDialogs.h"

#include <QString>

class TSettingsModel;

class ciSettingsDocumentHost {
public:
    virtual ~ciSettingsDocumentHost() = default;

    // Runs the open or save dialog of settings documents in the last settings folder, with proposal
    // as the file name; the chosen file (its folder is then the last settings folder), or an empty
    // text when the user cancelled.
    virtual QString ChooseSettingsFileName(sFileDialog::eMode mode, const QString& proposal) = 0;
    // Enables or disables "Save Ostra Settings" (FileSave1).
    virtual void EnableSaveSettings(bool enabled) = 0;
    // The power limits may be edited (the command-line switch): opening leaves their numbers.
    virtual bool PowerLimitsEditable() const = 0;
};

class coSettingsDocument {
public:
    // host and model must outlive the object.
    coSettingsDocument(ciSettingsDocumentHost& host, TSettingsModel& model);

    // The model was edited or retrieved: it differs from the file; Save is enabled when the
    // document has a path.
    void SetModified();
    // File New once the close questions agreed: default settings and schedule, nothing modified,
    // Save disabled, and no path, so that a later Save cannot overwrite the previous document. The
    // unit record stays.
    void New();

    // Open: the open dialog, then OpenSettingsDocument.
    void FileOpenWTKFExecute();
    // Reads fileName into the model. A document that cannot be read is told in an error box and
    // changes nothing (model, unit record, path, Modified). Otherwise the file becomes the
    // document's path and nothing is modified. True when it was opened.
    bool OpenSettingsDocument(const QString& fileName);
    // Writes the document to its path (no question). A failure is told in an error box and leaves
    // the old file, Modified and Save as they were. True when it was written.
    bool FileSave1Execute();
    // Asks for a file (the IMEI of the last status read as proposal) and saves there; that file is
    // the document's path from then on. Cancel or a failed save keep the old path.
    bool FileSaveAs1Execute();

    const QString& Path() const { return path_; }
    bool Modified() const { return modified_; }
    // The unit record: set by Send Settings, replaced by a document that has one.
    sUnitRecord Unit;

private:
    bool SaveTo(const QString& fileName);

    ciSettingsDocumentHost& host_;
    TSettingsModel& model_;
    QString path_;
    bool modified_ = false;
};
