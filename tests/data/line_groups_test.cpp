// The quick count of a text file's lines finds the lines coInFile reads, cut into equal groups.
#include "Support.h"

#include "data/LineGroups.h"
#include "data/Tokenizer.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

TEST(LineGroups, CountsTheLinesTheTextModeReaderReads)
{
    const std::string tooLong = std::string(coInFile::kMaxLineLength + 1, 'x');
    const std::string longest = std::string(coInFile::kMaxLineLength, 'x');
    const struct {
        const char* name;
        std::string text;
        bool ok;
        std::vector<std::string> starts; // the text from each group's start on begins with these
        std::size_t lines;
        std::string end; // the text from End on
    } cases[] = {
        {"lines", "h1\nh2\nA\nB\nC\n", true, {"A", "C"}, 3, ""},
        {"empty lines and carriage returns", "h1\r\nh2\n\nA\r\n\r\r\nB\nC\r\n\n", true, {"A\r", "C"}, 3, ""},
        {"a group's first line after empty ones", "h1\nh2\nA\nB\n\n\r\nC\n", true, {"A", "C"}, 3, ""},
        {"no data lines", "h1\nh2\n", true, {}, 0, ""},
        {"last line without line feed", "h1\nh2\nA\nB", true, {"A"}, 1, "B"},
        {"byte 26 ends the text", "h1\nh2\nA\nB\x1a\nC\n", true, {"A"}, 1, "B\x1a\nC\n"},
        {"a skipped line without text counts", "\nh2\nA\n", true, {"A"}, 1, ""},
        {"the longest line", "h1\nh2\n" + longest + "\n", true, {"x"}, 1, ""},
        {"too long a line", "h1\nh2\nA\n" + tooLong + "\nB\n", false, {}, 0, ""},
    };
    QTemporaryDir folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.filePath(QStringLiteral("lines.txt")).toStdString();
        WriteFileBytes(path, c.text);
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        sLineGroups groups;
        const bool ok = FindLineGroups(fd, 2, 2, false, groups);
        ::close(fd);
        ASSERT_EQ(ok, c.ok);
        if (!ok)
            continue;
        EXPECT_EQ(groups.Lines, c.lines);
        ASSERT_EQ(groups.Starts.size(), c.starts.size());
        for (std::size_t g = 0; g < c.starts.size(); ++g)
            EXPECT_EQ(c.text.substr(static_cast<std::size_t>(groups.Starts[g]), c.starts[g].size()), c.starts[g]) << g;
        EXPECT_EQ(c.text.substr(static_cast<std::size_t>(groups.End)), c.end);
    }
}

TEST(LineGroups, EmptyLinesCountWhenAsked)
{
    QTemporaryDir folder;
    const std::string path = folder.filePath(QStringLiteral("lines.txt")).toStdString();
    const std::string text = "h1\nh2\nA\n\r\n\nB\n";
    WriteFileBytes(path, text);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    sLineGroups groups;
    ASSERT_TRUE(FindLineGroups(fd, 2, 2, true, groups));
    ::close(fd);
    EXPECT_EQ(groups.Lines, 4u);
    ASSERT_EQ(groups.Starts.size(), 2u);
    EXPECT_EQ(text.substr(static_cast<std::size_t>(groups.Starts[1])), "\nB\n");
}

TEST(LineGroups, TheFirstGroupIsShortByTheLinesBefore)
{
    QTemporaryDir folder;
    const std::string path = folder.filePath(QStringLiteral("lines.txt")).toStdString();
    const std::string text = "h1\nh2\nA\nB\nC\nD\n";
    WriteFileBytes(path, text);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    sLineGroups groups;
    ASSERT_TRUE(FindLineGroups(fd, 2, 2, false, groups, 1));
    ::close(fd);
    EXPECT_EQ(groups.Lines, 4u);
    ASSERT_EQ(groups.Starts.size(), 3u);
    for (std::size_t g = 0; g < 3; ++g)
        EXPECT_EQ(text[static_cast<std::size_t>(groups.Starts[g])], "ABD"[g]) << g;
}

TEST(LineGroups, ARangeOfAFileReadsOnlyItsLines)
{
    QTemporaryDir folder;
    const std::string path = folder.filePath(QStringLiteral("lines.txt")).toStdString();
    WriteFileBytes(path, "one\r\ntwo\nthree\nfour\n");
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::vector<std::string> lines;
    {
        coInFile file(fd, 5, 15);
        std::string_view line;
        while (file.ReadLine(line))
            lines.emplace_back(line);
        EXPECT_TRUE(file.Stream().eof());
    }
    // The descriptor stays open and where it was.
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 0);
    ::close(fd);
    EXPECT_EQ(lines, (std::vector<std::string>{"two", "three"}));
}

} // namespace
