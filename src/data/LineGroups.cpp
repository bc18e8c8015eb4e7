#include "data/LineGroups.h"

#include "data/Tokenizer.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

constexpr off_t kNone = -1;
constexpr off_t kEndless = std::numeric_limits<off_t>::max();
// Set in a line's start when the line holds a byte other than a carriage return.
constexpr off_t kTextBit = off_t{1} << 62;

// The lines that begin in one slice of the file's bytes.
struct sSlice {
    off_t begin = 0;
    off_t end = 0;
    std::vector<off_t> starts;                  // each line's start, with kTextBit for a line with text
    off_t lastFeed = kNone;                     // the line feed of the last line; kNone: it has none
    std::vector<std::pair<off_t, off_t>> longs; // lines longer than a line may be: start, end
    off_t size = 0;                             // what the scan expects to read
    off_t stop = kEndless;                      // the first byte 26 in [begin, end)
    bool failed = false;
};

bool HasText(const char* begin, const char* end)
{
    return std::find_if(begin, end, [](char c) { return c != '\r'; }) != end;
}

// Finds the lines that begin in [slice.begin, slice.end), each read up to its line feed (also past
// the slice's end), and the first byte 26 in the slice.
void ScanSlice(int fd, sSlice& slice)
{
    // Pieces of up to 256 KiB, no larger than a slice of a small file needs.
    constexpr off_t kPieceMax = 256 * 1024;
    const std::size_t piece = static_cast<std::size_t>(std::clamp<off_t>(slice.size, 4096, kPieceMax));
    const auto buffer = std::make_unique<char[]>(piece);
    // Before the first line: the line feed that ends the line before the slice (one byte ahead).
    bool seeking = slice.begin > 0;
    off_t offset = seeking ? slice.begin - 1 : 0;
    off_t start = 0;
    std::size_t bytes = 0; // of the line being read, carriage returns included
    bool text = false;
    const auto begin = [&](off_t at) {
        start = at;
        bytes = 0;
        text = false;
        slice.starts.push_back(at);
    };
    if (!seeking)
        begin(0);
    for (;;) {
        ssize_t count = 0;
        do {
            count = ::pread(fd, buffer.get(), piece, offset);
        } while (count < 0 && errno == EINTR);
        if (count < 0) {
            slice.failed = true;
            return;
        }
        if (count == 0) {
            // The file ends in a line without line feed.
            if (!seeking && bytes > coInFile::kMaxLineLength)
                slice.longs.emplace_back(start, offset);
            if (!seeking && text)
                slice.starts.back() |= kTextBit;
            slice.lastFeed = kNone;
            return;
        }
        const char* const first = buffer.get();
        const char* const last = first + count;
        // A byte 26 within the slice.
        if (slice.stop == kEndless && offset < slice.end) {
            const std::size_t within = static_cast<std::size_t>(std::min<off_t>(count, slice.end - offset));
            if (const void* at = std::memchr(first, 26, within))
                slice.stop = offset + (static_cast<const char*>(at) - first);
        }
        for (const char* at = first; at < last;) {
            const char* feed =
                static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(last - at)));
            if (!seeking) {
                const char* stop = feed ? feed : last;
                bytes += static_cast<std::size_t>(stop - at);
                text = text || HasText(at, stop);
            }
            if (!feed)
                break;
            const off_t feedAt = offset + (feed - first);
            if (!seeking) {
                if (bytes > coInFile::kMaxLineLength)
                    slice.longs.emplace_back(start, feedAt);
                if (text)
                    slice.starts.back() |= kTextBit;
                slice.lastFeed = feedAt;
            }
            seeking = false;
            if (feedAt + 1 >= slice.end)
                return;
            begin(feedAt + 1);
            at = feed + 1;
        }
        offset += count;
    }
}

} // namespace

bool FindLineGroups(int fd, std::size_t skip, std::size_t size, bool countEmpty, sLineGroups& groups,
                    std::size_t before, off_t fileSize, unsigned threads)
{
    groups = {};
    // One slice a thread; the last reaches to wherever the file ends.
    const off_t wanted = std::max<off_t>(1, std::min<off_t>(threads, fileSize));
    std::vector<sSlice> slices(static_cast<std::size_t>(wanted));
    for (std::size_t s = 0; s < slices.size(); ++s) {
        slices[s].begin = fileSize * static_cast<off_t>(s) / wanted;
        slices[s].end = s + 1 < slices.size() ? fileSize * static_cast<off_t>(s + 1) / wanted : kEndless;
        slices[s].size = (s + 1 < slices.size() ? slices[s].end : fileSize) - slices[s].begin + 1;
    }
    std::vector<std::thread> scanners;
    for (std::size_t s = 1; s < slices.size(); ++s) {
        try {
            scanners.emplace_back([fd, &slice = slices[s]] { ScanSlice(fd, slice); });
        } catch (const std::system_error&) {
            // No thread to be had: this one scans the slice.
            ScanSlice(fd, slices[s]);
        }
    }
    ScanSlice(fd, slices[0]);
    for (std::thread& scanner : scanners)
        scanner.join();

    // The text ends at the first byte 26.
    off_t textEnd = kEndless;
    for (const sSlice& slice : slices) {
        if (slice.failed)
            return false;
        textEnd = std::min(textEnd, slice.stop);
    }
    for (const sSlice& slice : slices)
        for (const auto& [start, end] : slice.longs)
            if (start < textEnd &&
                std::min(end, textEnd) - start > static_cast<off_t>(coInFile::kMaxLineLength))
                return false;

    // Each complete line in order: its line feed is the byte before the next line's start, for a
    // slice's last line the one its scan found.
    std::size_t toSkip = skip;
    for (const sSlice& slice : slices) {
        const std::vector<off_t>& starts = slice.starts;
        for (std::size_t k = 0; k < starts.size(); ++k) {
            const off_t start = starts[k] & ~kTextBit;
            const off_t feed = k + 1 < starts.size() ? (starts[k + 1] & ~kTextBit) - 1 : slice.lastFeed;
            if (feed == kNone || feed >= textEnd)
                return true;
            if (toSkip > 0) {
                --toSkip;
            } else if ((starts[k] & kTextBit) || countEmpty) {
                if ((groups.Lines + before) % size == 0 || groups.Lines == 0)
                    groups.Starts.push_back(start);
                ++groups.Lines;
            }
            groups.End = feed + 1;
        }
    }
    return true;
}
