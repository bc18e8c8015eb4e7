// Fault injection per request. A rule is written
//
//   KEY[#FIRST][xTIMES]=KIND[:ARGUMENT]
//
//   KEY    the requests it watches: a request that is KEY, or begins with KEY followed by a blank,
//          a comma or a semicolon (STATUS, TEST DCIN, SETUP_PROBE, SETUP_PROBE 2, READ_U, @READ_U,
//          OK, BUSY); "*" watches every request.
//   FIRST  the first of the watched requests that goes wrong, counted from 1 (default 1).
//   TIMES  how many watched requests in a row go wrong from there (default 1; 0: all of them).
//   KIND   what goes wrong:
//     silence       no reply at all; the request is lost and not carried out
//     error         "ERROR" in place of the reply; the request is not carried out
//     busy[:TEXT]   TEXT in place of the reply, not carried out; default "IN PROGRESS" (the other
//                   busy markers are "ATE0" and "//", and "// Changing" for a clock change)
//     reply:TEXT    TEXT in place of the reply, not carried out; "|" separates lines
//     wait[:N]      N "WAIT" lines (default 1) before the reply, each followed by the wait pause
//     note:TEXT     TEXT before the reply, after any WAIT lines ("|" separates lines); the request
//                   is carried out (a busy marker the logger sends while it goes on reading)
//     split         every reply line goes out in two writes with the split pause between: up to
//                   and including its CR, then its LF (with CR-only line ends: the text, then the CR)
//     corrupt[:N]   the N-th measurement line of the reply (default 1) loses its second half; a
//                   reply without measurement lines has its first line cut instead
//     hangup        the logger goes away: the pseudo-terminal is closed before any reply
//
// Examples: STATUS=error, READ_ALL=wait:2, SETUP_PROBE 1#2x3=silence, *=split, READ=corrupt:3.
// When several rules watch a request, all of them count it; of the kinds that replace the reply
// the first rule given wins, and wait, note, split and corrupt combine with the rest.
#pragma once

#include "simcore/FaultPlan.h"
#include "simcore/PseudoTerminal.h"
#include "tellur-sim/LoggerModel.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tellursim {

enum class FaultKind { Silence, Error, Busy, Reply, Wait, Note, Split, Corrupt, HangUp };

// The watch (key, first, times) and what goes wrong.
struct FaultRule : simcore::FaultWatch {
    FaultKind kind = FaultKind::Silence;
    std::string text; // busy, reply and note: the lines sent, "|" between them
    int count = 1;    // wait: WAIT lines; corrupt: which measurement line
    std::string written; // the rule as written, for the log

    bool Replaces() const;
    bool Watches(std::string_view request) const;
};

// A rule from its written form; nothing and a reason when the text is not a rule.
std::optional<FaultRule> ParseFaultRule(std::string_view written, std::string& error);

// What goes wrong with one request.
struct FaultSet {
    std::optional<FaultRule> replacement; // silence, error, busy, reply or hangup
    int waitLines = 0;
    std::vector<std::string> noteLines; // after the WAIT lines, before the reply
    bool split = false;
    int corruptLine = 0;              // 1-based measurement line; 0: none
    std::vector<std::string> applied; // writtenRules of the rules that fired

    bool Empty() const { return applied.empty(); }
    // Takes in a rule that fires.
    void Add(const FaultRule& rule);
};

// Counts request against every rule that watches it and returns the faults that fire (Take).
using FaultPlan = simcore::FaultPlan<FaultRule, FaultSet>;

// The reply that a replacing rule sends (none for silence and hangup).
Reply ReplacementReply(const FaultRule& rule);
// Cuts the n-th measurement line of reply (1-based), or its first line when it has none, to the
// first half of its bytes.
void CorruptLine(Reply& reply, int n);

} // namespace tellursim
