// The control panel's status and print reports: the report tags and their values.
#include "tellurui/TellurControl.h"

#include "ui_TellurControl.h"

#include "controls/CurrentPrinter.h"
#include "controls/HTMLViewer.h"
#include "controls/ModalResult.h"
#include "controls/PageProducer.h"
#include "controls/Popupmsg.h"
#include "controls/PrintPreview.h"
#include "controls/ReportTags.h"
#include "data/QuantityText.h"
#include "platform/Cp1252.h"
#include "platform/Strings.h"
#include "tellur/Tellur.h"

#include <QCheckBox>

namespace {

// The report tags in tag-number order.
const char* const kReportTagNames[] = {
    "LoggerType",        "LoggerSerialNo",    "LoggerFirmware",    "LoggerPower",       "LoggerState",
    "DatasetAll",        "DatasetUnread",     "DatasetMemAvail",   "Probe1SerialNo",    "Probe1Type",
    "Probe1Area",        "Probe1Thickness",   "Probe1Rr",          "Probe1Rc",          "Probe1Tag",
    "Probe1Description", "Probe2SerialNo",    "Probe2Type",        "Probe2Area",        "Probe2Thickness",
    "Probe2Rr",          "Probe2Rc",          "Probe2Tag",         "Probe2Description", "Measure1Vac",
    "Measure1Iac",       "Measure1Jac",       "Measure1Rs",        "Measure1Idc",       "Measure1Jdc",
    "Measure1Vdc",       "Measure1Rr",        "Measure1Rc",        "Measure1Thickness", "Measure2Vac",
    "Measure2Iac",       "Measure2Jac",       "Measure2Rs",        "Measure2Idc",       "Measure2Jdc",
    "Measure2Vdc",       "Measure2Rr",        "Measure2Rc",        "Measure2Thickness", "MeasureTime",
    "MeasureStatus",     "MeasurePower",
};
// Tag numbers are indexes into both kReportTagNames and ReportValues, so the 47 names fix the size
// of ReportValues and the numbers FillReportValues writes to.
constexpr int kTagCount = static_cast<int>(std::size(kReportTagNames));
// Probe 1 holds tags 8 to 15 and probe 2 tags 16 to 23, eight each, in the order of probeTexts;
// the measurement blocks are 24 to 33 and 34 to 43, ten each, in the order of measureTexts.
constexpr int kFirstProbeTag[2] = {8, 16};
constexpr int kFirstMeasureTag[2] = {24, 34};
constexpr int kTextOtherLogger = 10220;
constexpr int kTextStatusTitle = 10057;

// Report values are kept as UTF-8 text.
std::string Utf8(const std::string& cp1252)
{
    // The CP1252 bytes become a QString, and toStdString then gives that text as UTF-8.
    return FromCp1252(cp1252).toStdString();
}

} // namespace

// Must run before any report is made, because GetReportValue and FillReportValues index
// ReportValues by tag number and the lambda sends the producer's tag events to ppHTMLHTMLTag;
// every value starts empty.
void TdlgTellurControl::BuildReportTags()
{
    htmlPreview = std::make_unique<THTMLViewer>();
    ppHTML = std::make_unique<TPageProducer>();
    ppHTML->OnHTMLTag = [this](const QString& tag, const TTagParams& params, QString& replaceText) {
        ppHTMLHTMLTag(tag, params, replaceText);
    };
    for (int number = 0; number < kTagCount; ++number)
        ReportTags.emplace(kReportTagNames[number], number);
    ReportValues.assign(kTagCount, std::string());
}

const std::string& TdlgTellurControl::GetReportValue(const std::string& name)
{
    // An unknown name returns the cleared scratch text. Either reference stays valid only until
    // the next call, so a caller copies it before asking again.
    ReportScratch.clear();
    const auto tag = ReportTags.find(name);
    if (tag == ReportTags.end())
        return ReportScratch;
    return ReportValues[static_cast<std::size_t>(tag->second)];
}

const std::string& TdlgTellurControl::GetWrappedReportValue(const std::string& name)
{
    const auto tag = ReportTags.find(name);
    ReportScratch.clear();
    if (tag == ReportTags.end())
        return ReportScratch;
    // Cut by characters, not bytes; each piece is escaped on its own, so an entity is never cut.
    const QString value = QString::fromStdString(ReportValues[static_cast<std::size_t>(tag->second)]);
    const qsizetype width = ReportLineWidth;
    QString wrapped;
    qsizetype k = 0;
    // With width 20 and a 45-character value: k=0 gives characters 0-19 and "<br>", k=1 gives
    // 20-39 and "<br>", and 5 > 20 fails, so 40-44 follow with no "<br>". A value of exactly 20
    // characters, or an empty one, gets no "<br>".
    for (; value.size() - width * k > width; ++k)
        wrapped += value.mid(width * k, width).toHtmlEscaped() + QStringLiteral("<br>");
    wrapped += value.mid(width * k).toHtmlEscaped();
    // The result lives in ReportWrapped, not ReportScratch, and is overwritten by the next call.
    ReportWrapped = wrapped.toStdString();
    return ReportWrapped;
}

void TdlgTellurControl::FillReportValues()
{
    // Without a connection, ReportValues keeps the texts of the previous fill.
    if (!Session)
        return;
    const coTellur& session = *Session;
    auto set = [this](int number, std::string text) { ReportValues[static_cast<std::size_t>(number)] = std::move(text); };
    const rsLogger& logger = session.Version.Logger;
    set(0, Utf8(logger.LoggerType));
    set(1, Utf8(logger.SerialNo));
    set(2, Utf8(logger.Firmware));
    set(3, SupplyVoltageText(session).toStdString());
    // The range 0 to 4 matches the five entries of LoggerStateText that StateText reads.
    const int state = session.Busy.LoggerState;
    // A state outside the table has no text (never the one of an earlier report).
    set(4, state >= 0 && state <= 4 ? StateText(state).toStdString() : std::string());
    set(5, std::to_string(session.Status.TotalCount));
    set(6, std::to_string(session.Status.NewCount));
    set(7, std::to_string(session.Status.FreeCount));

    // The boxes are read from the form at fill time: a probe whose box is unchecked gets empty
    // texts for all eight certificate tags and all ten measurement tags.
    const bool checked[2] = {ui->cbProbe1->isChecked(), ui->cbProbe2->isChecked()};
    // The certificates come from the connection's ProbeGet, not from the panel's formProbes_
    // records.
    const rsProbe* probes[2] = {&session.ProbeGet.Probe1, &session.ProbeGet.Probe2};
    // Rr and Rc are formatted against the logger's MaxResistance.
    const double limit = logger.MaxResistance;
    for (int p = 0; p < 2; ++p) {
        const rsProbe& probe = *probes[p];
        const rsProbeMeasurement& m = session.Read.LastValues[p];
        // The order must match the tag names that start at kFirstProbeTag[p]: serial number, type,
        // area, thickness, Rr, Rc, tag, description.
        const std::string probeTexts[8] = {
            probe.SerialNo,
            probe.ProbeType,
            FormatProbeArea(probe, tkDisplay),
            FormatInitialThickness(probe, tkDisplay),
            FormatCertificateRr(probe, tkDisplay),
            FormatCertificateRc(probe, tkDisplay),
            probe.TagNo,
            probe.Description,
        };
        // The order must match the ten measurement tags that start at kFirstMeasureTag[p], from
        // Vac to Thickness.
        const std::string measureTexts[10] = {
            FormatUac(m, tkDisplay), FormatIac(m, tkDisplay), FormatJac(m, tkDisplay),
            FormatRs(m, tkDisplay),  FormatIdc(m, tkDisplay), FormatJdc(m, tkDisplay),
            FormatEdc(m, tkDisplay), FormatRr(m, tkDisplay, limit), FormatRc(m, tkDisplay, limit),
            FormatThickness(m, tkDisplay),
        };
        for (int i = 0; i < 8; ++i)
            set(kFirstProbeTag[p] + i, checked[p] ? Utf8(probeTexts[i]) : std::string());
        for (int i = 0; i < 10; ++i)
            set(kFirstMeasureTag[p] + i, checked[p] ? Utf8(measureTexts[i]) : std::string());
    }
    // Tags 44 to 46 are filled whichever probes are checked.
    const rsMeasurementInfo& info = session.Read.LastInfo;
    set(44, Utf8(FormatMeasurementTime(info, tkDisplay)));
    set(45, Utf8(FormatLoggerStatus(info, tkDisplay)));
    set(46, Utf8(FormatPower(info, tkDisplay)));
}

// ---------------------------------------------------------------------------------------------
// Producing, printing and previewing

void TdlgTellurControl::ppHTMLHTMLTag(const QString& tag, const TTagParams& params, QString& replaceText)
{
    if (tag.isEmpty())
        return;
    // The first character picks the group and the rest is the name: "BLoggerType" looks up tag 0
    // and puts in its escaped text.
    const QChar group = tag[0];
    const QString name = tag.mid(1);
    if (group == QLatin1Char('A')) {
        // An A tag other than PRINT leaves replaceText untouched.
        if (name == QStringLiteral("PRINT"))
            ApplyPrintTag(params, *htmlPreview, PrintTimeFormat);
        return;
    }
    if (group == QLatin1Char('B')) {
        const QString value = name == QStringLiteral("PRINT_TIME")
                                  ? PrintTimeText(PrintTimeFormat)
                                  : QString::fromStdString(GetReportValue(name.toStdString()));
        // B values are escaped here because ReportValues holds raw text. C values come back
        // already escaped from GetWrappedReportValue and are not escaped twice.
        replaceText = value.toHtmlEscaped();
        return;
    }
    // Tags of any other group leave replaceText as the producer gave it.
    if (group == QLatin1Char('C'))
        replaceText = QString::fromStdString(GetWrappedReportValue(name.toStdString()));
}

bool TdlgTellurControl::ProduceReport(const QString& templateName)
{
    // Only 1 (the same logger) goes on; 0 means stop, and this check never yields -1.
    if (CheckSameLogger(LoadStr(kTextOtherLogger)) != 1)
        return false;
    // The values must be filled before Content(), which raises the tag events that read them.
    FillReportValues();
    // With no TemplateFolder set, ReportTemplateFolder() supplies the folder.
    const QString folder = TemplateFolder.isEmpty() ? ReportTemplateFolder() : TemplateFolder;
    htmlPreview->ServerRoot = folder;
    ppHTML->HTMLFile = folder + QLatin1Char('/') + templateName;
    try {
        // A template that can't be opened shows the error's message and leaves no report. Other
        // exceptions are not caught here.
        htmlPreview->LoadFromString(ppHTML->Content());
    } catch (const cxFileOpenError& error) {
        PopupError(QString::fromUtf8(error.what()));
        return false;
    }
    return true;
}

void TdlgTellurControl::btnPrintClick()
{
    if (!ProduceReport(QStringLiteral("pTellur")))
        return;
    // Prints pages 1 to 2 on Printer when one is given, otherwise on CurrentPrinter().
    htmlPreview->Print(1, 2, Printer ? *Printer : CurrentPrinter());
}

void TdlgTellurControl::btnStatusClick()
{
    if (!ProduceReport(QStringLiteral("sTellur")))
        return;
    TdlgPrintPreview* preview = PrintPreview ? PrintPreview : dlgPrintPreview;
    // With no preview at all, the report is made but nothing is shown.
    if (!preview)
        return;
    // The preview borrows the panel's viewer, which the panel owns.
    preview->Viewer = htmlPreview.get();
    preview->Title = LoadStr(kTextStatusTitle);
    // OK in the preview runs btnPrintClick, which checks the logger again and prints the "pTellur"
    // report, not the status page just previewed.
    if (preview->exec() == mrOk)
        btnPrintClick();
}
