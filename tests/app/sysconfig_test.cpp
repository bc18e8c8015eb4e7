/*
 * Tests the system configuration helpers in two groups. The first group covers pure functions:
 * ResolveFolder turns stored folder strings into paths against a set of shell folders,
 * ProgramBaseNameOf takes a program's base name, the baud-rate codec packs and unpacks one
 * integer, and LocateSysDatabasePath chooses which copy of the configuration file wins. The
 * SysConfigFile fixture writes the file with WriteSysConfigFile into a test home folder, reopens
 * it through Db and reads it back with ReadSysPaths and ReadSysProbeTypes, so those tests depend
 * on the writer and the readers agreeing on the same two tables. Other tests build the database by
 * hand with Db::Exec, feeding the readers empty tables, NULL columns, a wrong table shape or a
 * file that is not a database.
 */
#include "platform/Db.h"
#include "app/SysConfig.h"

#include "TestHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Creates an empty file at path, making its parent folders first because QFile does not create
// them. The ASSERT inside a void helper only returns from the helper, so a failed open is reported
// but the calling test keeps running.
void Touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST(ResolvePath, StoredFoldersBecomeAbsolute)
{
    const sShellFolders folders{"/pub/Docs/", "/home/eng/Documents/", "/etc/xdg/", "/home/eng/.config/"};
    const struct {
        const char* Stored;
        const char* Resolved;
    } cases[] = {
        {"\\.\\WTKF", "/pub/Docs/Tarvos/WTKF"},
        {"\\..\\Shared\\PNQ", "/pub/Docs/Shared/PNQ"},
        {"\\Plain", "/pub/Docs/Plain"},
        {"\\.\\.\\WTKF", "/pub/Docs/Tarvos/WTKF"},
        {".\\PNQ", "/home/eng/Documents/Tarvos/PNQ"},
        {".\\.\\PNQ", "/home/eng/Documents/Tarvos/PNQ"},
        {"..\\ACD", "/home/eng/Documents/ACD"},
        {"..\\..\\ACD\\Old", "/home/eng/Documents/ACD/Old"},
        {"./PNQ", "/home/eng/Documents/Tarvos/PNQ"},
        {"../ACD", "/home/eng/Documents/ACD"},
        {"\\\\server\\share\\wtkf", "\\\\server\\share\\wtkf"},
        {"C:\\Data\\PNQ", "C:\\Data\\PNQ"},
        {"/srv/tarvos/pnq", "/srv/tarvos/pnq"},
        {"Bare", "Bare"},
        {"", ""},
    };
    // Each stored string is streamed into the failure message so a failing case can be told apart
    // from the others.
    for (const auto& c : cases)
        EXPECT_EQ(ResolveFolder(c.Stored, folders, "Tarvos"), QString(c.Resolved)) << c.Stored;
}

// Splitting at the last dot of the whole path would give 1/Tarvos for the second case; the
// expected results show that only the last path component is split and that an extension such as
// .bin is dropped.
TEST(SysConfig, ProgramBaseNameIgnoresDotsInFolders)
{
    EXPECT_EQ(ProgramBaseNameOf("/opt/tarvos/Tarvos"), "Tarvos");
    EXPECT_EQ(ProgramBaseNameOf("/opt/tarvos-2.1/Tarvos"), "Tarvos");
    EXPECT_EQ(ProgramBaseNameOf("/opt/tarvos/Tarvos.bin"), "Tarvos");
}

// The handshake sits from bit 30 up and the baud rate below it, so handshake 1 with 115200 gives
// 1073741824 + 115200 = 1073857024. Handshake 3 gives 3221225472 + 9600, which is beyond the
// signed 32-bit range; that is why the expected values are built with int64_t. Handshake 0 leaves
// the bare rate, so a plain stored rate decodes unchanged.
TEST(SysConfig, BaudRateAndHandshakeShareOneInteger)
{
    EXPECT_EQ(EncodeTellurBaudrate(115200, 1), (int64_t(1) << 30) + 115200);
    EXPECT_EQ(DecodeMaxBaudRate((int64_t(1) << 30) + 115200), 115200);
    EXPECT_EQ(DecodeHandshake((int64_t(1) << 30) + 115200), 1);
    EXPECT_EQ(DecodeMaxBaudRate(EncodeTellurBaudrate(9600, 3)), 9600);
    EXPECT_EQ(DecodeHandshake(EncodeTellurBaudrate(9600, 3)), 3);
    EXPECT_EQ(EncodeTellurBaudrate(57600, 0), 57600);
}

// The four folders are given in the order first, second, third, fourth, and the folder named
// current is searched as well. When no copy exists anywhere, the path in the fourth folder is
// returned.
TEST(SysConfig, SearchOrderOfTheFile)
{
    TestHome home;
    const sShellFolders folders{home.Path("pub/"), home.Documents(), home.CommonAppData(), home.AppData()};
    const QString relative = "Tarvos/Tarvos.tarv";
    const QString current = home.Path("bin");

    EXPECT_EQ(LocateSysDatabasePath(folders, "Tarvos", current), home.AppData() + relative) << "none: created there";
    // Each Touch adds a copy and keeps the earlier ones. Each following expectation therefore
    // shows the newly added folder outranking every folder touched before it: the current folder
    // lowest, then the fourth, third, second and first folder.
    Touch(home.Path("bin/") + relative);
    EXPECT_EQ(LocateSysDatabasePath(folders, "Tarvos", current), home.Path("bin/") + relative);
    Touch(home.AppData() + relative);
    EXPECT_EQ(LocateSysDatabasePath(folders, "Tarvos", current), home.AppData() + relative);
    Touch(home.CommonAppData() + relative);
    EXPECT_EQ(LocateSysDatabasePath(folders, "Tarvos", current), home.CommonAppData() + relative);
    Touch(home.Documents() + relative);
    EXPECT_EQ(LocateSysDatabasePath(folders, "Tarvos", current), home.Documents() + relative);
    Touch(home.Path("pub/") + relative);
    EXPECT_EQ(LocateSysDatabasePath(folders, "Tarvos", current), home.Path("pub/") + relative);
}

// SystemShellFolders takes its folders from the environment that TestHome sets up; there, both
// document folders come out as the same Documents path.
TEST(SysConfig, ShellFoldersFollowTheEnvironment)
{
    TestHome home;
    const sShellFolders folders = SystemShellFolders();
    EXPECT_EQ(folders.Documents, home.Documents());
    EXPECT_EQ(folders.CommonDocuments, home.Documents());
    EXPECT_EQ(folders.AppData, home.AppData());
    EXPECT_EQ(folders.CommonAppData, home.CommonAppData());
}

class SysConfigFile : public testing::Test {
protected:
    TestHome home;
    // The file sits two folders below cfg, and the write tests do not create those folders, so
    // WriteSysConfigFile must make them itself.
    QString path = home.Path("cfg/Tarvos/Tarvos.tarv");

    static sSysPaths SamplePaths()
    {
        // The sample mixes the stored path forms, a non-ASCII character, two device paths and a
        // baud rate encoded with handshake 1, so a round trip exercises both the text columns and
        // the integer column.
        return {"\\.\\WTKF", "D:\\Mess\u00e9s\\PNQ", ".\\ACD", "..\\PRB", "/dev/ttyUSB0", "/dev/pts/7",
                EncodeTellurBaudrate(57600, 1)};
    }

    QStringList FolderEntries() const
    {
        // Lists the files and folders next to the configuration file, leaving out . and .., so the
        // write tests can check that no side file remains.
        return QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }
};

TEST_F(SysConfigFile, WrittenFileReadsBack)
{
    // One name holds a byte that is not valid UTF-8 on its own; because std::set<std::string>
    // compares bytes, the reader must return it byte for byte.
    const std::set<std::string> types = {"ER-2", "\xB5-probe", "AC"};
    WriteSysConfigFile(path, SamplePaths(), types);
    EXPECT_EQ(FolderEntries(), QStringList{"Tarvos.tarv"}) << "no temporary file is left";

    // Opening read-only shows the written file is complete on disk; the readers are given the open
    // Db rather than the path.
    Db db(path, Db::eOpen::ReadOnly);
    const std::optional<sSysPaths> paths = ReadSysPaths(db);
    ASSERT_TRUE(paths);
    const sSysPaths expected = SamplePaths();
    EXPECT_EQ(paths->WTKFFiles, expected.WTKFFiles);
    EXPECT_EQ(paths->PNQFiles, expected.PNQFiles);
    EXPECT_EQ(paths->ACDFiles, expected.ACDFiles);
    EXPECT_EQ(paths->PRBFiles, expected.PRBFiles);
    EXPECT_EQ(paths->OstraPort, expected.OstraPort);
    EXPECT_EQ(paths->TellurPort, expected.TellurPort);
    EXPECT_EQ(paths->TellurBaudrate, expected.TellurBaudrate);
    EXPECT_EQ(ReadSysProbeTypes(db), types);
}

TEST_F(SysConfigFile, TablesAreThoseOfTheFormat)
{
    WriteSysConfigFile(path, SamplePaths(), {"B", "A"});
    Db db(path, Db::eOpen::ReadOnly);
    // The stored CREATE statements are compared character for character, including the two-space
    // indent before name, so any change to whitespace or column order in the writer breaks this
    // test.
    Stmt schema = db.Prepare("SELECT name, sql FROM sqlite_master WHERE type = 'table' ORDER BY name");
    ASSERT_TRUE(schema.Step());
    EXPECT_EQ(schema.Text(0), "paths");
    EXPECT_EQ(schema.Text(1), "CREATE TABLE paths (\n   ID INTEGER PRIMARY KEY,\n   WTKFFiles VARCHAR(256),\n"
                              "   PNQFiles VARCHAR(256),\n   ACDFiles VARCHAR(256),\n   PRBFiles VARCHAR(256),\n"
                              "   OstraPort VARCHAR(16),\n   TellurPort VARCHAR(16),\n   TellurBaudrate INTEGER\n)");
    ASSERT_TRUE(schema.Step());
    EXPECT_EQ(schema.Text(0), "probetype");
    EXPECT_EQ(schema.Text(1), "CREATE TABLE probetype (\n   ID INTEGER PRIMARY KEY,\n  name VARCHAR(128)\n)");
    EXPECT_FALSE(schema.Step());

    // The set iterates in sorted order, so A is inserted first and gets ID 1, although B was
    // listed first.
    Stmt rows = db.Prepare("SELECT ID, name FROM probetype ORDER BY ID");
    ASSERT_TRUE(rows.Step());
    EXPECT_EQ(rows.Int(0), 1);
    EXPECT_EQ(rows.Text(1), "A");
    ASSERT_TRUE(rows.Step());
    EXPECT_EQ(rows.Int(0), 2);
    EXPECT_EQ(rows.Text(1), "B");
    // The single paths row has ID 1 and keeps the encoded baud-rate integer unchanged.
    Stmt id = db.Prepare("SELECT ID, TellurBaudrate FROM paths");
    ASSERT_TRUE(id.Step());
    EXPECT_EQ(id.Int(0), 1);
    EXPECT_EQ(id.Int(1), EncodeTellurBaudrate(57600, 1));
}

TEST_F(SysConfigFile, RewritingReplacesTheWholeFile)
{
    // A second write with different values must leave only the second set, with one paths row and
    // only probe type D, rather than a merge with the first file.
    WriteSysConfigFile(path, SamplePaths(), {"A", "B", "C"});
    sSysPaths second = SamplePaths();
    second.OstraPort = "/dev/ttyS0";
    WriteSysConfigFile(path, second, {"D"});
    Db db(path, Db::eOpen::ReadOnly);
    EXPECT_EQ(ReadSysPaths(db)->OstraPort, "/dev/ttyS0");
    EXPECT_EQ(ReadSysProbeTypes(db), (std::set<std::string>{"D"}));
    Stmt count = db.Prepare("SELECT COUNT(*) FROM paths");
    ASSERT_TRUE(count.Step());
    EXPECT_EQ(count.Int(0), 1);
}

TEST_F(SysConfigFile, FailedWriteLeavesNothingBehind)
{
    // The file's place is taken by a folder: the new file cannot replace it.
    QDir().mkpath(path + "/inside");
    // A folder with contents sits where the file belongs, so the new file cannot take its place.
    // The write throws cxDatabaseError, the listing shows no side file was left, and the folder
    // and its contents survive.
    EXPECT_THROW(WriteSysConfigFile(path, SamplePaths(), {}), cxDatabaseError);
    EXPECT_EQ(FolderEntries(), QStringList{"Tarvos.tarv"});
    EXPECT_TRUE(QFileInfo(path + "/inside").isDir());

    // A folder that cannot be created.
    Touch(home.Path("blocked"));
    // Here blocked is a plain file, so the parent folder blocked/Tarvos cannot be made and the
    // write throws.
    EXPECT_THROW(WriteSysConfigFile(home.Path("blocked/Tarvos/Tarvos.tarv"), SamplePaths(), {}), cxDatabaseError);
}

TEST_F(SysConfigFile, NullsEmptyTablesAndBadFiles)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        Db db(path, Db::eOpen::Create);
        db.Exec("CREATE TABLE paths (ID INTEGER PRIMARY KEY, WTKFFiles VARCHAR(256), PNQFiles VARCHAR(256), "
                "ACDFiles VARCHAR(256), PRBFiles VARCHAR(256), OstraPort VARCHAR(16), TellurPort VARCHAR(16), "
                "TellurBaudrate INTEGER)");
        db.Exec("CREATE TABLE probetype (ID INTEGER PRIMARY KEY, name VARCHAR(128))");
    }
    {
        Db db(path, Db::eOpen::ReadOnly);
        EXPECT_FALSE(ReadSysPaths(db)) << "a table without rows gives nothing";
        EXPECT_TRUE(ReadSysProbeTypes(db).empty());
    }
    {
        Db db(path, Db::eOpen::Create);
        // A row given only its ID leaves every other column NULL.
        db.Exec("INSERT INTO paths (ID) VALUES (1)");
    }
    {
        Db db(path, Db::eOpen::ReadOnly);
        const std::optional<sSysPaths> paths = ReadSysPaths(db);
        ASSERT_TRUE(paths);
        // NULL text columns read back as empty strings, and a NULL baud rate reads as false.
        EXPECT_EQ(paths->WTKFFiles, "");
        EXPECT_EQ(paths->OstraPort, "");
        EXPECT_FALSE(paths->TellurBaudrate);
    }
    {
        Db db(path, Db::eOpen::Create);
        db.Exec("DROP TABLE paths");
        // A paths table lacking the other columns is reported as an error rather than read as a
        // row of defaults.
        db.Exec("CREATE TABLE paths (ID INTEGER PRIMARY KEY, WTKFFiles VARCHAR(256))");
    }
    {
        Db db(path, Db::eOpen::ReadOnly);
        EXPECT_THROW(ReadSysPaths(db), cxDatabaseError) << "missing columns";
    }

    QFile text(path);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The text is long enough to cover a database header, so the file is not taken as an empty
    // database. Db opens it without throwing, and only the read throws.
    text.write("this is not a database, just some text that fills the header of the file.....\n");
    text.close();
    Db db(path, Db::eOpen::ReadOnly);
    EXPECT_THROW(ReadSysPaths(db), cxDatabaseError);
}

TEST_F(SysConfigFile, ReadOnlyOpenNeverCreates)
{
    // Opening a missing file read-only throws and, as the next line checks, leaves no empty file
    // behind.
    EXPECT_THROW(Db(home.Path("missing.tarv"), Db::eOpen::ReadOnly), cxDatabaseError);
    EXPECT_FALSE(QFileInfo::exists(home.Path("missing.tarv")));
}

TEST_F(SysConfigFile, ValuesNeverBecomeSql)
{
    sSysPaths paths = SamplePaths();
    // Values are bound rather than pasted into SQL, so a quote-laden path and a probe type with an
    // apostrophe both come back unchanged and the probetype table survives.
    paths.WTKFFiles = "x'); DROP TABLE probetype; --";
    WriteSysConfigFile(path, paths, {"it's"});
    Db db(path, Db::eOpen::ReadOnly);
    EXPECT_EQ(ReadSysPaths(db)->WTKFFiles, paths.WTKFFiles);
    EXPECT_EQ(ReadSysProbeTypes(db), (std::set<std::string>{"it's"}));
}

TEST_F(SysConfigFile, Windows1252TextIsReadToo)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        Db db(path, Db::eOpen::Create);
        db.Exec("CREATE TABLE probetype (ID INTEGER PRIMARY KEY, name VARCHAR(128))");
        // The cast stores raw bytes as TEXT without conversion, giving a value that is not valid
        // UTF-8; the reader must hand those bytes back as they are.
        db.Exec("INSERT INTO probetype (name) VALUES (CAST(X'B5' || 'm' AS TEXT))");
    }
    Db db(path, Db::eOpen::ReadOnly);
    EXPECT_EQ(ReadSysProbeTypes(db), (std::set<std::string>{"\xB5m"}));
}

} // namespace
