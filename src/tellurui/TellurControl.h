// TdlgTellurControl: the control panel of a connected Tellur logger. It shows the logger's identity,
// state, clock, counters and supply, the certificates of its two probes and its run-time settings,
// and programs, starts, stops, clears and checks the logger.
//
// What the panel is given (borrowed, set before each showing): the connection object Session, on
// which the main window has just run a full status read (ReadLoggerStatus); the probe folder
// ProbeFolder; the runner through which every logger operation runs and is waited for
// (SetRunner); optionally the int that records how the last probe file dialog ended
// (LastProbeOpenResult). The panel never opens or closes the connection.
//
// What it hands back: exec() returns 2 (Close), 4 (Refresh: read the logger again and show the
// panel anew) or 5 (Measure: run the one-shot measurement with the probe set-up now in the
// connection's ProbeSet, then upload it).
//
// The panel keeps the probe certificates it shows as records (from the logger, a probe file or the
// tag and description fields); the labels only show them, and the change tests compare the records
// with the set-up last read from the logger.
#pragma once

#include "controls/FileDialogs.h"
#include "data/Logger.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

#include <array>
#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <string>

class ciLoggerRunner;
class coTellur;
class QPrinter;
class QTimer;
class QWidget;
class TdlgMeasurementCheck;
class TdlgPrintPreview;
class THTMLViewer;
class TPageProducer;
class TTagParams;
class TGDEDrawBox;
class TGDEDrawLabel;
struct sLoggerOperation;

namespace Ui {
class TdlgTellurControl;
}

// The supply voltage of the last status read: one decimal, decimal point '.', no unit.
QString SupplyVoltageText(const coTellur& session);

// The time format of the panel's pickers: format without its first time separator followed by
// "ss"; empty when the format holds no such text.
QString TimeFormatWithoutSeconds(const QString& format, QChar separator);

class TdlgTellurControl : public QDialog {
    Q_OBJECT

public:
    // The modal results the main window acts on.
    enum eResult { resClose = 2, resRefresh = 4, resMeasure = 5 };

    // The run-time settings of the logger as last read.
    struct sRunTime {
        int Range = 0;
        int Interval = 0;
        bool Overwrite = false;
    };

    explicit TdlgTellurControl(QWidget* parent = nullptr);
    ~TdlgTellurControl() override;

    // Given before each showing (borrowed).
    coTellur* Session = nullptr;
    QString ProbeFolder;
    int* LastProbeOpenResult = nullptr;
    // How the probe file dialog is prepared (the main window's way); none: it starts in ProbeFolder.
    OpenDialogPreparation PrepareOpenDialog;
    // The runner of the panel and of its measurement check (borrowed).
    void SetRunner(ciLoggerRunner* runner);
    ciLoggerRunner* Runner() const { return runner_; }

    // Runs FormShow, then the panel modally; 2, 4 or 5.
    int exec() override;
    // Every closing but Refresh asks FormCloseQuery first; a refused closing keeps the panel open.
    void done(int result) override;
    void reject() override;

    // Members of the panel.
    int ClockOffset = 0;
    std::time_t LoggerClock = 0;
    int LoggerState = 0;
    std::array<bool, 2> ProbeLogged{false, false};
    std::array<rsProbe, 2> LoggerProbes;
    sRunTime LoggerRunTime;
    bool ShowReadMarker = false;

    // Showing and the clock.
    void FormShow();
    // What FormShow takes from the connection, without showing anything else: the probe set-up as
    // read, ShowLoggerSettings, EnableReports. For a status report of a panel that is not shown.
    void LoadLogger();
    void FormHide();
    void TimerSignal();
    void ShowLoggerSettings();
    void ShowLoggerState();
    void ShowProbe1(rsProbe probe) { ShowProbe(0, std::move(probe)); }
    void ShowProbe2(rsProbe probe) { ShowProbe(1, std::move(probe)); }

    // Choices on the form.
    void rbDontChangeTimeClick();
    void rbSyncPCClick();
    void rbFixedClick();
    void rbImmediatelyClick();
    void bFixedTimeStartClick();
    void cboxRangeChange();
    void cbProbe1Click() { ProbeBoxClick(0); }
    void cbProbe2Click() { ProbeBoxClick(1); }
    // The Browse button of probe (0 or 1).
    void OpenProbeDialog(int probe);
    // The tag or description field lost the focus: false (after the error box, with the field
    // focused again and the character selected) when its text may not travel to the logger: text
    // 10211 for a double quote, 10245 for a control character or one outside the logger's
    // character set.
    bool CheckValidCharEdit(QWidget* field);

    // The probe set-up of the form, into the connection's ProbeSet (and ProbeGet's records).
    void ApplyProbeSettings();
    bool ProbeSettingsChanged() const;
    bool ConfigurationChanged() const;
    // The probe certificate the form shows for probe (0 or 1), tag and description included.
    rsProbe FormProbe(int probe) const;

    // The identity checks: 1 same logger; CheckOtherLogger also -1 (another logger whose set-up
    // the user chose to overwrite); 0 stop. message is a format text with %0:s-%3:s.
    int CheckSameLogger(const QString& message);
    int CheckOtherLogger(const QString& message);

    void EnableReports();
    void DisableReports();

    // The logger buttons.
    void btnOkClick();
    bool StartLogger();
    void btnStopClick();
    void btnClearMemoryClick();
    void btnLoggerStatusClick();
    void btnCheckClick();
    void btnERReaderMeasureClick();
    void btnMarkClick();
    // The close question for result: true when the panel may close.
    bool FormCloseQuery(int result);
    // What the connection's last read says the logger holds: state and datasets (text 10248).
    QString LoggerHoldsText() const;

    TdlgMeasurementCheck* MeasurementCheck() const { return dlgMeasurementCheck_; }

protected:
    void hideEvent(QHideEvent* event) override;
    // A tag or description field that loses the focus is checked (CheckValidCharEdit).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowProbe(int probe, rsProbe record);
    void ProbeBoxClick(int probe);
    void ShowStateDisplay();
    // The text of a logger state 0 to 4.
    QString StateText(int state) const;
    void ShowIdentityDisplay();
    // The interval check of ShowLoggerSettings: a logger programmed below ten minutes gets one hour.
    void FixShortInterval();
    // Runs operation on Session through the runner; a cancelled run raises the line driver's
    // cancel flag.
    int Run(const sLoggerOperation& operation);
    // message with the connected logger's serial number and type and the panel's (%0:s-%3:s).
    QString LoggerWarning(const QString& message) const;
    // Start, Check and Measure, before anything is sent: false (after the error box) while a text
    // of either probe can't travel to the logger (a typed one gets its field focused) or no probe
    // would be logged.
    bool ProbeSetupSendable();
    // The checks of the fields the focus has left that are still due, in the order the fields were
    // left: false (after the one error box) when a field was refused; the checks after it lapse.
    bool CheckLeftFields();
    // The local time of the date of date and the time of day of time (seconds when withSeconds),
    // with the daylight-saving rule of that date.
    static std::time_t PickerTime(const QWidget* date, const QWidget* time, bool withSeconds);
    void SetPickerFormats();

    std::unique_ptr<Ui::TdlgTellurControl> ui;
    TGDEDrawLabel* TGDELabelDefault;
    TGDEDrawLabel* DUVDrawLabelValues;
    TGDEDrawBox* DUVDrawBoxProbe;
    QTimer* Timer;
    TdlgMeasurementCheck* dlgMeasurementCheck_;
    ciLoggerRunner* runner_ = nullptr;
    std::array<rsProbe, 2> formProbes_;
    std::array<QString, 5> LoggerStateText;
    bool checkingField_ = false;
    // The tag and description fields the focus has left whose check is still due.
    QList<QPointer<QWidget>> leftFields_;

    // ---- Reports (TellurReport.cpp) ----
public:
    // The folder of the report templates "sTellur" and "pTellur"; empty: "template" beside the
    // program.
    QString TemplateFolder;
    // The print preview of the status report (borrowed); none: the program's dlgPrintPreview.
    TdlgPrintPreview* PrintPreview = nullptr;
    // The printer of the print report (borrowed); none: the program's current printer.
    QPrinter* Printer = nullptr;

    // Print: the print report on the current printer, pages 1 and 2. Status: the status report in
    // the print preview, and the print report when the preview's Print is pressed. Both check
    // first that the connected logger is the one the panel shows (also while the panel is hidden).
    void btnPrintClick();
    void btnStatusClick();
    // The page producer's tag event: A (PRINT), B (a value, or PRINT_TIME) and C (a value in lines)
    // tags; every value is HTML-escaped.
    void ppHTMLHTMLTag(const QString& tag, const TTagParams& params, QString& replaceText);
    // The value text of a report tag, or an empty text.
    const std::string& GetReportValue(const std::string& name);
    // The value cut into lines of ReportLineWidth characters, each HTML-escaped, joined by "<br>".
    const std::string& GetWrappedReportValue(const std::string& name);
    void FillReportValues();
    // The hidden viewer that holds the last report.
    const THTMLViewer& ReportViewer() const { return *htmlPreview; }

    std::map<std::string, int> ReportTags;
    // UTF-8 texts, not escaped.
    std::deque<std::string> ReportValues;
    std::string ReportScratch;
    QString PrintTimeFormat;
    int ReportLineWidth = 20;
    std::string ReportWrapped;

private:
    void BuildReportTags();
    // The same-logger check, the values, and the template's text in the hidden viewer; false when
    // no report was made (another logger, a failed read, a template that can't be read).
    bool ProduceReport(const QString& templateName);

    std::unique_ptr<THTMLViewer> htmlPreview;
    std::unique_ptr<TPageProducer> ppHTML;
};
