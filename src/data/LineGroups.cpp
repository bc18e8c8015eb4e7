#include "data/LineGroups.h"

#include "data/Tokenizer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

constexpr off_t kNone = -1;
constexpr off_t kEndless = std::numeric_limits<off_t>::max();
constexpr off_t kPieceMax = 256 * 1024;

// One slice of the bytes after the passed-over lines, and what scanning its lines found. A slice's
// lines are those that begin in it; each is read up to its line feed, also past the slice's end.
struct sSlice {
    off_t begin = 0;
    off_t end = 0;
    off_t size = 0; // what the scan expects to read
    // Found by the first scan.
    std::size_t counted = 0;                    // the counted complete lines
    off_t endFeed = kNone;                      // just past the line feed of the last complete line
    std::vector<std::pair<off_t, off_t>> longs; // lines longer than a line may be: start, end
    off_t stop = kEndless;                      // the first byte 26 the scan met; no line ends after it
    bool failed = false;
    // For the second scan: the number of the slice's first counted line, and the starts it finds of
    // the lines whose numbers begin groups.
    std::size_t base = 0;
    std::vector<off_t> starts;
};

bool HasText(const char* begin, const char* end)
{
    return std::find_if(begin, end, [](char c) { return c != '\r'; }) != end;
}

// Reads [offset, ...) piece by piece into a buffer and hands each piece to take, until take returns
// false. The end of the file, and a byte 26 once take has had the bytes before it, are handed on as
// an empty piece (stop: where the byte 26 is). False when a read fails.
bool ReadPieces(int fd, off_t offset, std::size_t piece, const std::function<bool(const char*, const char*, off_t)>& take,
                off_t& stop)
{
    const auto buffer = std::make_unique<char[]>(piece);
    for (;;) {
        ssize_t count = 0;
        do {
            count = ::pread(fd, buffer.get(), piece, offset);
        } while (count < 0 && errno == EINTR);
        if (count < 0)
            return false;
        const char* const first = buffer.get();
        const char* last = first + count;
        const void* byte26 = std::memchr(first, 26, static_cast<std::size_t>(count));
        if (byte26)
            last = static_cast<const char*>(byte26);
        if (!take(first, last, offset))
            return true;
        if (byte26) {
            stop = offset + (last - first);
            take(last, last, stop);
            return true;
        }
        offset += count;
    }
}

// Scans the lines of a slice. The first scan counts them; given wanted, the second also notes the
// starts of the counted lines whose numbers wanted takes.
void ScanSlice(int fd, bool countEmpty, sSlice& slice, const std::function<bool(std::size_t)>* wanted)
{
    // Before the first line: the line feed that ends the line before the slice (one byte ahead).
    bool seeking = slice.begin > 0;
    off_t start = slice.begin;
    std::size_t bytes = 0; // of the line being read, carriage returns included
    bool text = false;
    std::size_t counted = 0;
    const auto take = [&](const char* first, const char* last, off_t offset) {
        if (first == last) {
            // The file ends, or the text: the line being read is not complete.
            if (!seeking && bytes > coInFile::kMaxLineLength)
                slice.longs.emplace_back(start, offset);
            return false;
        }
        for (const char* at = first; at < last;) {
            const char* feed = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(last - at)));
            const char* stop = feed ? feed : last;
            if (!seeking) {
                bytes += static_cast<std::size_t>(stop - at);
                text = text || HasText(at, stop);
            }
            if (!feed)
                return true;
            const off_t feedAt = offset + (feed - first);
            if (!seeking) {
                if (bytes > coInFile::kMaxLineLength)
                    slice.longs.emplace_back(start, feedAt);
                if (text || countEmpty) {
                    if (wanted && (*wanted)(slice.base + counted))
                        slice.starts.push_back(start);
                    ++counted;
                }
                slice.endFeed = feedAt + 1;
            }
            seeking = false;
            start = feedAt + 1;
            bytes = 0;
            text = false;
            if (start >= slice.end)
                return false;
            at = feed + 1;
        }
        return true;
    };
    const off_t from = seeking ? slice.begin - 1 : slice.begin;
    const std::size_t piece = static_cast<std::size_t>(std::clamp<off_t>(slice.size, 4096, kPieceMax));
    off_t stop = kEndless;
    if (!ReadPieces(fd, from, piece, take, stop))
        slice.failed = true;
    slice.stop = stop;
    slice.counted = counted;
}

// Runs scan on each slice, the first on the calling thread, the others on threads of their own
// while the system gives them.
void ScanSlices(std::vector<sSlice>& slices, const std::function<void(sSlice&)>& scan)
{
    std::vector<std::thread> scanners;
    for (std::size_t s = 1; s < slices.size(); ++s) {
        try {
            scanners.emplace_back([&scan, &slice = slices[s]] { scan(slice); });
        } catch (const std::system_error&) {
            scan(slices[s]);
        }
    }
    if (!slices.empty())
        scan(slices[0]);
    for (std::thread& scanner : scanners)
        scanner.join();
}

// The offset just past the first `skip` lines; false when one of them is too long or a read fails.
// Ended: the file or the text ends within them.
bool PassOver(int fd, std::size_t skip, off_t& dataStart, bool& ended)
{
    dataStart = 0;
    ended = false;
    if (skip == 0)
        return true;
    std::size_t left = skip;
    std::size_t bytes = 0;
    bool tooLong = false;
    off_t stop = kEndless;
    const auto take = [&](const char* first, const char* last, off_t offset) {
        for (const char* at = first; at < last;) {
            const char* feed = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(last - at)));
            bytes += static_cast<std::size_t>((feed ? feed : last) - at);
            tooLong = tooLong || bytes > coInFile::kMaxLineLength;
            if (!feed || tooLong)
                return !tooLong;
            bytes = 0;
            dataStart = offset + (feed - first) + 1;
            if (--left == 0)
                return false;
            at = feed + 1;
        }
        return first != last;
    };
    if (!ReadPieces(fd, 0, static_cast<std::size_t>(kPieceMax), take, stop) || tooLong)
        return false;
    ended = left > 0;
    return true;
}

} // namespace

bool FindLineGroups(int fd, std::size_t skip, std::size_t size, bool countEmpty, sLineGroups& groups,
                    std::size_t before, off_t fileSize, unsigned threads)
{
    groups = {};
    off_t dataStart = 0;
    bool ended = false;
    if (!PassOver(fd, skip, dataStart, ended))
        return false;
    groups.End = dataStart;
    if (ended)
        return true;

    // One slice a thread; the last reaches to wherever the file ends.
    const off_t length = std::max<off_t>(fileSize - dataStart, 0);
    const off_t count = std::max<off_t>(1, std::min<off_t>(threads, length));
    std::vector<sSlice> slices(static_cast<std::size_t>(count));
    for (std::size_t s = 0; s < slices.size(); ++s) {
        sSlice& slice = slices[s];
        const bool last = s + 1 == slices.size();
        slice.begin = dataStart + length * static_cast<off_t>(s) / count;
        slice.end = last ? kEndless : dataStart + length * static_cast<off_t>(s + 1) / count;
        slice.size = (last ? fileSize : slice.end) - slice.begin + 1;
    }
    ScanSlices(slices, [fd, countEmpty](sSlice& slice) { ScanSlice(fd, countEmpty, slice, nullptr); });

    // The text ends at the first byte 26: the slices up to the one whose scan met it count.
    off_t textEnd = kEndless;
    for (const sSlice& slice : slices) {
        if (slice.failed)
            return false;
        textEnd = std::min(textEnd, slice.stop);
    }
    for (const sSlice& slice : slices)
        for (const auto& [start, end] : slice.longs)
            if (start < textEnd && std::min(end, textEnd) - start > static_cast<off_t>(coInFile::kMaxLineLength))
                return false;
    std::size_t used = 0;
    for (sSlice& slice : slices) {
        slice.base = groups.Lines;
        groups.Lines += slice.counted;
        if (slice.endFeed != kNone)
            groups.End = slice.endFeed;
        ++used;
        if (slice.stop != kEndless)
            break;
    }
    slices.resize(used);

    // The second scan finds where the groups begin.
    const std::function<bool(std::size_t)> wanted = [size, before](std::size_t line) {
        return line == 0 || (line + before) % size == 0;
    };
    ScanSlices(slices, [fd, countEmpty, &wanted](sSlice& slice) {
        if (slice.counted > 0)
            ScanSlice(fd, countEmpty, slice, &wanted);
    });
    for (const sSlice& slice : slices) {
        if (slice.failed)
            return false;
        groups.Starts.insert(groups.Starts.end(), slice.starts.begin(), slice.starts.end());
    }
    return true;
}
