// "Ostra Status": the supply and signal parsers, the signal display, the unit clock's colours, and
// the queries every ten seconds against the simulated unit while the dialog is shown.
#include "ostra/ModemStatus.h"

#include "controls/DUVDrawLabel.h"
#include "data/Support.h"
#include "ostra/SimLink.h"
#include "support/ManualTicks.h"

#include "controls/DUVLabel.h"

#include <gtest/gtest.h>

#include <QProgressBar>

namespace {

using Status = TdlgModemStatus;

// A German locale writes decimals with a comma, yet the cases expect "3.71" to be read as 3.71.
TEST(ModemStatusQueries, SupplyRepliesAreReadWithoutLocale)
{
    ScopedGermanCLocale german;
    // With no second '=', Vint is still read but the result is -1. In "3,71" the comma ends the
    // number, so Vint is 3. The texts inf, nan and hex give 0, "1e1" gives 10, and a leading blank
    // or a trailing "V" is tolerated.
    const struct {
        const char* Reply;
        int Result;
        float Vint;
        float Vext;
    } cases[] = {
        {"Vint=3.71,Vext=12.05", 0, 3.71f, 12.05f},
        {"Vint=3.71,Vext 12.05", -1, 3.71f, 0},    // no second '='
        {"Vint=3.71", -1, 0, 0},                   // no ','
        {"3.71,12.05", -1, 0, 0},
        {"Vint=3,71,Vext=12,05", 0, 3, 12},        // a comma ends a number
        {"Vint=inf,Vext=nan", 0, 0, 0},
        {"Vint=0x1A,Vext=1e1", 0, 0, 10},
        {"Vint= 4.2,Vext=-0.5V", 0, 4.2f, -0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Reply);
        Status::TPowerSupply supply;
        // Both fields start at 9, so the cases show that every reply overwrites both of them, with
        // 0 where nothing was read.
        supply.Vint = 9;
        supply.Vext = 9;
        EXPECT_EQ(supply.SetFromReply(c.Reply), c.Result);
        EXPECT_FLOAT_EQ(supply.Vint, c.Vint);
        EXPECT_FLOAT_EQ(supply.Vext, c.Vext);
    }
}

TEST(ModemStatusQueries, SignalRepliesNeedAMinusFromTheFourthCharacterAndDbm)
{
    // The minus must be at index 3 or later: at index 0 or 2 the reply is refused. "dBm" must also
    // appear, with exactly that case. "abc-x dBm" passes with level 0. Every case replaces the
    // starting 7, and failures set 0.
    const struct {
        const char* Reply;
        int Result;
        int Level;
    } cases[] = {
        {"10:-75 dBm", 0, -75}, {"10: -113dBm", 0, -113}, {"-75 dBm", -1, 0}, {"10-75 dBm", -1, 0},
        {"10:-75", -1, 0},      {"10:-75 DBM", -1, 0},    {"abc-x dBm", 0, 0}, {"", -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Reply);
        Status::TSignalStrength signal;
        signal.Level = 7;
        EXPECT_EQ(signal.SetFromReply(c.Reply), c.Result);
        EXPECT_EQ(signal.Level, c.Level);
    }
    EXPECT_EQ(Status::TSignalStrength().GetAddressText(), "10\rSTOP");
    EXPECT_EQ(Status::TSignalStrength().GetExtraLines(), 2);
    EXPECT_EQ(Status::TPowerSupply().GetAddressText(), "09");
    EXPECT_EQ(Status::TPowerSupply().GetExtraLines(), 1);
}

struct ModemStatusDialog : testing::Test {
    ScopedAppLocalization localization{1033};
    TDateTime pc = EncodeDateTime(2024, 1, 31, 13, 45, 10);
    // Members are built in declaration order, so pc and the localization exist before the dialog,
    // and ui is filled from the finished dialog.
    Status dialog{nullptr, [this] { return pc; }};
    // The dialog's fields, by their names in the form.
    struct {
        TGDELabel* edModemTime;
        TGDELabel* edSignalStrength;
        QProgressBar* pbSignalStrength;
        TGDELabel* edVint;
        TGDELabel* edVext;
    } ui{dialog.findChild<TGDELabel*>("edModemTime"), dialog.findChild<TGDELabel*>("edSignalStrength"),
         dialog.findChild<QProgressBar*>("pbSignalStrength"), dialog.findChild<TGDELabel*>("edVint"),
         dialog.findChild<TGDELabel*>("edVext")};
};

TEST_F(ModemStatusDialog, TheUnitClockIsRedWhenMoreThanAMinuteOff)
{
    const struct {
        double SecondsBehind;
        bool Red;
    } cases[] = {{59, false}, {61, true}, {-59, false}, {-61, true}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.SecondsBehind);
        // ClockOffset is in days, as a TDateTime is, so 61 seconds becomes 61/86400, about
        // 0.000706.
        dialog.ClockOffset = c.SecondsBehind / 86400;
        dialog.show();
        const TGDEDrawLabel* painter = dialog.ModemTimeLabel();
        // More than a minute off in either direction gives a red fill with white text; otherwise
        // there is no fill (an invalid QColor) and the text is black.
        EXPECT_EQ(painter->Border()->Fill(), c.Red ? QColor(Qt::red) : QColor());
        EXPECT_EQ(painter->Label()->FontColor(), c.Red ? QColor(Qt::white) : QColor(Qt::black));
        dialog.hide();
    }
}

TEST_F(ModemStatusDialog, WithoutAConnectionOnlyTheClockRuns)
{
    dialog.show();
    // Shown at once in DateTimeToText's false form; after a WatchTimer call, pc is read again and
    // the true form is used.
    EXPECT_EQ(ui.edModemTime->Caption(), appLocalization().DateTimeToText(pc, false));
    EXPECT_TRUE(dialog.IsWatchRunning());
    pc += 1.0 / 86400;
    dialog.WatchTimer();
    EXPECT_EQ(ui.edModemTime->Caption(), appLocalization().DateTimeToText(pc, true));
    // Thirteen ticks pass the ten-second point, but with no Connection nothing is queried and the
    // title stays plain.
    for (int i = 0; i < 12; ++i)
        dialog.WatchTimer();
    EXPECT_EQ(dialog.windowTitle(), "Ostra Status");
    EXPECT_FALSE(dialog.IsUpdating());
    dialog.hide();
    EXPECT_FALSE(dialog.IsWatchRunning());
}

// The dialog on a connection to the simulated unit.
struct ModemStatusOnLink : ModemStatusDialog {
    // Connect first, so the handshake has ended before the dialog gets the connection; showing the
    // dialog starts the first query.
    void ShowOn(SimLink& link)
    {
        ASSERT_TRUE(link.Connect());
        dialog.Connection = &link.Link();
        dialog.show();
    }
    // Hidden, and the connection (which dies with its test) forgotten.
    void Hide()
    {
        dialog.hide();
        // Cleared so the dialog keeps no pointer into the SimLink once the test destroys it.
        dialog.Connection = nullptr;
    }
    // Each written fault rule must parse, because the parsed result is dereferenced without a
    // check.
    static ostrasim::SimulatorConfig Unit(int signal, std::initializer_list<const char*> faults = {})
    {
        ostrasim::SimulatorConfig config = SimLink::Config();
        config.unit.signal = signal;
        for (const char* written : faults) {
            std::string error;
            config.faults.push_back(*ostrasim::ParseFaultRule(written, error));
        }
        return config;
    }
};

TEST_F(ModemStatusOnLink, TheSignalIsShownWithinItsRange)
{
    // Levels from -113 to -53 are shown with a leading blank and on the bar. -114 and -52 leave
    // the caption empty and put the bar at -113.
    const struct {
        int Level;
        const char* Text;
        int Bar;
    } cases[] = {
        {-113, " -113 dBm", -113}, {-53, " -53 dBm", -53}, {-75, " -75 dBm", -75}, {-114, "", -113}, {-52, "", -113},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Level);
        // A fresh link per case, because each SimLink is destroyed at the end of its loop
        // iteration.
        SimLink link(Unit(c.Level));
        ShowOn(link);
        ASSERT_TRUE(link.WaitUntil([&] { return !dialog.IsUpdating(); }));
        EXPECT_EQ(ui.edSignalStrength->Caption(), c.Text);
        EXPECT_EQ(ui.pbSignalStrength->value(), c.Bar);
        EXPECT_EQ(ui.edVint->Caption(), "3.71");
        EXPECT_EQ(ui.edVext->Caption(), "12.05");
        Hide();
    }
}

TEST_F(ModemStatusOnLink, QueriesEveryTenSecondsWhileShownAndGivesTheListenerBack)
{
    SimLink link(Unit(-75));
    ShowOn(link);
    // While the dialog is shown, the link's progress listener is the dialog's own; Hide gives the
    // SimLink's listener back.
    EXPECT_EQ(link.Link().GetProgress() != &link.listener, true);
    ASSERT_TRUE(link.WaitUntil([&] { return !dialog.IsUpdating(); }));
    EXPECT_EQ(dialog.windowTitle(), "Ostra Status");
    // The first request is followed by the signal query, split at its carriage return into "C10"
    // and "STOP", and then the supply query.
    EXPECT_EQ(link.Requests(), (std::vector<std::string>{"*PC*", "C10", "STOP", "C09"}));
    // Ticks for seconds 1 to 9 send nothing; the tenth tick posts the next query and adds " -
    // Updating" to the title.
    for (int second = 1; second < 10; ++second)
        dialog.WatchTimer();
    EXPECT_EQ(link.CountOf("C09"), 1);
    dialog.WatchTimer();
    EXPECT_EQ(dialog.windowTitle(), "Ostra Status - Updating");
    ASSERT_TRUE(link.WaitUntil([&] { return !dialog.IsUpdating(); }));
    EXPECT_EQ(link.CountOf("C09"), 2);
    Hide();
    EXPECT_EQ(link.Link().GetProgress(), &link.listener);
    EXPECT_FALSE(dialog.IsWatchRunning());
    // The link's own lists report to its own listener again.
    OneGet port("08");
    EXPECT_EQ(link.Run(port.List), "completed");
}

TEST_F(ModemStatusOnLink, AnUnansweredQueryIsNotPostedAgainAndIsCancelledOnHide)
{
    // The rule leaves C10 unanswered, so the first query stays outstanding.
    SimLink link(Unit(-75, {"C10=silence"}));
    ShowOn(link);
    ASSERT_TRUE(link.Sim().WaitForRequests(2, 5000));
    // Twenty-five ticks pass two ten-second points. No second C10 is posted while the first is
    // outstanding, and each tick adds a dot to the title.
    for (int second = 0; second < 25; ++second)
        dialog.WatchTimer();
    EXPECT_EQ(link.CountOf("C10"), 1);
    EXPECT_EQ(dialog.windowTitle(), "Ostra Status - Updating" + QString(25, QLatin1Char('.')));
    Hide();
    // Only the query ends; the link stays and serves the next list.
    EXPECT_TRUE(link.WaitUntil([&] { return !link.Link().IsListRunning(); }));
    OneGet port("08");
    EXPECT_EQ(link.Run(port.List), "completed");
    EXPECT_FALSE(link.Link().IsFinished());
}

TEST_F(ModemStatusOnLink, AQueryCancelledByHidingIsAskedAgainAtTheNextShowing)
{
    SimLink link(Unit(-70, {"C10=silence"}));
    ShowOn(link);
    ASSERT_TRUE(link.Sim().WaitForRequests(2, 5000));
    // A plain hide that keeps Connection, so the next showing queries on the same link.
    dialog.hide();
    ASSERT_TRUE(link.WaitUntil([&] { return !link.Link().IsListRunning(); }));
    dialog.show();
    ASSERT_TRUE(link.WaitUntil([&] { return !dialog.IsUpdating(); }));
    // The second C10 is answered, so the silence applied only to the first.
    EXPECT_EQ(link.CountOf("C10"), 2);
    EXPECT_EQ(ui.edSignalStrength->Caption(), " -70 dBm");
    EXPECT_EQ(dialog.windowTitle(), "Ostra Status");
    Hide();
}

TEST_F(ModemStatusOnLink, AQueryWithoutReplyForTwentySecondsIsCancelledAndAskedAgain)
{
    SimLink link(Unit(-70, {"C10=silence"}));
    // The dialog takes ownership of the tick source, so the reference stays valid while the test
    // drives the twenty-second timeout by hand.
    auto ticks = std::make_unique<ManualTicks>();
    ManualTicks& tick = *ticks;
    dialog.SetTickSource(std::move(ticks));
    ShowOn(link);
    ASSERT_TRUE(link.Sim().WaitForRequests(2, 5000));
    // Nineteen ticks leave the query running; the twentieth cancels it and drops the bar to -113.
    tick.Tick(19);
    EXPECT_TRUE(link.Link().IsListRunning());
    tick.Tick();
    EXPECT_EQ(ui.pbSignalStrength->value(), -113);
    // Only the query was cancelled: its end reaches the dialog, and the tenth second asks again.
    ASSERT_TRUE(link.WaitUntil([&] { return !link.Link().IsListRunning() && !dialog.IsQueryOutstanding(); }));
    for (int second = 0; second < 10; ++second)
        dialog.WatchTimer();
    ASSERT_TRUE(link.WaitUntil([&] { return !dialog.IsUpdating(); }));
    EXPECT_EQ(link.CountOf("C10"), 2);
    EXPECT_EQ(ui.edSignalStrength->Caption(), " -70 dBm");
    Hide();
}

TEST_F(ModemStatusOnLink, AFailedQueryDropsTheSignalBarAndKeepsUpdating)
{
    // Only the second C09 is answered with an error, so the first query shows -60.
    SimLink link(Unit(-60, {"C09#2=error"}));
    ShowOn(link);
    ASSERT_TRUE(link.WaitUntil([&] { return !dialog.IsUpdating(); }));
    EXPECT_EQ(ui.pbSignalStrength->value(), -60);
    for (int second = 0; second < 10; ++second)
        dialog.WatchTimer();
    ASSERT_TRUE(link.WaitUntil([&] { return link.Link().GetLastReply() == "ERROR"; }));
    ASSERT_TRUE(link.WaitUntil([&] { return ui.pbSignalStrength->value() == -113; }));
    // A failed query drops only the bar. The caption keeps " -60 dBm", and the dialog still counts
    // as updating, adding a dot on the next tick.
    EXPECT_TRUE(dialog.IsUpdating());
    dialog.WatchTimer();
    EXPECT_EQ(dialog.windowTitle(), "Ostra Status - Updating.");
    EXPECT_EQ(ui.edSignalStrength->Caption(), " -60 dBm");
    // The next query goes out and shows again.
    for (int second = 1; second < 10; ++second)
        dialog.WatchTimer();
    // The next query succeeds and the bar returns to -60.
    ASSERT_TRUE(link.WaitUntil([&] { return !dialog.IsUpdating(); }));
    EXPECT_EQ(ui.pbSignalStrength->value(), -60);
    Hide();
}

} // namespace
