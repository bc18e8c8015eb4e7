// The one tokenizer of every text reader (PNQ, ACD and probe files) and of the logger's reply lines:
// a text-mode input file, a line reader, a token cutter that consumes its line from the front and
// the parsers of numbers and times built on it.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>
#include <sys/types.h>

class coLocalTimes;

// A text input file in text mode: every carriage return is dropped and a byte 26 (Ctrl-Z) ends the
// file. Only regular files open; whether the open succeeded is seen in Stream()'s state (fail set).
class coInFile {
public:
    explicit coInFile(const char* fileName);
    // The bytes [begin, end) of the open file fd, which stays open and is read without moving its
    // position (several such files may read one descriptor at once).
    coInFile(int fd, off_t begin, off_t end);
    ~coInFile();
    coInFile(const coInFile&) = delete;
    coInFile& operator=(const coInFile&) = delete;

    std::istream& Stream() { return stream_; }
    bool IsOpen() const;
    // The file's descriptor, -1 when it did not open.
    int Descriptor() const;
    // Its size when it was opened (the end of a range).
    off_t Size() const { return size_; }
    // Adds the bytes of each read from the file to counter from now on (none: nothing is counted),
    // so that another thread can follow how far a long read has come.
    void CountReadBytes(std::atomic<std::uint64_t>* counter);
    std::atomic<std::uint64_t>* ReadBytesCounter() const;

    // ReadTextLine without a copy: line shows the line until the next read from this file.
    bool ReadLine(std::string_view& line);

    // The longest line ReadTextLine accepts (without its line feed).
    static constexpr std::size_t kMaxLineLength = 64 * 1024;

private:
    class TextModeBuffer;
    struct sOpened {
        int fd = -1;
        off_t size = 0;
    };
    explicit coInFile(sOpened opened);

    std::unique_ptr<TextModeBuffer> buffer_;
    std::istream stream_;
    std::string spill_; // a line that did not lie in one piece of the buffer
    off_t size_ = 0;
};

// Reads up to the next line feed into line (replacing its text; the line feed is consumed, not
// stored). True only when the stream then shows neither end of file, nor failure, nor a fault: a
// last line without line feed is placed in line but gives false. A line longer than
// coInFile::kMaxLineLength fails the stream.
bool ReadTextLine(std::istream& in, std::string& line);
bool ReadTextLine(coInFile& in, std::string& line);

// Cuts the next token off the front of line. A line of white space only gives an empty token (and
// an empty line). A quoted token is the text up to the next double quote that follows no backslash
// (backslashes stay; one comma after the closing quote is removed). A plain token runs up to a
// comma, "}" or white space; a comma that ends it is removed unless it is the line's last character.
// With more, an empty line is refilled and a quoted token continues over further lines.
bool NextToken(std::string& token, std::string& line, coInFile* more);
// The same on a view of a line, without a further file: token shows a piece of line, and line moves
// past it. An unclosed quote gives false and leaves line after the quote.
bool NextToken(std::string_view& token, std::string_view& line);

// text as a number (atof in the C locale); no value for a zero read from an empty text or one that
// contains "OL", "-.-" or "No Data". Never fails: a text that is no number gives 0.
double NumberOrNoValue(std::string_view text);

// A quoted cell that NextToken reads back as one token: QuotedText between double quotes.
std::string QuotedToken(const std::string& text);
// What QuotedToken writes between its quotes: text with every double quote turned into "'", every
// control byte (below 32, so also tab, line feed and the end-of-file byte 26) into a blank, and one
// blank added when it ends in a backslash and blanks only after it (a trailing backslash would keep
// the closing quote from ending the token).
std::string QuotedText(const std::string& text);
// The text of a token QuotedToken wrote: without the blank QuotedText added after a trailing
// backslash, so that a text reads back as it was written.
std::string TextOfToken(std::string_view token);

// The next token as a probe constant: as ParseDouble, and a number too large for a double has no
// value. False (value unchanged) when there is no token.
bool ParseConstant(double& value, std::string& line, coInFile* more);

// The next token as NumberOrNoValue reads it. False (value unchanged) when there is no token.
bool ParseDouble(double& value, std::string& line, coInFile* more);
// The next token as atol reads it; false (value unchanged) when there is no token.
bool ParseInt(int& value, std::string& line, coInFile* more);
// The next token as strtoul base 16 reads it; false (value unchanged) when there is no token.
bool ParseHex(unsigned& value, std::string& line, coInFile* more);
// The same parsers on a view of a line.
bool ParseDouble(double& value, std::string_view& line);
bool ParseConstant(double& value, std::string_view& line);
bool ParseInt(int& value, std::string_view& line);
bool ParseHex(unsigned& value, std::string_view& line);

// Below lo: lo and false; above hi: hi and false; otherwise unchanged and true.
bool ClampToRange(int& value, int lo, int hi);

// The date time cell of an ACD file: "dd-mm-yyyy" and "hh:mm". A first token of 9 characters or
// fewer means no time: value -1, true, nothing more taken. False (value unchanged) when a token is
// missing, the time token is shorter than 5 characters or a field lies out of range.
bool ParseDateTime(std::time_t& value, std::string& line, coInFile* more);
// The same on a view of a line, converting through times (the conversions of one file).
bool ParseDateTime(std::time_t& value, std::string_view& line, coLocalTimes& times);

// Five integer fields day, month, year, hour, minute; true and the local time when all parsed and
// lie in 1-31, 1-12, 1970-2200, 0-23, 0-59; otherwise false and value unchanged.
bool ParseDateFields(std::time_t& value, std::string& line);
// The same on a view of a line, converting through times (the conversions of one file).
bool ParseDateFields(std::time_t& value, std::string_view& line, coLocalTimes& times);
// The same, and five zeros give 0 and true.
bool ParseOptionalDateFields(std::time_t& value, std::string& line);
