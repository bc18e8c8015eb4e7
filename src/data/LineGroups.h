// The lines of a text file cut into groups of equal counts of lines, found in one quick
// pass over the raw bytes, so that the groups can be read apart (each through its own coInFile over
// its byte range) and their readings still land at known places.
#pragma once

#include <cstddef>
#include <sys/types.h>
#include <vector>

struct sLineGroups {
    std::vector<off_t> Starts; // Starts[g]: where group g begins, with counted line g * size - before
    off_t End = 0;             // just past the line feed of the last complete line
    std::size_t Lines = 0;     // the counted complete lines
};

// Scans the file fd (without moving its position) from its start, as coInFile reads it: carriage
// returns don't count, a byte 26 ends the text and a last line without line feed is not a line. The
// first `skip` lines are passed over; the lines after them (only those with text, unless
// countEmpty) are counted and cut into groups of `size`, the first one `before` lines short (so
// that the groups end where groups of `before` more lines would). False when a line, counted with its carriage returns, is longer than coInFile
// reads, or a read fails. The bytes are scanned in slices of the file's size (as opened; the last
// reads on to wherever the file ends) on up to `threads` threads.
bool FindLineGroups(int fd, std::size_t skip, std::size_t size, bool countEmpty, sLineGroups& groups,
                    std::size_t before, off_t fileSize, unsigned threads);
