// The Ostra link: the values that travel as text between the program and the unit, the command
// lists that carry them, and (below) the connection that runs those lists over the serial line.
//
// Every value is a SourceObject: it gives the address text (after the kind letter) and the value
// text (after the address, set requests only) of a request and takes the text of a reply. A
// command list is an ordered list of Command items, each a kind letter and a borrowed target. The
// value types need no running connection: the settings model and the documents use them alone.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class TModemConnection {
public:
    // Base of every value exchanged with the unit as text. Texts are Windows-1252 bytes.
    class SourceObject {
    public:
        virtual ~SourceObject() = default;

        // How many "OK" reply lines a plain command ('C') collects into its reply; 0: the reply
        // is only acknowledged and never handed to the target. A get item always takes one line.
        virtual int GetExtraLines() const { return 0; }
        // Takes the text of a reply: 0 or more when accepted, negative when rejected.
        virtual int SetFromReply(const std::string& reply) = 0;
        // The value text sent after the address in a set request.
        virtual std::string GetValueText() const = 0;
        // The text that follows the kind letter in every request.
        virtual std::string GetAddressText() const = 0;
        // The parameter number of the value.
        virtual int GetId() const = 0;
        // The sub-index of a setting, -1 for none.
        virtual int GetSubIndex() const { return -1; }
        // The lowest firmware number (a.b.c as a*1000000 + b*1000 + c) that knows the value.
        virtual int GetMinFirmware() const { return 0; }

    protected:
        SourceObject() = default;
        SourceObject(const SourceObject&) = default;
        SourceObject& operator=(const SourceObject&) = default;
    };

    // One item of a list: 'G' get, 'S' set, 'C' plain command ('g' and 's' act as 'G' and 'S').
    struct Command {
        Command(char kind, SourceObject* target) : Kind(kind), Target(target) {}

        char Kind;
        // The value text of a get reply, or the collected texts of a plain command's reply lines;
        // emptied when the request is composed.
        std::string Reply;
        // Borrowed, never freed by the command.
        SourceObject* Target;

        bool IsGet() const { return Kind == 'G' || Kind == 'g'; }
        bool IsSet() const { return Kind == 'S' || Kind == 's'; }
    };

    // An ordered list of commands, owned by its holder. While a connection runs the list, only
    // the connection's worker touches it.
    class CmdList {
    public:
        void Add(char kind, SourceObject* target) { Items.emplace_back(kind, target); }
        void Clear() { Items.clear(); }
        bool Empty() const { return Items.empty(); }
        std::size_t Size() const { return Items.size(); }

        // Builds Request for the item at position: the kind letter, the target's address text,
        // for set items its value text, then CR; empties the item's Reply. False (Request empty)
        // when the position is outside the list or a set value holds a byte that must not go to
        // the unit (see IsSendableValue).
        bool ComposeRequest(std::size_t position);
        // Hands each reply to its target: get items, and plain items whose target collects lines.
        // The number of items when no reply was rejected, else minus the position of the first
        // rejected one. Every such item gets its reply, also after a rejection.
        int ParseReplies();

        std::vector<Command> Items;
        // The request text of the command being sent.
        std::string Request;
        // The position of the command being executed.
        std::size_t Current = 0;
    };

    // A fixed plain command that is its own target: kind 'C', its Text after the letter.
    class ModemCmd : public SourceObject {
    public:
        ModemCmd(std::string text, int number) : Cmd('C', this), Text(std::move(text)), Number(number) {}
        ModemCmd(const ModemCmd&) = delete;
        ModemCmd& operator=(const ModemCmd&) = delete;

        int SetFromReply(const std::string&) override { return 0; }
        std::string GetValueText() const override { return Cmd.Reply; }
        std::string GetAddressText() const override { return Text; }
        int GetId() const override { return Number; }

        Command Cmd;
        std::string Text;
        int Number;
    };
};

// Whether a value text may go to the unit: no control byte (below 32, or 127) that would end or
// break the request line, and no byte that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D).
bool IsSendableValue(const std::string& value);

// A text from the unit made fit to be shown: every control byte becomes a blank.
std::string ShownText(const std::string& text);
