// The settings report of the current document: the template "pdefault" beside the program filled
// with the settings, the unit to which the document was last sent, the connected unit's firmware and
// the sentences of the status and data schedules; printed (pages 1 and 2, no dialog) or previewed.
#pragma once

#include "app/SettingsFile.h"
#include "app/SettingsModel.h"
#include "controls/HTMLViewer.h"
#include "controls/PageProducer.h"

#include <QString>

#include <string>

class QPrinter;
class TdlgPrintPreview;

// The sentence that tells when the unit sends the report of entry: daily (with "repeat every 6
// hours"), monthly or weekly at the entry's first time, then "<p></p>", then the power-up sentence
// when the entry runs at power-up and an e-mail receiver has the matching power-up setting "1".
QString ScheduleDescription(const TScheduleEntry& entry, const TSettingList& settings);

class coSettingsReport {
public:
    // model, the unit record of the document (the unit its settings were last sent to) and the time
    // format are the main window's and must outlive the report; the time format is the one a PRINT
    // tag changes for the rest of the run.
    coSettingsReport(const TSettingsModel& model, const sUnitRecord& unit, QString& printTimeFormat);

    // File > Print: builds the report and prints pages 1 to 2 on the current printer.
    void FilePrint1Execute();
    // File > Print Preview: builds the report and shows it in the print preview; its Print button
    // builds the report again and prints it.
    void FilePreview1Execute();

    // The page producer's tag event.
    void ppHTMLHTMLTag(const QString& TagString, const TTagParams& TagParams, QString& ReplaceText);
    // Steps shared by Print and Preview: the template read and filled, the result in the viewer.
    // Throws cxFileOpenError when the template can't be read.
    void BuildReport();

    // The check mark that stands for a setting "1".
    static const QString& CheckMark();

    THTMLViewer htmlPreview;
    TPageProducer ppHTML;
    // Where the template is looked for; the program's template folder unless a test sets another.
    QString TemplateFolder;
    // The printer and the preview dialog used; the program's own unless a test sets others.
    QPrinter* Printer = nullptr;
    TdlgPrintPreview* Preview = nullptr;

private:
    QString SettingText(const QString& key) const;

    const TSettingsModel& model_;
    const sUnitRecord& unit_;
    QString& printTimeFormat_;
};
