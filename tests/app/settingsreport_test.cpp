// The settings report: its tags, the schedule sentences, printing and previewing the report of a
// document into a PDF file, and the File menu's Printer Setup, Print Preview and Print.
#include "app/MAIN.h"
#include "app/SettingsReport.h"
#include "controls/CurrentPrinter.h"
#include "controls/ModalResult.h"
#include "controls/Popupmsg.h"
#include "controls/Preview.h"
#include "controls/PrintPreview.h"
#include "controls/ReportTesting.h"
#include "data/Support.h"
#include "platform/Strings.h"

#include "MainFormTesting.h"
#include "ModalDialog.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kTemplates = QStringLiteral(TARVOS_SOURCE_DIR "/resources/template");

class SettingsReportTest : public testing::Test {
protected:
    SettingsReportTest()
    {
        LoadMainUnitTexts();
        // Reads templates from the source tree, so these tests see the same template files the
        // application ships.
        report.TemplateFolder = kTemplates;
        // Printing goes to a PDF printer, so each test can read back the text of every printed
        // page.
        report.Printer = &pdf.Printer();
    }

    // Runs the given template text through the report's HTML filler and returns it with every tag
    // replaced, without printing anything.
    QString Fill(const char* text) { return report.ppHTML.ContentFromString(QString::fromUtf8(text)); }
    // ASSERT_NE inside this helper returns only from Set, not from the test, so an unknown setting
    // name is reported but the test carries on.
    void Set(const char* name, const char* value)
    {
        // Looks a setting up by name in the model the report was built on.
        TSetting* setting = model.SettingList.Find(name);
        ASSERT_NE(setting, nullptr) << name;
        setting->Value = value;
    }
    // A template folder of the test's own holding text as "pdefault".
    QString TemplateFolder(const QString& text)
    {
        // Writes the text into a file named pdefault in the test's temporary folder and returns
        // that folder, so the report reads this text as its template.
        QFile file(folder.filePath(QStringLiteral("pdefault")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        return folder.path();
    }

    // Members are built in declaration order, so the UTC zone and the locale 1033 are in force
    // before the report exists. The model, unit and timeFormat must come before the report that is
    // built on them.
    ScopedTimeZone utc{"UTC0"};
    ScopedAppLocalization localization{1033};
    TestPdfPrinter pdf;
    QTemporaryDir folder;
    TSettingsModel model;
    sUnitRecord unit;
    // These references alias fields of unit, so tests can set the record through short names; they
    // must follow unit in declaration order.
    std::string& imei = unit.Imei;
    std::string& simId = unit.SimId;
    TDateTime& downloaded = unit.Downloaded;
    // The report writes back into this string, so a PRINT tag's TIME format can be read from here
    // afterwards.
    QString timeFormat = LoadStr(10182);
    coSettingsReport report{model, unit, timeFormat};
};

struct sTagCase {
    const char* Template;
    const char* Expected;
};

TEST_F(SettingsReportTest, TagsOfTheThreeGroups)
{
    imei = "35<1>";
    simId = "8946&0";
    downloaded = EncodeDateTime(2024, 5, 6, 7, 8, 9);
    model.StatusRecord.FirmwareVersion = "1.0.9";
    model.StatusRecord.FirmwareDate = "2020-01-02";
    Set("SMS_Enable1", "1");
    Set("SMS_Enable2", "0");
    Set("SMS_Number1", "+44 7700 900123");
    Set("EMAIL_Number1", "Name <a@b>");
    Set("GSM_Pin", "1234");
    Set("GSM_Password", "secret1");
    Set("SMTP_Password", "secret2");
    // An enabled SMS receiver is shown as this mark, which is not a plain literal, so its case
    // carries nullptr and is checked in the loop instead.
    const std::string check = coSettingsReport::CheckMark().toStdString();
    // A tags come from the unit record and B tags from settings, both HTML-escaped; C tags are
    // schedule sentences. Setting names ignore case (Bsmtp_port gives 25, the default port), but A
    // and C names and the group letter do not. Unknown names, the PIN and both passwords all fill
    // as empty.
    const sTagCase cases[] = {
        {"<#AIMEI>|<#ASIMID>", "35&lt;1&gt;|8946&amp;0"},
        {"<#AJAVA_FW>", "1.0.9 2020-01-02"},
        {"<#ADOWNLOAD_TIME>", "2024/05/06"},
        {"<#AUNKNOWN>|<#Aimei>|<#aIMEI>", "||"},
        {"<#BSMS_Enable1>|<#BSMS_Enable2>|<#BSMS_Number1>", nullptr},  // checked below
        {"<#BEMAIL_Number1>", "Name &lt;a@b&gt;"},
        {"<#BSMTP_Port>|<#Bsmtp_port>|<#BNoSuchSetting>|<#bSMTP_Port>", "25|25||"},
        {"<#BGSM_Pin>|<#BGSM_Password>|<#BSMTP_Password>|<#Bgsm_pin>", "|||"},
        {"<#CSTATUS>", "The system will transmit TELLUR status in a daily report at 12:02:00 AM<p></p>"},
        {"<#CUPLOAD>", "The system will transmit TELLUR data in a daily report at 12:00:00 AM<p></p>"},
        {"<#CSTATUs>|<#cSTATUS>|<#COTHER>", "||"},
    };
    for (const sTagCase& c : cases) {
        const std::string filled = Fill(c.Template).toStdString();
        if (c.Expected)
            EXPECT_EQ(filled, c.Expected) << c.Template;
        else
            EXPECT_EQ(filled, check + "||+44 7700 900123") << c.Template;
    }
}

// The unit record's Imei is left empty here. The report then shows the not-downloaded text even
// though a download time is set.
TEST_F(SettingsReportTest, DownloadTimeOfADocumentNeverSent)
{
    downloaded = EncodeDateTime(2024, 5, 6, 7, 8, 9);
    EXPECT_EQ(Fill("<#ADOWNLOAD_TIME>"), LoadStr(10080));
    EXPECT_EQ(LoadStr(10080), QStringLiteral("NOT DOWNLOADED TO Ostra"));
}

TEST_F(SettingsReportTest, PrintTagChangesTheTagsAfterItAndLaterReports)
{
    imei = "1";
    downloaded = EncodeDateTime(2024, 5, 6, 7, 8, 9);
    // The PRINT tag itself fills as empty. The tag before it still uses the old date format and
    // the one after it uses the new TIME format, so the expected text is 2024/05/06, then empty,
    // then 06.05.2024 07:08.
    EXPECT_EQ(Fill("<#ADOWNLOAD_TIME>|<#APRINT TIME=\"dd.mm.yyyy hh:nn\" SCALE=0.5>|<#ADOWNLOAD_TIME>"),
              QStringLiteral("2024/05/06||06.05.2024 07:08"));
    EXPECT_DOUBLE_EQ(report.htmlPreview.PrintScale, 0.5);
    EXPECT_EQ(timeFormat, QStringLiteral("dd.mm.yyyy hh:nn"));
    // The new format persists into later Fill calls on the same report.
    EXPECT_EQ(Fill("<#ADOWNLOAD_TIME>"), QStringLiteral("06.05.2024 07:08"));
    // PRINT_TIME gives the current time, so only its shape in the new format is checked.
    EXPECT_TRUE(Fill("<#APRINT_TIME>").contains(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d$"))));
    // A scale that is not a number resets PrintScale to 1.0 rather than keeping the earlier 0.5.
    Fill("<#APRINT scale=abc>");
    EXPECT_DOUBLE_EQ(report.htmlPreview.PrintScale, 1.0);
}

// Built outside the fixture so the report is made under the locale 1031, a comma-decimal locale by
// this test's name. SCALE=0.8 must still read as 0.8.
TEST(SettingsReportScale, ScaleUnderACommaLocale)
{
    ScopedAppLocalization localization(1031);
    TSettingsModel model;
    sUnitRecord unit;
    QString format;
    coSettingsReport report(model, unit, format);
    report.ppHTML.ContentFromString(QStringLiteral("<#APRINT SCALE=0.8>"));
    EXPECT_DOUBLE_EQ(report.htmlPreview.PrintScale, 0.8);
}

// In each mask, bit n stands for hour n, minute n, weekday n, or day of the month n+1; for
// example, DayMask bit 14 prints as the 15 day.
struct sScheduleCase {
    const char* Name;
    int Action;
    bool OnPowerUp;
    std::uint32_t DayMask;
    std::uint8_t WeekdayMask;
    std::uint32_t HourMask;
    std::uint64_t MinuteMask;
    const char* PowerUpSetting;  // set to "1" for the case, or none
    const char* Expected;
};

TEST_F(SettingsReportTest, ScheduleDescriptionSentences)
{
    // HourMask 1 with MinuteMask 4 gives 12:02:00 AM. Hours 0, 6, 12, 18, or hours 3 and 9, add
    // repeat every 6 hours. A single day bit gives a monthly report and a partial weekday mask
    // gives a weekly one; with days 5 and 6 set, only the first (Fridays) is named. Empty masks
    // give 5:00:00 AM. The power-up sentence needs OnPowerUp and the matching EMAIL status or data
    // power-up setting; an SMS setting or action 2 adds none.
    const sScheduleCase cases[] = {
        {"default status", 0, false, 0x7FFFFFFF, 0x7F, 1, 4, nullptr,
         "The system will transmit TELLUR status in a daily report at 12:02:00 AM<p></p>"},
        {"every 6 hours", 1, false, 0x7FFFFFFF, 0x7F, (1u << 0) | (1u << 6) | (1u << 12) | (1u << 18), 1, nullptr,
         "The system will transmit TELLUR data in a daily report at 12:00:00 AM and repeat every 6 hours<p></p>"},
        {"6 hours after the first hour only", 0, false, 0x7FFFFFFF, 0x7F, (1u << 3) | (1u << 9), 1ull << 30, nullptr,
         "The system will transmit TELLUR status in a daily report at 3:30:00 AM and repeat every 6 hours<p></p>"},
        {"monthly on the 15th", 0, false, 1u << 14, 0x7F, 1u << 13, 1ull << 45, nullptr,
         "The system will transmit TELLUR status in a monthly report at 1:45:00 PM on the 15 day of the month<p></p>"},
        {"weekly on Mondays", 1, false, 0x7FFFFFFF, 1u << 1, 1u << 6, 1ull << 30, nullptr,
         "The system will transmit TELLUR data in a weekly report at 6:30:00 AM on Mondays<p></p>"},
        {"weekly, first of several days", 0, false, 0x7FFFFFFF, (1u << 5) | (1u << 6), 1u << 23, 1ull << 59, nullptr,
         "The system will transmit TELLUR status in a weekly report at 11:59:00 PM on Fridays<p></p>"},
        {"no hour or minute", 0, false, 0x7FFFFFFF, 0x7F, 0, 0, nullptr,
         "The system will transmit TELLUR status in a daily report at 5:00:00 AM<p></p>"},
        {"status power-up", 0, true, 0x7FFFFFFF, 0x7F, 1, 4, "EMAIL_StatusPowerUp3",
         "The system will transmit TELLUR status in a daily report at 12:02:00 AM<p></p>"
         "The system will transmit TELLUR status on power up"},
        {"status power-up without an e-mail receiver for it", 0, true, 0x7FFFFFFF, 0x7F, 1, 4, "EMAIL_DataPowerUp1",
         "The system will transmit TELLUR status in a daily report at 12:02:00 AM<p></p>"},
        {"status power-up of an SMS receiver only", 0, true, 0x7FFFFFFF, 0x7F, 1, 4, "SMS_StatusPowerUp1",
         "The system will transmit TELLUR status in a daily report at 12:02:00 AM<p></p>"},
        {"data power-up", 1, true, 0x7FFFFFFF, 0x7F, 1, 1, "EMAIL_DataPowerUp4",
         "The system will transmit TELLUR data in a daily report at 12:00:00 AM<p></p>"
         "The system will transmit TELLUR data on power up"},
        {"data setting not at power-up", 1, false, 0x7FFFFFFF, 0x7F, 1, 1, "EMAIL_DataPowerUp4",
         "The system will transmit TELLUR data in a daily report at 12:00:00 AM<p></p>"},
        {"time synchronisation: data texts, no power-up sentence", 2, true, 0x7FFFFFFF, 0x7F, 1, 1,
         "EMAIL_DataPowerUp1", "The system will transmit TELLUR data in a daily report at 12:00:00 AM<p></p>"},
    };
    for (const sScheduleCase& c : cases) {
        // A fresh model per case, so a power-up setting set to "1" in one case cannot carry into
        // the next.
        TSettingsModel fresh;
        if (c.PowerUpSetting)
            fresh.SettingList.Find(c.PowerUpSetting)->Value = "1";
        // Action 0 gives the status texts; actions 1 and 2 give the data texts.
        TScheduleEntry entry(c.Action);
        entry.OnPowerUp = c.OnPowerUp;
        entry.DayMask = c.DayMask;
        entry.WeekdayMask = c.WeekdayMask;
        entry.HourMask = c.HourMask;
        entry.MinuteMask = c.MinuteMask;
        EXPECT_EQ(ScheduleDescription(entry, fresh.SettingList).toStdString(), c.Expected) << c.Name;
    }
}

// Under the locale 1031 the sentence text is unchanged, but the time uses that locale's long
// format, 00:02:00 instead of 12:02:00 AM.
TEST(SettingsReportSchedule, TimeInTheLocalesLongFormat)
{
    ScopedAppLocalization localization(1031);
    LoadMainUnitTexts();
    TSettingsModel model;
    EXPECT_EQ(ScheduleDescription(model.StatusSchedule, model.SettingList),
              QStringLiteral("The system will transmit TELLUR status in a daily report at 00:02:00<p></p>"));
}

// Prints straight to the PDF without a preview. Every configured value must appear, including the
// enabled receiver's mark, while the PIN and both passwords must not.
TEST_F(SettingsReportTest, PrintsTheDocumentsSettingsWithoutSecrets)
{
    imei = "356938035643809";
    simId = "89441000303063800000";
    downloaded = EncodeDateTime(2024, 5, 6, 7, 8, 9);
    Set("GSM_APN", "telemetry.example");
    Set("SMTP_Server", "smtp.example.com");
    Set("SMTP_From", "Ostra Unit <ostra@example.com>");
    Set("EMAIL_Enable1", "1");
    Set("EMAIL_Number1", "engineer@example.com");
    Set("GSM_Pin", "8642");
    Set("GSM_Password", "apn-secret");
    Set("SMTP_Password", "mail-secret");

    report.FilePrint1Execute();
    const QStringList pages = pdf.PageTexts();
    ASSERT_GE(pages.size(), 1);
    ASSERT_LE(pages.size(), 2);
    const QString text = pages.join(QLatin1Char('\n'));
    for (const char* shown : {"356938035643809", "89441000303063800000", "2024/05/06", "telemetry.example",
                              "smtp.example.com", "Ostra Unit <ostra@example.com>", "engineer@example.com",
                              "\u2713", "daily report at 12:02:00 AM"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << "\n" << text.toStdString();
    for (const char* secret : {"8642", "apn-secret", "mail-secret"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(secret))) << secret;
}

// A 150-row template at SCALE=1 shows more than two pages in the preview, yet printing from the
// preview yields exactly two pages and leaves out row 150.
TEST_F(SettingsReportTest, LongReportPrintsTwoPagesWhileThePreviewHasMore)
{
    QString body;
    for (int i = 1; i <= 150; ++i)
        body += QStringLiteral("<p>Row %1: <#BSMTP_Server></p>").arg(i);
    report.TemplateFolder = TemplateFolder(QStringLiteral("<#APRINT SCALE=1>") + body);
    Set("SMTP_Server", "mail.example.org");
    // Assigning a preview dialog makes FilePreview1Execute show it modally instead of printing at
    // once.
    TdlgPrintPreview preview;
    report.Preview = &preview;

    int previewPages = 0;
    // WhenModal must be registered before the call that opens the dialog; its handler runs while
    // the dialog is modal and must close it, or the call would not return.
    WhenModal<TdlgPrintPreview>([&](TdlgPrintPreview& dialog) {
        previewPages = dialog.preview->GetPageCount();
        dialog.preview->btnClose->click();
    });
    report.FilePreview1Execute();
    EXPECT_GT(previewPages, 2);
    // Closing the preview prints nothing, so no PDF file is created.
    EXPECT_FALSE(QFile::exists(pdf.FilePath()));  // closed: nothing printed

    // The title carries the same page count the previous preview reported.
    WhenModal<TdlgPrintPreview>([&](TdlgPrintPreview& dialog) {
        EXPECT_EQ(dialog.windowTitle(),
                  QStringLiteral("Print Preview... [ Ostra Configuration ] Page 1 of %1").arg(previewPages));
        dialog.preview->btnPrint->click();
    });
    report.FilePreview1Execute();
    const QStringList pages = pdf.PageTexts();
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Row 1: mail.example.org")));
    EXPECT_FALSE(pages[1].contains(QStringLiteral("Row 150:")));
}

// A missing template folder makes both print and preview throw cxFileOpenError before any output
// file is written.
TEST_F(SettingsReportTest, MissingTemplateStopsBeforeAnythingIsPrinted)
{
    report.TemplateFolder = folder.filePath(QStringLiteral("none"));
    EXPECT_THROW(report.FilePrint1Execute(), cxFileOpenError);
    EXPECT_THROW(report.FilePreview1Execute(), cxFileOpenError);
    EXPECT_FALSE(QFile::exists(pdf.FilePath()));
}

// A PDF printer with no output file name stands for having no printer. Printing shows exactly one
// popup, which the recorder answers with mrOk.
TEST_F(SettingsReportTest, WithoutAPrinterPrintingShowsAnError)
{
    QPrinter unnamed(QPrinter::HighResolution);
    unnamed.setOutputFormat(QPrinter::PdfFormat);
    unnamed.setOutputFileName(QString());
    report.Printer = &unnamed;
    PopupRecorder popups({mrOk});
    report.FilePrint1Execute();
    ASSERT_EQ(popups.Requests().size(), 1u);
    EXPECT_EQ(popups.Requests()[0].Text, LoadStr(10280));
}

// The report of a new document, printed and previewed. Set TARVOS_SCREENSHOT to a folder to keep
// the PDF and a picture of the preview (docs/settings-report.pdf and docs/print-preview.png).
TEST_F(SettingsReportTest, DefaultDocumentFitsOnePageOrTwo)
{
    // A new document has an empty Imei, so the first page shows the not-downloaded text.
    report.FilePrint1Execute();
    const QStringList pages = pdf.PageTexts();
    ASSERT_GE(pages.size(), 1);
    EXPECT_LE(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Settings of the Ostra GSM telemetry unit")));
    EXPECT_TRUE(pages[0].contains(LoadStr(10080)));

    TdlgPrintPreview preview;
    report.Preview = &preview;
    QImage shot;
    WhenModal<TdlgPrintPreview>([&](TdlgPrintPreview& dialog) {
        // For this report the preview and the printout have the same number of pages, unlike the
        // long report above.
        EXPECT_EQ(dialog.preview->GetPageCount(), pages.size());
        shot = dialog.grab().toImage();
        dialog.preview->btnClose->click();
    });
    report.FilePreview1Execute();
    ASSERT_FALSE(shot.isNull());

    // Only when TARVOS_SCREENSHOT is set are the PDF and the preview picture copied out; an old
    // PDF is removed first because QFile::copy does not overwrite.
    const QString keep = qEnvironmentVariable("TARVOS_SCREENSHOT");
    if (!keep.isEmpty()) {
        QFile::remove(keep + "/settings-report.pdf");
        EXPECT_TRUE(QFile::copy(pdf.FilePath(), keep + "/settings-report.pdf"));
        EXPECT_TRUE(shot.save(keep + "/print-preview.png"));
    }
}

class MainFormPrinting : public MainFormTest {};

// The templates are copied into the test home's bin/template so that the form's own print and
// preview find them.
TEST_F(MainFormPrinting, PrinterSetupChoosesThePrinterThatPrintAndPreviewUse)
{
    ScopedAppLocalization localization(1033);
    QDir().mkpath(home.Path("bin/template"));
    for (const QString& name : QDir(kTemplates).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(kTemplates + "/" + name, home.Path("bin/template/") + name));
    const QString pdfPath = home.Path("settings.pdf");
    auto form = MakeForm();
    TdlgPrintPreview preview(form.get());
    // Points the form at this preview dialog; it is reset at the end so later tests do not reach a
    // destroyed dialog.
    dlgPrintPreview = &preview;

    for (const char* name : {"FilePrintSetup1", "FilePreview1", "FilePrint1"})
        EXPECT_TRUE(Action(*form, name)->isEnabled()) << name;
    {
        // Replaces the printer setup dialog for this block only. Returning true accepts the
        // choice, here a PDF file in the test home.
        ScopedPrinterSetupHandler setup([&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdfPath);
            return true;
        });
        Action(*form, "FilePrintSetup1")->trigger();
    }
    // The setup choice lands in the shared CurrentPrinter, which preview and print then use.
    EXPECT_EQ(CurrentPrinter().outputFileName(), pdfPath);

    WhenModal<TdlgPrintPreview>([&](TdlgPrintPreview& dialog) {
        EXPECT_GE(dialog.preview->GetPageCount(), 1);
        dialog.preview->btnClose->click();
    });
    Action(*form, "FilePreview1")->trigger();
    // Closing the preview leaves the chosen printer unused, so no file appears.
    EXPECT_FALSE(QFile::exists(pdfPath));

    Action(*form, "FilePrint1")->trigger();
    EXPECT_TRUE(QFile::exists(pdfPath));
    // Clears shared state so later tests start without this dialog or this output file.
    dlgPrintPreview = nullptr;
    CurrentPrinter().setOutputFileName(QString());
}

} // namespace
