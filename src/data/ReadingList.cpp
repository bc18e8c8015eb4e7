/*
 * Backs a block's whole pages with memory in one request, rounding the range inward to page
 * bounds; without MADV_POPULATE_WRITE it does nothing.
 */
#include "data/ReadingList.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

void PrefaultMemory(void* data, std::size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    static const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(data);
    // With 4096-byte pages, data 5000 and bytes 10000: begin 8192, end 12288, so one page is
    // requested.
    const std::uintptr_t begin = (first + page - 1) & ~(page - 1);
    const std::uintptr_t end = (first + bytes) & ~(page - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}
