// TdlgUploadSelected: the choice of what Upload Selected Data reads from the logger: all
// measurements, the new ones, or those from a time on (optionally up to a second time), and whether
// and where the read moves the logger's read mark. The dialog only presents and collects the
// choice; Request() turns it into the read the main window asks the logger for.
//
// The logger's firmware decides what can be chosen: from firmware 4.3.0 on every choice exists;
// below it only All and New, both setting the read mark.
#pragma once

#include <QDialog>

#include <ctime>
#include <memory>

namespace Ui {
class TdlgUploadSelected;
}
class QCheckBox;
class QRadioButton;

// The first firmware number (a*1000000 + b*1000 + c for version a.b.c) that reads a time range and
// lets the caller choose the read mark.
constexpr int kRangeReadFirmware = 4003000;

// The read modes of the logger's read command.
enum eReadMode : int {
    rmNewSetMark = 0,   // new measurements, read mark set
    rmAllSetMark = 2,   // all measurements, read mark set
    rmNewKeepMark = 4,  // new measurements, read mark unchanged
    rmAllKeepMark = 5,  // all measurements (from time 0), read mark unchanged
    rmFromKeepMark = 6, // from From on, read mark unchanged
    rmFromSetMark = 7,  // from From on, read mark set to MarkTime
    rmRangeKeepMark = 8, // From to To, read mark unchanged
    rmRangeSetMark = 9, // From to To, read mark set to MarkTime
};

// The read an upload asks of the logger.
struct sUploadRequest {
    int Mode = rmNewSetMark;
    // The number of measurements the read should bring (the progress total); -1 when not known.
    int ExpectedCount = 0;
    // Local times; only the range modes use From and To, only the modes that set the mark to a
    // time use MarkTime.
    std::time_t From = 0;
    std::time_t To = 0;
    std::time_t MarkTime = 0;
};

class TdlgUploadSelected : public QDialog {
    Q_OBJECT

public:
    // Sets the From date to a week ago and the other pickers to today and the current time; the
    // pickers keep what the user sets from then on.
    explicit TdlgUploadSelected(QWidget* parent = nullptr);
    ~TdlgUploadSelected() override;

    // Shows the dialog modally for a logger with this firmware and these counts of stored and not
    // yet read measurements; 1 after OK, 2 after Cancel.
    int Execute(int firmwareNumber, int totalCount, int newCount);

    // The read the dialog's controls ask for (after OK).
    sUploadRequest Request() const;

    // The form's handlers.
    void FormCreate();
    void FormShow();
    void rbAllClick();
    void rbNewClick();
    void rbFromToClick();
    void cbToClick();

    int FirmwareNumber = 0;
    int TotalCount = 0;
    int NewCount = 0;

    // Escape and the close box: Cancel (2).
    void reject() override;

    // At each showing the form's show handler runs first: the pickers take the widths of the
    // language's formats before the dialog is sized and placed for its screen.
    void setVisible(bool visible) override;

private:
    bool RangeReadable() const { return FirmwareNumber >= kRangeReadFirmware; }
    void SetPickerFormats();
    void EnableChoices(bool from, bool to, bool dontMark);
    void CountedChoiceClick(const QRadioButton* choice, QCheckBox* mark, QCheckBox* otherMark);

    std::unique_ptr<Ui::TdlgUploadSelected> ui;
    QString defaultTimeFormat_;
};

// Makes the format the time pickers show from a locale's long time format and time separator: the
// separator and seconds ("HH:mm:ss" with ':' gives "HH:mm"); an empty text when the format holds no
// seconds after the separator (the pickers then show their default format).
QString PickerTimeFormat(const QString& longTimeFormat, QChar timeSeparator);
