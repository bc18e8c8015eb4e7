#include "controls/FileDialogs.h"

#include "controls/ScreenFit.h"

#include "controls/Popupmsg.h"
#include "platform/FileText.h"
#include "platform/DeviceFolders.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStringList>

#include <utility>

namespace {

FileDialogHandler& ActiveHandler()
{
    static FileDialogHandler handler;
    return handler;
}

// An existing file that nobody may write: the save dialog does not hand it out.
bool IsReadOnlyFile(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        return false;
    // The permission bits, not WriteUser or isWritable(): those say yes to the superuser.
    const QFile::Permissions writable = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return !(info.permissions() & writable) || !info.isWritable();
}

// Icons and type names from the file name alone: showing a folder never opens a file in it (a
// read of a pipe or of a kernel file may never return, and the dialog would wait for it for good).
class coNameOnlyIconProvider : public QAbstractFileIconProvider {
public:
    using QAbstractFileIconProvider::icon;

    QIcon icon(const QFileInfo& info) const override { return icon(info.isDir() ? Folder : File); }
    QString type(const QFileInfo& info) const override
    {
        if (!info.isFile())
            return QAbstractFileIconProvider::type(info);
        const QMimeType mime = QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }
};

// A dialog never starts among special files: such a folder, or a proposed name in one, gives way
// to the user's home.
void KeepOutOfSpecialFolders(QString& folder, QString& fileName)
{
    if (HoldsSpecialFiles(folder))
        folder = QDir::homePath();
    const QFileInfo proposed(fileName);
    if (!fileName.isEmpty() && fileName.contains(QLatin1Char('/')) && HoldsSpecialFiles(proposed.absolutePath())) {
        fileName = proposed.fileName();
        if (folder.isEmpty())
            folder = QDir::homePath();
    }
}

QString RunQtDialog(const sFileDialog& request, QString folder, QString fileName)
{
    KeepOutOfSpecialFolders(folder, fileName);
    coNameOnlyIconProvider icons;
    QFileDialog dialog(QApplication::activeWindow(), request.Title, folder, QtFileFilter(request.Filter));
    // Qt's own dialog, so that its folder view takes the icons above.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&icons);
    KeepOnScreen(dialog);
    switch (request.Mode) {
    case sFileDialog::eMode::Save:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        break;
    case sFileDialog::eMode::Open:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    case sFileDialog::eMode::Folder:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    dialog.setDefaultSuffix(request.DefaultExt);
    if (!fileName.isEmpty())
        dialog.selectFile(fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString RunFileDialog(const sFileDialog& dialog)
{
    const FileDialogHandler handler = ActiveHandler();
    return handler ? handler(dialog) : ShowFileDialog(dialog);
}

FileDialogHandler SetFileDialogHandler(FileDialogHandler handler)
{
    return std::exchange(ActiveHandler(), std::move(handler));
}

QString ShowFileDialog(const sFileDialog& dialog)
{
    QString folder = dialog.InitialDir;
    QString fileName = dialog.FileName;
    for (;;) {
        const QString chosen = RunQtDialog(dialog, folder, fileName);
        if (chosen.isEmpty() || !dialog.RefuseReadOnly || !IsReadOnlyFile(chosen))
            return chosen;
        PopupWarning(TextWithFileName(10233, chosen));
        folder = QFileInfo(chosen).absolutePath();
        fileName = QFileInfo(chosen).fileName();
    }
}

QString UsableStartFolder(const QString& folder)
{
    if (folder.isEmpty() || HoldsSpecialFiles(folder) || !QDir().mkpath(folder))
        return QDir::homePath();
    return folder;
}

QString QtFileFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts.at(i);
        const QString patterns = QString(parts.at(i + 1)).replace(QLatin1Char(';'), QLatin1Char(' '));
        if (description.contains(QLatin1Char('(') + patterns + QLatin1Char(')')))
            filters << description;
        else
            filters << description + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

QString FolderOfFile(const QString& fileName)
{
    QString folder = QFileInfo(fileName).absolutePath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

ScopedFileDialogHandler::ScopedFileDialogHandler(FileDialogHandler handler)
    : previous_(SetFileDialogHandler(std::move(handler)))
{
}

ScopedFileDialogHandler::~ScopedFileDialogHandler()
{
    SetFileDialogHandler(std::move(previous_));
}
