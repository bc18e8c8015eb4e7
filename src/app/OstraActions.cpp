/*
 * Drives the Ostra unit through a TModemConnection: connecting with a handshake, reading status
 * and phones, setting the clock, retrieving and sending settings, and starting or stopping
 * operation. Every exchange posts a command list from Lists and waits for it in the modal
 * dlgProgress through Wait; RunWithRetry wraps that wait in a loop that asks the user whether to
 * retry. connection_ owns the worker, while form_.Connection and dlgModemStatus->Connection borrow
 * it, and DeleteConnection clears all three. The paired Connect/Disconnect and Start/Stop actions
 * swap enabled state, visibility and the F2 or F6 shortcut. Lists.Firmware is parsed in
 * ModemStatusExecute, which a successful connect runs, and later commands choose their lists and
 * questions by it.
 */
#include "app/OstraActions.h"

#include "app/MAIN.h"
#include "app/PortList.h"
#include "app/SettingsModel.h"
#include "controls/ModalResult.h"
#include "controls/Popupmsg.h"
#include "controls/Progress.h"
#include "data/DateTimeFormat.h"
#include "ostra/ModemStatus.h"
#include "ostra/ModemTime.h"
#include "ostra/OstraSettings.h"
#include "ostra/ScheduleEditor.h"
#include "platform/Cp1252.h"
#include "platform/Strings.h"

#include <QAction>
#include <QLineEdit>

#include <cmath>

namespace {

// Limits handed to dlgProgress->SetTimeoutMax: the first connect attempt gets kConnectTimeout,
// each retried attempt kRetryConnectTimeout, and the settings lists kListTimeout.
constexpr int kConnectTimeout = 120;
constexpr int kRetryConnectTimeout = 20;
constexpr int kListTimeout = 20;
// How long a list still running from an earlier wait may take to end once it is cancelled.
constexpr int kCancelGraceMs = 3000;

// A text from the unit as shown on the screen: control bytes blanked.
QString UnitText(const std::string& text)
{
    // The unit's bytes are read as Windows-1252 after ShownText has blanked the control bytes.
    return FromCp1252(ShownText(text));
}

// Only the first "%s" is replaced, so "Error: %s" with "TIMEOUT" gives "Error: TIMEOUT"; a format
// without "%s" comes back unchanged and text is dropped.
QString WithText(QString format, const QString& text)
{
    const qsizetype at = format.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        format.replace(at, 2, text);
    return format;
}

QString PinStateText(int state, int otherwise)
{
    // A state outside 0-6, such as -1 or 7, shows the resource text otherwise instead of indexing
    // past the table.
    return state >= 0 && state < int(SimPinStateText.size()) ? SimPinStateText[std::size_t(state)] : LoadStr(otherwise);
}

} // namespace

// Lists works on the form's Model, so the parsed replies land in the settings the rest of the
// program shows.
coOstraActions::coOstraActions(TMainForm& form) : Lists(form.Model), form_(form) {}

coOstraActions::~coOstraActions()
{
    // The worker is stopped and joined before the member is destroyed.
    DeleteConnection();
}

// ---- Waiting

int coOstraActions::Wait(TModemConnection::CmdList& list)
{
    // Without a connection or progress dialog nothing is posted, and callers see mrAbort just as
    // for a failed exchange.
    if (!connection_ || !dlgProgress)
        return mrAbort;
    TModemConnection::ListToken token = 0;
    int posted = connection_->PostCmdList(list, &token);
    // Only one retry: if the earlier list does not end within kCancelGraceMs, the second post
    // fails too and the result is mrAbort.
    if (posted == TModemConnection::prBusy) {
        // The list of an earlier wait that timed out still runs: it ends first.
        connection_->Cancel();
        connection_->WaitForIdle(kCancelGraceMs);
        posted = connection_->PostCmdList(list, &token);
    }
    if (posted != TModemConnection::prPosted)
        return mrAbort;
    // Progress is told the token of this list, so the modal dialog ends on this list's outcome,
    // and the dialog's modal result is the return value.
    form_.Progress.ExpectList(token);
    return dlgProgress->exec();
}

QString coOstraActions::LastReply() const
{
    return connection_ ? FromCp1252(connection_->GetLastReply()) : QString();
}

// Loops until success or until the user gives up; accepted lets a caller treat an mrOk whose
// replies are unusable as a failure. The question is built anew on each round, so it shows the
// latest reply.
bool coOstraActions::RunWithRetry(TModemConnection::CmdList& list, eOnCancel onCancel,
                                  const std::function<QString()>& question, const std::function<bool()>& accepted)
{
    for (;;) {
        const int result = Wait(list);
        // Cancel is re-enabled after every attempt because SendSettings and SetOperating disable
        // it for the first one only.
        dlgProgress->EnableCancel(true);
        if (result == mrOk && (!accepted || accepted()))
            return true;
        // A failed or rejected list is cancelled before the question, so a retry does not meet
        // prBusy.
        if (connection_)
            connection_->Cancel();
        // With End, a Cancel by the user ends at once; with Ask, it leads to the same Retry
        // question as a failure.
        if (result == mrCancel && onCancel == eOnCancel::End)
            return false;
        if (PopupRetryCancel(question()) == mrCancel)
            return false;
        dlgProgress->SetProgressPosition(0);
        dlgProgress->SetTimeoutPosition(0);
    }
}

// resetTimeout false leaves the timeout bar where the previous wait left it.
void coOstraActions::PrepareProgress(int captionId, bool resetTimeout)
{
    dlgProgress->SetCaption(LoadStr(captionId));
    dlgProgress->SetProgressPosition(0);
    if (resetTimeout)
        dlgProgress->SetTimeoutPosition(0);
    dlgProgress->EnableCancel(true);
}

void coOstraActions::DeleteConnection()
{
    if (!connection_)
        return;
    // Cancel, Terminate and WaitFor run in this order so the worker has finished before reset
    // destroys it; the borrowed pointers are then cleared so nothing keeps a pointer to the
    // deleted connection.
    connection_->Cancel();
    connection_->Terminate();
    connection_->WaitFor();
    connection_.reset();
    form_.Connection = nullptr;
    if (dlgModemStatus)
        dlgModemStatus->Connection = nullptr;
}

// ---- Connect and disconnect

void coOstraActions::ModemConnectExecute()
{
    // A second connect while one is open does nothing.
    if (connection_ || !dlgProgress)
        return;
    for (int timeout = kConnectTimeout;; timeout = kRetryConnectTimeout) {
        const QString port = form_.OstraPortName();
        // Each attempt builds a fresh connection, reads the port anew and records it in Config for
        // the next run.
        connection_ = std::make_unique<TModemConnection>();
        form_.Connection = connection_.get();
        connection_->SetTiming(timing_);
        connection_->AttachProgress(&form_.Progress);
        form_.EnableOstraPortList(false);
        form_.Config.OstraPortName = port;
        connection_->Serial.SetPortName(port.toUtf8().constData());
        dlgProgress->SetTimeoutMax(timeout);
        PrepareProgress(10033, true);
        // The handshake token is expected before Resume starts the worker, so an early
        // announcement is not missed.
        form_.Progress.ExpectList(connection_->HandshakeToken());
        connection_->Resume();
        const int result = dlgProgress->exec();
        if (result == mrOk) {
            ShowConnected();
            ModemStatusExecute();
            return;
        }
        // The connect failed or was cancelled: the worker ends, also when the unit's announcement
        // came just as the wait ended (then there is no handshake left to cancel).
        connection_->Cancel();
        connection_->Terminate();
        const int code = connection_->WaitFor();
        // Example: the user cancels, so no question is asked and the loop ends; the port cannot be
        // opened, so the OS error is shown and there is no retry; a timeout asks Retry/Cancel, and
        // a retry waits kRetryConnectTimeout.
        const bool retry = result != mrCancel && code != TModemConnection::rcOpenFailed &&
                           PopupRetryCancel(LoadStr(10167)) != mrCancel;
        if (result != mrCancel && code == TModemConnection::rcOpenFailed)
            PopupError(PortOpenFailedText(port, connection_->GetOpenOSError()));
        // WaitFor has already returned, so here DeleteConnection only frees the object and clears
        // the pointers.
        DeleteConnection();
        form_.EnableOstraPortList(true);
        if (!retry)
            return;
    }
}

void coOstraActions::ShowConnected()
{
    QAction* connect = form_.Action("ModemConnect");
    QAction* disconnect = form_.Action("ModemDisconnect");
    connect->setEnabled(false);
    connect->setVisible(false);
    connect->setShortcut(QKeySequence());
    // F2 moves to Disconnect while Connect is hidden, so the one key toggles the connection.
    disconnect->setShortcut(QKeySequence(Qt::Key_F2));
    disconnect->setEnabled(true);
    disconnect->setVisible(true);
    form_.SetStatusText(4, LoadStr(10074));
    for (const char* name : {"ModemRetrieveSettings", "ModemSendSettings", "ModemStatus", "ModemSetTime"})
        form_.Action(name)->setEnabled(true);
}

void coOstraActions::ModemDisconnectExecute()
{
    DeleteConnection();
    QAction* connect = form_.Action("ModemConnect");
    QAction* disconnect = form_.Action("ModemDisconnect");
    disconnect->setEnabled(false);
    disconnect->setVisible(false);
    disconnect->setShortcut(QKeySequence());
    connect->setShortcut(QKeySequence(Qt::Key_F2));
    // Connect stays disabled while no Ostra port is chosen.
    connect->setEnabled(!form_.OstraPortName().isEmpty());
    connect->setVisible(true);
    for (const char* name : {"ModemRetrieveSettings", "ModemSendSettings", "ModemStatus", "ModemSetTime",
                             "ModemStartOperating", "ModemStopOperating"})
        form_.Action(name)->setEnabled(false);
    // Both Start and Stop stay disabled, but F6 is given to the one that fits the last known
    // Activated state.
    const bool activated = form_.Model.StatusRecord.Activated;
    form_.Action(activated ? "ModemStartOperating" : "ModemStopOperating")->setShortcut(QKeySequence());
    form_.Action(activated ? "ModemStopOperating" : "ModemStartOperating")->setShortcut(QKeySequence(Qt::Key_F6));
    form_.EnableOstraPortList(true);
    form_.SetStatusText(4, LoadStr(10075));
    ClearModemStatus();
}

// ---- Status

void coOstraActions::ShowOperating(bool activated)
{
    QAction* start = form_.Action("ModemStartOperating");
    QAction* stop = form_.Action("ModemStopOperating");
    // Activated shows Stop with F6 and hides Start; not activated does the reverse.
    QAction* on = activated ? stop : start;
    QAction* off = activated ? start : stop;
    off->setEnabled(false);
    off->setVisible(false);
    off->setShortcut(QKeySequence());
    on->setShortcut(QKeySequence(Qt::Key_F6));
    on->setEnabled(true);
    on->setVisible(true);
}

void coOstraActions::ShowModemStatus()
{
    const TModemStatus& status = form_.Model.StatusRecord;
    form_.SetStatusText(1, LoadStr(10059) + UnitText(status.Imei));
    form_.SetStatusText(2, LoadStr(10120) + PinStateText(status.PinState, 10173));
    form_.SetStatusText(3, LoadStr(status.Activated ? 10005 : 10004));
}

void coOstraActions::ClearModemStatus()
{
    form_.SetStatusText(1, LoadStr(10059));
    form_.SetStatusText(2, LoadStr(10120));
    form_.SetStatusText(3, LoadStr(10002));
}

void coOstraActions::ModemStatusExecute()
{
    if (!connection_)
        return;
    // Built on each retry so the text carries the latest reply.
    const auto statusFailed = [this] { return LoadStr(10050) + LastReply(); };
    PrepareProgress(10102, false);
    // A failed or abandoned status read drops the whole connection.
    if (!RunWithRetry(Lists.StatusList, eOnCancel::Ask, statusFailed)) {
        ModemDisconnectExecute();
        return;
    }
    Lists.StatusList.ParseReplies();
    ShowModemStatus();
    TModemStatus& status = form_.Model.StatusRecord;
    ShowOperating(status.Activated);
    form_.cboxCommPortLoggerDropDown();

    // Lists.Firmware, parsed here, decides which lists and questions the later commands use.
    Lists.ParseFirmware(status.FirmwareVersion);
    // The dialog gets the connection back only after the phone list was read, so it never works
    // with phones this unit did not supply.
    if (dlgModemStatus)
        dlgModemStatus->Connection = nullptr;
    // The dialog shows only what was read from this unit: without a phone list, no phone number.
    const bool readsPhones = Lists.Firmware >= kFirmwareStatusPhones;
    if (readsPhones) {
        PrepareProgress(10102, false);
        if (!RunWithRetry(Lists.PhoneGetList, eOnCancel::Ask, statusFailed)) {
            ModemDisconnectExecute();
            return;
        }
        Lists.PhoneGetList.ParseReplies();
        if (dlgModemStatus)
            dlgModemStatus->Connection = connection_.get();
    }
    if (!dlgModemStatus)
        return;
    TdlgModemStatus::sStaticFields fields;
    if (readsPhones)
        fields.PhoneNumber = UnitText(form_.Model.Phones[0].Number);
    fields.ModemState = LoadStr(status.Activated ? 10003 : 10037);
    fields.FirmwareVersion = UnitText(status.FirmwareVersion);
    fields.FirmwareDate = UnitText(status.FirmwareDate);
    fields.Provider = UnitText(status.Provider);
    fields.Imei = UnitText(status.Imei);
    fields.SimId = UnitText(status.SimId);
    fields.Pincode = PinStateText(status.PinState, 10045);
    dlgModemStatus->ShowStaticFields(fields);
    dlgModemStatus->ClockOffset = form_.Model.ClockRecord.Offset;
    dlgModemStatus->exec();
}

// ---- Set modem time

void coOstraActions::ModemSetTimeExecute()
{
    if (!connection_ || !dlgModemTime)
        return;
    // The reboot option is offered only to firmware older than kFirmwareClockAtOnce.
    dlgModemTime->SetReboot(Lists.Firmware < kFirmwareClockAtOnce);
    if (dlgModemTime->exec() != mrOk)
        return;
    const bool reboot = dlgModemTime->Reboot();
    // The chosen offset goes into the model's clock record before SetTimeList runs.
    form_.Model.ClockRecord.NewTime = dlgModemTime->TimeOffset;
    PrepareProgress(10115, false);
    if (!RunWithRetry(Lists.SetTimeList, eOnCancel::End, [this] { return WithText(LoadStr(10051), LastReply()); }))
        return;
    // With a reboot the restart flag is set, then the connection is dropped and built anew, which
    // also reads the status again.
    if (reboot) {
        connection_->SetRestart(true);
        ModemDisconnectExecute();
        ModemConnectExecute();
        return;
    }
    PopupInformation(LoadStr(Lists.Firmware >= kFirmwareClockAtOnce ? 10193 : 10138));
}

// ---- Retrieve and send settings

void coOstraActions::ModemRetrieveSettingsExecute()
{
    if (!connection_)
        return;
    // Retrieval has two phases: LoadList first, then GetList built for the firmware found by the
    // status read.
    PrepareProgress(10064, true);
    if (!RunWithRetry(Lists.LoadList, eOnCancel::End, [this] { return LoadStr(10076) + LastReply(); }))
        return;
    dlgProgress->SetTimeoutMax(kListTimeout);
    Lists.BuildCmdLists(Lists.Firmware);
    PrepareProgress(10176, true);
    // The status heads the list: a reply without it is no upload.
    if (!RunWithRetry(Lists.GetList, eOnCancel::End, [this] { return LoadStr(10078) + LastReply(); },
                      [this] { return !Lists.GetList.Items[0].Reply.empty(); }))
        return;
    TSettingsModel& model = form_.Model;
    // A negative count is a parse failure; the schedule actions are reset and the power limits
    // forced in either case.
    const int parsed = Lists.GetList.ParseReplies();
    model.ResetScheduleActions();
    if (parsed >= 0) {
        // The Ostra phone number read from the unit becomes the general phone number setting.
        model.SettingList.Find("MISC_PhoneNumber")->Value = model.SettingList.Find("MISC_PhoneNumber_OstraPhoneNumber")->Value;
        ShowModemStatus();
        form_.SetModified();
        PopupInformation(LoadStr(10145));
    } else {
        PopupWarning(LoadStr(10022) + LoadStr(10147));
    }
    ForcePowerLimits(model, form_.Config.EditablePowerLimits);
}

void coOstraActions::ModemSendSettingsExecute()
{
    if (!connection_)
        return;
    TSettingsModel& model = form_.Model;
    ForcePowerLimits(model, form_.Config.EditablePowerLimits);
    // Firmware with a power profile refuses to send while any float setting is NaN, naming the
    // first one found.
    if (Lists.Firmware >= kFirmwarePowerProfile) {
        for (const TSettingList::Entry& entry : model.SettingList) {
            const auto* limit = dynamic_cast<const TFloatSetting*>(entry.Setting.get());
            if (limit && std::isnan(limit->Number)) {
                PopupError(WithText(LoadStr(10251), QString::fromStdString(entry.Name)));
                return;
            }
        }
    }
    const int pinState = model.StatusRecord.PinState;
    const bool noPin = dlgOstraSettings && dlgOstraSettings->Edit(QStringLiteral("edGSMPincode"))->text().isEmpty();
    // PIN states 1-3 with an empty PIN field need the user's consent before sending.
    if (pinState >= 1 && pinState <= 3 && noPin && PopupYesNo(LoadStr(10146) + LoadStr(10041)) != mrYes)
        return;

    dlgProgress->SetCaption(LoadStr(10040));
    dlgProgress->SetTimeoutMax(kListTimeout);
    Lists.BuildCmdLists(Lists.Firmware);
    QString missing;
    // Older firmware cannot take a time sync schedule, so the editor is set to off and the loss is
    // listed for the user to confirm, as is a missing power profile.
    if (Lists.Firmware < kFirmwareTimeSync && dlgOstraSettings) {
        TframeScheduleEditor* frame = dlgOstraSettings->frameScheduleEditorTimeSync();
        if (frame->SelectedKind() != TframeScheduleEditor::kindOff) {
            missing += LoadStr(10195);
            frame->SelectKind(frame->KindOff);
            frame->cboxScheduleTypeChange();
        }
    }
    if (Lists.Firmware < kFirmwarePowerProfile)
        missing += LoadStr(10197);
    if (!missing.isEmpty() &&
        PopupYesNo(LoadStr(10194) + missing + QStringLiteral("\r\n") + LoadStr(10196)) != mrYes)
        return;
    if (!model.StatusSchedule.IsActive() && !model.DataSchedule.IsActive() && !model.TimeSyncSchedule.IsActive() &&
        PopupYesNo(LoadStr(10207) + LoadStr(10196)) != mrYes)
        return;
    // A time sync with no Ostra phone number, and a second phone other than "SIM:", is cleared by
    // zeroing MinuteMask once the user agrees.
    if (model.TimeSyncSchedule.IsActive() && model.SettingList.Find("MISC_PhoneNumber_OstraPhoneNumber")->Value.empty() &&
        model.Phones[1].Number != "SIM:") {
        if (PopupYesNo(LoadStr(10208) + LoadStr(10196)) != mrYes)
            return;
        model.TimeSyncSchedule.MinuteMask = 0;
    }

    PrepareProgress(10040, true);
    // SetList gets a single attempt: Cancel ends silently, any other failure shows the last reply.
    const int sent = Wait(Lists.SetList);
    if (sent == mrCancel) {
        connection_->Cancel();
        return;
    }
    if (sent != mrOk) {
        connection_->Cancel();
        PopupError(WithText(LoadStr(10023), LastReply()));
        return;
    }
    // The first attempt can't be cancelled, a retried one can.
    PrepareProgress(10110, true);
    dlgProgress->EnableCancel(false);
    if (!RunWithRetry(Lists.SaveList, eOnCancel::End, [this] { return LoadStr(10077) + LastReply(); }))
        return;
    ShowModemStatus();
    // Only after a saved upload does the document's unit record take this unit's IMEI, SIM id and
    // the current time.
    form_.Document.Unit.Imei = model.StatusRecord.Imei;
    form_.Document.Unit.SimId = model.StatusRecord.SimId;
    form_.Document.Unit.Downloaded = NowDateTime();
    PopupInformation(LoadStr(10144));
}

// ---- Start and stop operating

void coOstraActions::SetOperating(bool start)
{
    if (!connection_)
        return;
    PrepareProgress(10006, true);
    // The first start or stop attempt cannot be cancelled; RunWithRetry re-enables Cancel for
    // retries.
    dlgProgress->EnableCancel(false);
    // The Retry question also follows the user's own Cancel.
    if (!RunWithRetry(start ? Lists.StartList : Lists.StopList, eOnCancel::Ask,
                      [start] { return LoadStr(start ? 10047 : 10048); }))
        return;
    // Activated changes only after success, then the status is read again from the unit.
    form_.Model.StatusRecord.Activated = start;
    ShowOperating(start);
    ShowModemStatus();
    ModemStatusExecute();
}
