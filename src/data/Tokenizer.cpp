#include "data/Tokenizer.h"

#include "data/LocalTime.h"
#include "data/Logger.h"
#include "data/NumberText.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

// Reads a file descriptor in text mode: drops carriage returns, ends at a byte 26. A read error
// throws, which the stream turns into its bad state.
class coInFile::TextModeBuffer : public std::streambuf {
public:
    explicit TextModeBuffer(int fd) : fd_(fd) {}
    // The bytes [begin, end) of a file the caller keeps open.
    TextModeBuffer(int fd, off_t begin, off_t end) : fd_(fd), ranged_(true), offset_(begin), end_(end) {}
    ~TextModeBuffer() override
    {
        // A range's file stays open.
        if (fd_ >= 0 && !ranged_)
            ::close(fd_);
    }
    TextModeBuffer(const TextModeBuffer&) = delete;
    TextModeBuffer& operator=(const TextModeBuffer&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }

    // Counts the bytes read; none counts nothing.
    std::atomic<std::uint64_t>* Counter = nullptr;

    enum class eLine { Complete, End, TooLong };

    // The next line up to its line feed (consumed, not shown), as the character-wise read of
    // ReadTextLine takes it: at the end of the file what is left; past limit characters the
    // characters up to the limit (the one after them consumed). line shows the buffer or spill.
    eLine NextLine(std::string_view& line, std::string& spill, std::size_t limit)
    {
        spill.clear();
        bool spilled = false;
        for (;;) {
            if (gptr() == egptr() && !Refill()) {
                line = spill;
                return eLine::End;
            }
            const char* begin = gptr();
            const char* end = egptr();
            const std::size_t room = limit - spill.size();
            const char* feed = static_cast<const char*>(std::memchr(begin, '\n', static_cast<std::size_t>(end - begin)));
            const char* stop = feed ? feed : end;
            if (static_cast<std::size_t>(stop - begin) > room) {
                spill.append(begin, room);
                setg(eback(), const_cast<char*>(begin) + room + 1, egptr());
                line = spill;
                return eLine::TooLong;
            }
            if (feed) {
                if (spilled) {
                    spill.append(begin, feed);
                    line = spill;
                } else {
                    line = std::string_view(begin, static_cast<std::size_t>(feed - begin));
                }
                setg(eback(), const_cast<char*>(feed) + 1, egptr());
                return eLine::Complete;
            }
            spill.append(begin, end);
            spilled = true;
            setg(eback(), egptr(), egptr());
        }
    }

protected:
    int_type underflow() override
    {
        if (!Refill())
            return traits_type::eof();
        return traits_type::to_int_type(*gptr());
    }

private:
    // Reads on until there is something to take or the file has ended; false at its end.
    bool Refill()
    {
        while (!ended_ && gptr() == egptr())
            Fill();
        return gptr() != egptr();
    }

    void Fill()
    {
        ssize_t count;
        do {
            count = ranged_ ? ReadInRange() : ::read(fd_, buffer_, sizeof buffer_);
        } while (count < 0 && errno == EINTR);
        if (count < 0) {
            ended_ = true;
            throw std::runtime_error("read failed");
        }
        if (count == 0)
            ended_ = true;
        if (Counter)
            Counter->fetch_add(static_cast<std::uint64_t>(count), std::memory_order_relaxed);
        std::size_t kept = static_cast<std::size_t>(count);
        if (const void* stop = std::memchr(buffer_, 26, kept)) {
            kept = static_cast<std::size_t>(static_cast<const char*>(stop) - buffer_);
            ended_ = true;
        }
        setg(buffer_, buffer_, DropCarriageReturns(buffer_, buffer_ + kept));
    }

    // Moves the bytes of [begin, end) together over its carriage returns; the new end.
    static char* DropCarriageReturns(char* begin, char* end)
    {
        char* out = static_cast<char*>(std::memchr(begin, '\r', static_cast<std::size_t>(end - begin)));
        if (!out)
            return end;
        const char* in = out;
        while (in < end) {
            if (*in == '\r') {
                ++in;
                continue;
            }
            const void* cr = std::memchr(in, '\r', static_cast<std::size_t>(end - in));
            const char* stop = cr ? static_cast<const char*>(cr) : end;
            std::memmove(out, in, static_cast<std::size_t>(stop - in));
            out += stop - in;
            in = stop;
        }
        return out;
    }

    ssize_t ReadInRange()
    {
        const off_t left = end_ - offset_;
        if (left <= 0)
            return 0;
        const std::size_t wanted = std::min<std::size_t>(sizeof buffer_, static_cast<std::size_t>(left));
        const ssize_t count = ::pread(fd_, buffer_, wanted, offset_);
        if (count > 0)
            offset_ += count;
        return count;
    }

    int fd_;
    bool ranged_ = false;
    off_t offset_ = 0;
    off_t end_ = 0;
    bool ended_ = false;
    char buffer_[64 * 1024];
};

namespace {

// The descriptor of a regular file, and its size; -1 when it can't be opened or is no such file.
int OpenRegularFile(const char* fileName, off_t& size)
{
    if (!fileName)
        return -1;
    const int fd = ::open(fileName, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    size = info.st_size;
    return fd;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsPlainTokenEnd(char c)
{
    return c == ',' || c == '}' || IsCSpace(c);
}

// The characters [from, from + count) of text, or fewer where text ends.
std::string_view Part(std::string_view text, std::size_t from, std::size_t count)
{
    if (from >= text.size())
        return {};
    return text.substr(from, count);
}

// value = the local time of day, month, year, hour, minute when all parsed and lie in range;
// through times when there are any.
bool ApplyDateFields(std::time_t& value, int (&fields)[5], bool parsed, coLocalTimes* times)
{
    if (!parsed || !IsReadableLocalTime(fields[2], fields[1], fields[0], fields[3], fields[4]))
        return false;
    value = times ? times->Make(fields[2], fields[1], fields[0], fields[3], fields[4])
                  : MakeLocalTime(fields[2], fields[1], fields[0], fields[3], fields[4], 0);
    return true;
}

// value = convert(the next token); false (value unchanged) when there is none.
template <typename T, typename Convert>
bool ParseNextToken(T& value, std::string& line, coInFile* more, Convert convert)
{
    std::string token;
    if (!NextToken(token, line, more))
        return false;
    value = convert(token);
    return true;
}

template <typename T, typename Convert>
bool ParseNextToken(T& value, std::string_view& line, Convert convert)
{
    std::string_view token;
    if (!NextToken(token, line))
        return false;
    value = convert(token);
    return true;
}

double ConstantOf(std::string_view token)
{
    const double number = NumberOrNoValue(token);
    return std::isinf(number) ? NotANumber() : number;
}

int IntOf(std::string_view token)
{
    return CTextToInt(token);
}

unsigned HexOf(std::string_view token)
{
    return CTextToHex(token);
}

// Day, month, year, hour, minute from five integer fields; true when all five parsed (all are taken
// even when one fails).
template <typename Line, typename... More>
bool ReadDateFields(int (&fields)[5], Line& line, More... more)
{
    bool parsed = true;
    for (int& field : fields)
        parsed = ParseInt(field, line, more...) && parsed;
    return parsed;
}

// The date time cell of an ACD file; next(token) cuts the next token.
template <typename Next>
bool ReadDateTime(std::time_t& value, coLocalTimes* times, Next next)
{
    std::string_view date;
    if (!next(date))
        return false;
    if (date.size() <= 9) {
        value = -1;
        return true;
    }
    int fields[5] = {CTextToInt(Part(date, 0, 2)), CTextToInt(Part(date, 3, 2)), CTextToInt(Part(date, 6, 4)), 0, 0};
    std::string_view time;
    if (!next(time) || time.size() < 5)
        return false;
    fields[3] = CTextToInt(Part(time, 0, 2));
    fields[4] = CTextToInt(Part(time, 3, 2));
    return ApplyDateFields(value, fields, true, times);
}

} // namespace

coInFile::coInFile(const char* fileName) : coInFile([fileName] {
    sOpened opened;
    opened.fd = OpenRegularFile(fileName, opened.size);
    return opened;
}())
{
}

coInFile::coInFile(sOpened opened)
    : buffer_(std::make_unique<TextModeBuffer>(opened.fd)), stream_(buffer_.get()), size_(opened.size)
{
    if (!buffer_->IsOpen())
        stream_.setstate(std::ios::failbit);
}

void coInFile::CountReadBytes(std::atomic<std::uint64_t>* counter)
{
    buffer_->Counter = counter;
}

std::atomic<std::uint64_t>* coInFile::ReadBytesCounter() const
{
    return buffer_->Counter;
}

coInFile::coInFile(int fd, off_t begin, off_t end)
    : buffer_(std::make_unique<TextModeBuffer>(fd, begin, end)), stream_(buffer_.get()), size_(end)
{
    if (!buffer_->IsOpen())
        stream_.setstate(std::ios::failbit);
}

coInFile::~coInFile() = default;

int coInFile::Descriptor() const
{
    return buffer_->Descriptor();
}

bool coInFile::IsOpen() const
{
    return buffer_->IsOpen();
}

bool ReadTextLine(std::istream& in, std::string& line)
{
    line.clear();
    if (!in.good()) {
        in.setstate(std::ios::failbit);
        return false;
    }
    std::streambuf* buffer = in.rdbuf();
    try {
        for (;;) {
            const std::streambuf::int_type c = buffer->sbumpc();
            if (std::streambuf::traits_type::eq_int_type(c, std::streambuf::traits_type::eof())) {
                in.setstate(line.empty() ? std::ios::eofbit | std::ios::failbit : std::ios::eofbit);
                return false;
            }
            if (c == '\n')
                return true;
            if (line.size() >= coInFile::kMaxLineLength) {
                in.setstate(std::ios::failbit);
                return false;
            }
            line.push_back(static_cast<char>(c));
        }
    } catch (...) {
        in.setstate(std::ios::badbit);
        return false;
    }
}

bool coInFile::ReadLine(std::string_view& line)
{
    line = {};
    if (!stream_.good()) {
        stream_.setstate(std::ios::failbit);
        return false;
    }
    spill_.clear();
    try {
        switch (buffer_->NextLine(line, spill_, kMaxLineLength)) {
        case TextModeBuffer::eLine::Complete: return true;
        case TextModeBuffer::eLine::End:
            stream_.setstate(line.empty() ? std::ios::eofbit | std::ios::failbit : std::ios::eofbit);
            return false;
        case TextModeBuffer::eLine::TooLong: stream_.setstate(std::ios::failbit); return false;
        }
    } catch (...) {
        line = spill_;
        stream_.setstate(std::ios::badbit);
    }
    return false;
}

bool ReadTextLine(coInFile& in, std::string& line)
{
    std::string_view view;
    const bool read = in.ReadLine(view);
    line.assign(view);
    return read;
}

namespace {

// The closing quote of a quoted token whose text starts at text[0] (the opening quote cut off): the
// first double quote from from on that follows no backslash; npos when there is none.
std::size_t ClosingQuote(std::string_view text, std::size_t from)
{
    for (std::size_t i = from; i < text.size(); ++i)
        if (text[i] == '"' && (i == 0 || text[i - 1] != '\\'))
            return i;
    return std::string_view::npos;
}

// How much of text a quoted token whose closing quote is at close takes: one comma after it too.
std::size_t QuotedTokenEnd(std::string_view text, std::size_t close)
{
    return close + 1 < text.size() && text[close + 1] == ',' ? close + 2 : close + 1;
}

} // namespace

bool NextToken(std::string_view& token, std::string_view& line)
{
    if (line.empty())
        return false;
    std::size_t start = 0;
    while (start < line.size() && IsCSpace(line[start]))
        ++start;
    line.remove_prefix(start);
    if (line.empty()) {
        token = {};
        return true;
    }

    if (line[0] == '"') {
        line.remove_prefix(1);
        const std::size_t close = ClosingQuote(line, 0);
        if (close == std::string_view::npos)
            return false;
        token = line.substr(0, close);
        line.remove_prefix(QuotedTokenEnd(line, close));
        return true;
    }

    std::size_t end = 1;
    while (end < line.size() && !IsPlainTokenEnd(line[end]))
        ++end;
    token = line.substr(0, end);
    if (end < line.size() && line[end] == ',' && end + 1 < line.size())
        ++end;
    line.remove_prefix(end);
    return true;
}

bool NextToken(std::string& token, std::string& line, coInFile* more)
{
    while (line.empty()) {
        if (!more || !ReadTextLine(*more, line))
            return false;
    }
    std::string_view rest(line);
    std::string_view piece;
    const bool found = NextToken(piece, rest);
    if (found)
        token.assign(piece);
    line.erase(0, line.size() - rest.size());
    if (found || !more)
        return found;

    // A quoted token that goes on over the next lines; line holds what follows its opening quote.
    std::size_t searched = line.size();
    for (;;) {
        std::string next;
        if (!ReadTextLine(*more, next))
            return false;
        line.push_back('\n');
        line += next;
        const std::size_t close = ClosingQuote(line, searched);
        if (close != std::string_view::npos) {
            token.assign(line, 0, close);
            line.erase(0, QuotedTokenEnd(line, close));
            return true;
        }
        searched = line.size();
    }
}

double NumberOrNoValue(std::string_view text)
{
    const double number = CTextToDouble(text);
    if (number != 0)
        return number;
    const bool noValue = text.empty() || text.find("OL") != std::string_view::npos ||
                         text.find("-.-") != std::string_view::npos || text.find("No Data") != std::string_view::npos;
    return noValue ? NotANumber() : number;
}

namespace {

// The position of the backslash that only blanks follow at the end of text; npos when there is none.
std::size_t TrailingBackslash(std::string_view text)
{
    const std::size_t last = text.find_last_not_of(' ');
    return last != std::string_view::npos && text[last] == '\\' ? last : std::string_view::npos;
}

} // namespace

std::string QuotedText(const std::string& text)
{
    std::string cell;
    cell.reserve(text.size() + 1);
    for (const char c : text) {
        if (c == '"')
            cell.push_back('\'');
        else if (static_cast<unsigned char>(c) < 32)
            cell.push_back(' ');
        else
            cell.push_back(c);
    }
    if (TrailingBackslash(cell) != std::string::npos)
        cell.push_back(' ');
    return cell;
}

std::string QuotedToken(const std::string& text)
{
    return '"' + QuotedText(text) + '"';
}

std::string TextOfToken(std::string_view token)
{
    const std::size_t backslash = TrailingBackslash(token);
    if (backslash == std::string_view::npos || backslash + 1 == token.size())
        return std::string(token);
    return std::string(token.substr(0, token.size() - 1));
}

bool ParseDouble(double& value, std::string& line, coInFile* more)
{
    return ParseNextToken(value, line, more, NumberOrNoValue);
}

bool ParseConstant(double& value, std::string& line, coInFile* more)
{
    return ParseNextToken(value, line, more, ConstantOf);
}

bool ParseInt(int& value, std::string& line, coInFile* more)
{
    return ParseNextToken(value, line, more, IntOf);
}

bool ParseHex(unsigned& value, std::string& line, coInFile* more)
{
    return ParseNextToken(value, line, more, HexOf);
}

bool ParseDouble(double& value, std::string_view& line)
{
    // The common case in one pass: a plain token that starts with a number other than 0 reads as
    // that number (NumberOrNoValue looks further only at a 0), and the number's characters hold no
    // end of a token.
    std::size_t start = 0;
    while (start < line.size() && IsCSpace(line[start]))
        ++start;
    if (start < line.size() && line[start] != '"') {
        double number = 0;
        std::size_t length = PlainDecimal(line.substr(start), number);
        if (length == 0)
            number = CTextToDouble(line.substr(start), length);
        if (number != 0) {
            std::size_t end = start + length;
            while (end < line.size() && !IsPlainTokenEnd(line[end]))
                ++end;
            if (end < line.size() && line[end] == ',' && end + 1 < line.size())
                ++end;
            line.remove_prefix(end);
            value = number;
            return true;
        }
    }
    return ParseNextToken(value, line, NumberOrNoValue);
}

bool ParseConstant(double& value, std::string_view& line)
{
    return ParseNextToken(value, line, ConstantOf);
}

bool ParseInt(int& value, std::string_view& line)
{
    // The usual field in one pass: up to nine digits (no saturation) and a comma that is not the
    // line's last character, which NextToken takes with the token.
    std::size_t start = 0;
    while (start < line.size() && IsCSpace(line[start]))
        ++start;
    std::size_t end = start;
    int number = 0;
    while (end < line.size() && end - start < 9 && IsDigit(line[end]))
        number = number * 10 + (line[end++] - '0');
    if (end > start && end + 1 < line.size() && line[end] == ',') {
        line.remove_prefix(end + 1);
        value = number;
        return true;
    }
    return ParseNextToken(value, line, IntOf);
}

bool ParseHex(unsigned& value, std::string_view& line)
{
    return ParseNextToken(value, line, HexOf);
}

bool ClampToRange(int& value, int lo, int hi)
{
    if (value < lo) {
        value = lo;
        return false;
    }
    if (value > hi) {
        value = hi;
        return false;
    }
    return true;
}

bool ParseDateTime(std::time_t& value, std::string& line, coInFile* more)
{
    std::string token;
    return ReadDateTime(value, nullptr, [&](std::string_view& piece) {
        if (!NextToken(token, line, more))
            return false;
        piece = token;
        return true;
    });
}

bool ParseDateTime(std::time_t& value, std::string_view& line, coLocalTimes& times)
{
    // The usual cell "dd-mm-yyyy hh:mm" and white space after it, read in place: the two tokens and
    // their fields as ReadDateTime takes them.
    if (line.size() > 16 && IsCSpace(line[16]) && line[2] == '-' && line[5] == '-' && line[10] == ' ' &&
        line[13] == ':') {
        int fields[5] = {};
        bool digits = true;
        const auto two = [&](std::size_t at) {
            digits = digits && IsDigit(line[at]) && IsDigit(line[at + 1]);
            return (line[at] - '0') * 10 + (line[at + 1] - '0');
        };
        fields[0] = two(0);
        fields[1] = two(3);
        fields[2] = two(6) * 100 + two(8);
        fields[3] = two(11);
        fields[4] = two(14);
        if (digits) {
            line.remove_prefix(16);
            return ApplyDateFields(value, fields, true, &times);
        }
    }
    return ReadDateTime(value, &times, [&line](std::string_view& piece) { return NextToken(piece, line); });
}

bool ParseDateFields(std::time_t& value, std::string& line)
{
    int fields[5] = {};
    const bool parsed = ReadDateFields(fields, line, static_cast<coInFile*>(nullptr));
    return ApplyDateFields(value, fields, parsed, nullptr);
}

bool ParseDateFields(std::time_t& value, std::string_view& line, coLocalTimes& times)
{
    int fields[5] = {};
    const bool parsed = ReadDateFields(fields, line);
    return ApplyDateFields(value, fields, parsed, &times);
}

bool ParseOptionalDateFields(std::time_t& value, std::string& line)
{
    int fields[5] = {};
    const bool parsed = ReadDateFields(fields, line, static_cast<coInFile*>(nullptr));
    if (parsed && fields[0] == 0 && fields[1] == 0 && fields[2] == 0 && fields[3] == 0 && fields[4] == 0) {
        value = 0;
        return true;
    }
    return ApplyDateFields(value, fields, parsed, nullptr);
}
