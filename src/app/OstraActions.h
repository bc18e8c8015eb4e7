// coOstraActions: the main window's Ostra menu. Connect makes the one connection (TModemConnection)
// on the tool bar's Ostra port and waits in the progress dialog for the unit's announcement; the
// other actions post the fixed command lists (TOstraLists) to it, wait in the progress dialog and
// read the replies from the settings model's values or write the model's values to the unit;
// Disconnect ends the connection. After a failure the actions offer Retry or Cancel as each one
// says; a list that is still running when the next one is due is cancelled and waited for first.
#pragma once

#include "app/OstraLists.h"
#include "ostra/ModemConnection.h"

#include <QString>

#include <functional>

#include <memory>

class TMainForm;

class coOstraActions {
public:
    explicit coOstraActions(TMainForm& form);
    ~coOstraActions();
    coOstraActions(const coOstraActions&) = delete;
    coOstraActions& operator=(const coOstraActions&) = delete;

    // The action handlers.
    void ModemConnectExecute();
    void ModemDisconnectExecute();
    void ModemStatusExecute();
    void ModemSetTimeExecute();
    void ModemRetrieveSettingsExecute();
    void ModemSendSettingsExecute();
    void ModemStartOperatingExecute() { SetOperating(true); }
    void ModemStopOperatingExecute() { SetOperating(false); }
    void SetOperating(bool start);

    // Status-bar panels 1-3 from the status record, or back to their empty texts.
    void ShowModemStatus();
    void ClearModemStatus();

    // The open connection, none while disconnected.
    TModemConnection* Connection() const { return connection_.get(); }
    // The time slices of every connection made from now on (tests make them short).
    void SetTiming(const TModemConnection::sTiming& timing) { timing_ = timing; }

    TOstraLists Lists;

private:
    // Posts list and waits in the progress dialog: 1 done, 2 cancelled, 3 failed or timed out. A
    // list that still runs is cancelled and waited for first; a list that can't be posted fails.
    int Wait(TModemConnection::CmdList& list);
    // What a user's Cancel in the progress dialog does: end the action, or ask Retry or Cancel as
    // a failure does.
    enum class eOnCancel { End, Ask };
    // Waits for list until it completes (and, when given, its replies are accepted). After any
    // other end the connection's cancel is raised; a failure (and, with eOnCancel::Ask, a cancel)
    // asks Retry or Cancel with question(); Retry sets the bars back and posts the list again.
    // True when the list completed; false when the action ends.
    bool RunWithRetry(TModemConnection::CmdList& list, eOnCancel onCancel, const std::function<QString()>& question,
                      const std::function<bool()>& accepted = {});
    // The connection's last reply or error text, as shown in messages.
    QString LastReply() const;
    void DeleteConnection();
    void ShowConnected();
    void ShowOperating(bool activated);
    void PrepareProgress(int captionId, bool resetTimeout);

    TMainForm& form_;
    std::unique_ptr<TModemConnection> connection_;
    TModemConnection::sTiming timing_;
};
