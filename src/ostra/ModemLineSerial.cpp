/*
 * Splits bytes read from the modem into lines ended by CR. ReadLine appends each read to Buffer
 * with line feeds dropped, and TakeLine moves the text before the first CR into Line and shifts
 * the rest down. Pending keeps the index of a CR already buffered, so the next ReadLine returns
 * that line without reading.
 */
#include "ostra/ModemConnection.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';

} // namespace

void TModemConnection::coLineSerial::EmptyLineBuffer()
{
    Count = 0;
    Pending = -1;
    Line.clear();
}

int TModemConnection::coLineSerial::TakeLine(int cr)
{
    // Example: Count 6, Buffer "OK\rAB\r", cr 2 gives Line "OK", kept 3, Buffer "AB\r", Pending 2,
    // and a result of 2.
    Line.assign(Buffer, static_cast<std::size_t>(cr));
    const int kept = Count - cr - 1;
    std::memmove(Buffer, Buffer + cr + 1, static_cast<std::size_t>(kept));
    Count = kept;
    const char* next = std::find(Buffer, Buffer + Count, kCR);
    Pending = next == Buffer + Count ? -1 : static_cast<int>(next - Buffer);
    return cr;
}

int TModemConnection::coLineSerial::ReadLine(int timeoutMs)
{
    if (Pending >= 0)
        return TakeLine(Pending);
    if (Count >= BufferSize) {
        // A line longer than the buffer: nothing more fits until the next list empties it.
        if (Pause)
            Pause(timeoutMs);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        return -seTimeout;
    }
    const int result = Read(Buffer, Count, BufferSize - Count, timeoutMs);
    if (result <= 0)
        return result;
    // Line feeds never become part of a line.
    char* const start = Buffer + Count;
    char* const end = std::remove(start, start + result, kLF);
    Count += static_cast<int>(end - start);
    const char* cr = std::find(Buffer, Buffer + Count, kCR);
    // No CR yet: the bytes stay buffered and 0 is returned, the same result an empty line gives
    // through TakeLine.
    if (cr == Buffer + Count)
        return 0;
    return TakeLine(static_cast<int>(cr - Buffer));
}
