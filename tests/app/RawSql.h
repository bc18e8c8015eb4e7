// Plain SQL on a database file, for tests that make documents by hand or read what the program
// wrote: the program's own wrapper takes only SQL texts fixed when it is built.
#pragma once

#include <QFile>
#include <QString>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

class RawSql {
public:
    explicit RawSql(const QString& path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK)
            ADD_FAILURE() << "cannot open " << path.toStdString();
    }
    ~RawSql() { sqlite3_close(db_); }
    RawSql(const RawSql&) = delete;
    RawSql& operator=(const RawSql&) = delete;

    void Exec(const std::string& sql)
    {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK)
            ADD_FAILURE() << sql << ": " << (message ? message : "?");
        sqlite3_free(message);
    }

    // Every row of a query, each column as its text ("NULL" for a null).
    std::vector<std::vector<std::string>> Rows(const std::string& sql)
    {
        std::vector<std::vector<std::string>> rows;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
            return rows;
        }
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
                row.push_back(text ? std::string(text, size_t(sqlite3_column_bytes(stmt, i))) : "NULL");
            }
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(stmt);
        return rows;
    }

    // The one column of a query, row by row.
    std::vector<std::string> Column(const std::string& sql)
    {
        std::vector<std::string> values;
        for (auto& row : Rows(sql))
            values.push_back(row.empty() ? std::string() : row[0]);
        return values;
    }

private:
    sqlite3* db_ = nullptr;
};
