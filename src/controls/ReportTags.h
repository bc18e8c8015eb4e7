// What every report's tag handler shares: the template folder beside the program, the PRINT tag of
// group A (print scale and time format) and the print time.
#pragma once

#include <QString>

class THTMLViewer;
class TTagParams;

// The folder of the report templates: "template" in the program's folder.
QString ReportTemplateFolder();

// The PRINT tag's parameters: SCALE (any letter case) becomes the viewer's print scale, its first
// "." read as the locale's decimal separator, 1.0 when it is not a positive number; TIME becomes
// printTimeFormat. A parameter that is absent changes nothing.
void ApplyPrintTag(const TTagParams& params, THTMLViewer& viewer, QString& printTimeFormat);

// The current local date and time in the class library's format syntax (data/DateTimeFormat.h),
// with the locale's date and time separators.
QString PrintTimeText(const QString& format);
