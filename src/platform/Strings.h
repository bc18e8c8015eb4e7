// Program texts by number: the string table of the language library chosen at start, or the
// program's own English table when no library was loaded.
#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <string>

// One string table: id -> text, read from the tab-separated source form "id<TAB>text" with the
// escapes \r \n \t and \\ (UTF-8, one entry a line, lines starting with '#' are comments).
class StringTable {
public:
    static std::optional<StringTable> Parse(const QByteArray& tsv, QString* error = nullptr);

    bool Contains(int id) const { return texts_.count(id) != 0; }
    QString Text(int id) const;
    const std::map<int, QString>& Entries() const { return texts_; }

private:
    std::map<int, QString> texts_;
};

// The text with number id. A missing id gives an empty text and a warning, or ends the program
// when strict checking is on (tests turn it on, so a missing text can never pass unnoticed).
QString LoadStr(int id);

// The same text as Windows-1252 bytes, for the logger and file layers.
std::string LoadStrA(int id);

void SetStrictStrings(bool strict);

// The program's built-in English table (always present).
const StringTable& BuiltinStrings();

// The table LoadStr reads. The first call chooses the language library (see LanguageLibrary.h).
const StringTable& ActiveStrings();
