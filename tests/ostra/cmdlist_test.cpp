/*
 * Checks the command list without a line: the request text each item composes, which set values
 * may be sent, which items get their replies back and what ParseReplies returns, plus ModemCmd as
 * its own item and the masking in ShownText. RecordingValue is the source of every item and keeps
 * each reply it is handed, so a test can see which items got one. Each test fills the items' Reply
 * fields by hand before it calls ParseReplies.
 */
#include "ostra/ModemConnection.h"

#include <gtest/gtest.h>

namespace {

using Source = TModemConnection::SourceObject;

// A value that records the replies it gets and rejects those that begin with "bad".
class RecordingValue : public Source {
public:
    RecordingValue(std::string address, std::string value, int extraLines = 0)
        : Address(std::move(address)), Value(std::move(value)), ExtraLines(extraLines)
    {
    }
    int GetExtraLines() const override { return ExtraLines; }
    // Keeps every reply in order and rejects by prefix: rfind from position 0 matches only at the
    // start, so "bad" and "badly" give -1 but "not bad" gives 0.
    int SetFromReply(const std::string& reply) override
    {
        Replies.push_back(reply);
        return reply.rfind("bad", 0) == 0 ? -1 : 0;
    }
    std::string GetValueText() const override { return Value; }
    std::string GetAddressText() const override { return Address; }
    int GetId() const override { return 1; }

    std::string Address;
    std::string Value;
    int ExtraLines;
    std::vector<std::string> Replies;
};

TEST(CmdList, ComposesOneRequestPerItem)
{
    RecordingValue port("08", "25");
    RecordingValue limit("721", "10.50");
    // The address contains a carriage return and the value has two extra lines; the expected
    // request carries the address unchanged.
    RecordingValue signal("10\rSTOP", "", 2);
    TModemConnection::ModemCmd save("02SAVE", 2);
    TModemConnection::CmdList list;
    list.Add('G', &port);
    list.Add('S', &port);
    list.Add('s', &limit);
    list.Add('g', &limit);
    list.Add('C', &signal);
    // Pushed directly rather than through Add, because ModemCmd already holds its own 'C' item.
    list.Items.push_back(save.Cmd);
    // A command with no target composes as the bare kind and a carriage return.
    list.Add('C', nullptr);
    // A get or command sends kind plus address, and a set sends kind, address and then the value
    // with no separator between them. Every request ends in a carriage return, and lower-case
    // kinds compose the same way.
    const char* expected[] = {"G08\r", "S0825\r", "s72110.50\r", "g721\r", "C10\rSTOP\r", "C02SAVE\r", "C\r"};
    ASSERT_EQ(list.Size(), std::size(expected));
    for (std::size_t i = 0; i < list.Size(); ++i) {
        // A stale reply is planted first, so the check below shows that composing clears the
        // item's reply.
        list.Items[i].Reply = "old";
        ASSERT_TRUE(list.ComposeRequest(i));
        EXPECT_EQ(list.Request, expected[i]);
        EXPECT_EQ(list.Items[i].Reply, "");
    }
    // An index past the end fails and leaves Request empty.
    EXPECT_FALSE(list.ComposeRequest(list.Size()));
    EXPECT_EQ(list.Request, "");
}

TEST(CmdList, RefusesSetValuesThatCannotGoOnTheLine)
{
    const struct {
        std::string Value;
        bool Sendable;
    } cases[] = {
        {"internet.example", true}, {"\xe4\xf6\xfc \x80\xb5", true}, {"", true},
        {"a\rS0199", false},        {"line\n", false},               {std::string("nul\0x", 5), false},
        {"tab\there", false},       {"del\x7f", false},              {"\x81", false},
        {"\x8d", false},            {"\x8f", false},                 {"\x90", false},
        {"\x9d", false},
    };
    // The NUL case is built with an explicit length of 5, so the string keeps the NUL and the x
    // after it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        RecordingValue apn("02", c.Value);
        TModemConnection::CmdList list;
        list.Add('S', &apn);
        list.Add('G', &apn);
        EXPECT_EQ(IsSendableValue(c.Value), c.Sendable);
        // A refused set returns false and leaves Request empty, agreeing with IsSendableValue in
        // every case.
        EXPECT_EQ(list.ComposeRequest(0), c.Sendable);
        EXPECT_EQ(list.Request.empty(), !c.Sendable);
        // A get sends no value: the same value object can always be read.
        EXPECT_TRUE(list.ComposeRequest(1));
    }
}

TEST(CmdList, ParseRepliesHandsRepliesToGetsAndCollectingCommands)
{
    RecordingValue status("00", "");
    RecordingValue pin("00", "1234");
    RecordingValue schedule("610", "");
    RecordingValue signal("10\rSTOP", "", 2);
    RecordingValue save("02SAVE", "");
    TModemConnection::CmdList list;
    list.Add('G', &status);
    list.Add('S', &pin);
    list.Add('g', &schedule);
    list.Add('C', &signal);
    list.Add('C', &save);
    // Every item gets a planted reply. Only the two gets and the command with extra lines are
    // handed theirs; the set and the command with no extra lines are skipped.
    list.Items[0].Reply = "status";
    list.Items[1].Reply = "never handed";
    list.Items[2].Reply = "schedule";
    list.Items[3].Reply = "-75 dBm";
    list.Items[4].Reply = "never handed";
    // The result is the item count, 5, because no reply handed on begins with "bad".
    EXPECT_EQ(list.ParseReplies(), 5);
    EXPECT_EQ(status.Replies, std::vector<std::string>{"status"});
    EXPECT_TRUE(pin.Replies.empty());
    EXPECT_EQ(schedule.Replies, std::vector<std::string>{"schedule"});
    EXPECT_EQ(signal.Replies, std::vector<std::string>{"-75 dBm"});
    EXPECT_TRUE(save.Replies.empty());
}

TEST(CmdList, ParseRepliesGivesThePositionOfTheFirstRejection)
{
    const struct {
        std::vector<std::string> Replies;
        int Result;
    } cases[] = {
        {{"a", "b", "c", "d"}, 4},
        {{"a", "b", "bad", "d"}, -2},
        {{"a", "bad", "bad", "d"}, -1},
        {{"a", "b", "c", "bad"}, -3},
    };
    for (const auto& c : cases) {
        // Each value is a copy of one prototype, and every item is a get, so every reply is handed
        // on.
        std::vector<RecordingValue> values(c.Replies.size(), RecordingValue("01", ""));
        TModemConnection::CmdList list;
        for (std::size_t i = 0; i < values.size(); ++i) {
            list.Add('G', &values[i]);
            list.Items[i].Reply = c.Replies[i];
        }
        // A rejection at index 2 gives -2, the first of two rejections (index 1) gives -1, and one
        // at index 3 gives -3. With no rejection the result is the count, 4.
        EXPECT_EQ(list.ParseReplies(), c.Result);
        // Every item gets its reply, also after a rejection.
        for (std::size_t i = 0; i < values.size(); ++i)
            EXPECT_EQ(values[i].Replies, std::vector<std::string>{c.Replies[i]});
    }
    TModemConnection::CmdList empty;
    // An empty list has nothing to hand on and gives 0.
    EXPECT_EQ(empty.ParseReplies(), 0);
}

TEST(ModemCmd, IsItsOwnTarget)
{
    // A 'C' item that points at itself: address "01ON", the id passed in, no extra lines, no
    // value, and it accepts any reply.
    TModemConnection::ModemCmd on("01ON", 1);
    EXPECT_EQ(on.Cmd.Kind, 'C');
    EXPECT_EQ(on.Cmd.Target, &on);
    EXPECT_EQ(on.GetAddressText(), "01ON");
    EXPECT_EQ(on.GetId(), 1);
    EXPECT_EQ(on.GetExtraLines(), 0);
    EXPECT_EQ(on.SetFromReply("anything"), 0);
    EXPECT_EQ(on.GetValueText(), "");
}

TEST(ShownText, ReplacesControlCharacters)
{
    // Bell, tab and DEL become blanks while 0xB5 stays; the explicit length of 10 keeps every
    // byte.
    EXPECT_EQ(ShownText(std::string("ERR\x07OR\tx\x7f\xb5", 10)), "ERR OR x \xb5");
}

} // namespace
