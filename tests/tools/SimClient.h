// The host side of a simulated logger in tests: opens the pseudo-terminal's device like the program
// opens a serial port (raw, 8N1, a given speed) and reads carriage-return terminated lines, dropping
// the line feeds that follow a carriage return, as the program's line reader does.
#pragma once

#include <optional>
#include <string>

class SimClient {
public:
    // Time-out that only guards a test against hanging; no test asserts on it.
    static constexpr int kTimeoutMs = 5000;

    SimClient() = default;
    ~SimClient();
    SimClient(const SimClient&) = delete;
    SimClient& operator=(const SimClient&) = delete;

    bool Open(const std::string& device, int baud = 9600);
    void Close();
    bool SetBaud(int baud);
    // Writes request and a carriage return.
    bool Send(const std::string& request);
    // The next line without its carriage return; nothing when none came within timeoutMs.
    std::optional<std::string> ReadLine(int timeoutMs = kTimeoutMs);
    // The device has gone away: a read ends with end of file or an error.
    bool WaitForHangUp(int timeoutMs = kTimeoutMs);

private:
    int fd_ = -1;
    std::string buffer_;
};
