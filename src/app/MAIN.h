// The program's MDI main window: menus, tool bar with the two port lists, status bar, the command
// line, the data windows and their file dialogs, the close questions and the system configuration
// that it keeps between runs.
#pragma once

#include "app/LoggerPanelActions.h"
#include "app/OstraActions.h"
#include "app/SettingsDocument.h"
#include "app/SettingsModel.h"
#include "app/SysConfig.h"
#include "app/TellurActions.h"
#include "controls/FileDialogs.h"
#include "controls/ProgressListener.h"
#include "tellurui/DataWindows.h"

#include <QMainWindow>
#include <QStringList>

#include <array>
#include <memory>
#include <string>

namespace Ui {
class TMainForm;
}
class ciPortList;
class coLineCommThread;
class coSLDCmdList;
class coSettingsReport;
class QAction;
class QLabel;
class QMdiSubWindow;
class TModemConnection;
class TGDEDrawLabel;
class TGDELabel;
class TMDIChild;
class TPortComboBox;
class TdlgModemStatus;
class TdlgModemTime;
class TdlgOstraSettings;
class TdlgPowerProfile;
class TdlgProgress;
enum class eFileKind;

// The progress dialog in which every action on a device is waited for; created by the program
// start after the main window and kept until the program ends.
extern TdlgProgress* dlgProgress;
// The power limits dialog and the Ostra settings dialog, created by the program start after the
// progress dialog and kept until the program ends.
extern TdlgPowerProfile* dlgPowerProfile;
extern TdlgOstraSettings* dlgOstraSettings;
// The Ostra time and status dialogs, created by the program start and kept until the program ends.
extern TdlgModemTime* dlgModemTime;
extern TdlgModemStatus* dlgModemStatus;

// The weekday names, index 0 Sunday to 6 Saturday; loaded by LoadMainUnitTexts.
extern std::array<QString, 7> WeekdayNames;
// The SIM PIN state texts by state number 0-6; loaded by the main window's constructor.
extern std::array<QString, 7> SimPinStateText;

// Loads the weekday names; the program start calls it before any form exists.
void LoadMainUnitTexts();

class TMainForm : public QMainWindow, public ciDataWindowHost, public ciSettingsDocumentHost {
    Q_OBJECT
public:
    // ports: the source of both port lists; programPath: the program file (its name and folder
    // name the configuration file and the manuals); arguments: the command line without the
    // program's own path, file names already absolute.
    TMainForm(std::unique_ptr<ciPortList> ports, const QString& programPath, const QStringList& arguments,
              QWidget* parent = nullptr);
    ~TMainForm() override;

    // Start-up and closing.
    void FormCreate();
    void FormActivate();
    bool CloseQuery();
    void QueryClose(QObject* Sender, bool& CanClose, bool Closing);
    void FormClose();

    // The settings were edited or retrieved (Document.SetModified).
    void SetModified();

    // Action handlers.
    void FileNew1Execute();
    void FileExit1Execute();
    void HelpOpenOstraManualExecute();
    void HelpOpenTellurManualExecute();
    void FileOpenPNQExecute();
    void FileOpenACDExecute();
    void FileSaveACDAsExecute();
    void SettingsPropertiesExecute();
    // Settings > Ostra: the settings model edited in dlgOstraSettings (SettingsOstra.h).
    void SettingsOstraExecute();
    void HelpAbout1Execute();

    // Data windows. The closing callback of every data window is DataWindows.ChildClosing: it saves
    // an unsaved window and disables "Save ACD-File As..." when the last window closes saved or
    // declined.

    // The one factory of data windows: an unsaved window on data with caption title, shown as an
    // MDI child, and "Save ACD-File As..." left as it is (the callers enable it).
    TMDIChild* CreateDataWindow(const QString& title, std::unique_ptr<coTellurACDFile> data);
    // One unsaved data window per probe of a PNQ file; one saved window for an ACD file. Failures
    // are told in a message box that names the file.
    void OpenPNQFile(const QString& fileName);
    void OpenACDFile(const QString& fileName);
    // Saves child (none: the active data window) as an ACD file through the save dialog.
    void SaveDataWindow(TMDIChild* child);

    // Prepares a file dialog: the folder text (when empty, the configured folder of the files with
    // that extension) without one trailing separator, made absolute by ResolvePath, becomes the
    // initial folder when useFolder is set (else the dialog starts where the system puts it); the
    // folder is created when missing, and the user's home stands in for one that cannot be created
    // or holds special files (UsableStartFolder). The file name is emptied.
    void PrepareOpenDialog(sFileDialog& dialog, bool useFolder, const QString& folder, const QString& extension) const;
    // What the probe file dialogs last did: 4 after a probe file was opened, 0 after a cancel.
    int& LastProbeOpenResult() { return ProbeOpenResult; }

    // System configuration file, folders and port lists.
    void LocateSysDatabase();
    QString ResolvePath(const QString& folder) const;
    void cboxCommPortDropDown();
    void cboxCommPortLoggerDropDown();
    void cboxCommPortChange();
    void cboxCommPortLoggerChange();
    // The logger port chosen in the tool bar's list; empty when the list is.
    QString LoggerPortName() const;

    // The Ostra port chosen in the tool bar's list; empty when the list is. The list is disabled
    // while a connection is open.
    QString OstraPortName() const;
    void EnableOstraPortList(bool enable);
    // The action of that name.
    QAction* Action(const char* name) const;
    // The text of status-bar panel 0-4.
    QString StatusText(int panel) const;
    void SetStatusText(int panel, const QString& text);

    // The system configuration values (read at FormCreate, written at FormClose).
    sSysConfig Config;
    // The state of the open settings document and the probe file dialogs.
    int ProbeOpenResult = 0;
    TModemConnection* Connection = nullptr;  // the open Ostra connection (OstraActions), none while disconnected
    coProgress Progress{dlgProgress};
    // The settings of the Ostra unit, and the document they are kept in (its path, Modified, the
    // unit record, File Open/Save/Save As).
    TSettingsModel Model;
    coSettingsDocument Document{*this, Model};
    // File > Print Preview and Print: the report of the settings.
    std::unique_ptr<coSettingsReport> SettingsReport;
    // Every data window calls back into it when it closes; the destructor deletes the data windows
    // before it.
    coDataWindows DataWindows{*this};
    // The logger menu's actions and the logger settings; they use Progress and DataWindows.
    coTellurActions TellurActions{*this};
    coLoggerPanelActions LoggerPanelActions{*this};
    // The Ostra menu's actions and command lists; they set Connection.
    coOstraActions OstraActions{*this};

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Keeps the whole window, title bar included, on the screen it opens on.
    void FitOnItsScreen();
    void BuildToolBar();
    void BuildStatusBar();
    void ConnectActions();
    void SetActionEnabled(QAction* action, bool enabled);
    void FillPortList(TPortComboBox* list, const QString& leaveOut);
    void UpdateWindowActions();
    void UpdateEditActions();
    void TileSubWindows(Qt::Orientation orientation);
    void ArrangeMinimizedSubWindows();
    void OpenFile(const QString& path, eFileKind kind);
    void OpenManual(const QString& fileName);
    void ModemDisconnectExecute(QObject* Sender);

    // Runs the open or save dialog for the files of one kind (filter text filterId, extension with
    // its dot) in lastFolder, with proposal as file name, and records the chosen file's folder in
    // lastFolder. The chosen name, or an empty text when the user cancelled.
    QString ChooseFile(sFileDialog::eMode mode, int filterId, const QString& extension, QString& lastFolder,
                       const QString& proposal = QString());
    // Where the index-th data window of the given size goes in the MDI area.
    QPoint CascadePosition(int index, const QSize& size) const;

    // The data windows' host.
    void ShowDataWindow(std::unique_ptr<TMDIChild> child) override;
    QString ChooseACDFileName(const QString& proposal) override;
    int DataWindowCount() const override;
    void EnableSaveACDAs(bool enabled) override;

    // The settings document's host.
    QString ChooseSettingsFileName(sFileDialog::eMode mode, const QString& proposal) override;
    void EnableSaveSettings(bool enabled) override;
    bool PowerLimitsEditable() const override;

    std::unique_ptr<Ui::TMainForm> ui;
    std::unique_ptr<ciPortList> ports_;
    QString programPath_;
    QStringList arguments_;
    bool FirstActivation = true;
    bool placedOnScreen_ = false;
    TGDEDrawLabel* TGDELabelDefault = nullptr;
    TGDELabel* lblOstra = nullptr;
    TGDELabel* lblTellur = nullptr;
    TPortComboBox* cboxCommPort = nullptr;
    TPortComboBox* cboxCommPortLogger = nullptr;
    QAction* loggerPortAction_ = nullptr;
    std::array<QLabel*, 5> statusPanels_{};
};

// The one main window, set while it exists.
extern TMainForm* MainForm;
