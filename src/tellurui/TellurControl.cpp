/*
 * Shows the connected logger's state, identity, clock and two probe certificates from the coTellur
 * session, and lets the user choose the clock setting, the start time, the interval and what
 * happens when memory is full before starting, stopping, clearing, checking or measuring. Showing
 * copies the session into the form and keeps what was read (LoggerProbes, ProbeLogged,
 * LoggerRunTime) as the baseline that ConfigurationChanged compares the form against. Before
 * anything is sent, ApplyProbeSettings copies the form into the session, and Run hands each
 * operation to the runner set by SetRunner. Typed probe texts are checked for characters the
 * logger can't take when a field is left and again before each send. Every close goes through
 * FormCloseQuery, which offers to send unsent changes.
 */
#include "tellurui/TellurControl.h"

#include "ui_TellurControl.h"

#include "controls/DUVDrawBox.h"
#include "controls/DUVDrawLabel.h"
#include "controls/DUVLabel.h"
#include "controls/FileDialogs.h"
#include "controls/HTMLViewer.h"
#include "controls/PageProducer.h"
#include "controls/Popupmsg.h"
#include "controls/ScreenFit.h"
#include "data/DateTime.h"
#include "data/LocalTime.h"
#include "data/Localization.h"
#include "data/ProbeFile.h"
#include "data/QuantityText.h"
#include "data/Stdsreallocale.h"
#include "platform/Cp1252.h"
#include "platform/Strings.h"
#include "platform/FileText.h"
#include "tellur/ProbeSetup.h"
#include "tellur/Tellur.h"
#include "tellurui/FormLabels.h"
#include "tellurui/LoggerRunner.h"
#include "tellurui/LoggerTexts.h"
#include "tellurui/MeasurementCheck.h"
#include "tellurui/ProbeMemo.h"

#include <QButtonGroup>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QHideEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace {

// Texts of the panel.
constexpr int kTextStart = 10122;
constexpr int kTextContinue = 10034;
constexpr int kTextCantReadProbe = 10027;
constexpr int kTextTruncated = 10089;
constexpr int kTextQuoteNotAllowed = 10211;
constexpr int kTextCharacterNotAllowed = 10245;
constexpr int kTextNoProbeLogged = 10246;
constexpr int kTextNotStarted = 10247;
constexpr int kTextLoggerHolds = 10248;
constexpr int kTextLoggerNotRead = 10249;
constexpr int kTextTimeout = 10024;
constexpr int kTextIntervalFixed = 10219;
constexpr int kTextOtherLogger = 10220;
constexpr int kTextOtherLoggerCheck = 10221;
constexpr int kTextOtherLoggerStart = 10222;
constexpr int kTextNotSent = 10223;
constexpr int kTextClearForStart = 10140;
constexpr int kTextClearMemory = 10181;
constexpr int kTextClearForMeasure = 10210;
// The state texts in table order: Power Weak, Measuring, Fast check, Waiting, Stopped.
constexpr int kStateTexts[5] = {10092, 10068, 10052, 10177, 10126};

// The first firmware with a read mark that can be set.
constexpr int kMarkFirmware = 4003000;

// Bounds of the interval for each range: minutes, hours, days (one year at most).
struct sIntervalBounds {
    int Lowest;
    int Highest;
};
// Indexed by the range box's index; the highest values are one year each: 525600 = 365 × 1440
// minutes, 8760 = 365 × 24 hours.
constexpr sIntervalBounds kIntervalBounds[3] = {{10, 525600}, {1, 8760}, {1, 365}};

// The display text and the pattern are joined by '|' and handed to sFileDialog::Filter as they
// stand.
const QString kProbeFilter = QStringLiteral("Harnvik Probe Files (*prb)|*.prb");

// Two numbers of a certificate: equal at full precision, and "no value" equals "no value".
bool SameNumber(double a, double b)
{
    if (IsNoValue(a) || IsNoValue(b))
        return IsNoValue(a) && IsNoValue(b);
    // Exact comparison with no tolerance, so 1.0 and 1.0000001 count as a change.
    return a == b;
}

// The probe's Number is left out, so two records that differ only in that number are the same
// certificate; ProbeSettingsChanged relies on this to compare the form with the logger's probes.
bool SameProbe(const rsProbe& a, const rsProbe& b)
{
    return a.SerialNo == b.SerialNo && a.ProbeType == b.ProbeType && a.TagNo == b.TagNo
           && a.Description == b.Description && SameNumber(a.Area, b.Area)
           && SameNumber(a.InitialThickness, b.InitialThickness) && SameNumber(a.CertRr, b.CertRr)
           && SameNumber(a.CertRc, b.CertRc);
}

// fromSecsSinceEpoch with no time spec gives local time, matching the local times that PickerTime
// builds with MakeLocalTime.
QDateTime LocalDateTime(std::time_t t)
{
    return QDateTime::fromSecsSinceEpoch(t);
}

} // namespace

QString SupplyVoltageText(const coTellur& session)
{
    std::string text;
    // One decimal as in printf, e.g. 12.34 becomes "12.3".
    FormatString(text, "%.1f", session.Status.SupplyVoltage);
    return QString::fromStdString(text);
}

// Cuts the first separator followed by "ss" out of format, e.g. "HH:mm:ss" with ':' gives "HH:mm"
// and "h:mm:ss AP" gives "h:mm AP". An empty result means there was no seconds part, and
// SetPickerFormats then takes another format.
QString TimeFormatWithoutSeconds(const QString& format, QChar separator)
{
    const QString seconds = QString(separator) + QStringLiteral("ss");
    const qsizetype at = format.indexOf(seconds);
    if (at < 0)
        return QString();
    QString cut = format;
    cut.remove(at, seconds.size());
    return cut;
}

TdlgTellurControl::TdlgTellurControl(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TdlgTellurControl>())
    , TGDELabelDefault(new TGDEDrawLabel(this))
    , DUVDrawLabelValues(new TGDEDrawLabel(this))
    , DUVDrawBoxProbe(new TGDEDrawBox(this))
    , Timer(new QTimer(this))
    , dlgMeasurementCheck_(nullptr)
{
    SetUpCaptionLook(TGDELabelDefault);
    DUVDrawLabelValues->setObjectName(QStringLiteral("DUVDrawLabelValues"));
    SetUpValueLook(DUVDrawLabelValues);
    DUVDrawBoxProbe->setObjectName(QStringLiteral("DUVDrawBoxProbe"));
    DUVDrawBoxProbe->SetBorderType(TGDEDrawBox::btBox);
    DUVDrawBoxProbe->SetBorderStyle(TGDEDrawBox::bsLowered);

    ui->setupUi(this);
    ScrollFormWhenShort(*this);
    KeepOnScreen(*this);
    SetUpFormFontAndSize(this);
    SetUpFormLabels(this, DUVDrawLabelValues);
    // Both probe boxes share the same border drawer.
    ui->boxProbe1->SetBorder(DUVDrawBoxProbe);
    ui->boxProbe2->SetBorder(DUVDrawBoxProbe);
    // Three independent choices, one per row.
    for (auto row : {std::initializer_list<QAbstractButton*>{ui->rbDontChangeTime, ui->rbSyncPC, ui->rbFixed},
                     std::initializer_list<QAbstractButton*>{ui->rbImmediately, ui->bFixedTimeStart},
                     std::initializer_list<QAbstractButton*>{ui->rbOverwrite, ui->rbStopLogging}}) {
        // One group per row, so a choice in one row never unchecks a button in another row.
        auto* group = new QButtonGroup(this);
        for (QAbstractButton* button : row)
            group->addButton(button);
    }
    ui->rbDontChangeTime->setChecked(true);
    ui->rbImmediately->setChecked(true);
    ui->rbStopLogging->setChecked(true);
    // 2 January 1970 00:00 local time is at least ten hours after the epoch in every time zone, so
    // a picked time never comes before the epoch.
    for (QDateTimeEdit* picker : {ui->dtpNewDate, ui->dtpNewTime, ui->dtpDateStart, ui->dtpTimeStart,
                                  ui->dtpMarkDate, ui->dtpMarkTime})
        picker->setMinimumDateTime(QDateTime(QDate(1970, 1, 2), QTime(0, 0)));

    dlgMeasurementCheck_ = new TdlgMeasurementCheck(this);

    // Construction.
    PrintTimeFormat = LoadStr(10182);
    // LoggerStateText is filled in table order; StateText maps a logger state to its entry.
    for (std::size_t i = 0; i < LoggerStateText.size(); ++i)
        LoggerStateText[i] = LoadStr(kStateTexts[i]);
    const QDateTime now = QDateTime::currentDateTime();
    // Only the date of dtpDateStart and the time of dtpTimeStart are read (PickerTime). FormShow
    // resets both pickers anyway.
    ui->dtpDateStart->setDateTime(QDateTime(now.date(), QTime(0, 0)));
    ui->dtpTimeStart->setDateTime(now);
    BuildReportTags();

    // Ticks once a second while the panel is shown: FormShow starts it and FormHide stops it.
    Timer->setInterval(1000);
    connect(Timer, &QTimer::timeout, this, [this] { TimerSignal(); });

    // toggled fires both for the button that loses its check and for the one that gains it. Only
    // the gaining one runs its handler, so each change of choice runs one handler once, whether
    // the user or setChecked made the change.
    auto onChecked = [this](QAbstractButton* button, void (TdlgTellurControl::*handler)()) {
        connect(button, &QAbstractButton::toggled, this, [this, handler](bool checked) {
            if (checked)
                (this->*handler)();
        });
    };
    onChecked(ui->rbDontChangeTime, &TdlgTellurControl::rbDontChangeTimeClick);
    onChecked(ui->rbSyncPC, &TdlgTellurControl::rbSyncPCClick);
    onChecked(ui->rbFixed, &TdlgTellurControl::rbFixedClick);
    onChecked(ui->rbImmediately, &TdlgTellurControl::rbImmediatelyClick);
    onChecked(ui->bFixedTimeStart, &TdlgTellurControl::bFixedTimeStartClick);
    connect(ui->cbProbe1, &QCheckBox::toggled, this, [this] { cbProbe1Click(); });
    connect(ui->cbProbe2, &QCheckBox::toggled, this, [this] { cbProbe2Click(); });
    // activated fires only on a user's choice, not on setCurrentIndex, so ShowLoggerSettings calls
    // cboxRangeChange itself.
    connect(ui->cboxRange, &QComboBox::activated, this, [this] { cboxRangeChange(); });
    connect(ui->btnProbe1Browse, &QPushButton::clicked, this, [this] { OpenProbeDialog(0); });
    connect(ui->btnProbe2Browse, &QPushButton::clicked, this, [this] { OpenProbeDialog(1); });
    // The four typed texts are watched for focus loss so that eventFilter can queue their
    // character check.
    for (QWidget* field : {static_cast<QWidget*>(ui->edProbe1Tag), static_cast<QWidget*>(ui->edProbe1Description),
                           static_cast<QWidget*>(ui->edProbe2Tag), static_cast<QWidget*>(ui->edProbe2Description)})
        field->installEventFilter(this);

    connect(ui->btnLoggerStatus, &QPushButton::clicked, this, [this] { btnLoggerStatusClick(); });
    connect(ui->btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(ui->btnStop, &QPushButton::clicked, this, [this] { btnStopClick(); });
    connect(ui->btnClearMemory, &QPushButton::clicked, this, [this] { btnClearMemoryClick(); });
    connect(ui->btnCheck, &QPushButton::clicked, this, [this] { btnCheckClick(); });
    connect(ui->btnERReaderMeasure, &QPushButton::clicked, this, [this] { btnERReaderMeasureClick(); });
    connect(ui->btnMark, &QPushButton::clicked, this, [this] { btnMarkClick(); });
    connect(ui->btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    connect(ui->btnStatus, &QPushButton::clicked, this, [this] { btnStatusClick(); });
    // Both buttons close through done, so FormCloseQuery still runs; resRefresh always passes it.
    connect(ui->btnRefresh, &QPushButton::clicked, this, [this] { done(resRefresh); });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { done(resClose); });
}

TdlgTellurControl::~TdlgTellurControl() = default;

// The measurement check dialog gets the same runner, so both dialogs send through it.
void TdlgTellurControl::SetRunner(ciLoggerRunner* runner)
{
    runner_ = runner;
    dlgMeasurementCheck_->SetRunner(runner);
}

int TdlgTellurControl::exec()
{
    // The form is filled before the dialog is shown.
    FormShow();
    return QDialog::exec();
}

void TdlgTellurControl::done(int result)
{
    // A refusal keeps the dialog open with the user's choices intact.
    if (!FormCloseQuery(result))
        return;
    QDialog::done(result);
}

void TdlgTellurControl::reject()
{
    // Escape and the close box also go through FormCloseQuery.
    done(resClose);
}

void TdlgTellurControl::hideEvent(QHideEvent* event)
{
    // Stops the clock tick however the panel was closed.
    FormHide();
    QDialog::hideEvent(event);
}

bool TdlgTellurControl::eventFilter(QObject* watched, QEvent* event)
{
    // Only a move to another control of the panel leaves the field; another window taking the
    // focus does not.
    if (event->type() == QEvent::FocusOut && !checkingField_) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Checked once the field has handled its own focus loss (which drops its selection). A
        // button pressed with the mouse takes the focus before its click: Start, Check and Measure
        // run the due check first, so that a refusal is told once.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            leftFields_.append(static_cast<QWidget*>(watched));
            QTimer::singleShot(0, this, [this] {
                // Not while the box of a refusal is open: its field has the focus back then.
                if (!checkingField_)
                    CheckLeftFields();
            });
        }
    }
    // The event is passed on in every case, so the field still handles its own focus loss.
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Showing

void TdlgTellurControl::SetPickerFormats()
{
    const sFormatSettings& format = appLocalization().ActiveFormat();
    // An empty long format becomes "HH:mm", which has no seconds part, so the time pickers then
    // take QLocale's short time format.
    QString timeFormat = format.LongTimeFormat.isEmpty() ? QStringLiteral("HH:mm") : format.LongTimeFormat;
    timeFormat = TimeFormatWithoutSeconds(timeFormat, format.TimeSeparator);
    // No seconds part to cut: the pickers show their own time format.
    if (timeFormat.isEmpty())
        timeFormat = QLocale().timeFormat(QLocale::ShortFormat);
    const QString dateFormat = format.ShortDateFormat.isEmpty() ? QStringLiteral("yy/MM/dd") : format.ShortDateFormat;
    // Each date and time picker holds a full date and time; only the part shown differs.
    for (QDateTimeEdit* picker : {ui->dtpNewTime, ui->dtpTimeStart, ui->dtpMarkTime})
        picker->setDisplayFormat(timeFormat);
    for (QDateTimeEdit* picker : {ui->dtpNewDate, ui->dtpDateStart, ui->dtpMarkDate})
        picker->setDisplayFormat(dateFormat);
}

void TdlgTellurControl::FormShow()
{
    // Every showing resets the clock choice to "don't change", with its pickers disabled and at
    // the current time, and puts the start time five minutes ahead.
    SetPickerFormats();
    ui->dtpNewDate->setEnabled(false);
    ui->dtpNewTime->setEnabled(false);
    ui->rbDontChangeTime->setChecked(true);
    const QDateTime now = QDateTime::currentDateTime();
    ui->dtpNewDate->setDateTime(now);
    ui->dtpNewTime->setDateTime(now);
    ui->dtpDateStart->setDateTime(now.addSecs(5 * 60));
    ui->dtpTimeStart->setDateTime(now.addSecs(5 * 60));
    Timer->start();

    // The read-marker row.
    const bool markKnown = Session && Session->Version.FirmwareNumber >= kMarkFirmware;
    // The mark is shown only for a session whose firmware number is at least kMarkFirmware.
    if (markKnown) {
        const QDateTime mark = LocalDateTime(Session->Mark.MarkTime);
        ui->dtpMarkDate->setDateTime(mark);
        ui->dtpMarkTime->setDateTime(mark);
    }
    for (QWidget* control : {static_cast<QWidget*>(ui->btnMark), static_cast<QWidget*>(ui->dtpMarkDate),
                             static_cast<QWidget*>(ui->dtpMarkTime)}) {
        // Without a settable mark or with ShowReadMarker off, the mark row is hidden and disabled.
        control->setEnabled(markKnown && ShowReadMarker);
        control->setVisible(markKnown && ShowReadMarker);
    }

    LoadLogger();
}

void TdlgTellurControl::LoadLogger()
{
    // The logger's probes and logged flags become the baseline for ProbeSettingsChanged; without a
    // session the previous baseline stays.
    if (Session) {
        LoggerProbes = {Session->ProbeGet.Probe1, Session->ProbeGet.Probe2};
        ProbeLogged = {Session->ProbeGet.Probe1Logged, Session->ProbeGet.Probe2Logged};
    }
    ShowLoggerSettings();
    EnableReports();
}

void TdlgTellurControl::FormHide()
{
    Timer->stop();
}

void TdlgTellurControl::TimerSignal()
{
    // Adds one second to the shown logger time through its local time parts; when LocalTime gives
    // nothing or MakeLocalTime returns a negative time, one is added to the raw count instead.
    const std::optional<std::tm> clock = LocalTime(LoggerClock);
    const std::time_t next = clock ? MakeLocalTime(clock->tm_year + 1900, clock->tm_mon + 1, clock->tm_mday,
                                                   clock->tm_hour, clock->tm_min, clock->tm_sec + 1)
                                   : -1;
    LoggerClock = next >= 0 ? next : LoggerClock + 1;
    ui->lblLoggerTime->SetCaption(appLocalization().TimeToText(LoggerClock, true));
    // Under "fixed" the clock pickers keep what the user typed; otherwise they tick along with the
    // clock.
    if (ui->rbFixed->isChecked())
        return;
    const QDateTime x = ui->dtpNewTime->dateTime().addSecs(1);
    ui->dtpNewTime->setDateTime(x);
    ui->dtpNewDate->setDateTime(x);
}

void TdlgTellurControl::ShowLoggerSettings()
{
    if (!Session)
        return;
    ClockOffset = Session->Clock.Offset;
    LoggerState = Session->Busy.LoggerState;
    // The offset is the PC time minus the logger time in seconds, e.g. an offset of 30 shows the
    // logger 30 seconds behind the PC.
    LoggerClock = std::time(nullptr) - ClockOffset;
    ui->lblLoggerTime->SetCaption(appLocalization().TimeToText(LoggerClock, true));
    ShowStateDisplay();
    ShowIdentityDisplay();

    ShowProbe1(Session->ProbeGet.Probe1);
    ui->cbProbe1->setChecked(Session->ProbeGet.Probe1Logged);
    ShowProbe2(Session->ProbeGet.Probe2);
    ui->cbProbe2->setChecked(Session->ProbeGet.Probe2Logged);

    const coTellur::cmdSequence& runTime = Session->RunTime;
    if (runTime.Overwrite)
        ui->rbOverwrite->setChecked(true);
    else
        ui->rbStopLogging->setChecked(true);

    // The values as read are kept before FixShortInterval may change them.
    LoggerRunTime = {runTime.Range, runTime.Interval, runTime.Overwrite};
    FixShortInterval();
    // A range outside 0 to 2 leaves the box without a selection (index -1).
    ui->cboxRange->setCurrentIndex(runTime.Range >= 0 && runTime.Range < 3 ? runTime.Range : -1);
    // The interval bounds are set before the value, so setValue is held to the bounds of the
    // logger's own range, not of the range shown before.
    cboxRangeChange();
    ui->sedInterval->setValue(runTime.Interval);
}

void TdlgTellurControl::FixShortInterval()
{
    // Needs a session; its only caller has checked this. Session->RunTime is changed before
    // sending, so ShowLoggerSettings shows one hour even when the send fails, and LoggerRunTime
    // then differs from the form, so closing asks to send.
    coTellur::cmdSequence& runTime = Session->RunTime;
    // An interval below 10 in the minutes range is below kIntervalBounds[0].Lowest; e.g. range 0
    // with interval 5 becomes range 1 with interval 1, one hour.
    if (runTime.Range != 0 || runTime.Interval >= 10)
        return;
    runTime.Range = 1;
    runTime.Interval = 1;
    sLoggerOperation send;
    send.Operation = eLoggerOperation::SendRunTime;
    if (Run(send) != lrDone)
        return;
    // The logger holds the hour now; a failed send keeps its own values as the ones read.
    LoggerRunTime.Range = 1;
    LoggerRunTime.Interval = 1;
    PopupWarning(LoadStr(kTextIntervalFixed));
}

// Updates only the state and identity; probe fields and run-time choices keep what the user
// edited.
void TdlgTellurControl::ShowLoggerState()
{
    if (!Session)
        return;
    LoggerState = Session->Busy.LoggerState;
    ShowStateDisplay();
    ShowIdentityDisplay();
}

void TdlgTellurControl::ShowStateDisplay()
{
    // A state outside 0 to 4 leaves the state label as it was; Measure is enabled only in state 0.
    if (LoggerState >= 0 && LoggerState <= 4)
        ui->lblLoggerState->SetCaption(StateText(LoggerState));
    ui->btnERReaderMeasure->setEnabled(LoggerState == 0);
    // In state 4 the Start and Stop buttons keep their previous state.
    if (LoggerState == 4)
        return;
    // States 1 to 3, and any state above 4, count as running: the Start button then reads
    // "continue" and Stop is enabled.
    const bool running = LoggerState > 0;
    ui->btnOk->setText(LoadStr(running ? kTextContinue : kTextStart));
    ui->btnOk->setEnabled(true);
    ui->btnStop->setEnabled(running);
}

// state must be 0 to 4, as it is not checked here; e.g. state 3 takes entry 1, "Measuring".
QString TdlgTellurControl::StateText(int state) const
{
    // The table's entry of each state 0 to 4.
    static constexpr std::size_t kEntryOfState[5] = {4, 2, 3, 1, 0};
    return LoggerStateText[kEntryOfState[state]];
}

// Needs a session. The serial number shown here is the one that CheckSameLogger, CheckOtherLogger
// and LoggerWarning compare the connected logger against.
void TdlgTellurControl::ShowIdentityDisplay()
{
    const rsLogger& logger = Session->Version.Logger;
    ui->lblLoggerType->SetCaption(FromCp1252(logger.LoggerType));
    ui->lblLoggerSerialNo->SetCaption(FromCp1252(logger.SerialNo));
    ui->lblLoggerFirmware->SetCaption(FromCp1252(logger.Firmware));
    ui->lblLoggerPower->SetCaption(SupplyVoltageText(*Session));
    ui->lblLoggerDatasets->SetCaption(QString::number(Session->Status.TotalCount));
    ui->lblLoggerUnread->SetCaption(QString::number(Session->Status.NewCount));
    ui->lblLoggerMemAvail->SetCaption(QString::number(Session->Status.FreeCount));
}

// Area, thickness and the two constants are only shown; tag and description become editable texts.
// The record is kept in formProbes_ so that FormProbe can rebuild it with the edited texts.
void TdlgTellurControl::ShowProbe(int probe, rsProbe record)
{
    const bool first = probe == 0;
    TGDELabel* type = first ? ui->lblProbe1Type : ui->lblProbe2Type;
    TGDELabel* serialNo = first ? ui->lblProbe1SerialNo : ui->lblProbe2SerialNo;
    TGDELabel* area = first ? ui->lblProbe1Area : ui->lblProbe2Area;
    TGDELabel* thickness = first ? ui->lblProbe1Thickness : ui->lblProbe2Thickness;
    TGDELabel* rr = first ? ui->lblProbe1Rr : ui->lblProbe2Rr;
    TGDELabel* rc = first ? ui->lblProbe1Rc : ui->lblProbe2Rc;
    type->SetCaption(FromCp1252(record.ProbeType));
    serialNo->SetCaption(FromCp1252(record.SerialNo));
    area->SetCaption(FromCp1252(FormatProbeArea(record, tkDisplay)));
    thickness->SetCaption(FromCp1252(FormatInitialThickness(record, tkDisplay)));
    rr->SetCaption(FromCp1252(FormatCertificateRr(record, tkDisplay)));
    rc->SetCaption(FromCp1252(FormatCertificateRc(record, tkDisplay)));
    (first ? ui->edProbe1Tag : ui->edProbe2Tag)->setText(FromCp1252(record.TagNo));
    (first ? ui->edProbe1Description : ui->edProbe2Description)->SetText(FromCp1252(record.Description));
    formProbes_[static_cast<std::size_t>(probe)] = std::move(record);
}

// The stored record with the two typed texts converted to code page 1252; CheckValidCharEdit is
// the check for characters they can't keep.
rsProbe TdlgTellurControl::FormProbe(int probe) const
{
    const bool first = probe == 0;
    rsProbe record = formProbes_[static_cast<std::size_t>(probe)];
    record.TagNo = ToCp1252((first ? ui->edProbe1Tag : ui->edProbe2Tag)->text());
    record.Description = ToCp1252((first ? ui->edProbe1Description : ui->edProbe2Description)->Text());
    return record;
}

// ---------------------------------------------------------------------------------------------
// Choices on the form

void TdlgTellurControl::rbDontChangeTimeClick()
{
    // "Don't change" resets the clock pickers exactly as "sync with PC" does.
    rbSyncPCClick();
}

void TdlgTellurControl::rbSyncPCClick()
{
    ui->dtpNewDate->setEnabled(false);
    ui->dtpNewTime->setEnabled(false);
    const QDateTime now = QDateTime::currentDateTime();
    // The date picker is put at midnight and the time picker at the current time; PickerTime reads
    // the date from one and the time from the other.
    ui->dtpNewDate->setDateTime(QDateTime(now.date(), QTime(0, 0)));
    ui->dtpNewTime->setDateTime(now);
}

void TdlgTellurControl::rbFixedClick()
{
    // Only the "fixed" choice lets the user type the new clock.
    ui->dtpNewDate->setEnabled(true);
    ui->dtpNewTime->setEnabled(true);
}

void TdlgTellurControl::rbImmediatelyClick()
{
    // An immediate start sends start time 0, so the start pickers are not used.
    ui->dtpDateStart->setEnabled(false);
    ui->dtpTimeStart->setEnabled(false);
}

void TdlgTellurControl::bFixedTimeStartClick()
{
    ui->dtpDateStart->setEnabled(true);
    ui->dtpTimeStart->setEnabled(true);
}

void TdlgTellurControl::cboxRangeChange()
{
    const int range = ui->cboxRange->currentIndex();
    // An index outside 0 to 2 keeps the previous bounds.
    if (range < 0 || range > 2)
        return;
    const sIntervalBounds& bounds = kIntervalBounds[range];
    // setRange pulls the value into the new bounds.
    ui->sedInterval->setRange(bounds.Lowest, bounds.Highest);
}

// Checking a probe enables Start and Check; unchecking one disables them only when the other probe
// is unchecked too, so with probe 2 checked, unchecking probe 1 leaves them as they were.
void TdlgTellurControl::ProbeBoxClick(int probe)
{
    const bool first = probe == 0;
    const bool checked = (first ? ui->cbProbe1 : ui->cbProbe2)->isChecked();
    (first ? ui->btnProbe1Browse : ui->btnProbe2Browse)->setEnabled(checked);
    (first ? ui->edProbe1Tag : ui->edProbe2Tag)->setEnabled(checked);
    (first ? ui->edProbe1Description : ui->edProbe2Description)->setEnabled(checked);
    const bool other = (first ? ui->cbProbe2 : ui->cbProbe1)->isChecked();
    if (checked || !other) {
        ui->btnOk->setEnabled(checked);
        ui->btnCheck->setEnabled(checked);
    }
}

// A cancelled dialog records 0 in LastProbeOpenResult and a read probe records 4; a file that
// can't be read leaves the record as it was.
void TdlgTellurControl::OpenProbeDialog(int probe)
{
    sFileDialog dialog;
    dialog.Mode = sFileDialog::eMode::Open;
    dialog.Filter = kProbeFilter;
    if (PrepareOpenDialog)
        PrepareOpenDialog(dialog, true, ProbeFolder, QStringLiteral(".prb"));
    else
        dialog.InitialDir = ProbeFolder;
    const QString fileName = RunFileDialog(dialog);
    if (fileName.isEmpty()) {
        if (LastProbeOpenResult)
            *LastProbeOpenResult = 0;
        return;
    }
    rsProbe record;
    int truncated = 0;
    if (!ReadProbeFile(fileName.toUtf8().constData(), record, truncated)) {
        PopupError(LoadStr(kTextCantReadProbe) + fileName);
        return;
    }
    // A shortened file still loads; the warning only tells of it.
    if (truncated)
        PopupWarning(LoadStr(kTextTruncated));
    ShowProbe(probe, std::move(record));
    // Print and Status stay off until the logger is read again (LoadLogger or a start that reads
    // back).
    DisableReports();
    if (LastProbeOpenResult)
        *LastProbeOpenResult = 4;
}

// Text comes from a QLineEdit or a TProbeMemo; any other widget gives empty text and passes. On a
// refusal the field gets the focus back with the offending character selected, and false is
// returned.
bool TdlgTellurControl::CheckValidCharEdit(QWidget* field)
{
    QString text;
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        text = edit->text();
    else if (auto* memo = qobject_cast<TProbeMemo*>(field))
        text = memo->Text();
    const qsizetype at = FirstUnsendableChar(text);
    if (at < 0)
        return true;
    // While the box is open, eventFilter queues no focus loss, so the box and the refocus cause no
    // second check.
    checkingField_ = true;
    // A quote has its own message; any other character is named in the message.
    if (text[at] == QLatin1Char('"'))
        PopupError(LoadStr(kTextQuoteNotAllowed));
    else
        PopupError(FormatIndexed(LoadStr(kTextCharacterNotAllowed), {CharacterName(text, at)}));
    field->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(field)) {
        edit->setSelection(static_cast<int>(at), 1);
    } else if (auto* memo = qobject_cast<TProbeMemo*>(field)) {
        QTextCursor cursor = memo->textCursor();
        cursor.setPosition(static_cast<int>(at));
        cursor.setPosition(static_cast<int>(at + 1), QTextCursor::KeepAnchor);
        memo->setTextCursor(cursor);
    }
    checkingField_ = false;
    return false;
}

// The queue holds QPointers, so a field deleted in the meantime is skipped. The first refusal
// clears the rest, so only one box is shown.
bool TdlgTellurControl::CheckLeftFields()
{
    while (!leftFields_.isEmpty()) {
        const QPointer<QWidget> field = leftFields_.takeFirst();
        if (field && !CheckValidCharEdit(field)) {
            leftFields_.clear();
            return false;
        }
    }
    return true;
}

bool TdlgTellurControl::ProbeSetupSendable()
{
    // A mouse click on the button took the focus from a field before it clicked: that field's due
    // check comes first, and its refusal is the only one.
    if (!CheckLeftFields())
        return false;
    // Both certificates go to the logger in every probe set-up, logged or not. The typed texts
    // first, each in its field; then the rule of the set-up itself, which also covers the texts
    // that came from a probe file or the logger.
    for (QWidget* field : {static_cast<QWidget*>(ui->edProbe1Tag), static_cast<QWidget*>(ui->edProbe1Description),
                           static_cast<QWidget*>(ui->edProbe2Tag), static_cast<QWidget*>(ui->edProbe2Description)}) {
        if (!CheckValidCharEdit(field))
            return false;
    }
    const sProbeSetupFault fault =
        CheckProbeSetup(FormProbe(0), ui->cbProbe1->isChecked(), FormProbe(1), ui->cbProbe2->isChecked());
    if (!fault)
        return true;
    // A text fault gets its own message; the other kind of fault gets the "no probe logged"
    // message.
    PopupError(fault.Kind == sProbeSetupFault::eKind::Text ? ProbeTextFaultText(fault) : LoadStr(kTextNoProbeLogged));
    return false;
}

// ---------------------------------------------------------------------------------------------
// Probe set-up and the change tests

void TdlgTellurControl::ApplyProbeSettings()
{
    if (!Session)
        return;
    coTellur::cmdProbe& set = Session->ProbeSet;
    // The slot Number already in ProbeSet is kept while the rest comes from the form; the same
    // record also goes into ProbeGet, so the session's read copy matches what is sent. The logged
    // flags go only into ProbeSet.
    for (int probe = 0; probe < 2; ++probe) {
        rsProbe& target = probe == 0 ? set.Probe1 : set.Probe2;
        const int number = target.Number;
        target = FormProbe(probe);
        target.Number = number;
        (probe == 0 ? Session->ProbeGet.Probe1 : Session->ProbeGet.Probe2) = target;
    }
    set.Probe1Logged = ui->cbProbe1->isChecked();
    set.Probe2Logged = ui->cbProbe2->isChecked();
}

bool TdlgTellurControl::ProbeSettingsChanged() const
{
    const bool checked[2] = {ui->cbProbe1->isChecked(), ui->cbProbe2->isChecked()};
    for (int probe = 0; probe < 2; ++probe) {
        const std::size_t i = static_cast<std::size_t>(probe);
        // A change of either certificate or of either logged box counts, compared with the
        // baseline set by LoadLogger, CheckOtherLogger or a read back after a start.
        if (!SameProbe(FormProbe(probe), LoggerProbes[i]) || checked[i] != ProbeLogged[i])
            return true;
    }
    return false;
}

bool TdlgTellurControl::ConfigurationChanged() const
{
    // An index of -1 differs from any range read from the logger, so a range shown as unknown
    // counts as a change.
    return ProbeSettingsChanged() || ui->cboxRange->currentIndex() != LoggerRunTime.Range
           || ui->sedInterval->value() != LoggerRunTime.Interval
           || ui->rbOverwrite->isChecked() != LoggerRunTime.Overwrite;
}

// ---------------------------------------------------------------------------------------------
// Identity checks

int TdlgTellurControl::Run(const sLoggerOperation& operation)
{
    // Without a session or a runner, nothing is sent and the result is lrFailed. A cancelled
    // operation also cancels the driver.
    if (!Session || !runner_)
        return lrFailed;
    const int result = runner_->Run(*Session, operation);
    if (result == lrCancelled)
        Session->Driver.Cancel();
    return result;
}

QString TdlgTellurControl::LoggerWarning(const QString& message) const
{
    const rsLogger& connected = Session->Version.Logger;
    // Placeholders in order: connected serial number, connected type, then the serial number and
    // type shown on the panel.
    return FormatIndexed(message, {FromCp1252(connected.SerialNo), FromCp1252(connected.LoggerType),
                                   ui->lblLoggerSerialNo->Caption(), ui->lblLoggerType->Caption()});
}

// 1 when the connected logger has the shown serial number (the state is then refreshed); 0 when
// the check fails or another logger answers, after a warning in that case.
int TdlgTellurControl::CheckSameLogger(const QString& message)
{
    sLoggerOperation check;
    check.Operation = eLoggerOperation::CheckLogger;
    if (Run(check) != lrDone)
        return 0;
    if (FromCp1252(Session->Version.Logger.SerialNo) == ui->lblLoggerSerialNo->Caption()) {
        ShowLoggerState();
        return 1;
    }
    PopupWarning(LoggerWarning(message));
    return 0;
}

// 1 when the logger is the one shown, or another logger whose probes match the form; -1 when
// another logger is connected and the user agrees to go on; 0 when the read fails or the user
// declines. Callers stop only on 0.
int TdlgTellurControl::CheckOtherLogger(const QString& message)
{
    sLoggerOperation info;
    info.Operation = eLoggerOperation::ReadLoggerInfo;
    if (Run(info) != lrDone)
        return 0;
    if (FromCp1252(Session->Version.Logger.SerialNo) == ui->lblLoggerSerialNo->Caption()) {
        ShowLoggerState();
        return 1;
    }
    // The new logger's probes become the baseline, so the ProbeSettingsChanged calls that follow
    // compare the form with them.
    LoggerProbes = {Session->ProbeGet.Probe1, Session->ProbeGet.Probe2};
    ProbeLogged = {Session->ProbeGet.Probe1Logged, Session->ProbeGet.Probe2Logged};
    if (!ProbeSettingsChanged()) {
        ShowLoggerState();
        return 1;
    }
    return PopupYesNo(LoggerWarning(message)) == mrYes ? -1 : 0;
}

void TdlgTellurControl::EnableReports()
{
    ui->btnPrint->setEnabled(true);
    ui->btnStatus->setEnabled(true);
}

void TdlgTellurControl::DisableReports()
{
    ui->btnPrint->setEnabled(false);
    ui->btnStatus->setEnabled(false);
}

// ---------------------------------------------------------------------------------------------
// The logger buttons

std::time_t TdlgTellurControl::PickerTime(const QWidget* date, const QWidget* time, bool withSeconds)
{
    // With withSeconds false the seconds are dropped, e.g. 14:05:37 becomes 14:05:00; start and
    // mark times are whole minutes, and only a clock that is set keeps its seconds.
    const QDate day = static_cast<const QDateTimeEdit*>(date)->dateTime().date();
    const QTime clock = static_cast<const QDateTimeEdit*>(time)->dateTime().time();
    return MakeLocalTime(day.year(), day.month(), day.day(), clock.hour(), clock.minute(),
                         withSeconds ? clock.second() : 0);
}

void TdlgTellurControl::btnOkClick()
{
    StartLogger();
}

// Order: character checks, logger identity, a question when the probes changed, then the copy into
// the session and the send. Returns false only when it stops before sending, which keeps the panel
// open in FormCloseQuery; once a start was sent it returns true even if the start failed.
bool TdlgTellurControl::StartLogger()
{
    if (!ProbeSetupSendable())
        return false;
    if (CheckOtherLogger(LoadStr(kTextOtherLoggerStart)) == 0)
        return false;
    const bool changed = ProbeSettingsChanged();
    if (changed && PopupYesNo(LoadStr(kTextClearForStart)) != mrYes)
        return false;
    ApplyProbeSettings();

    sLoggerOperation start;
    start.Range = ui->cboxRange->currentIndex();
    start.Interval = ui->sedInterval->value();
    start.Overwrite = ui->rbOverwrite->isChecked();
    // Changed probes make the start clear the logger's memory first, which the question above
    // warned about.
    start.ClearFirst = changed;
    start.StartTime = ui->rbImmediately->isChecked() ? 0 : PickerTime(ui->dtpDateStart, ui->dtpTimeStart, false);
    if (ui->rbDontChangeTime->isChecked()) {
        start.Operation = eLoggerOperation::StartLogging;
    } else {
        start.Operation = eLoggerOperation::StartLoggingSetClock;
        // "Sync with PC" sends a relative clock with time 0; "fixed" sends the picked time.
        start.ClockIsAbsolute = !ui->rbSyncPC->isChecked();
        start.ClockTime = start.ClockIsAbsolute ? PickerTime(ui->dtpNewDate, ui->dtpNewTime, true) : 0;
    }
    // Only lrFailed counts as a failure, so a cancelled start shows no error box.
    const bool failed = Run(start) == lrFailed;
    // Taken before the read below replaces it.
    const QString failure =
        !failed ? QString() : runner_->TimedOut() ? LoadStr(kTextTimeout) : runner_->ErrorText(*Session);

    // Whatever the start did, the panel shows what the logger holds now.
    sLoggerOperation read;
    read.Operation = eLoggerOperation::ReadLoggerStatus;
    read.Flag = false;
    const bool readBack = Run(read) == lrDone;
    if (readBack) {
        LoggerProbes = {Session->ProbeGet.Probe1, Session->ProbeGet.Probe2};
        ProbeLogged = {Session->ProbeGet.Probe1Logged, Session->ProbeGet.Probe2Logged};
        ShowLoggerSettings();
        EnableReports();
    }
    // The start may have stopped the logger or cleared its memory before it failed.
    if (failed)
        PopupError(FormatIndexed(LoadStr(kTextNotStarted),
                                 {failure, readBack ? LoggerHoldsText() : LoadStr(kTextLoggerNotRead)}));
    return true;
}

QString TdlgTellurControl::LoggerHoldsText() const
{
    const int state = Session->Busy.LoggerState;
    // A state outside 0 to 4 is shown as its number.
    const QString stateText = state >= 0 && state <= 4 ? StateText(state) : QString::number(state);
    return FormatIndexed(LoadStr(kTextLoggerHolds), {stateText, QString::number(Session->Status.TotalCount)});
}

void TdlgTellurControl::btnStopClick()
{
    // Only the logger shown is stopped; the second check refreshes the state the stop left.
    if (CheckSameLogger(LoadStr(kTextOtherLogger)) != 1)
        return;
    sLoggerOperation stop;
    stop.Operation = eLoggerOperation::StopLogging;
    stop.Flag = true;
    Run(stop);
    CheckSameLogger(LoadStr(kTextOtherLogger));
}

void TdlgTellurControl::btnClearMemoryClick()
{
    if (CheckSameLogger(LoadStr(kTextOtherLogger)) != 1)
        return;
    // Asked only after the identity check, so the question is about the logger shown.
    if (PopupYesNo(LoadStr(kTextClearMemory)) != mrYes)
        return;
    sLoggerOperation clear;
    clear.Operation = eLoggerOperation::ClearMemory;
    clear.Flag = true;
    Run(clear);
    // Re-reads the state, and the counts with it, after the clear.
    btnLoggerStatusClick();
}

void TdlgTellurControl::btnLoggerStatusClick()
{
    CheckSameLogger(LoadStr(kTextOtherLogger));
}

void TdlgTellurControl::btnCheckClick()
{
    // The same steps as StartLogger before its send, with the check's own message about another
    // logger.
    if (!ProbeSetupSendable())
        return;
    if (CheckOtherLogger(LoadStr(kTextOtherLoggerCheck)) == 0)
        return;
    const bool changed = ProbeSettingsChanged();
    if (changed && PopupYesNo(LoadStr(kTextClearForStart)) != mrYes)
        return;
    ApplyProbeSettings();
    dlgMeasurementCheck_->Session = Session;
    // The check dialog gets the session and whether the probes changed, after ApplyProbeSettings
    // has put them in.
    dlgMeasurementCheck_->ProbesChanged = changed;
    dlgMeasurementCheck_->exec();
    sLoggerOperation check;
    check.Operation = eLoggerOperation::CheckLogger;
    if (Run(check) == lrDone)
        ShowLoggerState();
}

void TdlgTellurControl::btnERReaderMeasureClick()
{
    if (!Session || !ProbeSetupSendable())
        return;
    // One stored measurement is not asked about.
    if (Session->Status.TotalCount > 1 && PopupYesNo(LoadStr(kTextClearForMeasure)) != mrYes)
        return;
    ApplyProbeSettings();
    // Closes with resMeasure; the measurement itself is not run here.
    done(resMeasure);
}

void TdlgTellurControl::btnMarkClick()
{
    if (!Session)
        return;
    const std::time_t mark = PickerTime(ui->dtpMarkDate, ui->dtpMarkTime, false);
    // The mark goes into both the Mark and the Read records of the session before it is sent.
    Session->Mark.MarkTime = mark;
    Session->Read.MarkTime = mark;
    sLoggerOperation setMark;
    setMark.Operation = eLoggerOperation::SetReadMark;
    if (Run(setMark) != lrDone)
        return;
    btnLoggerStatusClick();
    // The pickers show the session's mark as it stands after the refresh.
    const QDateTime shown = LocalDateTime(Session->Mark.MarkTime);
    ui->dtpMarkDate->setDateTime(shown);
    ui->dtpMarkTime->setDateTime(shown);
}

bool TdlgTellurControl::FormCloseQuery(int result)
{
    // Without a session, on refresh, or with nothing changed, the panel closes without a question.
    if (!Session || result == resRefresh || !ConfigurationChanged())
        return true;
    switch (PopupYesNoCancel(LoadStr(kTextNotSent))) {
    case mrYes:
        // Yes closes only when StartLogger sent the start; No closes and discards the changes; any
        // other answer keeps the panel open.
        return StartLogger();
    case mrNo:
        return true;
    default:
        return false;
    }
}
