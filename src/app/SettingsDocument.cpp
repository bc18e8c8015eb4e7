/*
 * Holds the settings document's path and modified flag for the settings model, and tells the host
 * when Save may be enabled. New and Open reset the flag. Both save paths go through SaveTo, which
 * writes the file, clears the flag and disables Save. Only Save As and Open set the path.
 */
#include "app/SettingsDocument.h"

#include "app/SettingsModel.h"
#include "controls/Popupmsg.h"
#include "data/DateTimeFormat.h"
#include "platform/Cp1252.h"
#include "platform/Db.h"
#include "platform/FileText.h"

coSettingsDocument::coSettingsDocument(ciSettingsDocumentHost& host, TSettingsModel& model)
    : host_(host), model_(model)
{
    Unit.Downloaded = NowDateTime();
}

void coSettingsDocument::SetModified()
{
    modified_ = true;
    // Save is enabled only once there is a path. A new document stays disabled, and saving it goes
    // through Save As.
    if (!path_.isEmpty())
        host_.EnableSaveSettings(true);
}

void coSettingsDocument::New()
{
    model_.BuildSettings();
    model_.DefaultSchedule();
    modified_ = false;
    host_.EnableSaveSettings(false);
    path_.clear();
}

void coSettingsDocument::FileOpenWTKFExecute()
{
    const QString fileName = host_.ChooseSettingsFileName(sFileDialog::eMode::Open, QString());
    if (!fileName.isEmpty())
        OpenSettingsDocument(fileName);
}

bool coSettingsDocument::OpenSettingsDocument(const QString& fileName)
{
    sSettingsDocument document;
    try {
        // When the read fails, the model, Unit, path and flag stay as they were.
        document = ReadSettingsDocument(fileName);
    } catch (const cxDatabaseError& error) {
        PopupError(TextWithFileName(10271, fileName) + QString::fromStdString(error.what()));
        return false;
    }
    ApplySettingsDocument(document, model_, Unit, host_.PowerLimitsEditable());
    modified_ = false;
    path_ = fileName;
    return true;
}

bool coSettingsDocument::FileSave1Execute()
{
    // A document without a file asks for one (Save stays disabled until there is one).
    if (path_.isEmpty())
        return FileSaveAs1Execute();
    return SaveTo(path_);
}

bool coSettingsDocument::FileSaveAs1Execute()
{
    // The unit's text must not lead the name out of the chosen folder.
    const QString proposal = FromCp1252(SafeFileNamePart(model_.StatusRecord.Imei));
    const QString fileName = host_.ChooseSettingsFileName(sFileDialog::eMode::Save, proposal);
    // If the dialog is cancelled (empty name) or the write fails, the old path is kept.
    if (fileName.isEmpty() || !SaveTo(fileName))
        return false;
    path_ = fileName;
    return true;
}

bool coSettingsDocument::SaveTo(const QString& fileName)
{
    try {
        WriteSettingsDocument(fileName, model_, Unit);
    } catch (const cxDatabaseError& error) {
        PopupError(TextWithFileName(10270, fileName) + QString::fromStdString(error.what()));
        return false;
    }
    // SaveTo leaves the path alone; callers set it only after a successful write.
    modified_ = false;
    host_.EnableSaveSettings(false);
    return true;
}
