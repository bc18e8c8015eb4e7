// What every report's tag handler shares: the template folder beside the program, the PRINT tag of
// group A (print scale and time format) and the print time.
#pragma once

#include "data/DateTime.h"

#include <QString>

class THTMLViewer;
class TTagParams;

// The folder of the report templates: "template" in the folder of programPath (the running
// program's file unless another is named).
QString ReportTemplateFolder(const QString& programPath = QString());

// The PRINT tag's parameters: SCALE (any letter case) becomes the viewer's print scale, its first
// "." read as the locale's decimal separator, 1.0 when it is not a positive number; TIME becomes
// printTimeFormat. A parameter that is absent changes nothing.
void ApplyPrintTag(const TTagParams& params, THTMLViewer& viewer, QString& printTimeFormat);

// A date-time in the class library's format syntax (data/DateTimeFormat.h), with the locale's
// date and time separators; PrintTimeText the current local date and time.
QString ReportTimeText(const QString& format, TDateTime value);
QString PrintTimeText(const QString& format);
