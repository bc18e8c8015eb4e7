#include "data/LineGroups.h"

#include "data/Tokenizer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

// What is known of the line being scanned.
struct sLine {
    off_t start = 0;
    std::size_t bytes = 0; // carriage returns included
    bool text = false;     // holds a byte other than a carriage return
};

bool HasText(const char* begin, const char* end)
{
    return std::find_if(begin, end, [](char c) { return c != '\r'; }) != end;
}

} // namespace

bool FindLineGroups(int fd, std::size_t skip, std::size_t size, bool countEmpty, sLineGroups& groups,
                    std::size_t before)
{
    constexpr std::size_t kPiece = 256 * 1024;
    const auto buffer = std::make_unique<char[]>(kPiece);
    groups = {};
    sLine line;
    std::size_t toSkip = skip;
    off_t offset = 0;
    for (bool ended = false; !ended;) {
        ssize_t count = 0;
        do {
            count = ::pread(fd, buffer.get(), kPiece, offset);
        } while (count < 0 && errno == EINTR);
        if (count < 0)
            return false;
        std::size_t kept = static_cast<std::size_t>(count);
        if (const void* stop = std::memchr(buffer.get(), 26, kept)) {
            kept = static_cast<std::size_t>(static_cast<const char*>(stop) - buffer.get());
            ended = true;
        }
        ended = ended || count == 0;
        const char* const begin = buffer.get();
        const char* const end = begin + kept;
        for (const char* at = begin; at < end;) {
            const char* feed = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
            const char* stop = feed ? feed : end;
            line.bytes += static_cast<std::size_t>(stop - at);
            line.text = line.text || HasText(at, stop);
            // Counted with its carriage returns, a line may be too long only when this is.
            if (line.bytes > coInFile::kMaxLineLength)
                return false;
            if (!feed)
                break;
            const off_t next = offset + (feed + 1 - begin);
            if (toSkip > 0) {
                --toSkip;
            } else if (line.text || countEmpty) {
                if ((groups.Lines + before) % size == 0 || groups.Lines == 0)
                    groups.Starts.push_back(line.start);
                ++groups.Lines;
            }
            groups.End = next;
            line = {next, 0, false};
            at = feed + 1;
        }
        offset += count;
    }
    return true;
}
