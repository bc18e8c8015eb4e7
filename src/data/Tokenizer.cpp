#include "data/Tokenizer.h"

#include "data/LocalTime.h"
#include "data/Logger.h"
#include "data/NumberText.h"

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

// Reads a file descriptor in text mode: drops carriage returns, ends at a byte 26. A read error
// throws, which the stream turns into its bad state.
class coInFile::TextModeBuffer : public std::streambuf {
public:
    explicit TextModeBuffer(int fd) : fd_(fd) {}
    ~TextModeBuffer() override
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    TextModeBuffer(const TextModeBuffer&) = delete;
    TextModeBuffer& operator=(const TextModeBuffer&) = delete;

    bool IsOpen() const { return fd_ >= 0; }

protected:
    int_type underflow() override
    {
        while (!ended_ && gptr() == egptr())
            Fill();
        if (gptr() == egptr())
            return traits_type::eof();
        return traits_type::to_int_type(*gptr());
    }

private:
    void Fill()
    {
        char raw[sizeof buffer_];
        ssize_t count;
        do {
            count = ::read(fd_, raw, sizeof raw);
        } while (count < 0 && errno == EINTR);
        if (count < 0) {
            ended_ = true;
            throw std::runtime_error("read failed");
        }
        if (count == 0)
            ended_ = true;
        std::size_t kept = 0;
        for (ssize_t i = 0; i < count; ++i) {
            const char c = raw[i];
            if (c == 26) {
                ended_ = true;
                break;
            }
            if (c != '\r')
                buffer_[kept++] = c;
        }
        setg(buffer_, buffer_, buffer_ + kept);
    }

    int fd_;
    bool ended_ = false;
    char buffer_[16 * 1024];
};

namespace {

int OpenRegularFile(const char* fileName)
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
    return fd;
}

bool IsPlainTokenEnd(char c)
{
    return c == ',' || c == '}' || IsCSpace(c);
}

// The characters [from, from + count) of text, or fewer where text ends.
std::string_view Part(const std::string& text, std::size_t from, std::size_t count)
{
    if (from >= text.size())
        return {};
    return std::string_view(text).substr(from, count);
}

// Fills day, month, year, hour, minute from five integer fields; true when all five parsed (all are
// taken even when one fails).
bool ReadDateFields(int (&fields)[5], std::string& line)
{
    bool parsed = true;
    for (int& field : fields)
        parsed = ParseInt(field, line, nullptr) && parsed;
    return parsed;
}

bool InRange(int (&fields)[5])
{
    bool inRange = ClampToRange(fields[0], 1, 31);
    inRange = ClampToRange(fields[1], 1, 12) && inRange;
    inRange = ClampToRange(fields[2], 1970, 2200) && inRange;
    inRange = ClampToRange(fields[3], 0, 23) && inRange;
    inRange = ClampToRange(fields[4], 0, 59) && inRange;
    return inRange;
}

// value = the local time of day, month, year, hour, minute when all parsed and lie in range.
bool ApplyDateFields(std::time_t& value, int (&fields)[5], bool parsed)
{
    if (!InRange(fields) || !parsed)
        return false;
    value = MakeLocalTime(fields[2], fields[1], fields[0], fields[3], fields[4], 0);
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

} // namespace

coInFile::coInFile(const char* fileName)
    : buffer_(std::make_unique<TextModeBuffer>(OpenRegularFile(fileName))), stream_(buffer_.get())
{
    if (!buffer_->IsOpen())
        stream_.setstate(std::ios::failbit);
}

coInFile::~coInFile() = default;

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

bool ReadTextLine(coInFile& in, std::string& line)
{
    return ReadTextLine(in.Stream(), line);
}

bool NextToken(std::string& token, std::string& line, coInFile* more)
{
    while (line.empty()) {
        if (!more || !ReadTextLine(*more, line))
            return false;
    }

    std::size_t start = 0;
    while (start < line.size() && IsCSpace(line[start]))
        ++start;
    line.erase(0, start);
    if (line.empty()) {
        token.clear();
        return true;
    }

    if (line[0] == '"') {
        line.erase(0, 1);
        std::size_t i = 0;
        for (;;) {
            for (; i < line.size(); ++i)
                if (line[i] == '"' && (i == 0 || line[i - 1] != '\\'))
                    break;
            if (i < line.size())
                break;
            std::string next;
            if (!more || !ReadTextLine(*more, next))
                return false;
            line.push_back('\n');
            line += next;
        }
        token.assign(line, 0, i);
        const std::size_t end = (i + 1 < line.size() && line[i + 1] == ',') ? i + 2 : i + 1;
        line.erase(0, end);
        return true;
    }

    std::size_t end = 1;
    while (end < line.size() && !IsPlainTokenEnd(line[end]))
        ++end;
    token.assign(line, 0, end);
    if (end < line.size() && line[end] == ',' && end + 1 < line.size())
        ++end;
    line.erase(0, end);
    return true;
}

double NumberOrNoValue(const std::string& text)
{
    const double number = CTextToDouble(text);
    const bool noValue = text.empty() || text.find("OL") != std::string::npos ||
                         text.find("-.-") != std::string::npos || text.find("No Data") != std::string::npos;
    return number == 0 && noValue ? NotANumber() : number;
}

namespace {

// The position of the backslash that only blanks follow at the end of text; npos when there is none.
std::size_t TrailingBackslash(const std::string& text)
{
    const std::size_t last = text.find_last_not_of(' ');
    return last != std::string::npos && text[last] == '\\' ? last : std::string::npos;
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

std::string TextOfToken(const std::string& token)
{
    const std::size_t backslash = TrailingBackslash(token);
    if (backslash == std::string::npos || backslash + 1 == token.size())
        return token;
    return token.substr(0, token.size() - 1);
}

bool ParseDouble(double& value, std::string& line, coInFile* more)
{
    return ParseNextToken(value, line, more, NumberOrNoValue);
}

bool ParseConstant(double& value, std::string& line, coInFile* more)
{
    return ParseNextToken(value, line, more, [](const std::string& token) {
        const double number = NumberOrNoValue(token);
        return std::isinf(number) ? NotANumber() : number;
    });
}

bool ParseInt(int& value, std::string& line, coInFile* more)
{
    return ParseNextToken(value, line, more, [](const std::string& token) { return CTextToInt(token); });
}

bool ParseHex(unsigned& value, std::string& line, coInFile* more)
{
    return ParseNextToken(value, line, more, [](const std::string& token) { return CTextToHex(token); });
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
    std::string date;
    if (!NextToken(date, line, more))
        return false;
    if (date.size() <= 9) {
        value = -1;
        return true;
    }
    int fields[5] = {CTextToInt(Part(date, 0, 2)), CTextToInt(Part(date, 3, 2)), CTextToInt(Part(date, 6, 4)), 0, 0};
    std::string time;
    if (!NextToken(time, line, more) || time.size() < 5)
        return false;
    fields[3] = CTextToInt(Part(time, 0, 2));
    fields[4] = CTextToInt(Part(time, 3, 2));
    return ApplyDateFields(value, fields, true);
}

bool ParseDateFields(std::time_t& value, std::string& line)
{
    int fields[5] = {};
    const bool parsed = ReadDateFields(fields, line);
    return ApplyDateFields(value, fields, parsed);
}

bool ParseOptionalDateFields(std::time_t& value, std::string& line)
{
    int fields[5] = {};
    const bool parsed = ReadDateFields(fields, line);
    if (parsed && fields[0] == 0 && fields[1] == 0 && fields[2] == 0 && fields[3] == 0 && fields[4] == 0) {
        value = 0;
        return true;
    }
    return ApplyDateFields(value, fields, parsed);
}
