/*
 * Runs the dialog that chooses which readings to upload (all, the unread ones, or a time range)
 * and where the read mark goes. Execute stores the firmware number and counts, then runs the
 * dialog. Each showing runs FormShow through setVisible, which enables the range controls only
 * when RangeReadable, reapplies the current choice and formats the pickers. The choice handlers
 * keep the enabled controls consistent with each other, and Request turns the final choice into an
 * sUploadRequest.
 */
#include "tellurui/UploadSelected.h"

#include "ui_UploadSelected.h"

#include "controls/ModalResult.h"
#include "controls/ScreenFit.h"
#include "controls/TextFit.h"
#include "data/Localization.h"
#include "data/LocalTime.h"

#include <QDateTime>
#include <QPalette>

namespace {

std::time_t LocalTimeOf(const QDate& date, const QTime& time)
{
    // The seconds of the picker are kept, so a range is exact to the second.
    return MakeLocalTime(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second());
}

// The read mark one minute before the first reading asked for.
constexpr std::time_t kMarkBeforeFrom = 60;

} // namespace

QString PickerTimeFormat(const QString& longTimeFormat, QChar timeSeparator)
{
    // The fallback "HH:mm" holds no seconds, so an empty long format always gives an empty result.
    QString format = longTimeFormat.isEmpty() ? QStringLiteral("HH:mm") : longTimeFormat;
    const QString seconds = QString(timeSeparator) + QStringLiteral("ss");
    const qsizetype at = format.indexOf(seconds);
    if (at < 0)
        return QString();
    // Only the first separator-plus-"ss" is removed, e.g. "HH:mm:ss" with ':' gives "HH:mm".
    return format.remove(at, seconds.size());
}

TdlgUploadSelected::TdlgUploadSelected(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TdlgUploadSelected>())
{
    ui->setupUi(this);
    KeepOnScreen(*this);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The .ui file's own time format is saved before SetPickerFormats replaces it; it is used
    // whenever the active format has no seconds part to remove.
    defaultTimeFormat_ = ui->dtFromTime->displayFormat();

    // The counts are shown, not edited: on the buttons' colour.
    for (QLineEdit* count : {ui->edTotal, ui->edUnread}) {
        QPalette palette = count->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
        count->setPalette(palette);
    }

    // Setting a choice from code runs its handler as a click would.
    connect(ui->rbAll, &QRadioButton::toggled, this, [this](bool on) { if (on) rbAllClick(); });
    // toggled also fires for the button turned off; only the button turned on runs its handler.
    connect(ui->rbNew, &QRadioButton::toggled, this, [this](bool on) { if (on) rbNewClick(); });
    connect(ui->rbFromTo, &QRadioButton::toggled, this, [this](bool on) { if (on) rbFromToClick(); });
    // cbTo runs its handler on either state.
    connect(ui->cbTo, &QCheckBox::toggled, this, [this] { cbToClick(); });
    connect(ui->btnOk, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    FormCreate();
}

TdlgUploadSelected::~TdlgUploadSelected() = default;

void TdlgUploadSelected::FormCreate()
{
    const QDateTime now = QDateTime::currentDateTime();
    // The start range is from a week ago at the current time of day up to now.
    ui->dtFromDate->setDate(now.date().addDays(-7));
    ui->dtFromTime->setTime(now.time());
    ui->dtToDate->setDate(now.date());
    ui->dtToTime->setTime(now.time());
}

int TdlgUploadSelected::Execute(int firmwareNumber, int totalCount, int newCount)
{
    // The values are stored before exec, because FormShow, run while showing, reads them.
    FirmwareNumber = firmwareNumber;
    TotalCount = totalCount;
    NewCount = newCount;
    return exec();
}

void TdlgUploadSelected::reject()
{
    done(mrCancel);
}

void TdlgUploadSelected::setVisible(bool visible)
{
    // Only a hidden-to-visible change runs FormShow, and it runs before the dialog appears.
    if (visible && !isVisible())
        FormShow();
    QDialog::setVisible(visible);
}

void TdlgUploadSelected::FormShow()
{
    if (RangeReadable()) {
        ui->rbFromTo->setEnabled(true);
        // The handler of the choice already checked is run again, because toggled doesn't fire for
        // a button that stays checked.
        if (ui->rbAll->isChecked())
            rbAllClick();
        else if (ui->rbNew->isChecked())
            rbNewClick();
        else
            rbFromToClick();
    } else {
        // A range chosen for a newer logger can't be read from this one.
        if (ui->rbFromTo->isChecked())
            ui->rbAll->setChecked(true);
        ui->rbFromTo->setEnabled(false);
        ui->cbTo->setEnabled(false);
        ui->cbMarkAll->setEnabled(false);
        ui->cbMarkNew->setEnabled(false);
        // On such a logger All and New always set the mark: both boxes are checked and disabled.
        ui->cbMarkAll->setChecked(true);
        ui->cbMarkNew->setChecked(true);
        ui->rbDontMark->setChecked(true);
        EnableChoices(false, false, false);
    }
    // Formats are set on each showing, so a change of the active format takes effect the next time
    // the dialog opens.
    SetPickerFormats();
    ui->edTotal->setText(QString::number(TotalCount));
    ui->edUnread->setText(QString::number(NewCount));
}

void TdlgUploadSelected::SetPickerFormats()
{
    const sFormatSettings& format = appLocalization().ActiveFormat();
    const QString time = PickerTimeFormat(format.LongTimeFormat, format.TimeSeparator);
    // An empty short date format falls back to "yy/MM/dd".
    const QString date = format.ShortDateFormat.isEmpty() ? QStringLiteral("yy/MM/dd") : format.ShortDateFormat;
    for (QDateTimeEdit* picker : {ui->dtFromTime, ui->dtToTime})
        picker->setDisplayFormat(time.isEmpty() ? defaultTimeFormat_ : time);
    for (QDateTimeEdit* picker : {ui->dtFromDate, ui->dtToDate})
        picker->setDisplayFormat(date);
    // Every date and time of these formats shown whole.
    for (QDateTimeEdit* picker :
         std::initializer_list<QDateTimeEdit*>{ui->dtFromDate, ui->dtToDate, ui->dtFromTime, ui->dtToTime})
        FitPickerToText(*picker);
}

// Enables or disables the controls of the range row: the From pickers and mark, the To pickers and
// mark, and the choice not to mark.
void TdlgUploadSelected::EnableChoices(bool from, bool to, bool dontMark)
{
    ui->dtFromDate->setEnabled(from);
    ui->dtFromTime->setEnabled(from);
    ui->rbMarkFrom->setEnabled(from);
    ui->dtToDate->setEnabled(to);
    ui->dtToTime->setEnabled(to);
    ui->rbMarkTo->setEnabled(to);
    ui->rbDontMark->setEnabled(dontMark);
}

void TdlgUploadSelected::rbAllClick()
{
    CountedChoiceClick(ui->rbAll, ui->cbMarkAll, ui->cbMarkNew);
}

void TdlgUploadSelected::rbNewClick()
{
    CountedChoiceClick(ui->rbNew, ui->cbMarkNew, ui->cbMarkAll);
}

// All and New: no range, and only the choice's own mark, for a logger that lets it be chosen.
void TdlgUploadSelected::CountedChoiceClick(const QRadioButton* choice, QCheckBox* mark, QCheckBox* otherMark)
{
    if (!choice->isChecked())
        return;
    ui->cbTo->setEnabled(false);
    EnableChoices(false, false, false);
    // The other choice's mark is disabled but keeps its check.
    otherMark->setEnabled(false);
    // On a logger without ranges the mark stays disabled and checked, as FormShow left it.
    mark->setEnabled(RangeReadable());
}

void TdlgUploadSelected::rbFromToClick()
{
    if (!ui->rbFromTo->isChecked())
        return;
    ui->cbMarkAll->setEnabled(false);
    ui->cbMarkNew->setEnabled(false);
    ui->cbTo->setEnabled(true);
    EnableChoices(true, false, true);
    // EnableChoices has just disabled the To controls; cbToClick enables them again when To is
    // checked.
    cbToClick();
}

void TdlgUploadSelected::cbToClick()
{
    const bool to = ui->cbTo->isChecked();
    ui->dtToDate->setEnabled(to);
    ui->dtToTime->setEnabled(to);
    ui->rbMarkTo->setEnabled(to);
    // A mark at To without a To end falls back to no mark, so Request never sees a To mark without
    // a To time.
    if (!to && ui->rbMarkTo->isChecked())
        ui->rbDontMark->setChecked(true);
}

sUploadRequest TdlgUploadSelected::Request() const
{
    sUploadRequest request;
    if (ui->rbAll->isChecked()) {
        request.ExpectedCount = TotalCount;
        request.Mode = ui->cbMarkAll->isChecked() ? rmAllSetMark : rmAllKeepMark;
        return request;
    }
    if (ui->rbNew->isChecked()) {
        request.ExpectedCount = NewCount;
        request.Mode = ui->cbMarkNew->isChecked() ? rmNewSetMark : rmNewKeepMark;
        return request;
    }
    // A range has no known count, so ExpectedCount is -1.
    request.ExpectedCount = -1;
    request.From = LocalTimeOf(ui->dtFromDate->date(), ui->dtFromTime->time());
    request.To = LocalTimeOf(ui->dtToDate->date(), ui->dtToTime->time());
    const bool to = ui->cbTo->isChecked();
    if (ui->rbMarkFrom->isChecked()) {
        request.Mode = to ? rmRangeSetMark : rmFromSetMark;
        // From 10:00:00 gives a mark at 09:59:00.
        request.MarkTime = request.From - kMarkBeforeFrom;
    } else if (to && ui->rbMarkTo->isChecked()) {
        request.Mode = rmRangeSetMark;
        request.MarkTime = request.To;
    } else {
        // This branch covers both no mark and a To mark while To is unchecked.
        request.Mode = to ? rmRangeKeepMark : rmFromKeepMark;
    }
    return request;
}
