// The Ostra menu's actions end to end: the main window, the real progress dialog, the status and
// time dialogs and the real Ostra connection against the simulated unit.
#include "TellurActionTesting.h"

#include "app/OstraActions.h"
#include "comm/Serialdriver.h"
#include "comm/Watchdog.h"
#include "controls/DUVLabel.h"
#include "controls/Popupmsg.h"
#include "ostra-sim/Simulator.h"
#include "ostra/ModemStatus.h"
#include "ostra/ModemTime.h"
#include "ostra/OstraSettings.h"
#include "ostra/PowerProfile.h"
#include "ostra/SimLink.h"
#include "platform/Strings.h"
#include "tools/SimProgram.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <map>
#include <thread>

namespace {

// Fixture that owns the real progress, status, time, power profile and settings dialogs and points
// the global dialog pointers at them, so every action the form triggers shows these instances.
// Each test then starts a simulated unit in sim_ and builds the main window in form_ through
// StartUnit or Form.
class OstraActionTest : public MainFormTest {
protected:
    OstraActionTest()
    {
        // The lambda reads sim_ each time it is called, not at construction, so the unit started
        // later, or replaced between loop cases, is the one whose faults are seen. fastTicks_ is
        // passed by address, so setting it later in a test takes effect on the next tick.
        progress_.SetTickSource(std::make_unique<SilenceTicks>([this] { return FaultsOf(sim_); }, &fastTicks_));
        dlgProgress = &progress_;
        dlgModemStatus = &status_;
        dlgModemTime = &time_;
        dlgPowerProfile = &powerProfile_;
        dlgOstraSettings = &settings_;
    }
    // The window is destroyed first, while the globals still point at live dialogs. The globals
    // are cleared before the members go away, so nothing left behind holds pointers into this
    // fixture's destroyed dialogs.
    ~OstraActionTest() override
    {
        form_.reset();
        dlgOstraSettings = nullptr;
        dlgPowerProfile = nullptr;
        dlgModemTime = nullptr;
        dlgModemStatus = nullptr;
        dlgProgress = nullptr;
    }

    // Builds a unit from the SimLink configuration with the given firmware. Each fault text is
    // parsed and appended in the order given. The parse error text is not reported, so the rules
    // written in the tests are expected to parse.
    static ostrasim::SimulatorConfig Unit(const char* firmware, std::initializer_list<const char*> faults = {})
    {
        ostrasim::SimulatorConfig config = SimLink::Config();
        config.unit.firmware = ostrasim::FirmwareNumber(firmware);
        for (const char* written : faults) {
            std::string error;
            config.faults.push_back(*ostrasim::ParseFaultRule(written, error));
        }
        return config;
    }

    // The main window with the simulated unit as its Ostra port.
    TMainForm& StartUnit(ostrasim::SimulatorConfig config)
    {
        // Replaces any earlier unit. A failed start is recorded as a test failure, but the window
        // is still built.
        sim_ = std::make_unique<ostrasim::Simulator>(std::move(config));
        std::string error;
        EXPECT_TRUE(sim_->Start(error)) << error;
        return Form({QString::fromStdString(sim_->DevicePath())});
    }
    // A later call replaces form_, which destroys the earlier window, so a reference returned by
    // an earlier call must not be used after that. The actions get SimLink's timing so their waits
    // match the simulator's pace.
    TMainForm& Form(QStringList ports)
    {
        form_ = MakeForm(std::move(ports));
        form_->OstraActions.SetTiming(SimLink::Timing());
        return *form_;
    }

    // Connect; the status dialog that follows is closed with OK. Whether it was shown with a
    // connection to ask.
    bool Connect()
    {
        // The handler is registered before the trigger because the status dialog runs modally
        // inside trigger(). done(1) closes it as OK. For a 1.0.4 unit the dialog is shown without
        // a connection, so this returns false there.
        bool polled = false;
        WhenDialogShows<TdlgModemStatus> close([&](TdlgModemStatus& dialog) {
            polled = dialog.Connection != nullptr;
            dialog.done(1);
        });
        Action(*form_, "ModemConnect")->trigger();
        // Exactly one status dialog per connect; a second showing or none at all fails the test.
        EXPECT_EQ(close.Shown, 1);
        return polled;
    }

    // Waits (a few seconds at most) until the unit got request count times.
    bool Got(const std::string& request, int count) const
    {
        // Polls every 5 ms, 1000 times at most, so about five seconds. The result needs the exact
        // count: a request sent more often than expected also fails.
        for (int i = 0; i < 1000 && CountOf(request) < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return CountOf(request) == count;
    }
    int CountOf(const std::string& request) const
    {
        // Counts whole-text matches only. For example, "C00" does not count "C00QUIT".
        const std::vector<std::string> requests = sim_->RequestTexts();
        return int(std::count(requests.begin(), requests.end(), request));
    }
    bool Sent(const std::string& prefix) const
    {
        // rfind with position 0 is a starts-with test: for example, "S62" matches any set-time
        // request whose text begins with those letters.
        for (const std::string& text : sim_->RequestTexts()) {
            if (text.rfind(prefix, 0) == 0)
                return true;
        }
        return false;
    }

    ScopedAppLocalization localization_{1033};
    // Every wait of the test is for a unit that says nothing: the progress dialog's ticks run.
    bool fastTicks_ = false;
    TdlgProgress progress_;
    TdlgModemStatus status_;
    TdlgModemTime time_;
    TdlgPowerProfile powerProfile_;
    // powerProfile_ is declared above settings_, so it is already constructed when its address is
    // handed to the settings dialog.
    TdlgOstraSettings settings_{&powerProfile_};
    std::unique_ptr<ostrasim::Simulator> sim_;
    // Declared after sim_, so member destruction also removes the window before the unit. The
    // destructor resets it even earlier, before the globals are cleared.
    std::unique_ptr<TMainForm> form_;
};

// The Ostra actions' state and keys at start, connected, operating and disconnected again; F2 and
// F6 move between actions and are never held by two at once.
TEST_F(OstraActionTest, ActionStatesAndKeysFollowTheConnection)
{
    // The order of names is the order of the rows passed to expect in each phase below.
    const std::vector<const char*> names = {"ModemConnect",          "ModemDisconnect",   "ModemStatus",
                                            "ModemSetTime",          "ModemRetrieveSettings", "ModemSendSettings",
                                            "ModemStartOperating",   "ModemStopOperating"};
    struct sState {
        bool Enabled;
        bool Visible;
        const char* Key;
    };
    // First checks each named action's enabled, visible and shortcut state against its row; an
    // empty Key means no shortcut. Then it collects every action in the window that has a
    // shortcut, keyed by the shortcut's text. A failed emplace means two actions hold the same
    // key, and the message names both of them.
    const auto expect = [&](TMainForm& form, const std::vector<sState>& states) {
        std::map<QString, QString> holders;
        for (std::size_t i = 0; i < names.size(); ++i) {
            SCOPED_TRACE(names[i]);
            QAction* action = Action(form, names[i]);
            EXPECT_EQ(action->isEnabled(), states[i].Enabled);
            EXPECT_EQ(action->isVisible(), states[i].Visible);
            EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(states[i].Key)));
        }
        for (QAction* action : form.findChildren<QAction*>()) {
            if (action->shortcut().isEmpty())
                continue;
            const auto [holder, fresh] = holders.emplace(action->shortcut().toString(), action->objectName());
            EXPECT_TRUE(fresh) << holder->first.toStdString() << ": " << holder->second.toStdString() << " and "
                               << action->objectName().toStdString();
        }
    };
    // At start, only Connect is usable and holds F2; Disconnect and Stop operating are hidden and
    // hold no key.
    TMainForm& form = StartUnit(Unit("1.0.9"));
    {
        SCOPED_TRACE("at start");
        expect(form, {{true, true, "F2"},
                      {false, false, ""},
                      {false, true, "F3"},
                      {false, true, "Ctrl+T"},
                      {false, true, "F4"},
                      {false, true, "F5"},
                      {false, true, "F6"},
                      {false, false, ""}});
    }
    // Once connected, Connect hides and gives F2 to Disconnect, and every unit action becomes
    // enabled.
    Connect();
    {
        SCOPED_TRACE("connected");
        expect(form, {{false, false, ""},
                      {true, true, "F2"},
                      {true, true, "F3"},
                      {true, true, "Ctrl+T"},
                      {true, true, "F4"},
                      {true, true, "F5"},
                      {true, true, "F6"},
                      {false, false, ""}});
    }
    {
        // Start operating ends with a status dialog, which is closed with OK. The handler's scope
        // ends before the next phase is checked.
        WhenDialogShows<TdlgModemStatus> close([](TdlgModemStatus& dialog) { dialog.done(1); });
        Action(form, "ModemStartOperating")->trigger();
    }
    {
        SCOPED_TRACE("operating");
        // While operating, Start operating hides and F6 passes to Stop operating.
        expect(form, {{false, false, ""},
                      {true, true, "F2"},
                      {true, true, "F3"},
                      {true, true, "Ctrl+T"},
                      {true, true, "F4"},
                      {true, true, "F5"},
                      {false, false, ""},
                      {true, true, "F6"}});
    }
    // After a disconnect while operating, Stop operating stays visible with F6 but is disabled,
    // and Start operating stays hidden.
    Action(form, "ModemDisconnect")->trigger();
    {
        SCOPED_TRACE("disconnected while operating");
        expect(form, {{true, true, "F2"},
                      {false, false, ""},
                      {false, true, "F3"},
                      {false, true, "Ctrl+T"},
                      {false, true, "F4"},
                      {false, true, "F5"},
                      {false, false, ""},
                      {false, true, "F6"}});
    }
}

// Two cases: 1.0.9 reads the phone list with a G66 query, while 1.0.4 does not. In both cases the
// status bar, the actions and the recorded firmware must follow the connection. Each case ends
// disconnected, so the next case starts from a fresh unit and window.
TEST_F(OstraActionTest, ConnectReadsTheStatusAndThePhonesFromFirmware109)
{
    const struct {
        const char* Firmware;
        bool Phones;
    } cases[] = {{"1.0.9", true}, {"1.0.4", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Firmware);
        TMainForm& form = StartUnit(Unit(c.Firmware));
        // No popup at all may appear during a normal connect.
        PopupRecorder popups;
        EXPECT_EQ(Connect(), c.Phones);
        EXPECT_TRUE(popups.Requests().empty());
        EXPECT_EQ(Sent("G66"), c.Phones);
        // Status bar panels by index: 4 holds the connection state, 1 the IMEI and 3 the
        // activation state.
        EXPECT_EQ(form.StatusText(4), "Ostra Connected");
        EXPECT_EQ(form.StatusText(1), "IMEI: 356938035643809");
        EXPECT_EQ(form.StatusText(3), "Activated: NO");
        EXPECT_FALSE(Action(form, "ModemConnect")->isVisible());
        EXPECT_EQ(Action(form, "ModemDisconnect")->shortcut(), QKeySequence(Qt::Key_F2));
        EXPECT_TRUE(Action(form, "ModemStartOperating")->isEnabled());
        EXPECT_EQ(Action(form, "ModemStartOperating")->shortcut(), QKeySequence(Qt::Key_F6));
        EXPECT_FALSE(Action(form, "ModemStopOperating")->isEnabled());
        EXPECT_EQ(Action(form, "ModemStopOperating")->shortcut(), QKeySequence());
        EXPECT_EQ(form.OstraActions.Lists.Firmware, ostrasim::FirmwareNumber(c.Firmware));

        Action(form, "ModemDisconnect")->trigger();
        EXPECT_EQ(form.OstraActions.Connection(), nullptr);
        EXPECT_EQ(form.StatusText(4), "Ostra Disconnected");
        EXPECT_TRUE(Action(form, "ModemConnect")->isEnabled());
        EXPECT_EQ(Action(form, "ModemConnect")->shortcut(), QKeySequence(Qt::Key_F2));
        EXPECT_FALSE(Action(form, "ModemStatus")->isEnabled());
        // Disconnecting must send the quit exactly once.
        EXPECT_TRUE(Got("C00QUIT", 1));
    }
}

// A unit whose firmware has no phone list and no signal and supply queries, connected after one
// that has them in the same run: its Status shows none of the earlier unit's numbers.
TEST_F(OstraActionTest, AStatusShowsNothingOfAnEarlierUnit)
{
    // The older unit runs beside sim_. It is listed second among the ports, so the window first
    // selects the 1.0.9 unit at index 0.
    ostrasim::Simulator older(Unit("1.0.4"));
    std::string error;
    ASSERT_TRUE(older.Start(error)) << error;
    sim_ = std::make_unique<ostrasim::Simulator>(Unit("1.0.9"));
    ASSERT_TRUE(sim_->Start(error)) << error;
    TMainForm& form = Form({QString::fromStdString(sim_->DevicePath()), QString::fromStdString(older.DevicePath())});
    // Reads the dialog's own labels: the same status_ instance is reused by both connects, so
    // anything left over would still show there.
    const auto caption = [this](const char* field) { return status_.findChild<TGDELabel*>(field)->Caption(); };
    const char* queried[] = {"edPhoneNumber", "edSignalStrength", "edVint", "edVext"};
    auto* bar = status_.findChild<QProgressBar*>("pbSignalStrength");

    // The first unit's Status stays open until its signal and supply have been read.
    {
        WhenDialogShows<TdlgModemStatus> close([&](TdlgModemStatus& dialog) {
            // The dialog fills its queried fields after it is shown, so events are processed until
            // it stops updating; only then is it closed.
            for (Watchdog watch("the first unit's signal and supply"); dialog.IsUpdating();)
                QApplication::processEvents(QEventLoop::AllEvents, 10);
            dialog.done(1);
        });
        Action(form, "ModemConnect")->trigger();
        ASSERT_EQ(close.Shown, 1);
    }
    for (const char* field : queried)
        EXPECT_FALSE(caption(field).isEmpty()) << field;
    // The signal bar holds the simulated unit's reading, so the reset below can be told apart from
    // the initial state.
    EXPECT_EQ(bar->value(), -75);
    Action(form, "ModemDisconnect")->trigger();

    // Index 1 selects the older unit's port for the next connect.
    List(form, "cboxCommPort")->setCurrentIndex(1);
    EXPECT_FALSE(Connect());
    EXPECT_EQ(form.OstraActions.Lists.Firmware, ostrasim::FirmwareNumber("1.0.4"));
    for (const char* field : queried)
        EXPECT_EQ(caption(field).toStdString(), "") << field;
    // For the unit without these queries, the bar goes back to its minimum instead of keeping -75.
    EXPECT_EQ(bar->value(), bar->minimum());
    EXPECT_EQ(caption("edFWVersion"), "1.0.4");
}

TEST_F(OstraActionTest, RetrieveSettingsFillsTheDocumentAndForcesThePowerLimits)
{
    TMainForm& form = StartUnit(Unit("1.0.9"));
    // Sets working values only; on their own these would not be what Retrieve reads.
    sim_->ChangeUnit([](ostrasim::UnitModel& unit) {
        unit.SetWorking("02", "web.example");
        unit.SetWorking("722", "11.75");
        unit.SetWorking("66", "+4917100000009");
    });
    // Retrieve loads the stored settings first: what the unit stored is what arrives.
    sim_->ChangeUnit([](ostrasim::UnitModel& unit) {
        // Feeding these requests straight to the unit model stores the working values, as if a
        // program had saved them before this connect.
        for (const char* request : {"*PC*", "C02SAVE", "C00QUIT"})
            unit.Handle(request);
    });
    Connect();
    PopupRecorder popups;
    Action(form, "ModemRetrieveSettings")->trigger();
    ASSERT_EQ(popups.Requests().size(), 1u);
    EXPECT_EQ(popups.Requests()[0].Text, LoadStr(10145));
    EXPECT_EQ(form.Model.SettingList.Find("GSM_APN")->Value, "web.example");
    EXPECT_EQ(form.Model.SettingList.Find("MISC_PhoneNumber")->Value, "+4917100000009");
    // The text arrives unchanged, but the number is forced to 11.0: the Value 11.75 is kept while
    // Number reads 11.0.
    const TFloatSetting* warn = form.Model.SettingList.FindFloat("POWER_Limits_VextWarn");
    EXPECT_EQ(warn->Value, "11.75");
    EXPECT_EQ(warn->Number, 11.0);
    EXPECT_TRUE(form.Document.Modified());
    // The stored settings are loaded exactly once by Retrieve.
    EXPECT_EQ(CountOf("C02LOAD"), 1);
}

TEST_F(OstraActionTest, ARejectedScheduleTextWarnsAndLeavesTheDocumentUnmodified)
{
    // The fault makes the unit give a non-standard reply to the schedule query.
    TMainForm& form = StartUnit(Unit("1.0.9", {"G611=reply:OK 2"}));
    Connect();
    PopupRecorder popups;
    Action(form, "ModemRetrieveSettings")->trigger();
    ASSERT_EQ(popups.Requests().size(), 1u);
    EXPECT_EQ(popups.Requests()[0].Type, ePopupType::Warning);
    EXPECT_EQ(popups.Requests()[0].Text, LoadStr(10022) + LoadStr(10147));
    // On the warning nothing is applied, so the document stays unmodified, and a setting read
    // before the rejected one, such as SMTP_Port, keeps its default of 25.
    EXPECT_FALSE(form.Document.Modified());
    EXPECT_EQ(form.Model.SettingList.Find("SMTP_Port")->Value, "25");
}

TEST_F(OstraActionTest, SendSettingsStoresTheDocumentInTheUnit)
{
    TMainForm& form = StartUnit(Unit("1.0.9"));
    Connect();
    form.Model.SettingList.Find("GSM_APN")->Value = "apn.example";
    form.Model.SettingList.Find("SMTP_Port")->Value = "587";
    // Only bit 6 is set, so the data schedule is not empty. The later check compares the stored
    // text with whatever GetValueText produces for this mask.
    form.Model.DataSchedule.HourMask = 1u << 6;
    PopupRecorder popups;
    Action(form, "ModemSendSettings")->trigger();
    ASSERT_EQ(popups.Requests().size(), 1u);
    EXPECT_EQ(popups.Requests()[0].Text, LoadStr(10144));
    const ostrasim::UnitModel unit = sim_->Unit();
    EXPECT_EQ(unit.Stored("02"), "apn.example");
    EXPECT_EQ(unit.Stored("08"), "587");
    EXPECT_EQ(unit.Stored("611"), form.Model.DataSchedule.GetValueText());
    // The stored limit is the forced 11.00, the same value that Retrieve turned 11.75 into.
    EXPECT_EQ(unit.Stored("722"), "11.00");
    // A successful send records the unit's IMEI in the document.
    EXPECT_EQ(form.Document.Unit.Imei, "356938035643809");
}

// A Send Settings that the unit rejects, then a Retrieve whose status query gets no answer: the
// time-out's question tells no reason, not the rejection of the Send.
TEST_F(OstraActionTest, ARetrieveThatTimesOutDoesNotTellTheReasonOfAnEarlierSend)
{
    // One fault makes setting 08 fail with an error reply; the other silences a later status
    // query, which is how the following Retrieve times out.
    TMainForm& form = StartUnit(Unit("1.0.9", {"S08*=error", "G00#2=silence"}));
    Connect();
    form.Model.DataSchedule.HourMask = 1u << 6;
    // The answers are given in order: OK to the send's error, then Cancel to the time-out's retry
    // question, so no retry runs.
    PopupRecorder popups({mrOk, mrCancel});
    Action(form, "ModemSendSettings")->trigger();
    Action(form, "ModemRetrieveSettings")->trigger();
    ASSERT_EQ(popups.Requests().size(), 2u);
    // The send's message carries the unit's reply text in place of %s.
    EXPECT_EQ(popups.Requests()[0].Text,
              LoadStr(10023).replace(QStringLiteral("%s"), QStringLiteral("ERROR")));
    // The time-out text alone: if any reason from the send had been kept, it would have been
    // appended here and the comparison would fail.
    EXPECT_EQ(popups.Requests()[1].Text, LoadStr(10078));
}

TEST_F(OstraActionTest, SendSettingsAsksItsQuestionsInOrderAndNoSendsNothing)
{
    TMainForm& form = StartUnit(Unit("1.0.4"));
    Connect();
    // Empties every schedule, which is what raises the questions checked below.
    for (TScheduleEntry* entry : form.Model.ScheduleList())
        entry->MinuteMask = 0;
    // Yes goes on past the first question; No at the second stops the send.
    PopupRecorder popups({mrYes, mrNo});
    Action(form, "ModemSendSettings")->trigger();
    ASSERT_EQ(popups.Requests().size(), 2u);
    EXPECT_EQ(popups.Requests()[0].Text,
              LoadStr(10194) + LoadStr(10197) + QStringLiteral("\r\n") + LoadStr(10196));
    EXPECT_EQ(popups.Requests()[1].Text, LoadStr(10207) + LoadStr(10196));
    // No request starting with S reached the unit, so declining at the second question leaves the
    // unit untouched.
    EXPECT_FALSE(Sent("S"));
}

TEST_F(OstraActionTest, SendSettingsAsksAboutAMissingPinAndTheUnitsPhoneNumber)
{
    ostrasim::SimulatorConfig config = Unit("1.0.9");
    // The simulated SIM wants a PIN, while the settings dialog's PIN field is emptied below, so
    // the send asks about it.
    config.unit.pinState = 1;   // the SIM card wants its PIN
    TMainForm& form = StartUnit(config);
    Connect();
    // Time synchronisation is switched on by this mask; the second question is about it, and
    // answering Yes clears it.
    form.Model.TimeSyncSchedule.MinuteMask = 1;
    settings_.Edit("edGSMPincode")->clear();
    PopupRecorder popups({mrYes, mrYes});
    Action(form, "ModemSendSettings")->trigger();
    // Three popups in order: the PIN question, the second question, and the final success message.
    ASSERT_EQ(popups.Requests().size(), 3u);
    EXPECT_EQ(popups.Requests()[0].Text, LoadStr(10146) + LoadStr(10041));
    EXPECT_EQ(popups.Requests()[1].Text, LoadStr(10208) + LoadStr(10196));
    EXPECT_EQ(popups.Requests()[2].Text, LoadStr(10144));
    // Yes sends the time synchronisation switched off.
    EXPECT_EQ(form.Model.TimeSyncSchedule.MinuteMask, 0u);
    // The stored schedule text is compared as a whole with the text the send produced.
    EXPECT_EQ(sim_->Unit().Stored("612"), "02fff7fffffff7f0000010000000000000000");
    EXPECT_EQ(sim_->Unit().Stored("00"), "");
}

TEST_F(OstraActionTest, StartAndStopOperating)
{
    TMainForm& form = StartUnit(Unit("1.0.9"));
    Connect();
    // The same connection first starts and then stops operating. Each step ends with a status
    // dialog and no popup, and it switches which of the two actions is enabled.
    for (const bool start : {true, false}) {
        SCOPED_TRACE(start);
        WhenDialogShows<TdlgModemStatus> close([](TdlgModemStatus& dialog) { dialog.done(1); });
        PopupRecorder popups;
        Action(form, start ? "ModemStartOperating" : "ModemStopOperating")->trigger();
        EXPECT_EQ(close.Shown, 1);
        EXPECT_TRUE(popups.Requests().empty());
        EXPECT_EQ(sim_->Unit().Activated(), start);
        EXPECT_EQ(form.StatusText(3), start ? "Activated: Yes" : "Activated: NO");
        EXPECT_EQ(Action(form, "ModemStopOperating")->isEnabled(), start);
        EXPECT_EQ(Action(form, "ModemStartOperating")->isEnabled(), !start);
    }
    // One save per action, two in all.
    EXPECT_EQ(CountOf("C02SAVE"), 2);
}

// 1.1.0 sets the time without a reboot offer. 1.0.9 offers the reboot, the dialog accepts it, the
// unit restarts and the program connects again.
TEST_F(OstraActionTest, SetTimeWithAndWithoutReboot)
{
    const struct {
        const char* Firmware;
        bool Reboot;
    } cases[] = {{"1.1.0", false}, {"1.0.9", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Firmware);
        TMainForm& form = StartUnit(Unit(c.Firmware));
        Connect();
        bool offered = false;
        WhenDialogShows<TdlgModemTime> ok([&](TdlgModemTime& dialog) {
            offered = dialog.Reboot();
            dialog.done(1);
        });
        // Registered after Connect, so it counts only the status dialog of the reconnection after
        // a restart.
        WhenDialogShows<TdlgModemStatus> close([](TdlgModemStatus& dialog) { dialog.done(1); });
        PopupRecorder popups;
        Action(form, "ModemSetTime")->trigger();
        EXPECT_EQ(offered, c.Reboot);
        EXPECT_TRUE(Sent("S62"));
        if (c.Reboot) {
            EXPECT_EQ(CountOf("C00RESTART"), 1);
            // One *PC* comes from the first connect and one from the reconnection after the
            // restart.
            EXPECT_EQ(CountOf("*PC*"), 2);
            EXPECT_EQ(close.Shown, 1);
            EXPECT_EQ(form.StatusText(4), "Ostra Connected");
        } else {
            // Without a reboot, the only sign of success is a single popup.
            ASSERT_EQ(popups.Requests().size(), 1u);
            EXPECT_EQ(popups.Requests()[0].Text, LoadStr(10193));
        }
        // Disconnecting ends each case cleanly, so the next StartUnit replaces an idle unit.
        Action(form, "ModemDisconnect")->trigger();
    }
}

// The unit as a program of its own, as someone trying the program runs it: Set modem time with the
// reboot that firmware 1.0.9 offers restarts the unit, the program connects again, and the unit's
// clock, an hour ahead before, is the PC's.
TEST_F(OstraActionTest, SetTimeWithRebootAgainstTheUnitProgram)
{
    const QString logPath = home.Path("ostra-sim.log");
    // The unit runs one hour ahead, announces itself every 30 ms and takes 100 ms to restart; its
    // log records each request it receives.
    const StartedProgram unit = StartSimProgram(OSTRA_SIM_PROGRAM,
                                                {"--fw", "1.0.9", "--clock-offset", "3600", "--announce-ms",
                                                 "30", "--restart-ms", "100", "--log", logPath.toStdString()},
                                                STDOUT_FILENO);
    ASSERT_NE(unit.pid, 0);
    std::string device;
    // The program writes its device path as the first line of its output. It is read one byte at a
    // time up to the newline, so nothing beyond that line is consumed.
    for (char c = 0; read(unit.output, &c, 1) == 1 && c != '\n';)
        device.push_back(c);
    close(unit.output);

    TMainForm& form = Form({QString::fromStdString(device)});
    Connect();
    // Offset times 86400 gives seconds. With the unit's clock 3600 seconds ahead, this is about
    // -3600, with five seconds allowed for slack.
    const auto unitBehindPc = [&form] { return std::lround(form.Model.ClockRecord.Offset * 86400.0); };
    EXPECT_NEAR(unitBehindPc(), -3600, 5);
    bool offered = false;
    WhenDialogShows<TdlgModemTime> ok([&](TdlgModemTime& dialog) {
        offered = dialog.Reboot();
        dialog.done(1);
    });
    WhenDialogShows<TdlgModemStatus> close([](TdlgModemStatus& dialog) { dialog.done(1); });
    Action(form, "ModemSetTime")->trigger();
    EXPECT_TRUE(offered);
    EXPECT_EQ(close.Shown, 1);
    EXPECT_EQ(form.StatusText(4), "Ostra Connected");
    EXPECT_NEAR(unitBehindPc(), 0, 5);
    Action(form, "ModemDisconnect")->trigger();

    // The program is stopped and reaped before its log is read, so the log is complete.
    kill(unit.pid, SIGTERM);
    int status = 0;
    EXPECT_EQ(waitpid(unit.pid, &status, 0), unit.pid);
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    QStringList requests;
    // Lines beginning with "<- " are requests the unit received; the three-character prefix is cut
    // off.
    for (const QString& line : QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("<- ")))
            requests << line.mid(3);
    }
    const qsizetype restart = requests.indexOf(QStringLiteral("C00RESTART"));
    // An index of at least 1 proves that C00RESTART was logged and that it has a request before
    // it.
    ASSERT_GE(restart, 1) << requests.join(QLatin1Char(' ')).toStdString();
    // The time must be set before the restart, so it is the request immediately before it.
    EXPECT_TRUE(requests[restart - 1].startsWith(QStringLiteral("S62")));
    EXPECT_EQ(requests.count(QStringLiteral("*PC*")), 2);
    // The second *PC* is the very next request after the restart: the program reconnects at once,
    // with nothing sent in between.
    EXPECT_EQ(requests.indexOf(QStringLiteral("*PC*"), restart), restart + 1);
}

// The message names the port and the system's reason: a device that has gone, or one that another
// program holds (another user is refused by the exclusive mode, root by the lock).
TEST_F(OstraActionTest, AnUnopenablePortIsToldWithoutRetry)
{
    std::string error;
    sim_ = std::make_unique<ostrasim::Simulator>(Unit("1.0.9"));
    ASSERT_TRUE(sim_->Start(error)) << error;
    // Another driver opens the simulated device first and keeps it open for the whole test, so the
    // window's own open fails.
    coSerialDriver otherProgram;
    otherProgram.SetPortName(sim_->DevicePath().c_str());
    ASSERT_EQ(otherProgram.Open(), 0);
    const QString held = QString::fromStdString(sim_->DevicePath());
    const struct {
        QString Port;
        std::vector<int> Reasons;
    } cases[] = {{"/nonexistent/ttyOstra", {ENOENT}}, {held, {EBUSY, EWOULDBLOCK}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Port.toStdString());
        TMainForm& form = Form({c.Port});
        PopupRecorder popups;
        Action(form, "ModemConnect")->trigger();
        // A single error popup, with no retry question after it.
        ASSERT_EQ(popups.Requests().size(), 1u);
        EXPECT_EQ(popups.Requests()[0].Type, ePopupType::Error);
        const QString text = popups.Requests()[0].Text;
        const QString told = "Failed to open port (" + c.Port +
                             ")\r\nPlease check if the port is used by another communication program\r\n";
        // The message is the port name and fixed hint, followed by the system's text for one of
        // the allowed reasons.
        EXPECT_TRUE(std::any_of(c.Reasons.begin(), c.Reasons.end(), [&](int reason) {
            return text == told + QString::fromLocal8Bit(std::strerror(reason));
        })) << text.toStdString();
        EXPECT_EQ(form.OstraActions.Connection(), nullptr);
        EXPECT_TRUE(Action(form, "ModemConnect")->isVisible());
    }
}

TEST_F(OstraActionTest, ASilentUnitTimesOutAndRetriesWithTheShorterTimeOut)
{
    ostrasim::SimulatorConfig config = Unit("1.0.9");
    // With announce off, the unit sends nothing on its own, so the connect waits until it times
    // out.
    config.announce = false;
    TMainForm& form = StartUnit(config);
    // Set after StartUnit so the progress dialog's ticks run fast for the waits that follow.
    fastTicks_ = true;
    // Each failed connect has written its quit before it asks, and the retry's opening of the port
    // leaves it on its way: the unit gets every quit.
    std::vector<QString> questions;
    ScopedPopupHandler answers([&](const sPopupRequest& request) {
        questions.push_back(request.Text);
        // When each question is asked, that many quits must already have reached the unit: one
        // before the first question and two before the second.
        EXPECT_TRUE(Got("C00QUIT", int(questions.size())));
        // Retry at the first question and Cancel at the second, so the connect is tried exactly
        // twice.
        return questions.size() == 1 ? mrRetry : mrCancel;
    });
    Action(form, "ModemConnect")->trigger();
    EXPECT_EQ(questions, (std::vector<QString>{LoadStr(10167), LoadStr(10167)}));
    // After the retry, the progress dialog's time-out maximum is 20, the shorter time-out.
    EXPECT_EQ(progress_.GetTimeoutMax(), 20);
    EXPECT_EQ(form.OstraActions.Connection(), nullptr);
    EXPECT_TRUE(Got("C00QUIT", 2));
}

TEST_F(OstraActionTest, AHangUpDuringAListFailsClearlyAndTheProgramStaysUsable)
{
    // The unit hangs up on the G01 query, in the middle of Retrieve's list reading.
    TMainForm& form = StartUnit(Unit("1.0.9", {"G01=hangup"}));
    Connect();
    PopupRecorder popups({mrCancel});
    Action(form, "ModemRetrieveSettings")->trigger();
    ASSERT_EQ(popups.Requests().size(), 1u);
    // The message starts with the same text as a time-out, followed by the internal error number;
    // only the start is compared.
    EXPECT_TRUE(popups.Requests()[0].Text.startsWith(LoadStr(10078) + "Internal Error #102:5"))
        << popups.Requests()[0].Text.toStdString();
    // After the failure, Disconnect still clears the connection and Connect becomes usable again.
    Action(form, "ModemDisconnect")->trigger();
    EXPECT_EQ(form.OstraActions.Connection(), nullptr);
    EXPECT_TRUE(Action(form, "ModemConnect")->isEnabled());
}


// Logger actions while the unit is connected: only the logger's worker drives the progress dialog
// while it runs, the unit's keep-alive goes on meanwhile, and afterwards the Ostra actions wait in
// the progress dialog again.
class OstraBesideLoggerTest : public OstraActionTest {
protected:
    // The main window connected to the unit, with the logger port set to loggerPort.
    TMainForm& ConnectedForm(const QString& loggerPort)
    {
        // The unit is at port index 0, so Connect uses it. The logger port is listed second and
        // selected in the logger's own list afterwards.
        std::string error;
        sim_ = std::make_unique<ostrasim::Simulator>(Unit("1.0.9"));
        EXPECT_TRUE(sim_->Start(error)) << error;
        TMainForm& form = Form({QString::fromStdString(sim_->DevicePath()), loggerPort});
        Connect();
        TPortComboBox* loggerList = List(form, "cboxCommPortLogger");
        // findText picks the logger port by name, and LoggerPortName confirms that the window took
        // it.
        loggerList->setCurrentIndex(loggerList->findText(loggerPort));
        EXPECT_EQ(form.LoggerPortName(), loggerPort);
        return form;
    }

    // Status and Retrieve Settings still wait in the progress dialog for the connection's lists.
    void ExpectTheOstraActionsWork(TMainForm& form)
    {
        // After the logger action, the unit's connection must still exist and have the window's
        // progress as its listener again.
        ASSERT_NE(form.Connection, nullptr);
        // Without its listener the next Ostra action would wait for ever.
        ASSERT_EQ(form.Connection->GetProgress(), &form.Progress);
        {
            // Status must show its dialog without any popup.
            WhenDialogShows<TdlgModemStatus> close([](TdlgModemStatus& dialog) { dialog.done(1); });
            PopupRecorder popups;
            Action(form, "ModemStatus")->trigger();
            EXPECT_EQ(close.Shown, 1);
            EXPECT_TRUE(popups.Requests().empty());
        }
        PopupRecorder popups;
        // Retrieve must reach its success message, and the unit must still read as connected.
        Action(form, "ModemRetrieveSettings")->trigger();
        ASSERT_EQ(popups.Requests().size(), 1u);
        EXPECT_EQ(popups.Requests()[0].Text, LoadStr(10145));
        EXPECT_EQ(form.StatusText(4), "Ostra Connected");
    }
};

TEST_F(OstraBesideLoggerTest, ALoggerStopBorrowsTheProgressDialogWhileTheKeepAliveGoesOn)
{
    std::string error;
    // The logger starts running. Its STOP request is delayed by the wait fault, and each pause
    // lasts three of the unit's slices, so the stop takes long enough for the unit's keep-alives
    // to fall within it.
    tellursim::SimulatorConfig loggerConfig;
    loggerConfig.logger.running = true;
    loggerConfig.waitPauseMs = 3 * SimLink::SliceMs;  // the stop takes several keep-alive periods of the unit
    loggerConfig.faults.push_back(*tellursim::ParseFaultRule("STOP=wait:8", error));
    tellursim::Simulator logger(std::move(loggerConfig));
    ASSERT_TRUE(logger.Start(error)) << error;
    TMainForm& form = ConnectedForm(QString::fromStdString(logger.DevicePath()));
    ASSERT_NE(form.Connection, nullptr);

    // Whether the unit's connection had a listener while the logger's wait was shown.
    int watched = 0;
    bool attachedWhileWaiting = false;
    // Every 5 ms, while the progress dialog is the active modal widget and a unit connection
    // exists, the timer counts one look and notes whether the unit's connection had a progress
    // listener at that moment.
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() != &progress_ || !form.Connection)
            return;
        ++watched;
        attachedWhileWaiting = attachedWhileWaiting || form.Connection->GetProgress() != nullptr;
    });
    watch.start();
    // Only exact "C00" requests are counted, so quits and saves are not included.
    const int keepAlives = CountOf("C00");
    {
        PopupRecorder popups;
        Action(form, "LoggerStop")->trigger();
        ASSERT_EQ(popups.Requests().size(), 1u);
        EXPECT_EQ(popups.Requests()[0].Text, LoadStr(10136));
    }
    watch.stop();
    EXPECT_FALSE(logger.State().running);
    // watched above zero proves the progress dialog was shown during the stop, so the check of
    // attachedWhileWaiting had a chance to see a listener.
    EXPECT_GT(watched, 0);
    EXPECT_FALSE(attachedWhileWaiting);
    // More keep-alives than before the stop: the unit was kept alive while the logger held the
    // progress dialog.
    EXPECT_GT(CountOf("C00"), keepAlives);
    EXPECT_EQ(form.TellurActions.LoggerSession(), nullptr);
    ExpectTheOstraActionsWork(form);
}

TEST_F(OstraBesideLoggerTest, AFailedLoggerConnectGivesTheProgressDialogBack)
{
    // The logger port does not exist, so the logger action fails while opening it.
    TMainForm& form = ConnectedForm(QStringLiteral("/nonexistent/ttyLogger"));
    {
        PopupRecorder popups;
        // A single error popup; afterwards no logger session remains, and the unit's actions must
        // work as before.
        Action(form, "LoggerUploadNew")->trigger();
        ASSERT_EQ(popups.Requests().size(), 1u);
        EXPECT_EQ(popups.Requests()[0].Type, ePopupType::Error);
    }
    EXPECT_EQ(form.TellurActions.LoggerSession(), nullptr);
    ExpectTheOstraActionsWork(form);
}

} // namespace
