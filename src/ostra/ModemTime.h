// "Set Modem Time": the time to which the unit's clock is set, either the PC clock or a fixed date
// and time, and whether the unit restarts so that the new time takes effect. The dialog hands back
// a time offset, not a time: the PC time when it closes minus the chosen time (0 for the PC
// clock), so a fixed time keeps running until the request is sent. The unit's year has two digits:
// dates from 2000-01-01 to 2099-12-31 only.
#pragma once

#include "data/DateTime.h"

#include <QDialog>

#include <functional>
#include <memory>

class QTimer;

namespace Ui {
class TdlgModemTime;
}

class TdlgModemTime : public QDialog {
    Q_OBJECT

public:
    // The PC clock the dialog reads; tests put a fixed one in its place.
    using Clock = std::function<TDateTime()>;

    explicit TdlgModemTime(QWidget* parent = nullptr, Clock clock = Clock());
    ~TdlgModemTime() override;

    // The fixed date and time of the last closing (today and the time of day at construction), and
    // the offset set by the last closing (0 at each showing).
    TDateTime FixedDate = 0;
    TDateTime FixedTime = 0;
    TDateTime TimeOffset = 0;

    // The "Reboot" check box: the unit restarts so that the new time takes effect.
    void SetReboot(bool reboot);
    bool Reboot() const;

    // Every second while the PC clock runs in the pickers: the time picker one second on; past
    // midnight it wraps to 00:00:00 and the date stays.
    void TimerTimer();
    bool IsTimerRunning() const;

    std::unique_ptr<Ui::TdlgModemTime> ui;

    // Escape and the close box act as Cancel.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void FormShow();
    void FormHide();
    void rbSyncPCClick();
    void rbFixedClick();
    // The pickers show the PC's date and time of day.
    void ShowPcClock();
    void EnablePickers(bool enable);
    // The value of the two pickers: the picked date plus the picked time of day.
    TDateTime Picked() const;

    Clock Now;
    QTimer* Timer;
};
