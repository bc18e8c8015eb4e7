#include "controls/FileDialogs.h"

#include "controls/Popupmsg.h"
#include "platform/FileText.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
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

QString RunQtDialog(const sFileDialog& request, const QString& folder, const QString& fileName)
{
    QFileDialog dialog(QApplication::activeWindow(), request.Title, folder, QtFileFilter(request.Filter));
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
