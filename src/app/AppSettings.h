// The application settings dialog: the language of the next start and the four default folders
// (settings documents, PNQ files, ACD files, probe files).
#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AppLocalization;
class QLineEdit;

namespace Ui {
class TdlgAppSettings;
}

// The four default folders as the user typed them ("\.\WTKF", ".\PNQ", "/data/acd").
struct sAppFolders {
    QString WTKF;
    QString PNQ;
    QString ACD;
    QString PRB;

    bool operator==(const sAppFolders&) const = default;
};

// The folder a Browse starts in for the text of a folder edit: ".\rest" is rest below the program's
// folder, "..\rest" rest below that folder's parent ("./" and "../" alike, the separators of rest
// become "/"); any other text is taken as it stands.
QString BrowseStartFolder(const QString& text, const QString& programPath);

class TdlgAppSettings : public QDialog {
    Q_OBJECT

public:
    // localization: whose language list the dialog shows and where OK stores a new choice;
    // programPath: the program file, whose folder ".\" and "..\" name when browsing.
    TdlgAppSettings(AppLocalization& localization, const QString& programPath, QWidget* parent = nullptr);
    ~TdlgAppSettings() override;

    // The folder the program really uses for a stored folder text.
    using FolderResolver = std::function<QString(const QString& stored)>;

    // Shows the dialog modally, each edit showing its stored folder as resolve gives it (none: as
    // stored). After OK the folders to store: the stored text where the edit still shows what it
    // showed, else the edit's text, unchecked; after Cancel nothing (and nothing has changed).
    std::optional<sAppFolders> Execute(const sAppFolders& stored, const FolderResolver& resolve = {});

    // Fills the language list and selects the stored choice.
    void FormShow();
    // Stores the selected language when it differs from the one selected at show time.
    void btnOKClick();
    void btnBrowseWTKFClick();
    void btnBrowsePNQClick();
    void btnBrowseACDClick();
    void btnBrowsePRBClick();

    // Escape and the close box cancel, as the Cancel button does.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Browse(QLineEdit* edit, int captionId);
    void FitFolderEdits();

    std::unique_ptr<Ui::TdlgAppSettings> ui;
    AppLocalization& localization_;
    QString programPath_;
    int shownLanguage_ = 0;
};
