// Fault injection per request, written as the other simulators' rules:
//
//   KEY[#FIRST][xTIMES]=KIND[:ARGUMENT]
//
//   KEY    the requests it watches: the request itself (G00, C10, STOP, C00, *PC*), or, ending in
//          "*", every request that begins with the text before it (S08*, G72*, S*); "*" alone
//          watches every request.
//   FIRST  the first watched request that goes wrong, counted from 1 (default 1).
//   TIMES  how many watched requests in a row go wrong from there (default 1; 0: all of them).
//   KIND   what goes wrong:
//     silence       no reply; the request is not carried out (C00=silence: an unanswered keep-alive)
//     error         "ERROR" in place of the reply; not carried out
//     reply:TEXT    TEXT in place of the reply ("|" separates lines), not carried out: malformed
//                   status, clock, schedule or number replies, "OKAY", "ok", "OK  25" ...
//     long[:N]      N bytes (default 1100) without any CR in place of the reply
//     hangup        the unit goes away: the pseudo-terminal is closed before any reply
//     busy[:N]      N "BUSY" lines (default 1) before the reply
//     delay:MS      the reply comes MS milliseconds late
//     split[:MS]    every line goes out in two writes, MS milliseconds apart (default 50)
//     bytes[:MS]    the reply goes out byte by byte, MS milliseconds apart (default 1)
//     lfcr          lines end with LF CR in place of CR LF
//     coalesce      the reply is held back and goes out in one write with the next reply
//
// When several rules watch a request, all of them count it; of the kinds that replace the reply
// the first rule given wins, the others combine.
#pragma once

#include "simcore/FaultPlan.h"
#include "simcore/PseudoTerminal.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrasim {

enum class FaultKind { Silence, Error, Reply, Long, HangUp, Busy, Delay, Split, Bytes, LfCr, Coalesce };

struct FaultRule : simcore::FaultWatch {
    FaultKind kind = FaultKind::Silence;
    std::string text;     // reply: the lines, "|" between them
    int count = 1;        // busy: lines; long: bytes; delay, split, bytes: milliseconds
    std::string written;  // the rule as written, for the log

    bool Replaces() const;
    bool Watches(std::string_view request) const;
};

// A rule from its written form; nothing and a reason when the text is not a rule.
std::optional<FaultRule> ParseFaultRule(std::string_view written, std::string& error);

// What goes wrong with one request.
struct FaultSet {
    std::optional<FaultRule> replacement;   // silence, error, reply, long or hangup
    int busyLines = 0;
    int delayMs = 0;
    int splitMs = -1;                       // -1: lines are not split
    int byteMs = -1;                        // -1: not byte by byte
    bool lfcr = false;
    bool coalesce = false;
    std::vector<std::string> applied;       // the written rules that fired

    // Takes in a rule that fires.
    void Add(const FaultRule& rule);
};

// Counts request against every rule that watches it and returns the faults that fire (Take).
using FaultPlan = simcore::FaultPlan<FaultRule, FaultSet>;

} // namespace ostrasim
