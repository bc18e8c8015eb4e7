// The open and save dialogs of the main window. A dialog is described by an sFileDialog and run
// through one replaceable handler: without a handler the real file dialog runs; tests install one
// (ScopedFileDialogHandler) that answers without a dialog.
#pragma once

#include <QString>

#include <functional>

// One file dialog as the program puts it to the user.
struct sFileDialog {
    // Open: an existing file; Save: a file name to write; Folder: an existing folder.
    enum class eMode { Open, Save, Folder };

    eMode Mode = eMode::Open;
    // The dialog's caption; empty: the system's own.
    QString Title;
    // "description|pattern|description|pattern", as the string table holds it
    // ("PNQ-File (*.pnq)|*.pnq").
    QString Filter;
    // The folder the dialog starts in (a folder dialog: the folder it selects first); empty: where
    // the system puts it.
    QString InitialDir;
    // The file name proposed (a save dialog); a full path names its own folder.
    QString FileName;
    // Added, without its dot, to a name typed without extension; empty: nothing is added.
    QString DefaultExt;
    // A save dialog refuses an existing file that cannot be written and asks again.
    bool RefuseReadOnly = false;
};

// The main window's preparation of an open dialog that dialogs below it are handed: the starting
// folder (folder, or the configured one of extension's kind, when useFolder is set) and no file name.
using OpenDialogPreparation =
    std::function<void(sFileDialog& dialog, bool useFolder, const QString& folder, const QString& extension)>;

// Answers one dialog: the chosen file's path, or an empty text when the user cancelled.
using FileDialogHandler = std::function<QString(const sFileDialog&)>;

// Runs dialog through the installed handler, or the real dialog when none is installed.
QString RunFileDialog(const sFileDialog& dialog);

// Installs the handler every dialog goes through; an empty handler restores the real dialog.
// Returns the handler that was installed before.
FileDialogHandler SetFileDialogHandler(FileDialogHandler handler);

// The real dialog, modal over the active window. It shows icons and types by file name only, and
// never starts in a folder of special files (HoldsSpecialFiles): the user's home stands in for it.
QString ShowFileDialog(const sFileDialog& dialog);

// The folder a dialog can start in: folder itself, created when it is missing; the user's home when
// it is empty, holds special files or cannot be created.
QString UsableStartFolder(const QString& folder);

// The filter in Qt's form: each "description|pattern" pair becomes "description (patterns)" (the
// description alone when it names its patterns already), pairs joined by ";;".
QString QtFileFilter(const QString& filter);

// The folder part of a chosen file's path with its trailing separator ("/data/pnq/").
QString FolderOfFile(const QString& fileName);

// Installs a handler for its lifetime and puts the previous one back afterwards.
class ScopedFileDialogHandler {
public:
    explicit ScopedFileDialogHandler(FileDialogHandler handler);
    ~ScopedFileDialogHandler();
    ScopedFileDialogHandler(const ScopedFileDialogHandler&) = delete;
    ScopedFileDialogHandler& operator=(const ScopedFileDialogHandler&) = delete;

private:
    FileDialogHandler previous_;
};
