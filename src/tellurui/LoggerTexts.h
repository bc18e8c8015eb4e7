// Texts the user types or picks for the logger: whether each character can travel to the logger
// inside double quotes (and stay as it is in a probe file), and how a message names one.
#pragma once

#include <QString>

// The position of the first character of text that can't: one Windows-1252 does not hold, a
// control character or the double quote (FirstUnsendableByte of its byte); -1 when there is none.
qsizetype FirstUnsendableChar(const QString& text);

// The character at position at of text as a message names it: "Ω" (U+03A9), or only its code
// (U+0009) for a control character.
QString CharacterName(const QString& text, qsizetype at);
