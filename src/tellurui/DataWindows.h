// The data windows of the main window: creating them, opening PNQ and ACD files into them, saving
// one as an ACD file, and the callback through which a closing data window asks to be saved.
//
// What needs the main window itself (its MDI area, the save dialog and its folders, the Save ACD-File
// As action) it provides through ciDataWindowHost; everything else is here, so that the main window
// only wires its actions to coDataWindows.
#pragma once

#include "data/Logger.h"

#include <QString>

#include <memory>
#include <string>

class TMDIChild;

// The main window's side of its data windows.
class ciDataWindowHost {
public:
    virtual ~ciDataWindowHost() = default;

    // Takes a new data window over and shows it as an MDI child (QMdiArea::addSubWindow, so that the
    // sub-window is deleted when it closes).
    virtual void ShowDataWindow(std::unique_ptr<TMDIChild> child) = 0;
    // Runs the ACD save dialog with proposal as the file name; the chosen name, or an empty text
    // when the user cancelled. Keeps the last-used ACD folder.
    virtual QString ChooseACDFileName(const QString& proposal) = 0;
    // The number of data windows the main window holds, one that is closing included.
    virtual int DataWindowCount() const = 0;
    // Enables or disables the "Save ACD-File As..." action (FileSaveACDAs).
    virtual void EnableSaveACDAs(bool enabled) = 0;
};

class coDataWindows {
public:
    // The windows created here call back into this object and host when they close, so both must
    // outlive every data window that may still be closed (destroying a window without closing it
    // calls nothing).
    explicit coDataWindows(ciDataWindowHost& host);

    // The one factory of data windows: a window on data with caption title, marked unsaved, shown by
    // the host. Returns the window (owned by the host's MDI area).
    TMDIChild* CreateDataWindow(const QString& title, std::unique_ptr<coTellurACDFile> data);

    // One unsaved window per probe data set of the file, probe 1 first; a failure is told in a
    // message box that names the file. The file is read on a thread of its own while the windows
    // go on painting (no user input is taken meanwhile); a read that lasts longer than
    // ProgressDelayMs shows a window that names the file (text 10295).
    void OpenPNQFile(const QString& fileName);
    // One saved window titled with the file name; a failure is told in a message box. Read as a
    // PNQ file is.
    void OpenACDFile(const QString& fileName);

    // Asks the host for a file name and saves child as an ACD file. A saved window is no longer
    // unsaved, takes the file's name as caption, and the file is made read-only. A failure is told
    // (text 10010) and leaves the window unsaved under its old caption. True when the file was
    // written; child none does nothing.
    bool SaveDataWindow(TMDIChild* child);

    // The closing callback of every data window: saves it when it is unsaved, and disables the Save
    // action when the last window closes saved or declined.
    void ChildClosing(TMDIChild* child);

    // How long a file is read before the window that says so shows, in milliseconds.
    int ProgressDelayMs = 1000;

private:
    ciDataWindowHost& host_;
};

// The caption of a data window made from a probe's data set (a PNQ file or an upload): the probe's
// serial number, "-from-", the local time of the first reading, "-to-", that of the last, ".acd"
// ("P1234-from-2014-03-02-1005-to-2014-03-05-1830.acd"). It is proposed as file name when the window
// is saved, so the serial number passes through SafeFileNamePart (platform/FileText.h). A data set
// without readings gives the serial number and ".acd".
QString DataWindowTitle(const coTellurACDFile& data);

// Takes every write permission from a file and leaves its other permissions; false on failure.
bool MakeFileReadOnly(const QString& fileName);
