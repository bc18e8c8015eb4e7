/*
 * Wraps SQLite: Db owns the connection and hands out Stmt objects through Prepare, each owning one
 * prepared statement and carrying the file path for its messages. Every engine failure throws
 * cxDatabaseError with the engine's message and that path. A statement takes values only through
 * named binding; Step then returns rows until the statement is done, and Text reads UTF-8 with a
 * Windows-1252 fallback. A Stmt keeps the raw connection handle, so it has to be destroyed before
 * its Db.
 */
#include "platform/Db.h"

#include "platform/Cp1252.h"

#include <QStringDecoder>

#include <sqlite3.h>

std::string DatabaseMessage(sqlite3* db, const char* what, const QString& file)
{
    // The handle is null only when SQLite could not allocate one.
    const char* message = db ? sqlite3_errmsg(db) : "out of memory";
    return std::string(what) + ": " + message + " (" + file.toStdString() + ")";
}

Db::Db(const QString& path, eOpen mode) : path_(path)
{
    const int flags = mode == eOpen::ReadOnly ? SQLITE_OPEN_READONLY
                                              : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    const QByteArray name = path.toUtf8();
    if (sqlite3_open_v2(name.constData(), &db_, flags, nullptr) != SQLITE_OK) {
        const std::string message = DatabaseMessage(db_, "Cannot open the database", path);
        // sqlite3_open_v2 returns a handle even on failure, and that handle has to be closed.
        sqlite3_close(db_);
        db_ = nullptr;
        throw cxDatabaseError(message);
    }
    // Row and done codes have no extended forms, so Step's tests are unaffected.
    sqlite3_extended_result_codes(db_, 1);
}

Db::~Db()
{
    sqlite3_close(db_);
}

Stmt Db::Prepare(SqlText sql)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        throw cxDatabaseError(DatabaseMessage(db_, "Cannot prepare a statement", path_));
    return Stmt(db_, stmt, path_);
}

void Db::Exec(SqlText sql)
{
    // Any rows are stepped through and dropped; an error throws from Step.
    Prepare(sql).Run();
}

Stmt::Stmt(sqlite3* db, sqlite3_stmt* stmt, QString file) : db_(db), stmt_(stmt), file_(std::move(file)) {}

Stmt::Stmt(Stmt&& other) noexcept : db_(other.db_), stmt_(other.stmt_), file_(std::move(other.file_))
{
    // The moved-from statement's finalize then gets a null pointer, which SQLite treats as a
    // no-op.
    other.stmt_ = nullptr;
}

Stmt::~Stmt()
{
    sqlite3_finalize(stmt_);
}

void Stmt::Fail(const char* what) const
{
    throw cxDatabaseError(DatabaseMessage(db_, what, file_));
}

int Stmt::ParameterIndex(const char* name) const
{
    // The name is given without its colon: "id" looks up ":id".
    const std::string key = std::string(":") + name;
    const int index = sqlite3_bind_parameter_index(stmt_, key.c_str());
    if (index == 0)
        throw cxDatabaseError("The statement has no parameter " + key + " (" + file_.toStdString() + ")");
    return index;
}

void Stmt::Bind(const char* name, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which die when this method returns.
    if (sqlite3_bind_text(stmt_, ParameterIndex(name), bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT)
        != SQLITE_OK)
        Fail("Cannot bind a value");
}

void Stmt::Bind(const char* name, int64_t value)
{
    if (sqlite3_bind_int64(stmt_, ParameterIndex(name), value) != SQLITE_OK)
        Fail("Cannot bind a value");
}

bool Stmt::Step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Fail always throws, so no value is returned after it.
    Fail("Cannot run a statement");
}

void Stmt::Run()
{
    while (Step()) {
    }
}

bool Stmt::IsNull(int column) const
{
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

bool Stmt::IsInteger(int column) const
{
    return sqlite3_column_type(stmt_, column) == SQLITE_INTEGER;
}

bool Stmt::IsBlob(int column) const
{
    return sqlite3_column_type(stmt_, column) == SQLITE_BLOB;
}

QString Stmt::ColumnName(int column) const
{
    const char* name = sqlite3_column_name(stmt_, column);
    return name ? QString::fromUtf8(name) : QString();
}

QString Stmt::Text(int column) const
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    // The size is read after the text, so it counts the bytes of the text just returned.
    const int size = sqlite3_column_bytes(stmt_, column);
    // A NULL column gives a null pointer and thus an empty string.
    if (!bytes)
        return {};
    const QByteArrayView view(bytes, size);
    // Stateless: a text that ends inside a UTF-8 sequence is an error, not a sequence to be continued.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(view);
    if (!utf8.hasError())
        return text;
    // Example: a lone byte 0xE9 is not valid UTF-8 and reads as the character of code point 0xE9.
    return FromCp1252(std::string_view(bytes, size_t(size)));
}

int64_t Stmt::Int(int column) const
{
    return sqlite3_column_int64(stmt_, column);
}
