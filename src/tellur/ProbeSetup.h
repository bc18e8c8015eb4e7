// What a probe set-up must hold before any of it goes to the logger. The set-up command checks it
// when it starts, and the control panel before it posts anything, so that a set-up the logger
// would refuse never stops or clears a logger first.
#pragma once

#include "data/Logger.h"

#include <QString>

#include <cstddef>
#include <string>
#include <string_view>

// The texts of a probe certificate that travel to the logger inside double quotes.
enum class eProbeText { ProbeType, SerialNo, TagNo, Description };

// The first byte of text that can't travel to the logger inside double quotes: a control byte, the
// double quote, or one of the five bytes Windows-1252 leaves undefined; npos when there is none.
std::size_t FirstUnsendableByte(std::string_view text);

// A probe is logged when it is chosen and its certificate can be complete (no constant is 0).
bool IsLoggedProbe(const rsProbe& probe, bool chosen);

// Why a probe set-up can't be sent, or nothing (Kind None).
struct sProbeSetupFault {
    enum class eKind { None, Text, NoProbeLogged };
    eKind Kind = eKind::None;
    int Probe = 0;                           // Text: 1 or 2
    eProbeText Text = eProbeText::ProbeType; // Text: which one

    explicit operator bool() const { return Kind != eKind::None; }
};

// Both certificates go out in every set-up, so the texts of both are checked (probe 1 first, in
// the order of the request's fields), then that at least one probe is logged.
sProbeSetupFault CheckProbeSetup(const rsProbe& probe1, bool chosen1, const rsProbe& probe2, bool chosen2);
// The texts of one probe only (Probe = number).
sProbeSetupFault CheckProbeTexts(const rsProbe& probe, int number);

// What a text fault names: the probe and the text (texts 10240-10244).
QString ProbeTextFaultText(const sProbeSetupFault& fault);
// The failure of the set-up command (Windows-1252): text 10017's first line and the text fault, or
// text 10017 when no probe is logged.
std::string ProbeSetupFaultText(const sProbeSetupFault& fault);
