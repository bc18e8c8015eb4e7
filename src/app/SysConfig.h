// The system configuration: its values (sSysConfig, one owned by the main window), where its file is
// looked for, the file's two tables, and how a stored folder becomes an absolute one.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <set>
#include <string>

class Db;

// The four shell folders, each ending in "/", or "./" when the system cannot tell it.
struct sShellFolders {
    QString CommonDocuments;
    QString Documents;
    QString CommonAppData;
    QString AppData;
};

// The shell folders of this system: the user's documents folder stands for both documents folders
// (a desktop Linux has no shared one), the system-wide configuration folder (/etc/xdg) for the
// common application data and the user's configuration folder (~/.config) for the application data.
sShellFolders SystemShellFolders();

// The program file's name without folder and extension ("Tarvos").
QString ProgramBaseNameOf(const QString& programPath);

// The file's place: the first existing ProgramBaseName/ProgramBaseName.tarv below the common
// documents, the documents, the common application data and the application data folders, then
// below currentDir; when there is none, below the application data folder, where closing creates it.
QString LocateSysDatabasePath(const sShellFolders& folders, const QString& programBaseName, const QString& currentDir);

// A stored folder as an absolute one. "\\..." and anything not starting with a marker stay as they
// are; ".\" (again and again) gives documents/ProgramBaseName/rest, "..\" documents/rest, a single
// leading "\" the same rules against the common documents folder. "./" and "../" count as ".\"
// and "..\"; the separators of the rest become "/".
QString ResolveFolder(const QString& folder, const sShellFolders& folders, const QString& programBaseName);

// The row of table "paths" as stored; a Null text reads as empty.
struct sSysPaths {
    QString WTKFFiles;
    QString PNQFiles;
    QString ACDFiles;
    QString PRBFiles;
    QString OstraPort;
    QString TellurPort;
    // Nothing when Null; a value that is no integer reads as 0 (no baud rate).
    std::optional<int64_t> TellurBaudrate;
};

// TellurBaudrate: bits 0-29 the logger's maximum baud rate, bits 30-31 its handshake.
int64_t EncodeTellurBaudrate(int maxBaudRate, int handshake);
int DecodeMaxBaudRate(int64_t stored);
int DecodeHandshake(int64_t stored);

// The first row of table "paths", or nothing when the table has no row. Throws cxDatabaseError
// when the table or one of its columns is missing or the file is not a database.
std::optional<sSysPaths> ReadSysPaths(Db& db);

// The names of table "probetype" (Windows-1252 bytes, as the logger layers hold them).
std::set<std::string> ReadSysProbeTypes(Db& db);

// Writes a complete new file: a temporary file in the same folder, then renamed over the old one,
// so that a failed write leaves the old file as it was. Creates the folder when it is missing.
// Throws cxDatabaseError with the reason when the file cannot be written.
void WriteSysConfigFile(const QString& path, const sSysPaths& paths, const std::set<std::string>& probeTypes);

// The system configuration values the program keeps between runs, and the folders and names they
// are resolved with.
struct sSysConfig {
    QString ProgramBaseName;
    QString CommonDocumentsFolder;
    QString DocumentsFolder;
    QString CommonAppDataFolder;
    QString AppDataFolder;
    QString SysDatabasePath;
    // The stored folders, as stored ("\\.\\PNQ"); ResolvePath makes them absolute.
    QString WTKFFolder = QStringLiteral("\\.\\WTKF");
    QString PNQFolder = QStringLiteral("\\.\\PNQ");
    QString ACDFolder = QStringLiteral("\\.\\ACD");
    QString PRBFolder = QStringLiteral("\\.\\PRB");
    // Where the file dialogs of each kind start; empty: where the system puts them.
    QString LastWTKFFolder;
    QString LastPNQFolder;
    QString LastACDFolder;
    QString OstraPortName;
    QString TellurPortName;
    int LoggerMaxBaudRate = 115200;
    int LoggerHandshake = 0;
    int LoggerBufferSize = 0;
    std::set<std::string> ProbeTypes;  // ascending, Windows-1252 bytes
    QString PrintTimeFormat;
    // Set by the command line, never stored.
    bool EditablePowerLimits = false;

    // The configured folder of the files with extension (".wtkf", ".pnq", ".acd", ".prb"); empty
    // for any other.
    QString DefaultFolderFor(const QString& extension) const;
    sShellFolders ShellFolders() const { return {CommonDocumentsFolder, DocumentsFolder, CommonAppDataFolder, AppDataFolder}; }
    // A stored folder as an absolute one (ResolveFolder against this system's folders).
    QString ResolvePath(const QString& folder) const;
    // The folder a file dialog starts in for a stored folder: one trailing separator dropped (the
    // root folder "/" stays itself), then resolved.
    QString DialogFolder(QString folder) const;
};

// Fills the program base name (from programPath), the shell folders of this system and the file's
// place (LocateSysDatabasePath, currentDir standing for the program's working folder).
void LocateSysConfig(sSysConfig& config, const QString& programPath, const QString& currentDir);

// Reads the file at config.SysDatabasePath when there is one. A file that cannot be read as a
// configuration file (no database, a missing table or column, a TellurBaudrate without a baud rate,
// or any other failure while reading) leaves the stored folders and ports as they were and no probe
// types, and returns false; the caller tells the user. The last-used folders keep what was read
// before the failure; the baud rate and handshake are only taken from a valid TellurBaudrate.
bool ReadSysConfig(sSysConfig& config);

// Writes config with the two ports given (the port lists' current names) through WriteSysConfigFile.
void WriteSysConfig(const sSysConfig& config, const QString& ostraPort, const QString& tellurPort);
