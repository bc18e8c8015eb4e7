// The logger link settings: the lists, what the dialog selects for the settings in force, and what
// OK and Cancel hand back.
#include "DialogTesting.h"

#include "platform/Strings.h"
#include "tellurui/TellurSettings.h"

#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Collects the item texts in order, so a whole list can be compared with one QStringList.
QStringList Entries(const QComboBox* list)
{
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries << list->itemText(i);
    return entries;
}

// A single dialog_ serves every Run within a test, so anything a list keeps between showings
// carries over from one case to the next.
class LinkSettings : public testing::Test {
public:
    QComboBox* List(const char* name) const { return Child<QComboBox>(dialog_, name); }

    // Shows the dialog on settings; user acts, then the button named closes it.
    bool Run(sTellurLinkSettings& settings, const std::function<void()>& user, const char* button)
    {
        // The first lambda opens the dialog. The second acts while it is open and then closes it
        // with the named button, so the result is Execute's answer for that button: OK gives true
        // and Cancel false in these tests.
        return RunModal(
            dialog_, [&] { return dialog_.Execute(settings); },
            [&] {
                user();
                Child<QPushButton>(dialog_, button)->click();
            });
    }

    TdlgTellurSettings dialog_;
};

// A newly built dialog lists the rates from highest to lowest and the buffer sizes doubling from
// 64KB to 16MB, with each first entry selected. None of the lists is editable, so only listed
// entries can be chosen.
TEST_F(LinkSettings, ListsHoldTheRatesHandshakesAndBufferSizesFirstEntriesSelected)
{
    EXPECT_EQ(Entries(List("cboxTellurMaxBaudrate")), QStringList({"115200", "57600", "38400", "19200", "9600"}));
    EXPECT_EQ(Entries(List("cboxHandshake")), QStringList({LoadStr(10190), LoadStr(10191)}));
    EXPECT_EQ(Entries(List("cboxBufferSize")),
              QStringList({"64KB", "128KB", "256KB", "512KB", "1MB", "2MB", "4MB", "8MB", "16MB"}));
    for (const char* name : {"cboxTellurMaxBaudrate", "cboxHandshake", "cboxBufferSize"}) {
        EXPECT_EQ(List(name)->currentIndex(), 0) << name;
        EXPECT_FALSE(List(name)->isEditable()) << name;
    }
    EXPECT_EQ(dialog_.windowTitle(), "TEL-57 Settings");
}

// The settings fields are rate, handshake and buffer. For example, picking rate index 4, handshake
// 1 and buffer 8 gives {9600, 1, 8}. A rate that is not in the list shows no selection and
// survives OK unchanged. A handshake that is out of range shows no selection and comes back as 0.
TEST_F(LinkSettings, ShowsTheSettingsInForceAndOkTakesTheChoice)
{
    struct sCase {
        const char* Name;
        sTellurLinkSettings InForce;
        int RateShown;      // index selected when shown, -1 none
        int HandshakeShown;
        std::function<void(LinkSettings&)> User;
        sTellurLinkSettings After;
    };
    // The cases share one dialog_, which is why the buffer values in force after the second case
    // are 8.
    const sCase cases[] = {
        {"unchanged", {38400, 1, 0}, 2, 1, [](LinkSettings&) {}, {38400, 1, 0}},
        {"every list changed", {115200, 0, 0}, 0, 0,
         [](LinkSettings& t) {
             t.List("cboxTellurMaxBaudrate")->setCurrentIndex(4);
             t.List("cboxHandshake")->setCurrentIndex(1);
             t.List("cboxBufferSize")->setCurrentIndex(8);
         },
         {9600, 1, 8}},
        // The buffer list keeps the size chosen last; the rate in force is not a list entry and
        // stays, whatever else is chosen.
        {"rate not in the list", {4800, 0, 8}, -1, 0, [](LinkSettings&) {}, {4800, 0, 8}},
        {"rate not in the list, handshake changed", {4800, 0, 8}, -1, 0,
         [](LinkSettings& t) { t.List("cboxHandshake")->setCurrentIndex(1); }, {4800, 1, 8}},
        {"rate not in the list, then chosen", {4800, 1, 8}, -1, 1,
         [](LinkSettings& t) { t.List("cboxTellurMaxBaudrate")->setCurrentIndex(3); }, {19200, 1, 8}},
        {"handshake out of the list", {57600, 5, 8}, 1, -1, [](LinkSettings&) {}, {57600, 0, 8}},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.Name);
        sTellurLinkSettings settings = c.InForce;
        // The -2 start values tell a value that was never recorded apart from -1, which means no
        // selection.
        int rateShown = -2;
        int handshakeShown = -2;
        const bool ok = Run(
            settings,
            [&] {
                // The indexes are read before the user acts, so they show what Execute selected
                // for the settings in force.
                rateShown = List("cboxTellurMaxBaudrate")->currentIndex();
                handshakeShown = List("cboxHandshake")->currentIndex();
                c.User(*this);
            },
            "btnOK");
        EXPECT_TRUE(ok);
        EXPECT_EQ(rateShown, c.RateShown);
        EXPECT_EQ(handshakeShown, c.HandshakeShown);
        EXPECT_EQ(settings.MaxBaudRate, c.After.MaxBaudRate);
        EXPECT_EQ(settings.Handshake, c.After.Handshake);
        EXPECT_EQ(settings.BufferSize, c.After.BufferSize);
    }
}

// Cancel leaves the settings untouched. On the next showing, the rate and handshake lists are set
// from the settings again, but the buffer list still shows index 6 from the cancelled choice.
TEST_F(LinkSettings, CancelKeepsTheSettingsButTheBufferListShowsTheCancelledChoice)
{
    sTellurLinkSettings settings{57600, 1, 2};
    const auto changeAll = [this] {
        List("cboxTellurMaxBaudrate")->setCurrentIndex(4);
        List("cboxHandshake")->setCurrentIndex(0);
        List("cboxBufferSize")->setCurrentIndex(6);
    };
    EXPECT_FALSE(Run(settings, changeAll, "btnCancel"));
    EXPECT_EQ(settings, (sTellurLinkSettings{57600, 1, 2}));

    int bufferShown = -1;
    EXPECT_FALSE(RunModal(
        dialog_, [&] { return dialog_.Execute(settings); },
        [&] {
            EXPECT_EQ(List("cboxTellurMaxBaudrate")->currentText(), "57600");
            EXPECT_EQ(List("cboxHandshake")->currentIndex(), 1);
            bufferShown = List("cboxBufferSize")->currentIndex();
            dialog_.reject();
        }));
    EXPECT_EQ(bufferShown, 6);
    EXPECT_EQ(settings, (sTellurLinkSettings{57600, 1, 2}));
}

// InputQueueBytes gives 65536 shifted left by the index, so index 4 gives 65536 × 16 = 1048576. An
// index below 0 or above 8 falls back to 65536.
TEST(LinkSettingsValues, HandshakeModeAndReceiveQueueOfEachChoice)
{
    EXPECT_EQ(PortHandshakeMode(0), 1);
    EXPECT_EQ(PortHandshakeMode(1), 3);
    const struct {
        int Index;
        int Bytes;
    } sizes[] = {{0, 65536}, {1, 131072}, {4, 1048576}, {8, 16777216}, {-1, 65536}, {9, 65536}};
    for (const auto& size : sizes)
        EXPECT_EQ(InputQueueBytes(size.Index), size.Bytes) << size.Index;
}

} // namespace
