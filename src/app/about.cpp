/*
 * Builds the about dialog from its designer form and restyles its link button with one shared
 * border and two text looks. Execute shows the given configuration path, centres the box on the
 * primary screen and runs it modally, returning the dialog's result. Each state change of the link
 * button opens the maker's address and hands the focus back to OK.
 */
#include "app/about.h"

#include "ui_about.h"

#include "controls/DUVDrawBox.h"
#include "controls/DUVDrawButton.h"
#include "controls/DUVDrawText.h"
#include "controls/ModalResult.h"
#include "controls/ProgramIcon.h"
#include "controls/ScreenFit.h"
#include "controls/ShellOpen.h"

#include <QGuiApplication>
#include <QScreen>

QString TAboutBox::MakerAddressText()
{
    return QStringLiteral("www.harnvik.example");
}

QUrl TAboutBox::MakerAddress()
{
    return QUrl(QStringLiteral("https://www.harnvik.example/"));
}

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TAboutBox>())
{
    ui->setupUi(this);
    KeepOnScreen(*this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    ui->ProgramIcon->setPixmap(ProgramIcon().pixmap(48, 48));

    // The path field takes the button colour as its background.
    QPalette face = ui->cfgFile->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    ui->cfgFile->setPalette(face);

    StyleLinkButton();
    ui->DUVButton1->SetCaption(MakerAddressText());
    ui->DUVButton1->SetAcceptMouseUp(TGDEButton::amuInsideOnly);
    connect(ui->DUVButton1, &TGDEButton::stateChanged, this, &TAboutBox::DUVButton1StateChanged);
    // The OK button ends exec with mrOk, and Execute returns that value.
    connect(ui->OKButton, &QPushButton::clicked, this, [this] { done(mrOk); });
}

TAboutBox::~TAboutBox() = default;

// The border and both labels are children of the dialog, so Qt deletes them with it. Every state
// shares the one border. The aqua label is used while the mouse is over the button, while it is
// down inside, and in the off state of mouse-down-outside; every other state gets blue.
void TAboutBox::StyleLinkButton()
{
    // One box for every look: no fill, only the edge colours of a plain link.
    auto* border = new TGDEDrawBox(this);
    border->setObjectName(QStringLiteral("LinkBorder"));
    border->SetFill(QColor());
    border->SetLight(QColor(0xC0, 0xC0, 0xC0));
    border->SetHighlight(Qt::white);
    border->SetShadow(QColor(0x80, 0x80, 0x80));

    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    font.setBold(true);
    font.setUnderline(true);
    auto makeLabel = [this, &font](const char* name, const QColor& color) {
        auto* label = new TGDEDrawText(this);
        label->setObjectName(QLatin1String(name));
        label->SetFont(font);
        label->SetFontColor(color);
        return label;
    };
    TGDEDrawText* resting = makeLabel("LinkBlue", QColor(0, 0, 0xFF));
    TGDEDrawText* active = makeLabel("LinkAqua", QColor(0, 0xFF, 0xFF));

    using B = TGDEDrawButton;
    auto* look = new TGDEDrawButton(this);
    look->setObjectName(QStringLiteral("LinkLook"));
    for (int state = 0; state < B::StateCount; ++state)
        look->SetBorder(B::TDrawState(state), border);
    for (B::TDrawState state : {B::dsDisabledOff, B::dsNormalOff, B::dsFocusedOff, B::dsDisabledOn, B::dsNormalOn,
                                B::dsFocusedOn, B::dsMouseDownOutOn})
        look->SetLabel(state, resting);
    for (B::TDrawState state :
         {B::dsMouseDownInOff, B::dsMouseDownInOn, B::dsMouseOverOff, B::dsMouseOverOn, B::dsMouseDownOutOff})
        look->SetLabel(state, active);
    ui->DUVButton1->SetButton(look);
}

int TAboutBox::Execute(const QString& configFile)
{
    ui->cfgFile->setText(configFile);
    // With the cursor at position 0, a path longer than the field shows its beginning.
    ui->cfgFile->setCursorPosition(0);
    ui->OKButton->setFocus();
    // The size is fixed first so that rect() is current when the box is centred. If there is no
    // primary screen, the box stays where it is.
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    return exec();
}

void TAboutBox::DUVButton1StateChanged()
{
    ShellOpen(MakerAddress());
    ui->OKButton->setFocus();
}
