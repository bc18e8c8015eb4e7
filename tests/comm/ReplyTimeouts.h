// How long the tests wait for a peer on a line. A peer that answers is waited for up to
// AnswerTimeoutMs: however busy the machine, its answer comes first, and the wait ends with it.
// SilenceTimeoutMs is for the waits a test sits out in full (a peer that says nothing, a line held
// by XOFF), which no load can shorten or lengthen into another outcome.
#pragma once

constexpr int AnswerTimeoutMs = 10000;
constexpr int SilenceTimeoutMs = 100;

// For a simulated logger whose lists meet both answers and silence (the logger's commands send a
// request again after a time-out, so one time-out serves both): a reply that a busy machine delays
// by some hundred milliseconds is not taken for silence, and a silence is noticed within a second.
constexpr int LoggerReplyTimeoutMs = 1000;
