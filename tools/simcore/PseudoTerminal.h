// The device side of a simulated serial line: a pseudo-terminal whose slave the host opens like a
// serial port, served from the master by one thread. Also the shared text helpers and the watch
// part of the simulators' fault rules.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace simcore {

class PseudoTerminal {
public:
    enum class Wait { Readable, TimedOut, Woken, Failed };

    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // Opens the pair, raw, at speed (a termios B constant); the slave stays open so that its
    // settings outlive the host's opens and closes. False with a reason.
    bool Open(unsigned speed, std::string& error);
    // The device the host opens, e.g. /dev/pts/3.
    const std::string& DevicePath() const { return devicePath_; }
    int Master() const { return master_; }

    // Serving thread: waits up to timeoutMs (negative: without end) for bytes from the host or a
    // Wake.
    Wait WaitReadable(int timeoutMs);
    // Serving thread: reads what is there; the count, 0 when nothing, -1 when the line failed
    // (error names why).
    long Read(char* buffer, std::size_t size, std::string& error);
    // Serving thread: writes all bytes, waiting while the host does not read; false when the line
    // failed or Wake came first.
    bool Write(std::string_view bytes);
    // Serving thread: writes what fits now without waiting; false when nothing could be written.
    bool WriteIfRoom(std::string_view bytes);
    // Serving thread: sleeps, ending early on Wake; false when woken.
    bool Pause(std::chrono::microseconds duration);

    // Any thread: ends every wait of the serving thread (for good).
    void Wake();
    // Serving thread: the device goes away; the host's next read fails.
    void HangUp();
    void Close();

private:
    std::string devicePath_;
    int master_ = -1;
    int slave_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
};

// Printable form for a log: CR, LF and tab as \r \n \t, other control bytes and bytes from 0x7F on
// as \xNN, a backslash doubled.
std::string Escape(std::string_view bytes);

// Plain cut at every separator (no quoting).
std::vector<std::string> SplitAt(std::string_view text, char separator);

// A whole text of decimal digits, with an optional leading '-'; nothing else.
std::optional<long> ParseInteger(std::string_view text);

// The watch of a fault rule, "KEY[#FIRST][xTIMES]": the requests named KEY, from the FIRST of them
// (counted from 1) for TIMES of them in a row (0: all).
struct FaultWatch {
    std::string key = "*";
    int first = 1;
    int times = 1;

    // Counts one watched request (seen is the rule's counter); whether the rule fires for it.
    bool Fires(int& seen) const;
};

// Reads the watch part of a rule; false with a reason.
bool ParseFaultWatch(std::string_view text, FaultWatch& watch, std::string& error);

} // namespace simcore
