/*
 * Edits the probe files (*.prb) of one folder. Showing the dialog reads every such file into
 * Probes, keyed by serial number, fills the serial-number and type combo boxes, and loads the
 * chosen probe's type and its four certificate constants into the edits. An event filter checks a
 * number field when the focus leaves it for another control. Save copies the fields into
 * EditProbe, checks them, writes <serial>.prb and fills the lists again. Execute sets the caller's
 * type set, open-dialog preparer and last-open result only for the length of exec; outside it they
 * are null.
 */
#include "tellurui/ProbeSettings.h"

#include "ui_ProbeSettings.h"

#include "controls/DUVDrawLabel.h"
#include "controls/DUVLabel.h"
#include "controls/FileDialogs.h"
#include "controls/ModalResult.h"
#include "controls/Popupmsg.h"
#include "controls/ScreenFit.h"
#include "data/Localization.h"
#include "data/ProbeFile.h"
#include "data/QuantityText.h"
#include "platform/Cp1252.h"
#include "platform/FileText.h"
#include "platform/Strings.h"
#include "tellurui/FormLabels.h"
#include "tellurui/LoggerTexts.h"

#include <QDir>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace {

constexpr int kSerialNoLength = 10;
constexpr int kTypeLength = 16;

// Blanks and control characters at either end removed.
QString Trimmed(const QString& text)
{
    // Every character with a code up to the blank counts as blank: "\t ab \n" gives "ab".
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) <= QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) <= QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

bool SameNumber(double a, double b)
{
    // Two values that are both marked as no value count as equal.
    return a == b || (IsNoValue(a) && IsNoValue(b));
}

} // namespace

// One certificate constant: its edit, the message when its value is refused, where it is kept and
// how it is shown.
struct TdlgProbeSettings::sNumberField {
    QLineEdit* Edit;
    int MessageId;
    // Selects the rsProbe member that this edit reads and writes.
    double rsProbe::*Value;
    // Renders that member of a probe as text of the given kind.
    std::string (*Format)(const rsProbe&, eTextKind);
};

bool IsValidProbeSerialNo(const std::string& serialNo)
{
    // The serial number becomes a file name (see btnSaveClick). It must not be empty, must not
    // hold control bytes, DEL, slash, backslash or double quote, and must not be dots only: ".."
    // is refused, "A.1" is accepted.
    if (serialNo.empty())
        return false;
    const bool forbidden = std::any_of(serialNo.begin(), serialNo.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F || c == '/' || c == '\\' || c == '"';
    });
    const bool onlyDots = serialNo.find_first_not_of('.') == std::string::npos;
    return !forbidden && !onlyDots;
}

TdlgProbeSettings::TdlgProbeSettings(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TdlgProbeSettings>())
    , TGDELabelDefault(new TGDEDrawLabel(this))
{
    // The default label font is set before setupUi so that the label sizes below are measured with
    // it.
    SetUpCaptionLook(TGDELabelDefault);
    TGDELabelDefault->Label()->SetFont(font());

    ui->setupUi(this);
    KeepOnScreen(*this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    const QFontMetrics metrics(TGDELabelDefault->Label()->Font());
    for (TGDELabel* label : findChildren<TGDELabel*>()) {
        const QString caption = label->property("Caption").toString();
        label->SetCaption(caption);
        label->SetLabel(nullptr);
        // Each label gets its text width plus 8 and the line height plus 6 as its minimum size.
        label->setMinimumSize(metrics.horizontalAdvance(caption) + 8, metrics.height() + 6);
    }
    ui->cboxSerialNo->lineEdit()->setMaxLength(kSerialNoLength);
    ui->cboxType->lineEdit()->setMaxLength(kTypeLength);

    // The order fixes the indices used by the Exit handlers: 0 area, 1 thickness, 2 Rr, 3 Rc.
    numberFields_.reset(new sNumberField[4]{
        {ui->edArea, 10159, &rsProbe::Area, FormatProbeArea},
        {ui->edThickness, 10164, &rsProbe::InitialThickness, FormatInitialThickness},
        {ui->edRr, 10161, &rsProbe::CertRr, FormatCertificateRr},
        {ui->edRc, 10160, &rsProbe::CertRc, FormatCertificateRc},
    });
    for (int i = 0; i < 4; ++i) {
        QLineEdit* edit = numberFields_[i].Edit;
        edit->installEventFilter(this);
        // textEdited comes only from typing, not from setText, so filling the fields from a file
        // does not count as a change.
        connect(edit, &QLineEdit::textEdited, this, [this] { EditsModified = true; });
    }

    connect(ui->cboxSerialNo, &QComboBox::activated, this, [this] { cboxSerialNoCloseUp(); });
    connect(ui->btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(ui->btnImport, &QPushButton::clicked, this, [this] { btnImportClick(); });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

TdlgProbeSettings::~TdlgProbeSettings() = default;

int TdlgProbeSettings::Execute(const QString& probeFolder, std::set<std::string>& probeTypes,
                               PrepareOpenDialogFunc prepareOpenDialog, int& lastProbeOpenResult)
{
    SetProbeFolder(probeFolder);
    ProbeTypes = &probeTypes;
    prepareOpenDialog_ = std::move(prepareOpenDialog);
    lastProbeOpenResult_ = &lastProbeOpenResult;
    // The three borrowed pointers are cleared after exec, so nothing is kept from the caller once
    // the dialog closes.
    const int result = exec();
    ProbeTypes = nullptr;
    prepareOpenDialog_ = nullptr;
    lastProbeOpenResult_ = nullptr;
    return result;
}

void TdlgProbeSettings::SetProbeFolder(const QString& folder)
{
    probeFolder_ = folder;
    // A separator is appended so that file names can be joined directly; an empty folder stays
    // empty and means the working folder.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        probeFolder_ += QLatin1Char('/');
}

void TdlgProbeSettings::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TdlgProbeSettings::FormShow()
{
    // Runs on every showing, so each opening starts without pending changes.
    Unsaved = false;
    EditsModified = false;
    // Cleared first, so any text left after the scan comes from ReadProbe, when the user took a
    // conflicting file's values.
    ui->cboxSerialNo->setEditText(QString());
    ScanProbeFolder();
    // Empty, or the serial number whose new values the user took during the scan.
    const QString remembered = ui->cboxSerialNo->currentText();
    FillLists();
    if (!Probes.empty()) {
        if (remembered.isEmpty())
            ui->cboxSerialNo->setCurrentIndex(0);
        else
            ui->cboxSerialNo->setEditText(remembered);
    }
    cboxSerialNoCloseUp();
}

void TdlgProbeSettings::FillLists()
{
    // The lists are made again; what the two fields show stays.
    const QString serialNo = ui->cboxSerialNo->currentText();
    const QString type = ui->cboxType->currentText();
    ui->cboxSerialNo->clear();
    ui->cboxType->clear();
    if (ProbeTypes) {
        for (const std::string& name : *ProbeTypes)
            ui->cboxType->addItem(FromCp1252(name));
    }
    for (const auto& [key, probe] : Probes) {
        ui->cboxSerialNo->addItem(FromCp1252(key));
        // Offered in the type list from its next filling on.
        if (ProbeTypes)
            ProbeTypes->insert(probe.ProbeType);
    }
    ui->cboxSerialNo->setEditText(serialNo);
    ui->cboxType->setEditText(type);
}

bool TdlgProbeSettings::ScanProbeFolder()
{
    Probes.clear();
    const QDir folder(probeFolder_.isEmpty() ? QStringLiteral(".") : probeFolder_);
    // Hidden and system entries are included, sorted by name regardless of case.
    const QStringList names = folder.entryList({QStringLiteral("*.prb")},
                                               QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                               QDir::Name | QDir::IgnoreCase);
    bool found = false;
    for (const QString& name : names) {
        std::string serialNo;
        // ReadProbe stands first so it runs for every file even after one has succeeded.
        found = ReadProbe(name, false, serialNo) || found;
    }
    return found;
}

bool TdlgProbeSettings::ReadProbe(const QString& name, bool fullPath, std::string& serialNo)
{
    const QString path = fullPath ? name : probeFolder_ + name;
    int truncated = 0;
    // A file that cannot be read is reported and skipped; a truncated one is only warned about and
    // still listed.
    if (!ReadProbeFile(path.toUtf8().constData(), EditProbe, truncated)) {
        PopupError(LoadStr(10174) + name);
        return false;
    }
    if (truncated)
        PopupWarning(LoadStr(10088) + name);

    // When two files carry the same serial number, the first one read is kept unless the user
    // takes the new values. Unsaved then makes Cancel offer to save them.
    const auto listed = Probes.find(EditProbe.SerialNo);
    if (listed == Probes.end()) {
        Probes.emplace(EditProbe.SerialNo, EditProbe);
    } else if (!SameProbe(listed->second, EditProbe)) {
        const QString serial = FromCp1252(EditProbe.SerialNo);
        const QString question =
            LoadStr(10143) + serial + LoadStr(10061) + name + LoadStr(10009) + LoadStr(10108);
        if (PopupYesNo(question) == mrYes) {
            listed->second = EditProbe;
            ui->cboxSerialNo->setEditText(serial);
            Unsaved = true;
        }
    }
    // This is the serial number of the file just read, even when the listed values were kept.
    serialNo = EditProbe.SerialNo;
    return true;
}

bool TdlgProbeSettings::SameProbe(const rsProbe& a, const rsProbe& b)
{
    return a.SerialNo == b.SerialNo && a.ProbeType == b.ProbeType && a.TagNo == b.TagNo &&
           a.Description == b.Description && SameNumber(a.Area, b.Area) &&
           SameNumber(a.InitialThickness, b.InitialThickness) && SameNumber(a.CertRr, b.CertRr) &&
           SameNumber(a.CertRc, b.CertRc);
}

void TdlgProbeSettings::cboxSerialNoCloseUp()
{
    // A typed serial number that is not listed leaves the fields as they are.
    const auto listed = Probes.find(ToCp1252(ui->cboxSerialNo->currentText()));
    if (listed == Probes.end())
        return;
    const rsProbe& probe = listed->second;
    ui->cboxType->setEditText(Trimmed(FromCp1252(probe.ProbeType)));
    for (int i = 0; i < 4; ++i) {
        const sNumberField& field = numberFields_[i];
        field.Edit->setText(Trimmed(FromCp1252(field.Format(probe, tkDisplay))));
    }
    EditsModified = false;
}

bool TdlgProbeSettings::ValidatePositive(QLineEdit* edit, int messageId, double& value)
{
    // Anything not above zero is refused, zero and negatives included; the focus goes back with
    // the text selected for retyping.
    value = appLocalization().TextToFloat(edit->text());
    if (value > 0)
        return true;
    PopupError(LoadStr(messageId));
    edit->setFocus();
    edit->selectAll();
    return false;
}

void TdlgProbeSettings::NumberFieldExit(const sNumberField& field)
{
    // The focus that a refused value takes back leaves another field, which is not checked then:
    // two refused fields would otherwise pull the focus back and forth without end.
    if (checkingField_)
        return;
    // The flag is raised only around the check, because the refusal's message box and setFocus are
    // what move the focus.
    checkingField_ = true;
    double value = 0;
    const bool valid = ValidatePositive(field.Edit, field.MessageId, value);
    checkingField_ = false;
    if (!valid)
        return;
    // A refused value is never stored. An accepted one is shown again in its display format.
    EditProbe.*field.Value = value;
    // The field shows the value with the precision it is displayed and saved with.
    field.Edit->setText(Trimmed(FromCp1252(field.Format(EditProbe, tkDisplay))));
}

void TdlgProbeSettings::edAreaExit()
{
    NumberFieldExit(numberFields_[0]);
}

void TdlgProbeSettings::edThicknessExit()
{
    NumberFieldExit(numberFields_[1]);
}

void TdlgProbeSettings::edRrExit()
{
    NumberFieldExit(numberFields_[2]);
}

void TdlgProbeSettings::edRcExit()
{
    NumberFieldExit(numberFields_[3]);
}

const TdlgProbeSettings::sNumberField* TdlgProbeSettings::NumberFieldOf(const QObject* edit) const
{
    for (int i = 0; i < 4; ++i) {
        if (numberFields_[i].Edit == edit)
            return &numberFields_[i];
    }
    return nullptr;
}

bool TdlgProbeSettings::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving a number field for another control of the dialog checks and shows its value; a
    // message box or another window taking the focus is no leaving.
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const sNumberField* field = NumberFieldOf(watched);
        // No check while the dialog is hidden, since hiding moves the focus too.
        if (field && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && isVisible())
            NumberFieldExit(*field);
    }
    return QDialog::eventFilter(watched, event);
}

bool TdlgProbeSettings::CheckProbe(QWidget*& field, QString& message) const
{
    for (int i = 0; i < 4; ++i) {
        // Written as !(v > 0) so that a NaN is refused as well, which v <= 0 would let through.
        if (!(EditProbe.*numberFields_[i].Value > 0)) {
            field = numberFields_[i].Edit;
            message = LoadStr(numberFields_[i].MessageId);
            return false;
        }
    }
    // The serial number and the type are saved, and later sent to the logger, only as typed: a
    // character the file or the logger would change is refused and named.
    const struct {
        QComboBox* box;
        int messageId;
        bool valid;
    } texts[] = {{ui->cboxSerialNo, 10162, IsValidProbeSerialNo(EditProbe.SerialNo)},
                 {ui->cboxType, 10163, !EditProbe.ProbeType.empty()}};
    for (const auto& text : texts) {
        // field and message are set before the test, so on failure they name the box that was
        // refused.
        field = text.box;
        message = LoadStr(text.messageId);
        if (!text.valid)
            return false;
        const QString typed = text.box->currentText();
        const qsizetype at = FirstUnsendableChar(typed);
        if (at >= 0) {
            message += QStringLiteral("\r\n\r\n") + FormatIndexed(LoadStr(10245), {CharacterName(typed, at)});
            return false;
        }
    }
    return true;
}

bool TdlgProbeSettings::btnSaveClick()
{
    // The values as the fields show them.
    EditProbe.SerialNo = ToCp1252(ui->cboxSerialNo->currentText());
    EditProbe.ProbeType = ToCp1252(ui->cboxType->currentText());
    for (int i = 0; i < 4; ++i)
        EditProbe.*numberFields_[i].Value = appLocalization().TextToFloat(numberFields_[i].Edit->text());
    QWidget* field = nullptr;
    QString message;
    if (!CheckProbe(field, message)) {
        PopupError(message);
        field->setFocus();
        return false;
    }

    // A serial number not listed yet has no tag number and description.
    const auto listed = Probes.find(EditProbe.SerialNo);
    EditProbe.TagNo = listed != Probes.end() ? listed->second.TagNo : std::string();
    EditProbe.Description = listed != Probes.end() ? listed->second.Description : std::string();

    const QString fileName = probeFolder_ + FromCp1252(EditProbe.SerialNo) + QStringLiteral(".prb");
    // Retry writes the file again; any other answer leaves the dialog without saving.
    while (!WriteIntoProbeFolder(fileName)) {
        if (PopupRetryCancel(LoadStr(10011)) != mrRetry)
            return false;
    }

    // Adds the probe or replaces its entry; FillLists keeps what the two boxes show.
    Probes[EditProbe.SerialNo] = EditProbe;
    if (ProbeTypes)
        ProbeTypes->insert(EditProbe.ProbeType);
    FillLists();
    EditsModified = false;
    Unsaved = false;
    PopupInformation(LoadStr(10218));
    return true;
}

bool TdlgProbeSettings::WriteIntoProbeFolder(const QString& fileName) const
{
    // The configured folder is made when the first probe is saved into it.
    if (!probeFolder_.isEmpty() && !QDir().mkpath(probeFolder_))
        return false;
    return WriteProbeFile(fileName.toUtf8().constData(), EditProbe);
}

void TdlgProbeSettings::btnImportClick()
{
    sFileDialog dialog;
    dialog.Mode = sFileDialog::eMode::Open;
    dialog.Filter = LoadStr(10300);
    dialog.DefaultExt = QStringLiteral("prb");
    // 4 marks that the last open came from this import; if so, the dialog does not start in the
    // probe folder. A cancelled dialog stores 0.
    const bool lastImported = lastProbeOpenResult_ && *lastProbeOpenResult_ == 4;
    if (prepareOpenDialog_)
        prepareOpenDialog_(dialog, !lastImported, probeFolder_, QStringLiteral(".prb"));
    else
        dialog.InitialDir = lastImported ? QString() : probeFolder_;
    const QString fileName = RunFileDialog(dialog);
    if (fileName.isEmpty()) {
        if (lastProbeOpenResult_)
            *lastProbeOpenResult_ = 0;
        return;
    }
    std::string serialNo;
    if (ReadProbe(fileName, true, serialNo))
        ui->cboxSerialNo->setEditText(FromCp1252(serialNo));
    if (lastProbeOpenResult_)
        *lastProbeOpenResult_ = 4;
    // The fields are loaded even after a failed read, from whatever serial number the box now
    // shows.
    cboxSerialNoCloseUp();
}

void TdlgProbeSettings::btnCancelClick()
{
    // The save question comes only with pending changes. A failed save keeps the dialog open,
    // while No closes it unsaved.
    if ((EditsModified || Unsaved) && PopupYesNo(LoadStr(10139)) == mrYes && !btnSaveClick())
        return;
    done(mrCancel);
}

void TdlgProbeSettings::reject()
{
    // Closing the window ends the dialog at once, without the save question that Cancel asks.
    done(mrCancel);
}

void TdlgProbeSettings::keyPressEvent(QKeyEvent* event)
{
    // Only a bare Escape takes the Cancel path, with its offer to save pending changes.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        btnCancelClick();
        return;
    }
    QDialog::keyPressEvent(event);
}
