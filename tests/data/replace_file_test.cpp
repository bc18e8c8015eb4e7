// Saving: a file is replaced whole or not at all, and every failure is reported.
#include "Support.h"

#include "data/Logger.h"
#include "data/ProbeFile.h"
#include "data/ReplaceFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kOld[] = "the old file\n";

// Builds a data set whose readings are all identical; only their count varies.
coTellurACDFile DataSet(int readings)
{
    coTellurACDFile data;
    data.Logger = rsLogger{"TEL-57 / 500", "T57-0042", "TELLUR_SW VER 2 15", 0.5};
    data.Probe = rsProbe{1, "P1234", "ER", "T1", "north wall", 10, 250, 1.5, 2.25};
    rsProbeMeasurement m;
    m.Uac = 0.5;
    rsMeasurementInfo info;
    info.Time = 1236236640;
    info.Power = 12;
    for (int k = 0; k < readings; ++k)
        data.Append(m, info);
    return data;
}

// The writers under test, each saving to a path.
struct sWriter {
    const char* name;
    bool (*save)(const std::string& path);
};

// Three writers (the data set, the probe file and raw bytes), each run through every SaveFile
// test.
const sWriter kWriters[] = {
    {"acd", [](const std::string& path) { return DataSet(2000).Write(path.c_str()); }},
    {"probe",
     [](const std::string& path) {
         return WriteProbeFile(path.c_str(), rsProbe{1, "P1", "ER", "T", "d", 1, 2, 3, 4});
     }},
    {"bytes",
     [](const std::string& path) { return ReplaceFileContents(path.c_str(), std::string(200000, 'x')); }},
};

// Lets gtest print a parameter by its name in test names and failure messages.
void PrintTo(const sWriter& writer, std::ostream* out)
{
    *out << writer.name;
}

// Files larger than limit bytes can't be written while it lives (the write fails with EFBIG).
class ScopedFileSizeLimit {
public:
    // Lowers only the soft limit and keeps the hard one. SIGXFSZ is ignored first because its
    // default action ends the process when a write passes the limit. Active stays false if
    // setrlimit refuses.
    explicit ScopedFileSizeLimit(rlim_t limit)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old_;
        small.rlim_cur = limit;
        active_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~ScopedFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

    bool Active() const { return active_; }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = SIG_DFL;
    bool active_ = false;
};

class SaveFile : public testing::TestWithParam<sWriter> {
protected:
    std::string Path(const char* name) const
    {
        return folder_.filePath(QString::fromLatin1(name)).toStdString();
    }
    bool Save(const std::string& path) const { return GetParam().save(path); }
    // The names in the folder, hidden ones included.
    QStringList Entries() const
    {
        return QDir(folder_.path())
            .entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    ScopedTimeZone tz_{"UTC0"};
    QTemporaryDir folder_;
};

TEST_P(SaveFile, ReplacesAnExistingFileAndKeepsItsPermissions)
{
    const std::string path = Path("data.out");
    WriteFileBytes(path, kOld);
    // The mode is set apart so that the check below can tell it was carried over to the replacing
    // file.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(Save(path));
    const std::string bytes = ReadFileBytes(path);
    EXPECT_NE(bytes, kOld);
    EXPECT_GT(bytes.size(), 20u);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // 07777 masks off the file type bits, leaving the permission, setuid, setgid and sticky bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // Only the target remains; no temporary file is left beside it.
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("data.out")});
}

TEST_P(SaveFile, IntoAMissingFolderFails)
{
    const std::string path = Path("missing/data.out");
    EXPECT_FALSE(Save(path));
    // The writer must not create the missing folder.
    EXPECT_FALSE(QDir(folder_.filePath(QStringLiteral("missing"))).exists());
    EXPECT_TRUE(Entries().isEmpty());
}

TEST_P(SaveFile, OntoADeviceFailsAndLeavesItADevice)
{
    // /dev/full refuses writes with ENOSPC; the save must fail without putting a regular file in
    // the device's place.
    EXPECT_FALSE(Save("/dev/full"));
    struct stat info {};
    ASSERT_EQ(stat("/dev/full", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
}

TEST_P(SaveFile, AFailingWriteReportsFalseAndKeepsTheOldFile)
{
    const std::string path = Path("data.out");
    WriteFileBytes(path, kOld);
    bool saved = true;
    {
        // An inner scope, so the limit and signal action are restored before the checks run.
        ScopedFileSizeLimit limit(100);
        if (!limit.Active())
            GTEST_SKIP() << "the file size limit can't be set";
        saved = Save(path);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadFileBytes(path), kOld);
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("data.out")}) << "the new file is removed";
}

TEST_P(SaveFile, AReadOnlyFileIsNotReplaced)
{
    const std::string path = Path("data.out");
    WriteFileBytes(path, kOld);
    // The folder stays writable, so a rename over the file would succeed; the writer must still
    // refuse because the file itself is read-only.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    EXPECT_FALSE(Save(path));
    EXPECT_EQ(ReadFileBytes(path), kOld);
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("data.out")});
}

TEST_P(SaveFile, OntoAFolderFails)
{
    ASSERT_TRUE(QDir(folder_.path()).mkdir(QStringLiteral("sub")));
    EXPECT_FALSE(Save(Path("sub")));
    EXPECT_TRUE(QDir(folder_.filePath(QStringLiteral("sub"))).exists());
    // An empty path fails as well.
    EXPECT_FALSE(Save(""));
}

TEST_P(SaveFile, ThroughASymbolicLinkReplacesTheFileItNames)
{
    const std::string target = Path("target.out");
    const std::string link = Path("link.out");
    WriteFileBytes(target, kOld);
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    ASSERT_TRUE(Save(link));
    struct stat info {};
    // lstat looks at the link itself, which must still be a link, while the new bytes land in the
    // target.
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_NE(ReadFileBytes(target), kOld);
}

TEST_P(SaveFile, UnderAUtf8Name)
{
    // Saving and reading back by the same name must work for multi-byte UTF-8 characters and
    // blanks.
    const std::string path = Path("Me\xC3\x9Fstelle \xC3\xBC"
                                  "ber Stra\xC3\x9F"
                                  "e.out");
    ASSERT_TRUE(Save(path));
    EXPECT_FALSE(ReadFileBytes(path).empty());
}

INSTANTIATE_TEST_SUITE_P(Writers, SaveFile, testing::ValuesIn(kWriters),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReplaceFile, NothingIsReplacedWithoutCommit)
{
    QTemporaryDir folder;
    const std::string path = folder.filePath(QStringLiteral("data.out")).toStdString();
    WriteFileBytes(path, kOld);
    {
        coReplaceFile file(path.c_str());
        ASSERT_TRUE(file.IsOpen());
        // More than a buffer's worth is written; without Commit, leaving the scope keeps the old
        // bytes and leaves no temporary file.
        file.Write(std::string(3 * coReplaceFile::kBufferSize, 'x'));
    }
    EXPECT_EQ(ReadFileBytes(path), kOld);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("data.out")});
}

TEST(ReplaceFile, ANewFileGetsTheModeAskedForAndAnotherWriterMayFillIt)
{
    QTemporaryDir folder;
    const std::string path = folder.filePath(QStringLiteral("secret.out")).toStdString();
    {
        // The mode asked for applies here because no file existed whose mode could be carried
        // over.
        coReplaceFile file(path.c_str(), 0600);
        ASSERT_TRUE(file.IsOpen());
        EXPECT_EQ(file.Error(), 0);
        // Filled through its name, as a database engine does.
        WriteFileBytes(file.TempName(), "filled by name\n");
        // Commit must put in place what was written through the name, not only what went through
        // Write.
        ASSERT_TRUE(file.Commit());
    }
    EXPECT_EQ(ReadFileBytes(path), "filled by name\n");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST(ReplaceFile, ARefusalTellsTheSystemsReason)
{
    QTemporaryDir folder;
    const std::string missing = folder.filePath(QStringLiteral("missing/data.out")).toStdString();
    coReplaceFile intoMissingFolder(missing.c_str());
    EXPECT_FALSE(intoMissingFolder.IsOpen());
    // An unusable path leaves the file closed, with the system's errno kept in Error().
    EXPECT_EQ(intoMissingFolder.Error(), ENOENT);
    coReplaceFile ontoFolder(folder.path().toStdString().c_str());
    EXPECT_FALSE(ontoFolder.IsOpen());
    // A folder as the target is refused with some nonzero reason; which one is left open.
    EXPECT_NE(ontoFolder.Error(), 0);
}

} // namespace
