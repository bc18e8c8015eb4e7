/*
 * Checks writing and reading of probe files against fixtures; a probe file is a tab-separated
 * header of eight names followed by quoted cells. Writes must match the fixture byte for byte
 * under every user locale. Reads must fill the rsProbe and raise the counter when they cut a long
 * text. A refused read must leave both the probe and the counter unchanged.
 */
#include "Support.h"

#include "data/ProbeFile.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Field order, as matched against ExpectNorthWall: number, serial, type, tag, description, area,
// initial thickness, certificate Rr and certificate Rc.
rsProbe NorthWall()
{
    return rsProbe{1, "P1234", "ER", "T1", "north wall", 1, 250, 1.5, 2.25};
}

class ProbeFile : public testing::Test {
protected:
    std::string Path(const char* name) const
    {
        return folder_.filePath(QString::fromLatin1(name)).toStdString();
    }

    QTemporaryDir folder_;
};

TEST_F(ProbeFile, WrittenByteForByteInEveryUserLocale)
{
    const std::string expected = ReadFileBytes(FixturePath("probe/P1234.prb"));
    ASSERT_FALSE(expected.empty());
    // Each locale overwrites the same path, so a locale's decimal separator leaking into the
    // output shows up as a byte difference.
    ForEachUserLocale([&](const sUserLocale& locale) {
        const std::string path = Path("P1234.prb");
        ASSERT_TRUE(WriteProbeFile(path.c_str(), NorthWall())) << locale.name;
        EXPECT_EQ(ReadFileBytes(path), expected) << locale.name;
    });
}

void ExpectNorthWall(const rsProbe& probe)
{
    EXPECT_EQ(probe.SerialNo, "P1234");
    EXPECT_EQ(probe.ProbeType, "ER");
    EXPECT_DOUBLE_EQ(probe.Area, 1);
    EXPECT_DOUBLE_EQ(probe.InitialThickness, 250);
    EXPECT_DOUBLE_EQ(probe.CertRr, 1.5);
    EXPECT_DOUBLE_EQ(probe.CertRc, 2.25);
    EXPECT_EQ(probe.TagNo, "T1");
    EXPECT_EQ(probe.Description, "north wall");
}

TEST_F(ProbeFile, ReadsTheFixtures)
{
    // Plain LF lines, CRLF lines and surplus cells and lines must all read as the same probe.
    for (const char* name : {"probe/P1234.prb", "probe/crlf.prb", "probe/extra-cells-and-lines.prb"}) {
        rsProbe probe;
        probe.Number = 2;
        int truncated = 0;
        ASSERT_TRUE(ReadProbeFile(FixturePath(name).c_str(), probe, truncated)) << name;
        ExpectNorthWall(probe);
        EXPECT_EQ(probe.Number, 2) << "the number is not part of the file";
        EXPECT_EQ(truncated, 0) << name;
    }
}

TEST_F(ProbeFile, CutsLongTextsAndReadsNumberMarks)
{
    rsProbe probe;
    int truncated = 0;
    ASSERT_TRUE(ReadProbeFile(FixturePath("probe/long-texts.prb").c_str(), probe, truncated));
    // The counter is raised to 1. The expected texts give the lengths kept: 10 for the serial, 16
    // for the type, 8 for the tag and 80 for the description.
    EXPECT_EQ(truncated, 1);
    EXPECT_EQ(probe.SerialNo, "P123456789");
    EXPECT_EQ(probe.ProbeType, "ER-LONG-TYPE-NAM");
    EXPECT_EQ(probe.TagNo, "TAG-1234");
    EXPECT_EQ(probe.Description, std::string(80, 'd'));
    EXPECT_EQ(probe.Area, 0);                       // "---"
    EXPECT_TRUE(IsNoValue(probe.InitialThickness)); // empty cell
    EXPECT_DOUBLE_EQ(probe.CertRr, 1.5);

    int stays = 7; // truncated is never cleared
    ASSERT_TRUE(ReadProbeFile(FixturePath("probe/P1234.prb").c_str(), probe, stays));
    EXPECT_EQ(stays, 7);
}

TEST_F(ProbeFile, NegativeFilesFailAndLeaveTheProbeAlone)
{
    for (const char* name :
         {"probe/header-upper-case.prb", "probe/header-extra-blank.prb", "probe/no-final-lf.prb",
          "probe/trailing-backslash.prb", "probe/seven-cells.prb", "probe/missing.prb", "probe"}) {
        // A filled probe with a marked serial reveals any assignment made during a refused read.
        rsProbe probe = NorthWall();
        probe.SerialNo = "before";
        int truncated = 0;
        EXPECT_FALSE(ReadProbeFile(FixturePath(name).c_str(), probe, truncated)) << name;
        EXPECT_EQ(probe.SerialNo, "before") << name;
        EXPECT_EQ(truncated, 0) << name;
    }
}

TEST_F(ProbeFile, AFailedReadReportsNoTruncation)
{
    const std::string path = Path("cut.prb");
    // The serial is long enough to be cut, but the row has only two of the eight cells, so the
    // read fails and reports no cut.
    WriteFileBytes(path,
                   "serialno\tprobetype\tarea\td0\trr\trc\ttagno\tusertext\n\"P123456789AB\"\t\"ER\"\n");
    rsProbe probe;
    int truncated = 0;
    EXPECT_FALSE(ReadProbeFile(path.c_str(), probe, truncated));
    EXPECT_EQ(truncated, 0);
    EXPECT_EQ(probe.SerialNo, "");
}

TEST_F(ProbeFile, ConstantsNotAboveZeroAreWrittenAsDashes)
{
    rsProbe probe = NorthWall();
    probe.Area = 0;
    probe.InitialThickness = NotANumber();
    probe.CertRr = -1;
    const std::string path = Path("dashes.prb");
    ASSERT_TRUE(WriteProbeFile(path.c_str(), probe));
    // The cells after the type run area, d0, rr, rc; the positive CertRc is padded to nine
    // characters with four decimals.
    EXPECT_NE(ReadFileBytes(path).find("\"ER\"\t\"---\"\t\"---\"\t\"---\"\t\"   2.2500\"\t"),
              std::string::npos);
    rsProbe read;
    int truncated = 0;
    ASSERT_TRUE(ReadProbeFile(path.c_str(), read, truncated));
    // A dash cell reads back as 0, not as the no-value that an empty cell gives.
    EXPECT_EQ(read.Area, 0);
    EXPECT_EQ(read.InitialThickness, 0);
    EXPECT_EQ(read.CertRr, 0);
}

TEST_F(ProbeFile, TextsAreWrittenSoThatTheyReadBack)
{
    rsProbe probe = NorthWall();
    probe.TagNo = "T\"1";
    probe.Description = "line\none\ttab \xB5 end\\";
    const std::string path = Path("texts.prb");
    ASSERT_TRUE(WriteProbeFile(path.c_str(), probe));
    // A quote becomes an apostrophe, and a line break or tab becomes a blank. A final backslash
    // gets a blank written after it, which reading drops.
    EXPECT_NE(ReadFileBytes(path).find("\t\"T'1\"\t\"line one tab \xB5 end\\ \"\n"), std::string::npos);
    rsProbe read;
    int truncated = 0;
    ASSERT_TRUE(ReadProbeFile(path.c_str(), read, truncated));
    EXPECT_EQ(read.TagNo, "T'1");
    EXPECT_EQ(read.Description, "line one tab \xB5 end\\"); // the blank after the backslash is the file's
    EXPECT_EQ(truncated, 0);
}

} // namespace
