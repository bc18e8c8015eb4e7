/*
 * Tests the line tokenizer, the number and date parsers built on it, and the text-line reader.
 * NextToken cuts one token off the front of a line and, when given a coInFile, pulls more lines in
 * for a quoted token left open. Each Parse function takes one token the same way and leaves the
 * rest of the line for the next call, so a row is read by calling them in turn. ReadTextLine
 * delivers only lines that end in a line feed. File cases write their bytes into a QTemporaryDir
 * through TempFiles, and date cases run under a fixed CET/CEST zone.
 */
#include "Support.h"

#include "data/Logger.h"
#include "data/NumberText.h"
#include "data/Tokenizer.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <bit>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <random>
#include <cmath>
#include <fstream>
#include <sys/stat.h>
#include <vector>

namespace {

// All tokens of a line (without more) until NextToken says false.
std::vector<std::string> Tokens(std::string line)
{
    std::vector<std::string> tokens;
    std::string token;
    // The cap of 20 tokens bounds the loop, so a NextToken that keeps giving true without
    // shortening the line shows up as a mismatch and does not hang the test.
    while (tokens.size() < 20 && NextToken(token, line, nullptr))
        tokens.push_back(token);
    return tokens;
}

using Strings = std::vector<std::string>;

TEST(NextToken, CutsTokensOffTheFront)
{
    // A comma right after a token is eaten as its separator, but a leading comma is kept: ",5" is
    // one token, and "a,b," ends with ",". Blanks after the last token give one more empty token.
    // A brace ends a token and starts the next one ("a}b" gives "a" and "}b"). Quotes are
    // stripped, but an escaped quote stays as its two bytes.
    const struct {
        const char* line;
        Strings tokens;
    } cases[] = {
        {"  1.5, 2.5 } ", {"1.5", "2.5", "}", ""}},
        {"  1.5, 2.5 }", {"1.5", "2.5", "}"}},
        {"a,b,", {"a", "b", ","}},
        {",5", {",5"}},
        {"\"ab\\\"c\",x", {"ab\\\"c", "x"}},
        {"\"\"", {""}},
        {"\"\",\"\"", {"", ""}},
        {"\"a b\" \"c\"", {"a b", "c"}},
        {"a}b", {"a", "}b"}},
        {"\t\"x\"\ty", {"x", "y"}},
        {"\xB5m 1", {"\xB5m", "1"}}, // bytes above 127 are no white space
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tokens(c.line), c.tokens) << c.line;
}

TEST(NextToken, UnclosedQuoteFailsWithoutMore)
{
    std::string line = "  \"abc";
    std::string token = "unchanged";
    // Without a file to pull from, the open quote fails and leaves the token as it was. The
    // leading blanks and the quote are still gone from the line, as the check on it shows.
    EXPECT_FALSE(NextToken(token, line, nullptr));
    EXPECT_EQ(token, "unchanged");
    EXPECT_EQ(line, "abc");
}

class TempFiles : public testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = folder_.filePath(QString::fromStdString(name)).toStdString();
        // Binary mode puts carriage returns, byte 26 and NUL bytes on disk exactly as given, which
        // the text-line cases depend on.
        std::ofstream out(path, std::ios::binary);
        out << bytes;
        return path;
    }

    // Every line ReadTextLine delivers with true, then the text of the line that gave false.
    static Strings Lines(const std::string& path, std::string* last = nullptr)
    {
        coInFile file(path.c_str());
        Strings lines;
        std::string line;
        while (ReadTextLine(file, line))
            lines.push_back(line);
        // After the loop, line holds the text of the read that gave false, such as a last line
        // with no line feed.
        if (last)
            *last = line;
        return lines;
    }

    QTemporaryDir folder_;
};

using NextTokenWithMore = TempFiles;

TEST_F(NextTokenWithMore, QuotedTokenContinuesOnTheNextLine)
{
    const std::string path = Write("more.txt", "def\" rest\nnext\n");
    coInFile more(path.c_str());
    std::string line = "\"abc";
    std::string token;
    // The quoted token takes the next line from the file, joined by a line feed: "abc" and "def"
    // become "abc\ndef". What follows the closing quote stays in the line.
    ASSERT_TRUE(NextToken(token, line, &more));
    EXPECT_EQ(token, "abc\ndef");
    EXPECT_EQ(line, " rest");
    ASSERT_TRUE(NextToken(token, line, &more));
    EXPECT_EQ(token, "rest");
    ASSERT_TRUE(NextToken(token, line, &more)); // the empty line is refilled
    EXPECT_EQ(token, "next");
    // The line is empty and the file has no more lines, so NextToken gives false.
    EXPECT_FALSE(NextToken(token, line, &more));
}

TEST_F(NextTokenWithMore, UnclosedQuoteAtTheEndOfTheFileFails)
{
    const std::string path = Write("open.txt", "def\n");
    coInFile more(path.c_str());
    std::string line = "\"abc";
    std::string token;
    EXPECT_FALSE(NextToken(token, line, &more));
}

TEST(ParseDouble, ReadsNumbersAndNoValueMarks)
{
    const double N = NotANumber();
    // Every case must give true, and the value starts at 99 so an untouched value shows. "1,5"
    // gives 1 and leaves "5", because the comma ends the number. "---" reads as 0, while "OL",
    // "-.-", a quoted text, any token holding OL without a leading number, and empty quotes give
    // no value. C-library words such as inf, nan and 0x1A read as 0. Except in "1,5", the whole
    // token is used even where the number stops early, as in "12.5V".
    const struct {
        const char* line;
        double value;
        const char* rest;
    } cases[] = {
        {"1.5", 1.5, ""},
        {"-2.5e-3 x", -0.0025, " x"},
        {"1,5", 1, "5"},
        {"0.000", 0, ""},
        {"---", 0, ""},
        {"OL", N, ""},
        {"-.-", N, ""},
        {"\"No Data\"", N, ""},
        {"xOLx", N, ""},
        {"\"\"", N, ""},
        {"5OL", 5, ""}, // a number is kept, OL or not
        {"abc", 0, ""},
        {"inf", 0, ""},
        {"nan", 0, ""},
        {"0x1A", 0, ""},
        {"1e", 1, ""},
        {".5", 0.5, ""},
        {"12.5V", 12.5, ""},
    };
    for (const auto& c : cases) {
        std::string line = c.line;
        double value = 99;
        ASSERT_TRUE(ParseDouble(value, line, nullptr)) << c.line;
        // A no-value result is checked with IsNoValue, because NaN compares unequal to itself and
        // would fail EXPECT_DOUBLE_EQ.
        if (std::isnan(c.value))
            EXPECT_TRUE(IsNoValue(value)) << c.line << " gave " << value;
        else
            EXPECT_DOUBLE_EQ(value, c.value) << c.line;
        EXPECT_EQ(line, c.rest) << c.line;
    }
    // An exponent past the double range still reads, as infinity, although the text "inf" reads as
    // 0.
    std::string huge = "1e400";
    double value = 0;
    ASSERT_TRUE(ParseDouble(value, huge, nullptr));
    EXPECT_TRUE(std::isinf(value));
}

TEST(ParseDouble, UnderACommaLocaleStillReadsTheDecimalPoint)
{
    // In a locale with a decimal comma, "1.25" still reads as 1.25, and "2,5" gives 2 because the
    // comma stays a separator.
    ScopedGermanCLocale german;
    if (!german.Active())
        GTEST_SKIP() << "no German C library locale could be set";
    std::string line = "1.25 2,5";
    double value = 0;
    ASSERT_TRUE(ParseDouble(value, line, nullptr));
    EXPECT_DOUBLE_EQ(value, 1.25);
    ASSERT_TRUE(ParseDouble(value, line, nullptr));
    EXPECT_DOUBLE_EQ(value, 2);
}

TEST(ParseIntAndHex, FollowTheCLibraryAndSaturate)
{
    // ParseInt reads leading decimal digits and saturates: "99999999999" gives INT_MAX. ParseHex
    // reads hex digits, so "12abc" gives 0x12ABC. "-7" wraps to 0xFFFFFFF9, and a value above 32
    // bits saturates: "100000000" is 0x100000000, which gives 0xFFFFFFFF. ParseInt stops "0x1f" at
    // the x and gives 0.
    const struct {
        const char* token;
        int integer;
        unsigned hex;
    } cases[] = {
        {"42", 42, 0x42},
        {"-7", -7, 0xFFFFFFF9},
        {"+3", 3, 3},
        {"12abc", 12, 0x12ABC},
        {"1F", 1, 0x1F},
        {"0x1f", 0, 0x1F},
        {"0x", 0, 0},
        {"0xg", 0, 0},
        {"abc", 0, 0xABC},
        {"zz", 0, 0},
        {"8", 8, 8},
        {"99999999999", INT_MAX, 0xFFFFFFFF},
        {"-99999999999", INT_MIN, 0xFFFFFFFF},
        {"2147483647", INT_MAX, 0xFFFFFFFF},
        {"-2147483648", INT_MIN, 0xFFFFFFFF},
        {"FFFFFFFF", 0, 0xFFFFFFFF},
        {"100000000", 100000000, 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        std::string line = c.token;
        int integer = 99;
        ASSERT_TRUE(ParseInt(integer, line, nullptr));
        EXPECT_EQ(integer, c.integer) << c.token;
        line = c.token;
        unsigned hex = 99;
        ASSERT_TRUE(ParseHex(hex, line, nullptr));
        EXPECT_EQ(hex, c.hex) << c.token;
    }
}

// A view of a line is read as the line itself: the value and what is left, for the usual
// "digits," field and the fields around it.
TEST(ParseIntAndHex, ViewsReadAsLines)
{
    // The string_view overload of ParseInt must match the string one in result, value and the text
    // left over. The inputs cover date fields, blanks, signs, overflow, quotes and an empty line.
    const char* const lines[] = {"01,01,2009",  "7,",         "7,x",        " 7,8",        "7 ,8",    "07},1",
                                 "+1,2",        "-5,1",       ",5",         "",            "  ",      "123456789,1",
                                 "1234567890,1", "2147483648,1", "99999999999,", "12abc,3", "\"4\",5", "8\t,9"};
    for (const char* text : lines) {
        std::string line = text;
        std::string_view view = text;
        int fromLine = 99;
        int fromView = 99;
        const bool lineTaken = ParseInt(fromLine, line, nullptr);
        EXPECT_EQ(ParseInt(fromView, view), lineTaken) << text;
        EXPECT_EQ(fromView, fromLine) << text;
        EXPECT_EQ(view, line) << text;
    }
}

// The readers' one-pass number gives CTextToDouble's value and length wherever it takes a number.
TEST(PlainDecimal, ReadsAsCTextToDouble)
{
    std::vector<std::string> texts = {"0.100,",  "-0.450,", "210.00000\t", "5.",     ".5",    ".",   "-",
                                      "-.5",     "+1",      "1.5e3",        "1.5E",   "12,5",  "0",   "-0",
                                      "-0.000",  "007",     "123456789012345", "1234567890123456", "9.99999999999999",
                                      "0.0000000000000001", "99999999999999.9x", "1e", " 1", "x1"};
    std::mt19937_64 random(20261212);
    char text[80];
    for (int i = 0; i < 20000; ++i) {
        // Shifting by 11 leaves a 53-bit mantissa, scaled by a power of two from -60 to 9. It is
        // printed with 0 to 15 decimals, an optional minus and a trailing comma, for example
        // "-0.0625000,".
        const double value = std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 70) - 60);
        std::snprintf(text, sizeof text, "%s%.*f,", random() % 2 ? "-" : "", static_cast<int>(random() % 16), value);
        texts.emplace_back(text);
    }
    int taken = 0;
    for (const std::string& t : texts) {
        double plain = -7;
        const std::size_t length = PlainDecimal(t, plain);
        // A length of 0 means PlainDecimal did not take the text, so it is not compared.
        if (length == 0)
            continue;
        ++taken;
        std::size_t expectedLength = 0;
        const double expected = CTextToDouble(t, expectedLength);
        EXPECT_EQ(length, expectedLength) << t;
        // Comparing bits makes a sign of zero ("-0") or a difference in the last rounding bit
        // count as a mismatch.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(plain), std::bit_cast<std::uint64_t>(expected)) << t;
    }
    // Most of the generated numbers are of the usual form.
    EXPECT_GT(taken, 5000);
}

TEST(Parsers, MissingTokenLeavesTheValue)
{
    std::string line;
    double d = 1.5;
    int i = 7;
    unsigned u = 9;
    std::time_t t = 123;
    // On an empty line every parser gives false and leaves its output as it was.
    EXPECT_FALSE(ParseDouble(d, line, nullptr));
    EXPECT_FALSE(ParseInt(i, line, nullptr));
    EXPECT_FALSE(ParseHex(u, line, nullptr));
    EXPECT_FALSE(ParseDateTime(t, line, nullptr));
    EXPECT_EQ(d, 1.5);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(u, 9u);
    EXPECT_EQ(t, 123);
}

TEST(ClampToRange, ClampsAndTells)
{
    const struct {
        int value, lo, hi, clamped;
        bool inRange;
    } cases[] = {{5, 1, 31, 5, true}, {1, 1, 31, 1, true}, {31, 1, 31, 31, true}, {0, 1, 31, 1, false},
                 {32, 1, 31, 31, false}, {INT_MIN, 0, 59, 0, false}};
    // ClampToRange returns whether the value was inside [lo, hi] and moves it to the nearest bound
    // when it was not. INT_MIN with 0..59 becomes 0.
    for (const auto& c : cases) {
        int value = c.value;
        EXPECT_EQ(ClampToRange(value, c.lo, c.hi), c.inRange) << c.value;
        EXPECT_EQ(value, c.clamped) << c.value;
    }
}

class DateParsers : public testing::Test {
protected:
    ScopedTimeZone tz_{"CET-1CEST,M3.5.0,M10.5.0/3"};
    // 07:04 CET is 06:04 UTC.
    static constexpr std::time_t kMarch5 = 1236233040; // 2009-03-05 07:04 CET
    // A value no parser should produce, so a result that was left untouched can be told apart.
    static constexpr std::time_t kUnchanged = 777;
};

TEST_F(DateParsers, ParseDateTimeReadsTheAcdTimeCell)
{
    // The date and time may use any separators. A dotted placeholder date gives -1 and consumes
    // only the date token, leaving " --:--\t1.5". Out-of-range fields, years 1969 and 2201 fail
    // without changing the value. "01-01-1970 00:30" CET is 23:30 UTC on the day before the epoch,
    // so it gives -1. 07:00 CEST on 5 July is 05:00 UTC, 1246770000.
    const struct {
        const char* line;
        bool result;
        std::time_t value;
        const char* rest;
    } cases[] = {
        {"05-03-2009 07:04\t1.5", true, kMarch5, "\t1.5"},
        {"05.03.2009 07h04", true, kMarch5, ""}, // any separators
        {"..-..-.. --:--\t1.5", true, -1, " --:--\t1.5"},
        {"32-13-2009 07:04", false, kUnchanged, ""},
        {"05-03-1969 07:04", false, kUnchanged, ""},
        {"05-03-2201 07:04", false, kUnchanged, ""},
        {"05-03-2009 24:00", false, kUnchanged, ""},
        {"05-03-2009 07:60", false, kUnchanged, ""},
        {"05-03-2009", false, kUnchanged, ""},
        {"05-03-2009 7:4", false, kUnchanged, ""}, // a time token too short for its minutes
        {"01-01-1970 00:30", true, -1, ""},      // before 1970 in UTC: no time
        {"05-07-2009 07:00", true, 1246770000, ""}, // summer time
    };
    for (const auto& c : cases) {
        std::string line = c.line;
        std::time_t value = kUnchanged;
        EXPECT_EQ(ParseDateTime(value, line, nullptr), c.result) << c.line;
        EXPECT_EQ(value, c.value) << c.line;
        // Only a successful parse is checked for the text it leaves.
        if (c.result) {
            EXPECT_EQ(line, c.rest) << c.line;
        }
    }
}

TEST_F(DateParsers, ParseDateFieldsReadsFiveIntegers)
{
    // The fields are day, month, year, hour and minute, split by blanks or commas. The optional
    // form also takes five zeros, as time 0. April 31 is taken and rolls over to 1 May 00:00 CEST.
    // For 23:59, the time lies 16 h 55 min after 07:04 on the same day.
    const struct {
        const char* line;
        bool result;
        std::time_t value;
        bool optionalResult;
        std::time_t optionalValue;
    } cases[] = {
        {"5 3 2009 7 4", true, kMarch5, true, kMarch5},
        {"5,3,2009,7,4,12.5", true, kMarch5, true, kMarch5},
        {"0 3 2009 7 4", false, kUnchanged, false, kUnchanged},
        {"5 3 2009 7", false, kUnchanged, false, kUnchanged},
        {"0 0 0 0 0", false, kUnchanged, true, 0},
        {"0 0 0 0", false, kUnchanged, false, kUnchanged},
        {"31 4 2009 0 0", true, 1241128800, true, 1241128800}, // 1 May 2009 00:00 CEST
        {"5 3 2009 23 59", true, kMarch5 + (16 * 60 + 55) * 60, true, kMarch5 + (16 * 60 + 55) * 60},
    };
    for (const auto& c : cases) {
        std::string line = c.line;
        std::time_t value = kUnchanged;
        EXPECT_EQ(ParseDateFields(value, line), c.result) << c.line;
        EXPECT_EQ(value, c.value) << c.line;
        line = c.line;
        value = kUnchanged;
        EXPECT_EQ(ParseOptionalDateFields(value, line), c.optionalResult) << c.line;
        EXPECT_EQ(value, c.optionalValue) << c.line;
    }
}

TEST_F(DateParsers, AllFiveFieldsAreTakenEvenWhenOneFails)
{
    std::string line = "0 3 2009 7 4 rest";
    std::time_t value = kUnchanged;
    // Day 0 fails the date, yet all five tokens are consumed, so the next field is read from "
    // rest".
    EXPECT_FALSE(ParseDateFields(value, line));
    EXPECT_EQ(line, " rest");
}

using TextFiles = TempFiles;

TEST_F(TextFiles, LinesEndWithALineFeedAndCarriageReturnsAreDropped)
{
    // A carriage return before the line feed is dropped. A lone carriage return is also dropped
    // and does not end a line: "a\rb\n" gives "ab".
    EXPECT_EQ(Lines(Write("lf.txt", "a\nb b\n\nc\n")), (Strings{"a", "b b", "", "c"}));
    EXPECT_EQ(Lines(Write("crlf.txt", "a\r\nb b\r\n\r\nc\r\n")), (Strings{"a", "b b", "", "c"}));
    EXPECT_EQ(Lines(Write("cr.txt", "a\rb\n")), (Strings{"ab"}));
}

TEST_F(TextFiles, LastLineWithoutLineFeedIsNotRead)
{
    // The last line has no line feed, so it is not delivered. Its text is still in line, and an
    // empty file gives no lines.
    std::string last;
    EXPECT_EQ(Lines(Write("cut.txt", "a\nlast"), &last), (Strings{"a"}));
    EXPECT_EQ(last, "last");
    EXPECT_EQ(Lines(Write("empty.txt", "")), Strings{});
}

TEST_F(TextFiles, ByteTwentySixEndsTheFile)
{
    std::string last;
    // Byte 26 at the start of a line ends the file. Inside a line it ends the file there too, so
    // "b" has no line feed and is only left in line.
    EXPECT_EQ(Lines(Write("eof.txt", std::string("a\nb\n\x1A" "c\n", 7)), &last), (Strings{"a", "b"}));
    EXPECT_EQ(Lines(Write("eof2.txt", std::string("a\nb\x1A\nc\n", 7)), &last), (Strings{"a"}));
    EXPECT_EQ(last, "b");
}

TEST_F(TextFiles, BytesAreKeptAsTheyAre)
{
    // The length 7 is needed because the literal holds a NUL byte. Tab, high bytes and the NUL all
    // come back unchanged.
    EXPECT_EQ(Lines(Write("bytes.txt", std::string("\xB5m\t\xB2\0x\n", 7))), (Strings{std::string("\xB5m\t\xB2\0x", 6)}));
}

TEST_F(TextFiles, LongLinesAreCut)
{
    // A line of exactly kMaxLineLength bytes reads. One byte more fails and sets the stream's fail
    // state, and later reads fail too, so "ok" is never reached.
    const std::string longest(coInFile::kMaxLineLength, 'x');
    EXPECT_EQ(Lines(Write("max.txt", longest + "\nok\n")), (Strings{longest, "ok"}));
    coInFile file(Write("over.txt", longest + "y\nok\n").c_str());
    std::string line;
    EXPECT_FALSE(ReadTextLine(file, line));
    EXPECT_TRUE(file.Stream().fail());
    EXPECT_FALSE(ReadTextLine(file, line));
}

TEST_F(TextFiles, OnlyRegularFilesOpen)
{
    // A missing path, a directory, /dev/null and an empty path all fail to open. Each leaves the
    // stream failed, and ReadTextLine clears line to "".
    EXPECT_TRUE(coInFile(Write("plain.txt", "x\n").c_str()).IsOpen());
    for (const std::string& path : {folder_.filePath(QStringLiteral("missing")).toStdString(), folder_.path().toStdString(),
                                    std::string("/dev/null"), std::string("")}) {
        coInFile file(path.c_str());
        EXPECT_FALSE(file.IsOpen()) << path;
        EXPECT_TRUE(file.Stream().fail()) << path;
        std::string line = "old";
        EXPECT_FALSE(ReadTextLine(file, line)) << path;
        EXPECT_EQ(line, "");
    }
    // A pipe would block a reader that waits for a writer; it is refused at once.
    const std::string fifo = folder_.filePath(QStringLiteral("fifo")).toStdString();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(coInFile(fifo.c_str()).IsOpen());
    EXPECT_FALSE(coInFile(nullptr).IsOpen());
}

} // namespace
