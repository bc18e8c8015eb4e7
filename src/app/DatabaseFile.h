// Writing a database file whole or not at all.
#pragma once

#include <QString>

#include <functional>

class Db;

// Runs fill on a new database file beside path, inside one transaction, and renames the new file
// over path once it is complete. A new file gets newFileMode (less the umask), a replaced one keeps
// its permissions; a symbolic link is followed to the file it names. A folder, a device or a file
// without write permission at path is not replaced. On any failure path is as it was, the new file
// is gone, and cxDatabaseError tells why.
void ReplaceDatabaseFile(const QString& path, unsigned newFileMode, const std::function<void(Db&)>& fill);
