// The quick count of a text file's lines finds the lines coInFile reads, cut into equal groups.
#include "Support.h"

#include "data/LineGroups.h"
#include "data/Tokenizer.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fcntl.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A file of text, and its line groups after two passed-over lines.
class TextFile {
  public:
    // The file lives in folder_, a temporary folder removed with the object, and size_ is the
    // text's length, up to which FindLineGroups scans.
    explicit TextFile(const std::string& text)
        : path_(folder_.filePath(QStringLiteral("lines.txt")).toStdString()),
          size_(static_cast<off_t>(text.size()))
    {
        WriteFileBytes(path_, text);
    }

    // Opens the file read-only, asks FindLineGroups for groups of size lines after 2 passed-over
    // lines with the given thread count, and closes the descriptor before returning.
    bool Groups(std::size_t size, bool countEmpty, std::size_t before, unsigned threads,
                sLineGroups& groups) const
    {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        const bool ok = FindLineGroups(fd, 2, size, countEmpty, groups, before, size_, threads);
        ::close(fd);
        return ok;
    }

  private:
    // Declared before path_, so it is built first; path_'s initializer asks it for the file's
    // path.
    QTemporaryDir folder_;
    std::string path_;
    off_t size_;
};

TEST(LineGroups, CountsTheLinesTheTextModeReaderReads)
{
    // A line of exactly kMaxLineLength characters is accepted, and one character more makes the
    // scan fail.
    const std::string tooLong = std::string(coInFile::kMaxLineLength + 1, 'x');
    const std::string longest = std::string(coInFile::kMaxLineLength, 'x');
    // All cases use groups of 2 after two header lines. Lines holding only carriage returns count
    // as empty and are left out. A byte 26 ends the text at the start of its line, even before a
    // line that would be too long.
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
        {"a byte 26 in what would be too long a line",
         "h1\nh2\nA\nB\x1a" + tooLong + "\n",
         true,
         {"A"},
         1,
         "B\x1a" + tooLong + "\n"},
    };
    // Each case must give the same result however many threads share the scan.
    for (const auto& c : cases)
        for (const unsigned threads : {1u, 2u, 3u, 7u}) {
            SCOPED_TRACE(testing::Message() << c.name << ", threads " << threads);
            sLineGroups groups;
            const bool ok = TextFile(c.text).Groups(2, false, 0, threads, groups);
            ASSERT_EQ(ok, c.ok);
            if (!ok)
                continue;
            EXPECT_EQ(groups.Lines, c.lines);
            ASSERT_EQ(groups.Starts.size(), c.starts.size());
            for (std::size_t g = 0; g < c.starts.size(); ++g)
                EXPECT_EQ(c.text.substr(static_cast<std::size_t>(groups.Starts[g]), c.starts[g].size()),
                          c.starts[g])
                    << g;
            EXPECT_EQ(c.text.substr(static_cast<std::size_t>(groups.End)), c.end);
        }
}

TEST(LineGroups, EmptyLinesCountWhenAsked)
{
    // With empty lines counted, A, the carriage-return line, the empty line and B make 4 lines, so
    // the second group of 2 starts at the third, the empty one.
    const std::string text = "h1\nh2\nA\n\r\n\nB\n";
    sLineGroups groups;
    ASSERT_TRUE(TextFile(text).Groups(2, true, 0, 3, groups));
    EXPECT_EQ(groups.Lines, 4u);
    ASSERT_EQ(groups.Starts.size(), 2u);
    EXPECT_EQ(text.substr(static_cast<std::size_t>(groups.Starts[1])), "\nB\n");
}

TEST(LineGroups, TheFirstGroupIsShortByTheLinesBefore)
{
    // With one line before, the first group holds 2 - 1 = 1 line, A, then B and C, then D.
    const std::string text = "h1\nh2\nA\nB\nC\nD\n";
    sLineGroups groups;
    ASSERT_TRUE(TextFile(text).Groups(2, false, 1, 2, groups));
    EXPECT_EQ(groups.Lines, 4u);
    ASSERT_EQ(groups.Starts.size(), 3u);
    for (std::size_t g = 0; g < 3; ++g)
        EXPECT_EQ(text[static_cast<std::size_t>(groups.Starts[g])], "ABD"[g]) << g;
}

TEST(LineGroups, ARangeOfAFileReadsOnlyItsLines)
{
    QTemporaryDir folder;
    const std::string path = folder.filePath(QStringLiteral("lines.txt")).toStdString();
    // one\r\n fills bytes 0 to 4 and two\nthree\n ends at byte 15, so the range from 5 to 15 holds
    // just two and three, and four must not be read.
    WriteFileBytes(path, "one\r\ntwo\nthree\nfour\n");
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::vector<std::string> lines;
    {
        coInFile file(fd, 5, 15);
        std::string_view line;
        while (file.ReadLine(line))
            lines.emplace_back(line);
        // Reaching the range's end is expected to show as end of file on the stream.
        EXPECT_TRUE(file.Stream().eof());
    }
    // The descriptor stays open and where it was.
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 0);
    ::close(fd);
    EXPECT_EQ(lines, (std::vector<std::string>{"two", "three"}));
}

// What the groups are by their definition, straight from the text in memory.
bool ExpectedGroups(const std::string& text, std::size_t skip, std::size_t size, sLineGroups& groups)
{
    // The text ends at the first byte 26. Each line closed by a line feed before that counts;
    // passed-over lines use up skip whether empty or not. End lands just past the last such feed.
    groups = {};
    const std::size_t end = std::min(text.find('\x1a'), text.size());
    std::size_t toSkip = skip;
    for (std::size_t start = 0; start < end;) {
        const std::size_t feed = text.find('\n', start);
        const std::size_t stop = std::min(feed, end);
        // The length is checked before the feed, so an overlong last line without a line feed
        // still fails.
        if (stop - start > coInFile::kMaxLineLength)
            return false;
        if (feed >= end)
            break;
        // For a line of only carriage returns this finds npos or a position past the feed, so the
        // line has no text.
        const bool hasText = text.find_first_not_of('\r', start) < feed;
        if (toSkip > 0) {
            --toSkip;
        } else if (hasText) {
            if (groups.Lines % size == 0)
                groups.Starts.push_back(static_cast<off_t>(start));
            ++groups.Lines;
        }
        groups.End = static_cast<off_t>(feed + 1);
        start = feed + 1;
    }
    return true;
}

TEST(LineGroups, AnyTextScannedInSlicesGivesTheGroupsOfItsLines)
{
    std::mt19937 random(20261212);
    const auto below = [&random](unsigned n) { return static_cast<unsigned>(random() % n); };
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const unsigned lines = below(60);
        for (unsigned l = 0; l < lines; ++l) {
            // About one line in 40 is 66000 to 67999 characters long. One character in six is a
            // carriage return, one line in 200 gets a byte 26, and the last line sometimes lacks
            // its feed.
            const unsigned length = below(40) == 0 ? 66000 + below(2000) : below(30);
            for (unsigned c = 0; c < length; ++c)
                text += below(6) == 0 ? '\r' : static_cast<char>('a' + below(26));
            if (below(200) == 0)
                text += '\x1a';
            if (below(30) != 0 || l + 1 < lines)
                text += '\n';
        }
        const TextFile file(text);
        sLineGroups expected;
        const bool expectedOk = ExpectedGroups(text, 2, 3, expected);
        // Each text is written once and scanned with several thread counts, each compared with the
        // reference from memory.
        for (const unsigned threads : {1u, 2u, 3u, 5u, 8u}) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", threads " << threads);
            sLineGroups groups;
            const bool ok = file.Groups(3, false, 0, threads, groups);
            ASSERT_EQ(ok, expectedOk);
            if (!ok)
                continue;
            EXPECT_EQ(groups.Lines, expected.Lines);
            EXPECT_EQ(groups.Starts, expected.Starts);
            EXPECT_EQ(groups.End, expected.End);
        }
    }
}

} // namespace
