// The logger data model: what a Tellur logger measured, and how a number without value is held.
#pragma once

// The quiet NaN that stands for "no value" (sign bit clear, highest fraction bit set).
double NotANumber();

// True for every NaN, whatever its sign and payload.
bool IsNoValue(double x);
