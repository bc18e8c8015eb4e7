/*
 * Supplies program texts by id. StringTable::Parse turns tab-separated UTF-8 source into an
 * id-to-text map. ActiveStrings builds its table once: it loads a language library and reads its
 * strings.tsv, or falls back to BuiltinStrings. The library object is static so its resource stays
 * mounted. LoadStr reads the active table, and strictStrings decides whether a missing id is only
 * a warning or ends the program.
 */
#include "platform/Strings.h"

#include "platform/Cp1252.h"
#include "platform/LanguageLibrary.h"
#include "platform/Languages.h"
#include "platform/LocaleRegistry.h"
#include "platform/ProgramPath.h"

#include <QFile>
#include <QtGlobal>

#include <atomic>

namespace {

std::atomic<bool> strictStrings{false};

QString Unescape(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A backslash at the very end of the text is copied as it stands.
        if (c != QLatin1Char('\\') || i + 1 == text.size()) {
            out.append(c);
            continue;
        }
        const QChar next = text[++i];
        switch (next.unicode()) {
        case 'r': out.append(QLatin1Char('\r')); break;
        case 'n': out.append(QLatin1Char('\n')); break;
        case 't': out.append(QLatin1Char('\t')); break;
        case '\\': out.append(QLatin1Char('\\')); break;
        // An unknown escape keeps both characters, so "\x" stays "\x".
        default: out.append(c).append(next); break;
        }
    }
    return out;
}

std::optional<StringTable> ReadTable(const QString& resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return StringTable::Parse(file.readAll());
}

QString SystemLanguageCode()
{
    const LanguageList& languages = SystemLanguages();
    const LanguageEntry* entry = FindLanguage(languages, UserDefaultLcid(languages));
    return entry ? entry->Code : QString();
}

StringTable LoadActiveTable()
{
    static LanguageLibrary library;
    if (library.Load(ProgramFilePath(), ActiveLocaleRegistry(), SystemLanguageCode())) {
        // When a library loads but its table can't be read or parsed, the built-in table is used
        // instead.
        if (std::optional<StringTable> table = ReadTable(QStringLiteral(":") + LanguageLibrary::MountPoint() + QStringLiteral("/strings.tsv")))
            return std::move(*table);
    }
    return BuiltinStrings();
}

} // namespace

std::optional<StringTable> StringTable::Parse(const QByteArray& tsv, QString* error)
{
    StringTable table;
    const QString text = QString::fromUtf8(tsv);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QStringView line = lines[n];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        bool ok = false;
        // The id must come before a tab that is not in first place. A line without a tab, an empty
        // id or a non-number id leaves ok false, and the whole table is rejected.
        const int id = tab > 0 ? line.left(tab).toInt(&ok) : 0;
        if (!ok || table.texts_.count(id) != 0) {
            if (error)
                *error = QStringLiteral("line %1: bad or repeated id").arg(n + 1);
            return std::nullopt;
        }
        // For example, "12\tA\\nB" stores id 12 as "A", a line break, and "B".
        table.texts_[id] = Unescape(line.mid(tab + 1));
    }
    return table;
}

QString StringTable::Text(int id) const
{
    const auto it = texts_.find(id);
    return it == texts_.end() ? QString() : it->second;
}

const StringTable& BuiltinStrings()
{
    static const StringTable table = [] {
        std::optional<StringTable> parsed = ReadTable(QStringLiteral(":/builtin/strings.tsv"));
        // A missing or malformed built-in table ends the program, because nothing else could
        // supply texts.
        if (!parsed)
            qFatal("the built-in string table is missing or malformed");
        return std::move(*parsed);
    }();
    return table;
}

const StringTable& ActiveStrings()
{
    // The table is built on the first call only, so the language is chosen once for each start.
    static const StringTable table = LoadActiveTable();
    return table;
}

QString LoadStr(int id)
{
    const StringTable& table = ActiveStrings();
    if (!table.Contains(id)) {
        if (strictStrings.load())
            qFatal("text %d is not in the string table", id);
        qWarning("text %d is not in the string table", id);
    }
    // A missing id returns empty text once the warning or the fatal check has run.
    return table.Text(id);
}

std::string LoadStrA(int id)
{
    return ToCp1252(LoadStr(id));
}

void SetStrictStrings(bool strict)
{
    strictStrings.store(strict);
}
