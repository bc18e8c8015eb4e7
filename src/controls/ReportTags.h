// What every report's tag handler shares: the template folder beside the program, the PRINT tag of
// group A (print scale and time format), and the class library's date-time format texts.
#pragma once

#include "data/DateTime.h"

#include <QString>

class THTMLViewer;
class TTagParams;

// The folder of the report templates: "template" in the program's folder.
QString ReportTemplateFolder();

// The PRINT tag's parameters: SCALE (any letter case) becomes the viewer's print scale, its first
// "." read as the locale's decimal separator, 1.0 when it is not a positive number; TIME becomes
// printTimeFormat. A parameter that is absent changes nothing.
void ApplyPrintTag(const TTagParams& params, THTMLViewer& viewer, QString& printTimeFormat);

// A date-time in the class library's format syntax: yyyy, yy, m, mm (minutes right after h or hh),
// mmm, mmmm, d, dd, ddd, dddd, h, hh, n, nn, s, ss, am/pm, ampm, '/' and ':' as the locale's
// separators, text in '...' or "..." as it stands; other characters are copied.
QString FormatDateTime(const QString& format, TDateTime value);
// The current local date and time in that syntax.
QString PrintTimeText(const QString& format);
