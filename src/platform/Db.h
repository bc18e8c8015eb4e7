// A small RAII wrapper over the SQLite 3 C API: one open database (Db) and its prepared statements
// (Stmt). SQL texts are compile-time constants; every value goes in through a named :param.
#pragma once

#include <QString>

#include <cstdint>
#include <stdexcept>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

// A failure of the database engine, with its message and the file it concerns.
class cxDatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// SQL text that is fixed when the program is built; nothing read or typed can become part of it.
class SqlText {
public:
    consteval SqlText(const char* text) : text_(text) {}
    const char* c_str() const { return text_; }

private:
    const char* text_;
};

class Stmt {
public:
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    Stmt(Stmt&& other) noexcept;
    ~Stmt();

    // Binds a value to the parameter ":name"; a name the statement lacks is an error.
    void Bind(const char* name, const QString& text);
    void Bind(const char* name, int64_t value);

    // Runs the statement one step: true while it yields a row.
    bool Step();
    // Runs a statement that yields no rows.
    void Run();

    bool IsNull(int column) const;
    // The column holds an integer (not a text, a real or a blob).
    bool IsInteger(int column) const;
    // The column holds binary data (a blob).
    bool IsBlob(int column) const;
    // The name of a result column as the statement gives it.
    QString ColumnName(int column) const;
    // A text column read as UTF-8; bytes that are not valid UTF-8 are read as Windows-1252.
    QString Text(int column) const;
    int64_t Int(int column) const;

private:
    friend class Db;
    Stmt(sqlite3* db, sqlite3_stmt* stmt, QString file);
    int ParameterIndex(const char* name) const;
    [[noreturn]] void Fail(const char* what) const;

    sqlite3* db_;
    sqlite3_stmt* stmt_;
    QString file_;
};

class Db {
public:
    enum class eOpen { ReadOnly, Create };

    // Opens the file; ReadOnly never creates or changes it. Throws cxDatabaseError.
    Db(const QString& path, eOpen mode);
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;
    ~Db();

    Stmt Prepare(SqlText sql);
    // Runs a statement without parameters and rows.
    void Exec(SqlText sql);

    const QString& Path() const { return path_; }

private:
    sqlite3* db_ = nullptr;
    QString path_;
};

// "message (file)" for a failed call on db.
std::string DatabaseMessage(sqlite3* db, const char* what, const QString& file);
