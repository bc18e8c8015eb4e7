// The about box: the program's name and version, the path of the system configuration file and a
// link button that opens the maker's web address.
#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>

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

    explicit TAboutBox(QWidget* parent = nullptr);
    ~TAboutBox() override;

    // Shows the box modally with configFile as the system configuration file's path.
    int Execute(const QString& configFile);

    // The link button was clicked: opens the maker's address in the user's browser (a failure is
    // not reported) and gives the focus to OK.
    void DUVButton1StateChanged();

private:
    void StyleLinkButton();

    std::unique_ptr<Ui::TAboutBox> ui;
};
