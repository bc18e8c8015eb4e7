// The about box: the program's name and version, the path of the system configuration file and a
// link button that opens the maker's web address.
#pragma once

#include <QDesktopServices>
#include <QDialog>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class TGDEButton;

namespace Ui {
class TAboutBox;
}

class TAboutBox : public QDialog {
    Q_OBJECT

public:
    // The maker's web address: the link button's caption and what it opens.
    static QString MakerAddressText();
    static QUrl MakerAddress();

    // What opens a web address: the desktop's browser unless replaced (tests record the address).
    using UrlOpener = std::function<void(const QUrl&)>;

    explicit TAboutBox(QWidget* parent = nullptr);
    ~TAboutBox() override;

    // Shows the box modally with configFile as the system configuration file's path.
    int Execute(const QString& configFile);

    // The link button was clicked: opens the maker's address in the user's browser (a failure is
    // not reported) and gives the focus to OK.
    void DUVButton1StateChanged();
    void SetUrlOpener(UrlOpener opener) { openUrl_ = std::move(opener); }

private:
    void StyleLinkButton();

    std::unique_ptr<Ui::TAboutBox> ui;
    UrlOpener openUrl_ = [](const QUrl& url) { QDesktopServices::openUrl(url); };
};
