/*
 * Writes a database file as a whole. coReplaceFile opens a temporary file beside path, a Db
 * created on that temporary name is filled inside one BEGIN/COMMIT transaction, and Commit puts
 * the file in place of path. A failure to open or to commit throws cxDatabaseError with the text
 * of the error number.
 */
#include "app/DatabaseFile.h"

#include "data/ReplaceFile.h"
#include "platform/Db.h"

#include <QFile>

#include <cstring>
#include <string>

namespace {

[[noreturn]] void CannotWrite(const QString& path, int error)
{
    // An error number of zero gives "unknown error".
    throw cxDatabaseError("Cannot write " + path.toStdString() + ": "
                          + (error ? std::strerror(error) : "unknown error"));
}

} // namespace

void ReplaceDatabaseFile(const QString& path, unsigned newFileMode, const std::function<void(Db&)>& fill)
{
    const QByteArray name = QFile::encodeName(path);
    coReplaceFile file(name.constData(), newFileMode);
    if (!file.IsOpen())
        CannotWrite(path, file.Error());
    {
        // This block closes the Db before Commit, so the file is complete and closed when it
        // replaces path. If fill throws, Commit is never reached.
        Db db(QFile::decodeName(QByteArray::fromStdString(file.TempName())), Db::eOpen::Create);
        db.Exec("BEGIN");
        fill(db);
        db.Exec("COMMIT");
    }
    if (!file.Commit())
        CannotWrite(path, file.Error());
}
