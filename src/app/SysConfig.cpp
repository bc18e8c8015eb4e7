/*
 * Finds, reads and writes the system configuration database, and turns its stored folders into
 * absolute ones. LocateSysConfig must run first: it fills the shell folders and SysDatabasePath
 * that the later calls use. ReadSysConfig then reads the "paths" row and the "probetype" names
 * through ReadSysConfigFile. WriteSysConfig packs the values into an sSysPaths and replaces the
 * whole file, recreating both tables. The stored folders keep their backslash markers, and
 * ResolveFolder maps them onto this system's shell folders whenever a path is needed.
 */
#include "app/SysConfig.h"

#include "app/DatabaseFile.h"
#include "platform/Db.h"
#include "platform/Cp1252.h"
#include "platform/ProgramPath.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstring>

namespace {

// An empty location means the system could not tell the folder, and "./" stands in for it. Every
// shell folder then ends in a separator, so a relative name can be appended directly, e.g.
// "/home/u/Documents" becomes "/home/u/Documents/".
QString AsFolder(const QString& path)
{
    if (path.isEmpty())
        return QStringLiteral("./");
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

// Walks the standard configuration locations from the last one back and takes the first that is
// not the user's writable one, so the most general system folder wins. When every entry is the
// user's folder, the result is empty and AsFolder turns it into "./".
QString SystemConfigFolder()
{
    const QStringList all = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        if (*it != user)
            return *it;
    }
    return {};
}

// Markers are written with backslashes, and the same marker with "/" also matches, so "..\" and
// "../" are both recognized.
bool StartsWithMarker(const QString& text, const char* marker)
{
    const QString backslash = QString::fromLatin1(marker);
    QString slash = backslash;
    slash.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return text.startsWith(backslash) || text.startsWith(slash);
}

// Removes every leading occurrence of the marker ("./" or "../" in either separator).
QString StripMarker(QString text, const char* marker)
{
    // The length is the same in either separator form, so each pass removes one marker, e.g.
    // ".\./x" loses ".\" and then "./", leaving "x".
    const qsizetype length = qsizetype(std::strlen(marker));
    while (StartsWithMarker(text, marker))
        text.remove(0, length);
    return text;
}

QString Slashes(QString text)
{
    return text.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// ".\rest", "..\rest" and other text against one base folder.
QString ResolveAgainst(const QString& text, const QString& base, const QString& programBaseName)
{
    // Example: ".\WTKF" against base "/home/u/Documents/" with base name "App" gives
    // "/home/u/Documents/App/WTKF", while "..\Data" gives "/home/u/Documents/Data". A "..\" text
    // never matches the ".\" check, because its second character is a dot.
    if (StartsWithMarker(text, ".\\"))
        return base + programBaseName + QLatin1Char('/') + Slashes(StripMarker(text, ".\\"));
    if (StartsWithMarker(text, "..\\"))
        return base + Slashes(StripMarker(text, "..\\"));
    return base + Slashes(text);
}

// The column order fixes the indexes that ReadSysPaths reads: 0 to 5 are texts and 6 is the packed
// TellurBaudrate.
constexpr SqlText kSelectPaths =
    "SELECT WTKFFiles, PNQFiles, ACDFiles, PRBFiles, OstraPort, TellurPort, TellurBaudrate FROM paths";
constexpr SqlText kSelectProbeTypes = "SELECT name FROM probetype";

constexpr SqlText kCreatePaths =
    "CREATE TABLE paths (\n"
    "   ID INTEGER PRIMARY KEY,\n"
    "   WTKFFiles VARCHAR(256),\n"
    "   PNQFiles VARCHAR(256),\n"
    "   ACDFiles VARCHAR(256),\n"
    "   PRBFiles VARCHAR(256),\n"
    "   OstraPort VARCHAR(16),\n"
    "   TellurPort VARCHAR(16),\n"
    "   TellurBaudrate INTEGER\n"
    ")";
constexpr SqlText kInsertPaths =
    "INSERT INTO paths (WTKFFiles, PNQFiles, ACDFiles, PRBFiles, OstraPort, TellurPort, TellurBaudrate) "
    "VALUES (:WTKFFiles, :PNQFiles, :ACDFiles, :PRBFiles, :OstraPort, :TellurPort, :TellurBaudrate);";
constexpr SqlText kCreateProbeType =
    "CREATE TABLE probetype (\n"
    "   ID INTEGER PRIMARY KEY,\n"
    "  name VARCHAR(128)\n"
    ")";
constexpr SqlText kInsertProbeType = "INSERT INTO probetype (name) VALUES (:name);";

// Runs on the fresh database that ReplaceDatabaseFile hands over, so each table is created before
// its rows go in. A missing TellurBaudrate is stored as 0. Probe names are inserted one statement
// each, in the set's ascending byte order, converted from Windows-1252.
void WriteTables(Db& db, const sSysPaths& paths, const std::set<std::string>& probeTypes)
{
    db.Exec(kCreatePaths);
    Stmt row = db.Prepare(kInsertPaths);
    row.Bind("WTKFFiles", paths.WTKFFiles);
    row.Bind("PNQFiles", paths.PNQFiles);
    row.Bind("ACDFiles", paths.ACDFiles);
    row.Bind("PRBFiles", paths.PRBFiles);
    row.Bind("OstraPort", paths.OstraPort);
    row.Bind("TellurPort", paths.TellurPort);
    row.Bind("TellurBaudrate", paths.TellurBaudrate.value_or(0));
    row.Run();
    db.Exec(kCreateProbeType);
    for (const std::string& name : probeTypes) {
        Stmt insert = db.Prepare(kInsertProbeType);
        insert.Bind("name", FromCp1252(name));
        insert.Run();
    }
}

} // namespace

sShellFolders SystemShellFolders()
{
    sShellFolders folders;
    folders.Documents = AsFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // The user's documents folder stands for both entries, so a stored "\..." folder and a ".\..."
    // folder resolve against the same place.
    folders.CommonDocuments = folders.Documents;
    folders.CommonAppData = AsFolder(SystemConfigFolder());
    folders.AppData = AsFolder(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    return folders;
}

QString ProgramBaseNameOf(const QString& programPath)
{
    return QFileInfo(CutFileExtension(programPath)).fileName();
}

QString LocateSysDatabasePath(const sShellFolders& folders, const QString& programBaseName, const QString& currentDir)
{
    // Example: base name "App" gives "App/App.tarv". The fallback path is returned even though no
    // file exists there; ReadSysConfig then keeps the defaults, and a later WriteSysConfig creates
    // the file.
    const QString relative = programBaseName + QLatin1Char('/') + programBaseName + QStringLiteral(".tarv");
    for (const QString* folder : {&folders.CommonDocuments, &folders.Documents, &folders.CommonAppData,
                                  &folders.AppData}) {
        const QString candidate = *folder + relative;
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    // A relative currentDir is made absolute here, so the result does not depend on a later change
    // of the working folder.
    const QString besideProgram = QDir(currentDir).absoluteFilePath(relative);
    if (QFileInfo(besideProgram).isFile())
        return besideProgram;
    return folders.AppData + relative;
}

QString ResolveFolder(const QString& folder, const sShellFolders& folders, const QString& programBaseName)
{
    // Two leading backslashes are returned unchanged, before any marker check.
    if (folder.startsWith(QLatin1String("\\\\")))
        return folder;
    if (StartsWithMarker(folder, ".\\") || StartsWithMarker(folder, "..\\"))
        return ResolveAgainst(folder, folders.Documents, programBaseName);
    // Checked only after the markers, since ".\" does not start with "\". The default "\.\PNQ"
    // drops its first backslash, and ".\PNQ" gives commonDocuments/App/PNQ.
    if (folder.startsWith(QLatin1Char('\\')))
        return ResolveAgainst(folder.mid(1), folders.CommonDocuments, programBaseName);
    return folder;
}

int64_t EncodeTellurBaudrate(int maxBaudRate, int handshake)
{
    // Example: rate 115200 with handshake 2 sets bit 31, so the stored int32 is negative. The
    // decoders take the low 32 bits back, mask with 0x3FFFFFFF and shift by 30 to recover 115200
    // and 2.
    const uint32_t value = (uint32_t(maxBaudRate) & 0x3FFFFFFFu) | (uint32_t(handshake & 3) << 30);
    return int32_t(value);
}

int DecodeMaxBaudRate(int64_t stored)
{
    return int(uint32_t(stored) & 0x3FFFFFFFu);
}

int DecodeHandshake(int64_t stored)
{
    return int(uint32_t(stored) >> 30);
}

std::optional<sSysPaths> ReadSysPaths(Db& db)
{
    Stmt select = db.Prepare(kSelectPaths);
    // Only the first row is read; a table with no rows gives nothing, and the caller keeps its
    // defaults.
    if (!select.Step())
        return std::nullopt;
    sSysPaths paths;
    paths.WTKFFiles = select.Text(0);
    paths.PNQFiles = select.Text(1);
    paths.ACDFiles = select.Text(2);
    paths.PRBFiles = select.Text(3);
    paths.OstraPort = select.Text(4);
    paths.TellurPort = select.Text(5);
    if (!select.IsNull(6))
        paths.TellurBaudrate = select.IsInteger(6) ? select.Int(6) : 0;
    return paths;
}

std::set<std::string> ReadSysProbeTypes(Db& db)
{
    std::set<std::string> names;
    Stmt select = db.Prepare(kSelectProbeTypes);
    while (select.Step())
        names.insert(ToCp1252(select.Text(0)));
    return names;
}

void WriteSysConfigFile(const QString& path, const sSysPaths& paths, const std::set<std::string>& probeTypes)
{
    const QFileInfo target(path);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(target.absolutePath()))
        throw cxDatabaseError("Cannot create the folder " + target.absolutePath().toStdString());

    // The new file gets mode 0644: owner read and write, everyone else read.
    ReplaceDatabaseFile(target.absoluteFilePath(), 0644, [&](Db& db) { WriteTables(db, paths, probeTypes); });
}

QString sSysConfig::DefaultFolderFor(const QString& extension) const
{
    // The comparison ignores case, so ".WTKF" matches, but an extension without its leading dot
    // matches nothing.
    const std::pair<const char*, const QString*> folders[] = {
        {".wtkf", &WTKFFolder}, {".pnq", &PNQFolder}, {".acd", &ACDFolder}, {".prb", &PRBFolder}};
    for (const auto& [known, folder] : folders) {
        if (extension.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return *folder;
    }
    return {};
}

QString sSysConfig::ResolvePath(const QString& folder) const
{
    return ResolveFolder(folder, ShellFolders(), ProgramBaseName);
}

QString sSysConfig::DialogFolder(QString folder) const
{
    // A trailing backslash is always dropped, but a "/" is dropped only after another character,
    // so "/" stays the root. Example: "\.\ACD\" becomes "\.\ACD" before resolving.
    if (folder.endsWith(QLatin1Char('\\')) || (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))))
        folder.chop(1);
    return ResolvePath(folder);
}

void LocateSysConfig(sSysConfig& config, const QString& programPath, const QString& currentDir)
{
    config.ProgramBaseName = ProgramBaseNameOf(programPath);
    const sShellFolders folders = SystemShellFolders();
    config.CommonDocumentsFolder = folders.CommonDocuments;
    config.DocumentsFolder = folders.Documents;
    config.CommonAppDataFolder = folders.CommonAppData;
    config.AppDataFolder = folders.AppData;
    config.SysDatabasePath = LocateSysDatabasePath(folders, config.ProgramBaseName, currentDir);
}

namespace {

// Steps of ReadSysConfig; throws on any failure.
void ReadSysConfigFile(sSysConfig& config)
{
    // Opened read-only, so a failed read never alters the file.
    Db db(config.SysDatabasePath, Db::eOpen::ReadOnly);
    if (const std::optional<sSysPaths> paths = ReadSysPaths(db)) {
        // The last-used dialog folders start at the stored folders. PRBFolder has no last-used
        // counterpart.
        config.WTKFFolder = config.LastWTKFFolder = paths->WTKFFiles;
        config.PNQFolder = config.LastPNQFolder = paths->PNQFiles;
        config.ACDFolder = config.LastACDFolder = paths->ACDFiles;
        config.PRBFolder = paths->PRBFiles;
        config.OstraPortName = paths->OstraPort;
        config.TellurPortName = paths->TellurPort;
        // A Null column leaves the default rate and handshake untouched.
        if (paths->TellurBaudrate) {
            // A rate of 0 would make every later upload refuse the link.
            if (DecodeMaxBaudRate(*paths->TellurBaudrate) == 0)
                throw cxDatabaseError("TellurBaudrate holds no baud rate (" + config.SysDatabasePath.toStdString() + ")");
            config.LoggerMaxBaudRate = DecodeMaxBaudRate(*paths->TellurBaudrate);
            config.LoggerHandshake = DecodeHandshake(*paths->TellurBaudrate);
        }
    }
    // Names are added to whatever ProbeTypes already holds.
    for (const std::string& name : ReadSysProbeTypes(db))
        config.ProbeTypes.insert(name);
}

} // namespace

bool ReadSysConfig(sSysConfig& config)
{
    // A missing file is no failure: the defaults stay and true is returned.
    if (!QFileInfo(config.SysDatabasePath).isFile())
        return true;
    // A snapshot is taken because ReadSysConfigFile assigns fields one by one and may throw
    // midway; the restore below uses it for the folders and ports only.
    const sSysConfig before = config;
    try {
        ReadSysConfigFile(config);
        return true;
    } catch (...) {
        // A database error and any other failure while reading: the program runs on the defaults.
    }
    config.ProbeTypes.clear();
    config.WTKFFolder = before.WTKFFolder;
    config.PNQFolder = before.PNQFolder;
    config.ACDFolder = before.ACDFolder;
    config.PRBFolder = before.PRBFolder;
    config.OstraPortName = before.OstraPortName;
    config.TellurPortName = before.TellurPortName;
    return false;
}

void WriteSysConfig(const sSysConfig& config, const QString& ostraPort, const QString& tellurPort)
{
    sSysPaths paths;
    paths.WTKFFiles = config.WTKFFolder;
    paths.PNQFiles = config.PNQFolder;
    paths.ACDFiles = config.ACDFolder;
    paths.PRBFiles = config.PRBFolder;
    paths.OstraPort = ostraPort;
    paths.TellurPort = tellurPort;
    // LoggerBufferSize has no column and is not written.
    paths.TellurBaudrate = EncodeTellurBaudrate(config.LoggerMaxBaudRate, config.LoggerHandshake);
    WriteSysConfigFile(config.SysDatabasePath, paths, config.ProbeTypes);
}
