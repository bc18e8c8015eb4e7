// "Ostra Status": the state of the connected unit (GSM data, clock, operating state, firmware,
// battery and supply voltages, signal strength). The main window fills the static fields, the
// clock offset and the connection before each showing. While shown, the dialog runs the unit's
// clock on the screen and, with a connection, asks the unit for its signal strength and supply at
// once and then every ten seconds. It is a progress dialog whose bars are hidden: while shown it
// is the connection's listener, and a query's end, failure or time-out updates the fields instead
// of closing it.
#pragma once

#include "controls/Progress.h"
#include "data/DateTime.h"
#include "ostra/ModemConnection.h"

#include <functional>
#include <memory>

class QTimer;
class TGDEDrawLabel;

namespace Ui {
class ModemStatusFields;
}

class TdlgModemStatus : public TdlgProgress {
    Q_OBJECT

public:
    // The supply query "C09": one "OK" line "Vint=<volts>,Vext=<volts>".
    class TPowerSupply : public TModemConnection::SourceObject {
    public:
        int GetExtraLines() const override { return 1; }
        // Vint after the first '=', up to a ','; Vext after the next '=' behind that ','. Numbers are
        // read as far as they go, with '.' and no locale; -1 when a '=' or the ',' is missing.
        int SetFromReply(const std::string& reply) override;
        std::string GetValueText() const override { return std::string(); }
        std::string GetAddressText() const override { return "09"; }
        int GetId() const override { return 9; }

        float Vint = 0;
        float Vext = 0;
    };

    // The signal query "C10", then "STOP": two "OK" lines, together "10:-75 dBm".
    class TSignalStrength : public TModemConnection::SourceObject {
    public:
        int GetExtraLines() const override { return 2; }
        // Level: the whole number at the first '-' from the fourth character on, when "dBm" follows
        // it; -1 (and Level 0) otherwise.
        int SetFromReply(const std::string& reply) override;
        std::string GetValueText() const override { return std::string(); }
        std::string GetAddressText() const override { return "10\rSTOP"; }
        int GetId() const override { return 10; }

        int Level = 0;
    };

    // The PC clock the dialog reads; tests put a fixed one in its place.
    using Clock = std::function<TDateTime()>;

    explicit TdlgModemStatus(QWidget* parent = nullptr, Clock clock = Clock());
    ~TdlgModemStatus() override;

    // The fields the main window fills before each showing. Showing them also empties the signal
    // and supply fields, which the showing's own queries fill.
    struct sStaticFields {
        QString Imei;
        QString SimId;
        QString Pincode;
        QString Provider;
        QString PhoneNumber;
        QString ModemState;
        QString FirmwareVersion;
        QString FirmwareDate;
    };
    void ShowStaticFields(const sStaticFields& fields);

    // Set by the main window before each showing: PC time minus the unit's time, and the
    // connection to ask (none: only the clock runs).
    TDateTime ClockOffset = 0;
    TModemConnection* Connection = nullptr;

    // Every second while shown: the unit's clock with seconds; with a connection a dot on the
    // caption while a query is outstanding, and a new query every tenth second.
    void WatchTimer();
    bool IsWatchRunning() const;
    // Posts the query list, unless the previous one still runs.
    void Requery();
    bool IsUpdating() const { return Updating; }
    // A query was posted and its end has not reached the dialog yet; no new query goes out meanwhile.
    bool IsQueryOutstanding() const { return QueryOutstanding; }

    // A query's end: the fields show the replies.
    void Completed() override;
    // A query failed: the signal bar drops to its minimum, the caption keeps saying "Updating".
    void Failed() override;
    // The query was not answered within 20 seconds: as Failed, and the query is cancelled so that
    // the next one can go out.
    void TimedOut() override;
    // The close box closes the dialog.
    void reject() override;

    TPowerSupply& SupplyQuery() { return *Supply; }
    TSignalStrength& SignalQuery() { return *Signal; }
    TGDEDrawLabel* ModemTimeLabel() const { return ModemTimePainter; }

    std::unique_ptr<Ui::ModemStatusFields> ui;

protected:
    void FormShow() override;
    void FormHide() override;

private:
    // The connection's listener while the dialog is shown.
    class coQueryListener : public ciProgress {
    public:
        explicit coQueryListener(TdlgModemStatus& owner) : Owner(owner) {}
        void Failed() override {}
        void Cancelled() override {}
        void Completed() override {}
        void Step() override { Owner.StepProgress(); }
        void Started() override {}
        void SetTotal(int steps) override { Owner.SetProgressMax(steps); }
        void SetText(const char*) override {}
        void EnableCancel(bool) override {}
        void SetNotification(ciNotification*) override {}
        void ListCompleted(ListToken token) override;
        void ListFailed(ListToken token) override;
        void ListCancelled(ListToken token) override;

    private:
        TdlgModemStatus& Owner;
    };

    void ShowModemTime(bool withSeconds);
    void ShowSignal();
    // The end of the query with token has arrived (any end): no query is outstanding any more.
    bool QueryEnded(ciProgress::ListToken token);

    Clock Now;
    QString IdleCaption;
    QString UpdatingCaption;
    bool Updating = false;
    ciProgress* SavedProgress = nullptr;
    int TickCount = 0;
    std::unique_ptr<TSignalStrength> Signal;
    std::unique_ptr<TPowerSupply> Supply;
    TModemConnection::CmdList QueryList;
    ciProgress::ListToken QueryToken = 0;
    bool QueryOutstanding = false;      // the query was posted and its end has not come
    coQueryListener QueryListener{*this};
    QTimer* Watch;
    TGDEDrawLabel* TGDELabelDefault;
    TGDEDrawLabel* ModemTimePainter;
};
