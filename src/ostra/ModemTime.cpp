/*
 * Lets the user pick the time the unit's clock is set to, either the running PC clock or a fixed
 * date and time. While the PC clock is chosen, the pickers are disabled and Timer moves the time
 * picker on each second. FormHide turns the pickers into TimeOffset and stores them as FixedDate
 * and FixedTime, and FormShow restores those values when the fixed choice is checked. The helpers
 * convert between TDateTime and the pickers' QDate and QTime.
 */
#include "ostra/ModemTime.h"

#include "ui_ModemTime.h"

#include "controls/ModalResult.h"
#include "controls/ScreenFit.h"
#include "controls/TextFit.h"
#include "data/DateTimeFormat.h"

#include <QTimer>

#include <cmath>

namespace {

const QDate kFirstDate(2000, 1, 1);
const QDate kLastDate(2099, 12, 31);
constexpr double kSecondsPerDay = 86400.0;

QDate DateOf(TDateTime value)
{
    const std::optional<sDateTimeFields> f = DecodeDateTime(value);
    // A value that cannot be decoded shows as the first allowed date, and in TimeOf as midnight.
    return f ? QDate(f->Year, f->Month, f->Day) : kFirstDate;
}

QTime TimeOf(TDateTime value)
{
    const std::optional<sDateTimeFields> f = DecodeDateTime(value);
    return f ? QTime(f->Hour, f->Minute, f->Second) : QTime(0, 0);
}

TDateTime WholeDays(const QDate& date)
{
    return EncodeDateTime(date.year(), date.month(), date.day(), 0, 0, 0);
}

TDateTime DayFraction(const QTime& time)
{
    // Milliseconds are cut off by the integer division. Example: 12:00:00.500 gives 43200 seconds,
    // and 43200 / 86400 gives 0.5.
    return time.msecsSinceStartOfDay() / 1000 / kSecondsPerDay;
}

} // namespace

TdlgModemTime::TdlgModemTime(QWidget* parent, Clock clock)
    : QDialog(parent), ui(std::make_unique<Ui::TdlgModemTime>()), Now(clock ? std::move(clock) : Clock(NowDateTime)),
      Timer(new QTimer(this))
{
    ui->setupUi(this);
    KeepOnScreen(*this);
    ui->dtpNewDate->setDateRange(kFirstDate, kLastDate);
    // The date beside its drop-down arrow and the whole title shown.
    FitPickerToText(*ui->dtpNewDate);
    FitPickerToText(*ui->dtpNewTime);
    // The form keeps the size of its controls (a window that can be resized gets a resize handle
    // from the window manager) and is at least as wide as its whole title needs.
    const QMargins margins = ui->layoutForm->contentsMargins();
    // The strut keeps the form's contents at least as wide as the title bar, less the layout's
    // side margins.
    ui->layoutForm->addStrut(TitleBarWidth(*this) - margins.left() - margins.right());
    Timer->setInterval(1000);
    connect(Timer, &QTimer::timeout, this, &TdlgModemTime::TimerTimer);
    // toggled fires for both the button that clears and the one that gets checked; only the
    // checked one acts.
    connect(ui->rbSyncPC, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            rbSyncPCClick();
    });
    connect(ui->rbFixed, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            rbFixedClick();
    });
    connect(ui->btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    const TDateTime now = Now();
    // Example: now 45000.75 gives FixedDate 45000 and FixedTime 0.75, which is 18:00.
    FixedDate = std::floor(now);
    FixedTime = now - std::floor(now);
}

TdlgModemTime::~TdlgModemTime() = default;

void TdlgModemTime::SetReboot(bool reboot)
{
    ui->cbReboot->setChecked(reboot);
}

bool TdlgModemTime::Reboot() const
{
    return ui->cbReboot->isChecked();
}

bool TdlgModemTime::IsTimerRunning() const
{
    return Timer->isActive();
}

void TdlgModemTime::reject()
{
    done(mrCancel);
}

void TdlgModemTime::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TdlgModemTime::hideEvent(QHideEvent* event)
{
    FormHide();
    QDialog::hideEvent(event);
}

void TdlgModemTime::FormShow()
{
    TimeOffset = 0;
    if (ui->rbFixed->isChecked()) {
        Timer->stop();
        ui->dtpNewDate->setDate(DateOf(FixedDate));
        ui->dtpNewTime->setTime(TimeOf(FixedTime));
        EnablePickers(true);
        return;
    }
    // The PC clock is read again at each showing, not carried over from the last one.
    ShowPcClock();
    Timer->start();
    EnablePickers(false);
}

void TdlgModemTime::FormHide()
{
    Timer->stop();
    // Example: PC at 10:00 with 09:30 picked gives an offset of 30 minutes, that is 1/48 of a day.
    TimeOffset = ui->rbFixed->isChecked() ? Now() - Picked() : 0;
    // The pickers are stored even when the PC clock was chosen, so the next fixed choice starts
    // from the last time shown.
    FixedDate = WholeDays(ui->dtpNewDate->date());
    FixedTime = DayFraction(ui->dtpNewTime->time());
}

void TdlgModemTime::TimerTimer()
{
    ui->dtpNewTime->setTime(ui->dtpNewTime->time().addSecs(1));
}

void TdlgModemTime::rbSyncPCClick()
{
    ShowPcClock();
    Timer->start();
    EnablePickers(false);
}

void TdlgModemTime::rbFixedClick()
{
    // The pickers keep the time they last showed as the starting point for editing.
    Timer->stop();
    EnablePickers(true);
}

void TdlgModemTime::ShowPcClock()
{
    const TDateTime now = Now();
    ui->dtpNewDate->setDate(DateOf(now));
    ui->dtpNewTime->setTime(TimeOf(now));
}

void TdlgModemTime::EnablePickers(bool enable)
{
    ui->dtpNewDate->setEnabled(enable);
    ui->dtpNewTime->setEnabled(enable);
}

TDateTime TdlgModemTime::Picked() const
{
    return WholeDays(ui->dtpNewDate->date()) + DayFraction(ui->dtpNewTime->time());
}
