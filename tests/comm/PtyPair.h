// A pseudo-terminal pair for serial tests: the driver opens the slave by its path, the test
// speaks from the master side.
#pragma once

#include <termios.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    const std::string& Path() const { return path_; }
    int Master() const { return master_; }
    // The test's own descriptor of the slave; it keeps the terminal alive between opens.
    int Slave() const { return slave_; }

    // Writes all of bytes to the master.
    void Write(std::string_view bytes);
    // Reads from the master until n bytes arrived or the line stayed quiet for quietMs.
    std::string Read(size_t n, int quietMs = 2000);
    // Reads whatever arrives until the line stays quiet for quietMs.
    std::string ReadQuiet(int quietMs);
    // Fills what the master holds unread with kHeldFiller, so that whatever the slave writes from
    // then on stays in the terminal, on its way to the master, until the test reads: a purge of the
    // slave's output then drops it for certain, not only when it comes at the wrong moment.
    // Returns the number of filler bytes, which arrive first.
    std::size_t HoldOutput();
    static constexpr char kHeldFiller = '~';
    // The terminal settings (the master reports those of the slave).
    termios Settings() const;
    // Whether the slave's exclusive-open flag is set.
    bool Exclusive() const;
    // Sends XOFF and waits until the slave's output has stopped.
    void StopOutput();
    // Sends XON.
    void StartOutput();
    // Closes the master: the slave side sees a hang-up.
    void HangUp();

private:
    // Closed by HangUp, possibly on another thread than the one reading it.
    std::atomic<int> master_{-1};
    int slave_ = -1;
    std::string path_;
};
