/*
 * Runs the application settings dialog. Execute fills the four folder edits from their stored
 * texts, resolved for display when a resolver is given, and widens the edits to fit. It then runs
 * the dialog modally and, on OK, returns each folder, keeping the stored text wherever the edit
 * still shows what it showed. Every non-spontaneous show refills the language list, and OK stores
 * a new choice only when the selected index changed. Each Browse button opens a folder dialog that
 * starts where BrowseStartFolder places the edit's text; a chosen folder replaces that text as a
 * cleaned absolute path, and the edits are fitted again.
 */
#include "app/AppSettings.h"

#include "ui_AppSettings.h"

#include "controls/FileDialogs.h"
#include "controls/ModalResult.h"
#include "controls/ScreenFit.h"
#include "controls/TextFit.h"
#include "data/Localization.h"
#include "platform/Strings.h"

#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>

namespace {

// The folder edits' width in the form.
constexpr int kLeastFolderWidth = 260;

// The rest of text after a leading "marker\" or "marker/", or nothing when text does not start so.
std::optional<QString> AfterMarker(const QString& text, const QString& marker)
{
    // Both separators are tried, so ".\a\b" and "./a/b" give the same rest "a/b". The separator
    // must follow the marker directly, so the "." marker cannot match "..\x", whose second
    // character is a dot.
    for (const QChar separator : {QLatin1Char('\\'), QLatin1Char('/')}) {
        if (text.startsWith(marker + separator))
            return text.mid(marker.size() + 1).replace(QLatin1Char('\\'), QLatin1Char('/'));
    }
    // Text that is only the marker, such as ".", or a marker without a separator, such as ".PNQ",
    // gives nothing, and the text is used as it stands.
    return std::nullopt;
}

QString WithSeparator(const QString& folder)
{
    // Adding "/" only when it is missing keeps a root folder "/" from becoming "//" before the
    // rest is appended.
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

// Example: for programPath "/opt/app/bin/prog" and text "..\data\pnq", programFolder is
// "/opt/app/bin". The "." marker fails, and the ".." marker gives rest "data/pnq" under the parent
// "/opt/app", so the result is "/opt/app/data/pnq".
QString BrowseStartFolder(const QString& text, const QString& programPath)
{
    const QString programFolder = QFileInfo(programPath).absolutePath();
    if (const std::optional<QString> rest = AfterMarker(text, QStringLiteral(".")))
        return WithSeparator(programFolder) + *rest;
    if (const std::optional<QString> rest = AfterMarker(text, QStringLiteral("..")))
        return WithSeparator(QFileInfo(programFolder).absolutePath()) + *rest;
    return text;
}

TdlgAppSettings::TdlgAppSettings(AppLocalization& localization, const QString& programPath, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TdlgAppSettings>()), localization_(localization),
      programPath_(programPath)
{
    ui->setupUi(this);
    KeepOnScreen(*this);
    // The language is stored before done(mrOk), so only OK ever stores it. Execute tells OK from
    // Cancel by comparing exec() with mrOk.
    connect(ui->btnOK, &QPushButton::clicked, this, [this] {
        btnOKClick();
        done(mrOk);
    });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(ui->btnBrowseWTKF, &QPushButton::clicked, this, &TdlgAppSettings::btnBrowseWTKFClick);
    connect(ui->btnBrowsePNQ, &QPushButton::clicked, this, &TdlgAppSettings::btnBrowsePNQClick);
    connect(ui->btnBrowseACD, &QPushButton::clicked, this, &TdlgAppSettings::btnBrowseACDClick);
    connect(ui->btnBrowsePRB, &QPushButton::clicked, this, &TdlgAppSettings::btnBrowsePRBClick);
}

TdlgAppSettings::~TdlgAppSettings() = default;

// The rows hold references into stored. They are read only during this call, while stored is
// alive.
std::optional<sAppFolders> TdlgAppSettings::Execute(const sAppFolders& stored, const FolderResolver& resolve)
{
    const struct {
        QLineEdit* edit;
        const QString& stored;
    } rows[] = {
        {ui->edFilesWTKF, stored.WTKF},
        {ui->edFilesPNQ, stored.PNQ},
        {ui->edFilesACD, stored.ACD},
        {ui->edFilesPRB, stored.PRB},
    };
    QStringList shown;
    for (const auto& row : rows) {
        // shown records exactly what each edit displays, so the check after OK can tell which
        // edits are untouched. With no resolver, shown equals the stored text.
        shown << (resolve ? resolve(row.stored) : row.stored);
        row.edit->setText(shown.constLast());
    }
    FitFolderEdits();
    // Any result but mrOk returns nothing, including done(mrCancel) from the Cancel button, Escape
    // or the close box.
    if (exec() != mrOk)
        return std::nullopt;
    // A folder shown and left as it was keeps its stored form (".\PNQ" stays relative).
    QStringList chosen;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const QString text = rows[i].edit->text();
        // An edit that was changed and then typed back to its shown text also keeps the stored
        // form.
        chosen << (text == shown[qsizetype(i)] ? rows[i].stored : text);
    }
    // The index order is that of rows: WTKF, PNQ, ACD, PRB.
    return sAppFolders{chosen[0], chosen[1], chosen[2], chosen[3]};
}

void TdlgAppSettings::showEvent(QShowEvent* event)
{
    // The window system shows the dialog again when it is restored from minimised: no new showing.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TdlgAppSettings::reject()
{
    done(mrCancel);
}

// FormShow runs at every non-spontaneous show and addItems appends, so the list is cleared first.
// shownLanguage_ is the index that btnOKClick compares against.
void TdlgAppSettings::FormShow()
{
    ui->cboxLanguages->clear();
    ui->cboxLanguages->addItems(localization_.GetLanguageList());
    shownLanguage_ = localization_.SelectedIndex();
    ui->cboxLanguages->setCurrentIndex(shownLanguage_);
}

void TdlgAppSettings::btnOKClick()
{
    const int selected = ui->cboxLanguages->currentIndex();
    // An unchanged selection calls nothing on the localization.
    if (selected != shownLanguage_)
        localization_.SelectLanguage(selected);
}

void TdlgAppSettings::btnBrowseWTKFClick()
{
    Browse(ui->edFilesWTKF, 10114);
}

void TdlgAppSettings::btnBrowsePNQClick()
{
    Browse(ui->edFilesPNQ, 10112);
}

void TdlgAppSettings::btnBrowseACDClick()
{
    Browse(ui->edFilesACD, 10111);
}

void TdlgAppSettings::btnBrowsePRBClick()
{
    Browse(ui->edFilesPRB, 10113);
}

void TdlgAppSettings::Browse(QLineEdit* edit, int captionId)
{
    sFileDialog dialog;
    dialog.Mode = sFileDialog::eMode::Folder;
    dialog.Title = LoadStr(captionId);
    dialog.InitialDir = BrowseStartFolder(edit->text(), programPath_);
    const QString chosen = RunFileDialog(dialog);
    // An empty result, when the folder dialog is cancelled, leaves the edit and its width as they
    // were.
    if (chosen.isEmpty())
        return;
    // The chosen folder is written absolute and cleaned, so the edit no longer matches its shown
    // text, and Execute returns this path instead of the stored form.
    edit->setText(QDir::cleanPath(QFileInfo(chosen).absoluteFilePath()));
    FitFolderEdits();
}

void TdlgAppSettings::FitFolderEdits()
{
    // Each folder shown whole where the screen has room: the edits as wide as the longest, never
    // narrower than the form makes them nor wider than the screen leaves beside the rest of the
    // dialog and its frame.
    QLineEdit* edits[] = {ui->edFilesWTKF, ui->edFilesPNQ, ui->edFilesACD, ui->edFilesPRB};
    // rest is the width the dialog needs apart from one folder edit's minimum. most is the width
    // left for an edit after rest and the frame. Example: a 1920 screen, rest 400 and frame
    // margins 8 and 8 give most = 1504.
    const int rest = minimumSizeHint().width() - edits[0]->minimumWidth();
    const QMargins frame = FrameMarginsOf(*this);
    const int most = screen()->availableGeometry().width() - rest - frame.left() - frame.right();
    int widest = 0;
    for (QLineEdit* edit : edits) {
        FitLineEditToText(*edit, kLeastFolderWidth, most);
        widest = std::max(widest, edit->minimumWidth());
    }
    // All four edits get the widest fitted width, so they stay equally wide and lined up.
    for (QLineEdit* edit : edits)
        edit->setMinimumWidth(widest);
}
