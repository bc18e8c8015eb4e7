/*
 * Builds and runs the program's main MDI window. The constructor loads texts, builds the tool bar
 * and status bar, and connects the menu actions, most of which forward to the Document,
 * OstraActions, TellurActions, LoggerPanelActions, DataWindows or SettingsReport members. It then
 * calls FormCreate, which locates and reads the system configuration and fills both port lists;
 * FormClose writes them back. The command line is handled once, on the first activation or right
 * after the first show, and only then do the logger controls appear. Closing asks about the modem
 * connection, then the modified settings document, then each unsaved data window.
 */
#include "app/MAIN.h"

#include "ui_MAIN.h"

#include "app/AppSettings.h"
#include "app/SettingsOstra.h"
#include "app/CloseQuestions.h"
#include "app/CommandLine.h"
#include "platform/Db.h"
#include "controls/FileDialogs.h"
#include "app/PortComboBox.h"
#include "app/PortList.h"
#include "app/SettingsReport.h"
#include "app/ToolIcons.h"
#include "app/about.h"
#include "ostra/ModemStatus.h"
#include "ostra/ModemTime.h"
#include "comm/CommThread.h"
#include "controls/CurrentPrinter.h"
#include "controls/DUVDrawLabel.h"
#include "controls/DUVLabel.h"
#include "controls/Popupmsg.h"
#include "controls/ProgramIcon.h"
#include "controls/ReportTags.h"
#include "controls/ScreenFit.h"
#include "controls/ShellOpen.h"
#include "controls/TextFit.h"
#include "controls/Progress.h"
#include "data/Localization.h"
#include "platform/Cp1252.h"
#include "platform/Strings.h"
#include "tellurui/CHILDWIN.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QTextEdit>
#include <QUrl>

#include <algorithm>

// WeekdayNames is filled by LoadMainUnitTexts and SimPinStateText by the constructor. Both stay
// empty until then.
std::array<QString, 7> WeekdayNames;
std::array<QString, 7> SimPinStateText;
TMainForm* MainForm = nullptr;
// These dialog pointers start null. SettingsOstraExecute does nothing while either of its two
// dialogs is null, and no progress runner is made while dlgProgress is null.
TdlgProgress* dlgProgress = nullptr;
TdlgPowerProfile* dlgPowerProfile = nullptr;
TdlgOstraSettings* dlgOstraSettings = nullptr;
TdlgModemTime* dlgModemTime = nullptr;
TdlgModemStatus* dlgModemStatus = nullptr;

void LoadMainUnitTexts()
{
    // Index i of WeekdayNames gets the text with id ids[i].
    const int ids[7] = {10128, 10079, 10169, 10180, 10165, 10053, 10109};
    for (size_t i = 0; i < WeekdayNames.size(); ++i)
        WeekdayNames[i] = LoadStr(ids[i]);
}

namespace {

// A data window as the close question sees it: an MDI child whose widget carries the boolean
// property "Unsaved".
class coMdiDataWindow final : public ciDataWindow {
public:
    explicit coMdiDataWindow(QMdiSubWindow* window) : window_(window) {}
    QString Caption() const override { return window_->windowTitle(); }
    // A sub-window without a widget, or a widget without the "Unsaved" property, counts as saved,
    // because an invalid QVariant converts to false.
    bool Unsaved() const override { return window_->widget() && window_->widget()->property("Unsaved").toBool(); }
    QMdiSubWindow* Window() const { return window_; }

private:
    QMdiSubWindow* window_;
};

} // namespace

TMainForm::TMainForm(std::unique_ptr<ciPortList> ports, const QString& programPath, const QStringList& arguments,
                     QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TMainForm>()), ports_(std::move(ports)),
      programPath_(programPath), arguments_(arguments)
{
    ui->setupUi(this);
    // MainForm points at this window from here until the destructor clears it.
    MainForm = this;
    setWindowIcon(ProgramIcon());

    const int pinTexts[7] = {10038, 10000, 10071, 10101, 10097, 10086, 10119};
    for (size_t i = 0; i < SimPinStateText.size(); ++i)
        SimPinStateText[i] = LoadStr(pinTexts[i]);
    // The print time format is set before the settings report is made, because the report is given
    // this member.
    Config.PrintTimeFormat = LoadStr(10182);
    SettingsReport = std::make_unique<coSettingsReport>(Model, Document.Unit, Config.PrintTimeFormat);
    SettingsReport->TemplateFolder = ReportTemplateFolder(programPath_);

    ui->HiddenSeparator->setSeparator(true);
    // The datalogger menu stays hidden until FormActivate has handled the command line.
    ui->menuDatalogger->menuAction()->setVisible(false);
    BuildToolBar();
    BuildStatusBar();
    ConnectActions();
    UpdateWindowActions();

    // The client area is 944 by 641 plus the menu bar's height.
    resize(944, 641 + menuBar()->sizeHint().height());
    // rect() is the window's own size, so subtracting its centre places the window's centre on the
    // centre of the primary screen's available area.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // FormCreate comes last because it fills and selects in the port lists that BuildToolBar
    // makes.
    FormCreate();
}

TMainForm::~TMainForm()
{
    // Nothing may reach this window's handlers while its widgets are being destroyed.
    disconnect(qApp, nullptr, this, nullptr);
    // Without these disconnects, focus changes or sub-window activations during destruction would
    // call handlers that use widgets already being destroyed.
    disconnect(ui->MdiArea, nullptr, this, nullptr);
    // The data windows go without being closed (nothing is asked or saved any more), and before
    // DataWindows, which they would call back into.
    qDeleteAll(ui->MdiArea->subWindowList());
    // MainForm is cleared only if it still points at this window.
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::BuildToolBar()
{
    ui->FileNew1->setIcon(ToolIcon(eToolIcon::New));
    ui->FileOpenWTKF->setIcon(ToolIcon(eToolIcon::Open));
    ui->FileOpenACD->setIcon(ToolIcon(eToolIcon::Open));
    ui->FileSave1->setIcon(ToolIcon(eToolIcon::Save));
    ui->FileOpenPNQ->setIcon(ToolIcon(eToolIcon::OpenData));
    ui->FileSaveACDAs->setIcon(ToolIcon(eToolIcon::SaveData));
    ui->EditCut1->setIcon(ToolIcon(eToolIcon::Cut));
    ui->EditCopy1->setIcon(ToolIcon(eToolIcon::Copy));
    ui->EditPaste1->setIcon(ToolIcon(eToolIcon::Paste));
    ui->WindowCascade1->setIcon(ToolIcon(eToolIcon::Cascade));
    ui->WindowTileHorizontal1->setIcon(ToolIcon(eToolIcon::TileHorizontal));
    ui->WindowTileVertical1->setIcon(ToolIcon(eToolIcon::TileVertical));

    auto makeList = [this](const QString& name, const QString& hint) {
        auto* list = new TPortComboBox(ui->ToolBar2);
        list->setObjectName(name);
        list->setToolTip(hint);
        list->setStatusTip(hint);
        list->setMinimumContentsLength(14);
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        return list;
    };
    // The look of the tool bar's drawn labels.
    TGDELabelDefault = new TGDEDrawLabel(this);
    TGDELabelDefault->setObjectName(QStringLiteral("TGDELabelDefault"));
    TGDELabelDefault->Border()->SetFill(palette().color(QPalette::Button));
    TGDELabelDefault->Border()->SetLight(QColor(0xC0, 0xC0, 0xC0));
    TGDELabelDefault->Border()->SetHighlight(Qt::white);
    TGDELabelDefault->Border()->SetShadow(QColor(0x80, 0x80, 0x80));
    QFont labelFont(QStringLiteral("Tahoma"));
    labelFont.setPointSize(8);
    TGDELabelDefault->Label()->SetFont(labelFont);
    TGDELabelDefault->Label()->SetSingleLine(true);
    TGDELabelDefault->Label()->SetBackground(QColor());

    auto makeLabel = [this](const QString& name, const QString& text) {
        auto* label = new TGDELabel(ui->ToolBar2);
        label->setObjectName(name);
        label->SetLabel(TGDELabelDefault);
        label->SetCaption(text);
        // Every tool bar label has a fixed size of 48 by 22 pixels.
        label->setFixedSize(48, 22);
        return label;
    };
    lblOstra = makeLabel(QStringLiteral("lblOstra"), tr("Ostra"));
    cboxCommPort = makeList(QStringLiteral("cboxCommPort"),
                            tr("Select port that is to be used when communicating with the modem"));
    lblTellur = makeLabel(QStringLiteral("lblTellur"), QString());
    cboxCommPortLogger = makeList(QStringLiteral("cboxCommPortLogger"),
                                  tr("Select port that is to be used when communicating with the datalogger"));

    // The port lists stand between the two separators in front of the window buttons.
    const QList<QAction*> actions = ui->ToolBar2->actions();
    // The widgets go in front of the action just before WindowCascade1. The form must therefore
    // place WindowCascade1 on ToolBar2 with at least one action before it.
    QAction* before = actions.at(actions.indexOf(ui->WindowCascade1) - 1);
    ui->ToolBar2->insertWidget(before, lblOstra);
    ui->ToolBar2->insertWidget(before, cboxCommPort);
    ui->ToolBar2->insertWidget(before, lblTellur);
    // The logger port list's action is kept, so FormActivate can show it. lblTellur stays visible
    // with an empty caption until then.
    loggerPortAction_ = ui->ToolBar2->insertWidget(before, cboxCommPortLogger);
    loggerPortAction_->setVisible(false);
}

void TMainForm::BuildStatusBar()
{
    struct sPanel {
        QString Text;
        int Width;
        Qt::Alignment Alignment;
        QStringList Shows; // the texts the panel shows
    };
    QStringList pinStates;
    // Every SIM state prefixed with text 10120, plus text 10173, so that the SIM panel is sized
    // for its longest possible text.
    for (const QString& state : SimPinStateText)
        pinStates << LoadStr(10120) + state;
    pinStates << LoadStr(10120) + LoadStr(10173);
    const sPanel panels[5] = {
        {QString(), 350, Qt::AlignCenter, {}},
        // The widest IMEI: fifteen digits.
        {tr("IMEI:"),
         150,
         Qt::AlignLeft | Qt::AlignVCenter,
         {LoadStr(10059) + WidestDigits(ui->StatusBar->font(), 15)}},
        {tr("SIM Pin: "), 100, Qt::AlignLeft | Qt::AlignVCenter, pinStates},
        {tr("Activated: "),
         120,
         Qt::AlignLeft | Qt::AlignVCenter,
         {LoadStr(10002), LoadStr(10004), LoadStr(10005)}},
        {tr("Ostra Disconnected"), 200, Qt::AlignCenter, {LoadStr(10074), LoadStr(10075)}},
    };
    // The array index is the panel number used by StatusText and SetStatusText: 0 stretches, and 1
    // to 4 are permanent panels on the right.
    for (int i = 0; i < 5; ++i) {
        auto* label = new TStatusPanel(panels[i].Text, ui->StatusBar);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        label->setAlignment(panels[i].Alignment);
        label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        statusPanels_[size_t(i)] = label;
        if (i == 0) {
            // Panel 0 takes what the four fixed panels leave; hints show over it.
            label->setMinimumWidth(0);
            ui->StatusBar->addWidget(label, 1);
        } else {
            // The form's width, or more where the longest text the panel shows needs it.
            label->SetPanelWidth(std::max(panels[i].Width, LabelWidthForTexts(*label, panels[i].Shows)));
            ui->StatusBar->addPermanentWidget(label);
        }
    }
}

void TMainForm::ConnectActions()
{
    connect(ui->FileNew1, &QAction::triggered, this, &TMainForm::FileNew1Execute);
    connect(ui->FileExit1, &QAction::triggered, this, &TMainForm::FileExit1Execute);
    connect(ui->HelpOpenOstraManual, &QAction::triggered, this, &TMainForm::HelpOpenOstraManualExecute);
    connect(ui->HelpOpenTellurManual, &QAction::triggered, this, &TMainForm::HelpOpenTellurManualExecute);
    connect(ui->FileOpenPNQ, &QAction::triggered, this, &TMainForm::FileOpenPNQExecute);
    connect(ui->FileOpenACD, &QAction::triggered, this, &TMainForm::FileOpenACDExecute);
    connect(ui->FileSaveACDAs, &QAction::triggered, this, &TMainForm::FileSaveACDAsExecute);
    // These lambdas call the members at trigger time, so the actions need no slots of their own.
    connect(ui->FileOpenWTKF, &QAction::triggered, this, [this] { Document.FileOpenWTKFExecute(); });
    connect(ui->FileSave1, &QAction::triggered, this, [this] { Document.FileSave1Execute(); });
    connect(ui->FileSaveAs1, &QAction::triggered, this, [this] { Document.FileSaveAs1Execute(); });
    connect(ui->SettingsProperties, &QAction::triggered, this, &TMainForm::SettingsPropertiesExecute);
    connect(ui->LoggerStart, &QAction::triggered, this, [this] { LoggerPanelActions.LoggerStartExecute(); });
    connect(ui->LoggerStatus, &QAction::triggered, this, [this] { LoggerPanelActions.LoggerStatusExecute(); });
    connect(ui->LoggerStop, &QAction::triggered, this, [this] { TellurActions.LoggerStopExecute(); });
    connect(ui->LoggerUploadNew, &QAction::triggered, this, [this] { TellurActions.LoggerUploadNewExecute(); });
    connect(ui->LoggerUploadAll, &QAction::triggered, this, [this] { TellurActions.LoggerUploadAllExecute(); });
    connect(ui->SettingsProbe, &QAction::triggered, this, [this] { LoggerPanelActions.SettingsProbeExecute(); });
    connect(ui->SettingsTellur, &QAction::triggered, this, [this] { LoggerPanelActions.SettingsTellurExecute(); });
    connect(ui->SettingsOstra, &QAction::triggered, this, &TMainForm::SettingsOstraExecute);
    connect(ui->HelpAbout1, &QAction::triggered, this, &TMainForm::HelpAbout1Execute);
    connect(ui->FilePrintSetup1, &QAction::triggered, this, [this] { PrinterSetup(this); });
    connect(ui->FilePreview1, &QAction::triggered, this, [this] { SettingsReport->FilePreview1Execute(); });
    connect(ui->FilePrint1, &QAction::triggered, this, [this] { SettingsReport->FilePrint1Execute(); });
    connect(ui->ModemConnect, &QAction::triggered, this, [this] { OstraActions.ModemConnectExecute(); });
    connect(ui->ModemDisconnect, &QAction::triggered, this, [this] { OstraActions.ModemDisconnectExecute(); });
    connect(ui->ModemStatus, &QAction::triggered, this, [this] { OstraActions.ModemStatusExecute(); });
    connect(ui->ModemSetTime, &QAction::triggered, this, [this] { OstraActions.ModemSetTimeExecute(); });
    connect(ui->ModemRetrieveSettings, &QAction::triggered, this,
            [this] { OstraActions.ModemRetrieveSettingsExecute(); });
    connect(ui->ModemSendSettings, &QAction::triggered, this, [this] { OstraActions.ModemSendSettingsExecute(); });
    connect(ui->ModemStartOperating, &QAction::triggered, this,
            [this] { OstraActions.ModemStartOperatingExecute(); });
    connect(ui->ModemStopOperating, &QAction::triggered, this, [this] { OstraActions.ModemStopOperatingExecute(); });
    connect(ui->FileClose1, &QAction::triggered, ui->MdiArea, &QMdiArea::closeActiveSubWindow);
    // The usual key for closing a child window, on every platform.
    auto* closeChild = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4), this);
    // Ctrl+F4 and FileClose1 both close only the active sub-window, which then asks its own
    // question.
    connect(closeChild, &QShortcut::activated, ui->MdiArea, &QMdiArea::closeActiveSubWindow);
    // The keys of a sub-window's own menu differ from platform to platform and would clash with the
    // main window's (Ctrl+W, Ctrl+F4): the main window's keys alone apply.
    connect(ui->MdiArea, &QMdiArea::subWindowActivated, this, [](QMdiSubWindow* window) {
        if (!window || !window->systemMenu())
            return;
        // The shortcuts are cleared at each activation, so every sub-window loses them once it has
        // been active.
        for (QAction* action : window->systemMenu()->actions())
            action->setShortcuts({});
    });
    connect(ui->WindowCascade1, &QAction::triggered, ui->MdiArea, &QMdiArea::cascadeSubWindows);
    connect(ui->WindowTileHorizontal1, &QAction::triggered, this, [this] { TileSubWindows(Qt::Horizontal); });
    connect(ui->WindowTileVertical1, &QAction::triggered, this, [this] { TileSubWindows(Qt::Vertical); });
    connect(ui->WindowMinimizeAll1, &QAction::triggered, this, [this] {
        for (QMdiSubWindow* window : ui->MdiArea->subWindowList())
            window->showMinimized();
    });
    connect(ui->WindowArrangeAll1, &QAction::triggered, this, &TMainForm::ArrangeMinimizedSubWindows);
    // When the last active sub-window is deactivated, this signal carries a null window, so Close
    // is disabled and the window commands follow the count.
    connect(ui->MdiArea, &QMdiArea::subWindowActivated, this, &TMainForm::UpdateWindowActions);

    // The edit actions are on no menu; their keys work on the focused edit control.
    addActions({ui->EditCut1, ui->EditCopy1, ui->EditPaste1, ui->HelpOpenOstraManual, ui->HelpOpenTellurManual});
    // The signature is looked up in the focused widget's meta-object, and the slot is invoked by
    // name without "()": "copy()" becomes "copy". A focus widget without that slot is left
    // untouched.
    auto forward = [](const char* method) {
        QWidget* focus = QApplication::focusWidget();
        if (focus && focus->metaObject()->indexOfMethod(method) >= 0)
            QMetaObject::invokeMethod(focus, QByteArray(method).chopped(2).constData());
    };
    connect(ui->EditCut1, &QAction::triggered, this, [forward] { forward("cut()"); });
    connect(ui->EditCopy1, &QAction::triggered, this, [forward] { forward("copy()"); });
    connect(ui->EditPaste1, &QAction::triggered, this, [forward] { forward("paste()"); });
    // The edit actions' enabled states follow each focus change; they are not updated when a
    // selection changes within the same control.
    connect(qApp, &QApplication::focusChanged, this, &TMainForm::UpdateEditActions);

    connect(cboxCommPort, &TPortComboBox::DropDown, this, &TMainForm::cboxCommPortDropDown);
    connect(cboxCommPortLogger, &TPortComboBox::DropDown, this, &TMainForm::cboxCommPortLoggerDropDown);
    connect(cboxCommPort, &QComboBox::activated, this, &TMainForm::cboxCommPortChange);
    // activated fires only on the user's choice, not when the code sets an index.
    connect(cboxCommPortLogger, &QComboBox::activated, this, &TMainForm::cboxCommPortLoggerChange);
}

void TMainForm::SetActionEnabled(QAction* action, bool enabled)
{
    action->setEnabled(enabled);
}

void TMainForm::UpdateWindowActions()
{
    // The window commands need at least one sub-window; Close also needs an active one.
    const bool any = !ui->MdiArea->subWindowList().isEmpty();
    for (QAction* action : {ui->WindowCascade1, ui->WindowTileHorizontal1, ui->WindowTileVertical1,
                            ui->WindowMinimizeAll1, ui->WindowArrangeAll1})
        action->setEnabled(any);
    ui->FileClose1->setEnabled(ui->MdiArea->activeSubWindow() != nullptr);
}

void TMainForm::UpdateEditActions()
{
    QWidget* focus = QApplication::focusWidget();
    bool selection = false;
    bool editable = false;
    // Focus on anything but these three edit types disables all three actions. Cut needs a
    // selection in a writable control, Copy a selection, and Paste a writable control.
    if (const auto* line = qobject_cast<QLineEdit*>(focus)) {
        selection = line->hasSelectedText();
        editable = !line->isReadOnly();
    } else if (const auto* text = qobject_cast<QTextEdit*>(focus)) {
        selection = text->textCursor().hasSelection();
        editable = !text->isReadOnly();
    } else if (const auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
        selection = plain->textCursor().hasSelection();
        editable = !plain->isReadOnly();
    }
    ui->EditCut1->setEnabled(selection && editable);
    ui->EditCopy1->setEnabled(selection);
    ui->EditPaste1->setEnabled(editable);
}

void TMainForm::TileSubWindows(Qt::Orientation orientation)
{
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : ui->MdiArea->subWindowList()) {
        // Hidden and minimised sub-windows are left where they are and do not count towards the
        // split.
        if (window->isVisible() && !window->isMinimized())
            windows << window;
    }
    if (windows.isEmpty())
        return;
    const QRect area = ui->MdiArea->viewport()->rect();
    const int count = int(windows.size());
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow* window = windows.at(i);
        // showNormal first, so a maximised sub-window is restored before it takes its tile.
        window->showNormal();
        if (orientation == Qt::Horizontal) {
            // Example: an area 901 pixels high with 4 windows gives height 225 and tops at 0, 225,
            // 450 and 675; the pixel left over by the integer division stays empty.
            const int height = area.height() / count;
            window->setGeometry(0, i * height, area.width(), height);
        } else {
            const int width = area.width() / count;
            window->setGeometry(i * width, 0, width, area.height());
        }
    }
}

void TMainForm::ArrangeMinimizedSubWindows()
{
    const QRect area = ui->MdiArea->viewport()->rect();
    int x = 0;
    // Rows are filled from the bottom-left of the area rightwards and stack upwards.
    int y = area.bottom();
    for (QMdiSubWindow* window : ui->MdiArea->subWindowList()) {
        if (!window->isMinimized())
            continue;
        const QSize size = window->size();
        // x > 0 keeps a window wider than the area on its own row instead of moving it up again.
        // Example: with width 500 and 160-wide icons, the first three sit at x 0, 160 and 320, and
        // the fourth moves one row up.
        if (x > 0 && x + size.width() > area.width()) {
            x = 0;
            y -= size.height();
        }
        // top = y - height + 1 puts the window's bottom edge exactly on row y.
        window->move(x, y - size.height() + 1);
        x += size.width();
    }
}

QString TMainForm::StatusText(int panel) const
{
    // std::array::at throws for a panel number outside 0 to 4.
    return statusPanels_.at(size_t(panel))->text();
}

void TMainForm::SetStatusText(int panel, const QString& text)
{
    statusPanels_.at(size_t(panel))->setText(text);
}

bool TMainForm::event(QEvent* event)
{
    // FormActivate runs before the base class handles the activation.
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QMainWindow::event(event);
}

// placedOnScreen_ fits the window to its screen only at the first non-spontaneous show. A later
// restore from minimised does not move it again. The queued call runs after this event has been
// handled.
void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous() && !placedOnScreen_) {
        placedOnScreen_ = true;
        FitOnItsScreen();
    }
    // Without a window manager the window may never be activated; the command line is handled
    // right after the first show all the same (once: FormActivate remembers it).
    if (FirstActivation)
        QMetaObject::invokeMethod(this, &TMainForm::FormActivate, Qt::QueuedConnection);
}

void TMainForm::FitOnItsScreen()
{
    const QScreen* screen = this->screen();
    // A maximised or full-screen window is left alone.
    if (!screen || isMaximized() || isFullScreen())
        return;
    const QRect placed =
        FitOnScreen(geometry(), FrameMarginsOf(*this), screen->availableGeometry(), minimumSizeHint());
    // setGeometry is called only when FitOnScreen changed something.
    if (placed != geometry())
        setGeometry(placed);
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // An ignored close event keeps the window open, and FormClose writes nothing then.
    if (!CloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TMainForm::FormActivate()
{
    if (!FirstActivation)
        return;
    // FirstActivation is cleared before any file is opened, so an activation during an opening
    // file's messages returns at once instead of handling the command line again.
    FirstActivation = false;

    const sCommandLine line = ParseCommandLine(arguments_);
    // The switch can only turn editable power limits on; it never clears a value the configuration
    // already set.
    if (line.EditablePowerLimits)
        Config.EditablePowerLimits = true;
    // Files open in argument order. A path whose extension names two kinds is opened once as each.
    for (const sFileToOpen& file : line.Files)
        OpenFile(file.Path, file.Kind);

    // The logger controls, after every command line.
    loggerPortAction_->setVisible(true);
    // The logger controls appear only after the command line has been handled.
    ui->menuDatalogger->menuAction()->setVisible(true);
    ui->SettingsProbe->setVisible(true);
    lblTellur->SetCaption(tr("TEL-57"));
}

void TMainForm::OpenFile(const QString& path, eFileKind kind)
{
    switch (kind) {
    case eFileKind::PNQ:
        OpenPNQFile(path);
        break;
    case eFileKind::ACD:
        OpenACDFile(path);
        break;
    case eFileKind::WTKF:
        Document.OpenSettingsDocument(path);
        break;
    }
}

bool TMainForm::CloseQuery()
{
    // The data windows agree to close without a question of their own here: the main window's
    // question below covers them, and they are destroyed with it.
    bool canClose = true;
    QueryClose(this, canClose, true);
    return canClose;
}

void TMainForm::QueryClose(QObject* Sender, bool& CanClose, bool Closing)
{
    if (Connection) {
        // An open modem connection must be disconnected first; refusing keeps the program open and
        // asks nothing further.
        if (PopupYesNo(LoadStr(10137)) != mrYes) {
            CanClose = false;
            return;
        }
        ModemDisconnectExecute(Sender);
        CanClose = true;
    }
    // Closing selects which of two texts follows text 10133: 10030 when the program closes, 10039
    // for File New.
    if (Document.Modified() && PopupYesNo(LoadStr(10133) + LoadStr(Closing ? 10030 : 10039)) != mrYes) {
        CanClose = false;
        return;
    }

    // The MDI children, the most recently active first.
    QList<QMdiSubWindow*> children = ui->MdiArea->subWindowList(QMdiArea::ActivationHistoryOrder);
    // Qt lists the activation history with the most recent window last, so the list is reversed.
    std::reverse(children.begin(), children.end());
    // adapters own the wrappers for the length of the question, and windows holds plain pointers
    // into them.
    std::vector<std::unique_ptr<coMdiDataWindow>> adapters;
    std::vector<ciDataWindow*> windows;
    for (QMdiSubWindow* child : children) {
        adapters.push_back(std::make_unique<coMdiDataWindow>(child));
        windows.push_back(adapters.back().get());
    }
    CanClose = AskAboutUnsavedWindows(windows, [this](ciDataWindow& window) {
        // The static_cast holds because every entry of windows is a coMdiDataWindow. Only a widget
        // that is a TMDIChild is saved.
        if (auto* child = qobject_cast<TMDIChild*>(static_cast<coMdiDataWindow&>(window).Window()->widget()))
            DataWindows.SaveDataWindow(child);
    });
}

void TMainForm::ModemDisconnectExecute(QObject* Sender)
{
    Q_UNUSED(Sender);
    OstraActions.ModemDisconnectExecute();
}

void TMainForm::SetModified()
{
    Document.SetModified();
}

void TMainForm::FileNew1Execute()
{
    bool ok = true;
    // File New asks the same questions as closing, but with the text for a new document.
    QueryClose(this, ok, false);
    if (!ok)
        return;
    Document.New();
    // The document is reset first and all data windows are closed afterwards. Their unsaved data
    // has already been asked about.
    ui->MdiArea->closeAllSubWindows();
}

void TMainForm::FileExit1Execute()
{
    close();
}

void TMainForm::SettingsPropertiesExecute()
{
    TdlgAppSettings dialog(appLocalization(), programPath_, this);
    // The folders shown as the folders the file dialogs really use: absolute paths (a path still
    // written with backslashes names no folder of this system and is shown as it is).
    const std::optional<sAppFolders> folders =
        dialog.Execute({Config.WTKFFolder, Config.PNQFolder, Config.ACDFolder, Config.PRBFolder},
                       [this](const QString& stored) {
                           const QString folder = Config.DialogFolder(stored);
                           if (folder.contains(QLatin1Char('\\')))
                               return folder;
                           return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
                       });
    if (!folders)
        return;
    // The three document folders also become the last-used folders, so the next file dialog of
    // each kind starts there. The probe folder has no last-used folder.
    Config.WTKFFolder = Config.LastWTKFFolder = folders->WTKF;
    Config.PNQFolder = Config.LastPNQFolder = folders->PNQ;
    Config.ACDFolder = Config.LastACDFolder = folders->ACD;
    Config.PRBFolder = folders->PRB;
}

void TMainForm::SettingsOstraExecute()
{
    // Without both dialogs, the action does nothing.
    if (!dlgOstraSettings || !dlgPowerProfile)
        return;
    coOstraSettingsEditing editing(Model, *dlgOstraSettings, *dlgPowerProfile);
    editing.Execute(Config.EditablePowerLimits, [this] { SetModified(); });
}

void TMainForm::HelpAbout1Execute()
{
    TAboutBox box(this);
    box.Execute(Config.SysDatabasePath);
}

void TMainForm::HelpOpenOstraManualExecute()
{
    OpenManual(QStringLiteral("Ostra.pdf"));
}

void TMainForm::HelpOpenTellurManualExecute()
{
    OpenManual(QStringLiteral("TEL-57.pdf"));
}

void TMainForm::OpenManual(const QString& fileName)
{
    // The manual is looked for in the program file's folder. If it cannot be opened, text 10012 is
    // shown.
    const QString path = QFileInfo(programPath_).absoluteDir().filePath(fileName);
    if (!ShellOpen(QUrl::fromLocalFile(path)))
        PopupError(LoadStr(10012));
}

// ---- Data windows and file opening

TMDIChild* TMainForm::CreateDataWindow(const QString& title, std::unique_ptr<coTellurACDFile> data)
{
    return DataWindows.CreateDataWindow(title, std::move(data));
}

void TMainForm::OpenPNQFile(const QString& fileName)
{
    DataWindows.OpenPNQFile(fileName);
}

void TMainForm::OpenACDFile(const QString& fileName)
{
    DataWindows.OpenACDFile(fileName);
}

void TMainForm::FileOpenPNQExecute()
{
    // ChooseFile moves Config.LastPNQFolder to the chosen file's folder; a cancelled dialog
    // returns an empty name and changes nothing.
    const QString fileName = ChooseFile(sFileDialog::eMode::Open, 10072, QStringLiteral(".pnq"), Config.LastPNQFolder);
    if (!fileName.isEmpty())
        OpenPNQFile(fileName);
}

void TMainForm::FileOpenACDExecute()
{
    const QString fileName = ChooseFile(sFileDialog::eMode::Open, 10001, QStringLiteral(".acd"), Config.LastACDFolder);
    if (!fileName.isEmpty())
        OpenACDFile(fileName);
}

QString TMainForm::ChooseFile(sFileDialog::eMode mode, int filterId, const QString& extension, QString& lastFolder,
                              const QString& proposal)
{
    sFileDialog dialog;
    dialog.Mode = mode;
    dialog.Filter = LoadStr(filterId);
    // A name typed without extension gets the one of the files the dialog is for.
    dialog.DefaultExt = extension.mid(1);
    // Only save dialogs refuse read-only files. The default extension drops the leading dot:
    // ".acd" gives "acd".
    dialog.RefuseReadOnly = mode == sFileDialog::eMode::Save;
    PrepareOpenDialog(dialog, true, lastFolder, extension);
    // The proposal is set after PrepareOpenDialog, which clears FileName.
    dialog.FileName = proposal;
    const QString fileName = RunFileDialog(dialog);
    if (!fileName.isEmpty())
        lastFolder = FolderOfFile(fileName);
    return fileName;
}

void TMainForm::FileSaveACDAsExecute()
{
    SaveDataWindow(nullptr);
}

void TMainForm::SaveDataWindow(TMDIChild* child)
{
    // A null child means the active sub-window's data window. With no active window, or a widget
    // that is not a TMDIChild, a null child is handed on.
    if (!child) {
        if (const QMdiSubWindow* active = ui->MdiArea->activeSubWindow())
            child = qobject_cast<TMDIChild*>(active->widget());
    }
    DataWindows.SaveDataWindow(child);
}

void TMainForm::PrepareOpenDialog(sFileDialog& dialog, bool useFolder, const QString& folder,
                                  const QString& extension) const
{
    dialog.FileName.clear();
    // Without useFolder, the dialog gets no start folder at all.
    if (!useFolder) {
        dialog.InitialDir.clear();
        return;
    }
    // No last-used folder yet (no configuration file was read): the configured folder of the kind.
    const QString start = folder.isEmpty() ? Config.DefaultFolderFor(extension) : folder;
    // Example: an empty folder for ".pnq" starts from the configured PNQ folder, which
    // DialogFolder and UsableStartFolder then turn into the folder the dialog gets.
    dialog.InitialDir = UsableStartFolder(Config.DialogFolder(start));
}

void TMainForm::ShowDataWindow(std::unique_ptr<TMDIChild> child)
{
    // The sub-window's frame goes around the data window's own size (its form's client area); left
    // to itself, the sub-window would take the much smaller size hint of the window's layout.
    const QSize client = child->size();
    // release hands ownership of the data window to the MDI area.
    QMdiSubWindow* window = ui->MdiArea->addSubWindow(child.release());
    window->setWindowIcon(windowIcon());
    // The frame size is the sub-window's hint minus its widget's hint. Example: 420 by 330 against
    // 400 by 300 with an 800 by 600 client gives 820 by 630.
    window->resize(window->sizeHint() - window->widget()->sizeHint() + client);
    // The new window is the last in the list, so its cascade index is the count minus one.
    window->move(CascadePosition(int(ui->MdiArea->subWindowList().size()) - 1, window->size()));
    window->show();
}

QPoint TMainForm::CascadePosition(int index, const QSize& size) const
{
    // Each new window one title bar lower and further right than the one before; back at the top
    // left once a window would reach past the area's bottom or right edge.
    const int step = std::max(1, style()->pixelMetric(QStyle::PM_TitleBarHeight) + 4);
    const QSize area = ui->MdiArea->viewport()->size();
    // Example: step 26, an area of 1000 by 700 and a window of 800 by 500 give fit = 200 / 26 + 1
    // = 8, so index 9 lands at step 1, (26, 26). A window larger than the area gives fit of 1 or
    // less and lands at the top left. The max(1, …) on step keeps the division from dividing by
    // zero.
    const int fit = std::min(area.width() - size.width(), area.height() - size.height()) / step + 1;
    const int n = fit > 0 ? index % fit : 0;
    return QPoint(n * step, n * step);
}

QString TMainForm::ChooseACDFileName(const QString& proposal)
{
    return ChooseFile(sFileDialog::eMode::Save, 10001, QStringLiteral(".acd"), Config.LastACDFolder, proposal);
}

int TMainForm::DataWindowCount() const
{
    return int(ui->MdiArea->subWindowList().size());
}

void TMainForm::EnableSaveACDAs(bool enabled)
{
    SetActionEnabled(ui->FileSaveACDAs, enabled);
}

QString TMainForm::ChooseSettingsFileName(sFileDialog::eMode mode, const QString& proposal)
{
    return ChooseFile(mode, 10070, QStringLiteral(".wtkf"), Config.LastWTKFFolder, proposal);
}

void TMainForm::EnableSaveSettings(bool enabled)
{
    SetActionEnabled(ui->FileSave1, enabled);
}

bool TMainForm::PowerLimitsEditable() const
{
    return Config.EditablePowerLimits;
}

// ---- System configuration file, folders and port lists

void TMainForm::LocateSysDatabase()
{
    // The current folder is taken as it is when FormCreate runs.
    LocateSysConfig(Config, programPath_, QDir::currentPath());
}

QString TMainForm::ResolvePath(const QString& folder) const
{
    return Config.ResolvePath(folder);
}

void TMainForm::FormCreate()
{
    LocateSysDatabase();
    // A failed read shows text 10031, and startup goes on with Config as it is.
    if (!ReadSysConfig(Config))
        PopupError(LoadStr(10031));

    // The lists are filled and their first entry selected before any stored port name is applied.
    // findText then gives -1 for a port that is gone.
    cboxCommPortDropDown();
    cboxCommPort->setCurrentIndex(0);
    cboxCommPortLoggerDropDown();
    cboxCommPortLogger->setCurrentIndex(0);
    if (!Config.OstraPortName.isEmpty())
        cboxCommPort->setCurrentIndex(cboxCommPort->findText(Config.OstraPortName));
    if (!Config.TellurPortName.isEmpty())
        cboxCommPortLogger->setCurrentIndex(cboxCommPortLogger->findText(Config.TellurPortName));
    // A stored port that is gone leaves its list empty, and its actions must follow.
    cboxCommPortChange();
    cboxCommPortLoggerChange();
}

void TMainForm::FormClose()
{
    try {
        // A write failure is shown, and closing goes on all the same.
        WriteSysConfig(Config, cboxCommPort->currentText(), cboxCommPortLogger->currentText());
    } catch (const cxDatabaseError& error) {
        PopupError(QString::fromStdString(error.what()));
    }
}

void TMainForm::FillPortList(TPortComboBox* list, const QString& leaveOut)
{
    // The previous choice is kept if it is still offered. Otherwise the first entry is selected,
    // or none when the list is empty.
    const QString remembered = list->currentText();
    list->clear();
    for (const QString& name : ports_->PortNames()) {
        // An empty leaveOut keeps every port.
        if (leaveOut.isEmpty() || name != leaveOut)
            list->addItem(name);
    }
    const int index = list->findText(remembered);
    list->setCurrentIndex(index >= 0 ? index : 0);
}

void TMainForm::cboxCommPortDropDown()
{
    FillPortList(cboxCommPort, QString());
    cboxCommPortChange();
}

void TMainForm::cboxCommPortLoggerDropDown()
{
    // While the modem is connected, its port is left out of the logger's list.
    FillPortList(cboxCommPortLogger, Connection ? cboxCommPort->currentText() : QString());
    cboxCommPortLoggerChange();
}

void TMainForm::cboxCommPortChange()
{
    // Connect is enabled only while a modem port is selected.
    SetActionEnabled(ui->ModemConnect, !cboxCommPort->currentText().isEmpty());
}

QString TMainForm::OstraPortName() const
{
    return cboxCommPort->currentText();
}

void TMainForm::EnableOstraPortList(bool enable)
{
    cboxCommPort->setEnabled(enable);
}

QAction* TMainForm::Action(const char* name) const
{
    // The action is found by object name anywhere below the window; an unknown name gives null.
    return findChild<QAction*>(QLatin1String(name));
}

QString TMainForm::LoggerPortName() const
{
    return cboxCommPortLogger->currentText();
}

void TMainForm::cboxCommPortLoggerChange()
{
    const bool any = !cboxCommPortLogger->currentText().isEmpty();
    // All six logger actions follow whether a logger port is selected.
    for (QAction* action : {ui->LoggerStart, ui->LoggerStop, ui->LoggerContinue, ui->LoggerStatus,
                            ui->LoggerUploadAll, ui->LoggerUploadNew})
        SetActionEnabled(action, any);
}
