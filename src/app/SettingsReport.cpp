/*
 * Produces the printable settings report of one unit from an HTML template. BuildReport expands
 * the template through ppHTML, whose tag callback picks a replacement by the tag's first letter: A
 * for unit and print data, B for a setting's value and C for a schedule description.
 * ScheduleDescription turns an entry's masks into a localized sentence, adding a text when an
 * e-mail receiver reports at power-up. Printing and previewing each rebuild the report first, and
 * a preview closed with OK goes on to print.
 */
#include "app/SettingsReport.h"

#include "app/MAIN.h"

#include "controls/CurrentPrinter.h"
#include "controls/ModalResult.h"
#include "controls/PrintPreview.h"
#include "controls/ReportTags.h"
#include "data/Localization.h"
#include "platform/Cp1252.h"
#include "platform/Strings.h"
#include "tellur/CheckedFormat.h"

#include <QLocale>
#include <QTime>

#include <array>
#include <bit>

namespace {

// The settings whose values a report never shows.
bool IsSecret(const QString& key)
{
    // These names are compared without case, as in setting lookup; SettingText returns nothing for
    // them.
    static const std::array<const char*, 3> secrets{"GSM_Pin", "GSM_Password", "SMTP_Password"};
    for (const char* secret : secrets)
        if (key.compare(QLatin1String(secret), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The number of the lowest set bit among the lowest `bits` bits of mask; bits when none is set.
int LowestBit(std::uint64_t mask, int bits)
{
    // Bits at and above `bits` are masked off first; 64 or more keeps the whole mask and so avoids
    // a shift by 64. LowestBit(0b1000, 3) is 3.
    const std::uint64_t kept = bits >= 64 ? mask : mask & ((std::uint64_t{1} << bits) - 1);
    return kept == 0 ? bits : std::countr_zero(kept);
}

QString Escaped(const std::string& cp1252)
{
    return FromCp1252(cp1252).toHtmlEscaped();
}

// The time of day h hours and m minutes after midnight (a day or more shows its time part), in the
// locale's long time format.
QString TimeOfDayText(int h, int m)
{
    // Wraps past midnight: 25 hours 30 minutes gives 1530 % 1440 = 90, which is 01:30.
    const int minutes = (h * 60 + m) % (24 * 60);
    return QLocale().toString(QTime(minutes / 60, minutes % 60), appLocalization().ActiveFormat().LongTimeFormat);
}

QString Sentence(int id, std::initializer_list<sFormatArg> args)
{
    return QString::fromStdString(FormatChecked(LoadStr(id).toStdString(), args));
}

// Whether any of the four e-mail receivers' power-up settings named prefix1 to prefix4 is "1".
bool AnyEmailPowerUp(const TSettingList& settings, const char* prefix)
{
    // Checks receivers 1 to 4; a missing setting counts as not set.
    for (int receiver = 1; receiver <= 4; ++receiver) {
        const TSetting* setting = settings.Find(std::string(prefix) + std::to_string(receiver));
        if (setting && setting->Value == "1")
            return true;
    }
    return false;
}

} // namespace

QString ScheduleDescription(const TScheduleEntry& entry, const TSettingList& settings)
{
    // Hours are searched over 28 bits and wrap in TimeOfDayText. With no bit in range, h is 28 and
    // m is 60, giving (1680 + 60) % 1440 = 300, shown as 05:00.
    const int h = LowestBit(entry.HourMask, 28);
    const int m = LowestBit(entry.MinuteMask, 60);
    const QString time = TimeOfDayText(h, m);
    const bool status = entry.Action == TScheduleEntry::saStatusReport;
    // Only the bits that name real weekdays and days are compared; any higher bits do not matter
    // here.
    const bool everyWeekday = (entry.WeekdayMask & 0x7F) == 0x7F;
    const bool everyDay = (entry.DayMask & 0x7FFFFFFF) == 0x7FFFFFFF;

    QString text;
    if (everyWeekday && everyDay) {
        // One extra bit, six hours after the lowest set hour, marks every six hours.
        const bool everySixHours = (entry.HourMask >> ((h + 6) % 24)) & 1;
        // Any action other than the status report, time synchronisation included, uses the
        // data-report texts.
        const int id = status ? (everySixHours ? 10155 : 10154) : (everySixHours ? 10150 : 10149);
        text = Sentence(id, {time.toStdString()});
    } else if (everyWeekday) {
        // day is 32 when none of days 1 to 31 is set.
        const int day = 1 + LowestBit(entry.DayMask, 31);
        text = Sentence(status ? 10156 : 10151, {time.toStdString(), day});
    } else {
        const int weekday = LowestBit(entry.WeekdayMask, 7);
        const QString name = weekday < 7 ? WeekdayNames[static_cast<std::size_t>(weekday)] : QString();
        text = Sentence(status ? 10157 : 10152, {time.toStdString(), name.toStdString()});
    }
    text += QStringLiteral("<p></p>");

    // The power-up text is added only for status and data entries, and only when some e-mail
    // receiver has that power-up setting at "1"; time synchronisation never gets one.
    if (entry.OnPowerUp) {
        if (entry.Action == TScheduleEntry::saStatusReport && AnyEmailPowerUp(settings, "EMAIL_StatusPowerUp"))
            text += LoadStr(10158);
        else if (entry.Action == TScheduleEntry::saDataReport && AnyEmailPowerUp(settings, "EMAIL_DataPowerUp"))
            text += LoadStr(10153);
    }
    return text;
}

coSettingsReport::coSettingsReport(const TSettingsModel& model, const sUnitRecord& unit, QString& printTimeFormat)
    : TemplateFolder(ReportTemplateFolder()), model_(model), unit_(unit), printTimeFormat_(printTimeFormat)
{
    ppHTML.OnHTMLTag = [this](const QString& name, const TTagParams& params, QString& replace) {
        ppHTMLHTMLTag(name, params, replace);
    };
}

const QString& coSettingsReport::CheckMark()
{
    static const QString mark = QStringLiteral("<big><big><b>&#x2713;</b></big></big>");
    return mark;
}

QString coSettingsReport::SettingText(const QString& key) const
{
    if (IsSecret(key))
        return QString();
    // Tag names are QStrings, so the key is converted to Windows-1252, the encoding the model's
    // texts are kept in, before the lookup.
    const TSetting* setting = model_.SettingList.Find(ToCp1252(key));
    if (!setting)
        return QString();
    // The values "1" and "0" are treated as flags and give a check mark or nothing; every other
    // value appears as escaped text.
    if (setting->Value == "1")
        return CheckMark();
    if (setting->Value == "0")
        return QString();
    return Escaped(setting->Value);
}

void coSettingsReport::ppHTMLHTMLTag(const QString& TagString, const TTagParams& TagParams, QString& ReplaceText)
{
    if (TagString.isEmpty())
        return;
    // The first character picks the group and the rest is the name. An unknown group or name
    // leaves ReplaceText untouched.
    const QChar group = TagString[0];
    const QString name = TagString.mid(1);
    if (group == QLatin1Char('A')) {
        // PRINT passes its parameters to ApplyPrintTag and sets no replacement text.
        if (name == QLatin1String("PRINT"))
            ApplyPrintTag(TagParams, htmlPreview, printTimeFormat_);
        else if (name == QLatin1String("IMEI"))
            ReplaceText = Escaped(unit_.Imei);
        else if (name == QLatin1String("SIMID"))
            ReplaceText = Escaped(unit_.SimId);
        else if (name == QLatin1String("JAVA_FW"))
            ReplaceText = Escaped(model_.StatusRecord.FirmwareVersion + " " + model_.StatusRecord.FirmwareDate);
        else if (name == QLatin1String("DOWNLOAD_TIME"))
            ReplaceText = unit_.Imei.empty() ? LoadStr(10080).toHtmlEscaped()
                                    : ReportTimeText(printTimeFormat_, unit_.Downloaded).toHtmlEscaped();
        else if (name == QLatin1String("PRINT_TIME"))
            ReplaceText = PrintTimeText(printTimeFormat_).toHtmlEscaped();
    } else if (group == QLatin1Char('B')) {
        ReplaceText = SettingText(name);
    } else if (group == QLatin1Char('C')) {
        if (name == QLatin1String("STATUS"))
            ReplaceText = ScheduleDescription(model_.StatusSchedule, model_.SettingList);
        else if (name == QLatin1String("UPLOAD"))
            ReplaceText = ScheduleDescription(model_.DataSchedule, model_.SettingList);
    }
}

void coSettingsReport::BuildReport()
{
    htmlPreview.ServerRoot = TemplateFolder;
    ppHTML.HTMLFile = TemplateFolder + QStringLiteral("/pdefault");
    const QString content = ppHTML.Content();
    htmlPreview.LoadFromString(content, QString());
}

void coSettingsReport::FilePrint1Execute()
{
    BuildReport();
    // A Printer set on the object takes precedence over the current printer.
    htmlPreview.Print(1, 2, Printer ? *Printer : CurrentPrinter());
}

void coSettingsReport::FilePreview1Execute()
{
    BuildReport();
    // A Preview set on the object is used in place of the global dialog.
    TdlgPrintPreview* preview = Preview ? Preview : dlgPrintPreview;
    if (Printer)
        preview->SetLayoutPrinter(Printer);
    preview->Viewer = &htmlPreview;
    preview->Title = LoadStr(10073);
    // Printing from here builds the report once more.
    if (preview->exec() == mrOk)
        FilePrint1Execute();
}
