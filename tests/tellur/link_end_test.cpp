// The logger's line between connections: what a connection writes last reaches the logger, also
// when the next connection opens the port at once.
#include "SimLink.h"

#include "comm/LineTestSupport.h"
#include "comm/PtyPair.h"

namespace {

// Disconnecting from a logger left at another speed switches it back to 9600 baud: a request that
// is written and not answered, the last one of its connection. A pseudo-terminal is still passing
// it on for a moment after the write returned, when the port is switched and when the next
// connection opens the port. The logger's side is read only at the end, so nothing pulls a request
// across early.
TEST(LoggerLine, TheBaudRequestThatEndsAConnectionReachesTheLogger)
{
    // All requests fit into what the logger's side holds unread (4096 bytes).
    constexpr int kConnections = 200;
    PtyPair pty;
    coSimTiming timing;
    for (int i = 0; i < kConnections; ++i) {
        coListenerRecorder listener;
        coTellur tellur;
        tellur.Driver.SetPortName(pty.Path().c_str());
        tellur.SetTiming(&timing);
        tellur.SetProgress(&listener);
        tellur.Start();
        DeliverUntil(tellur, [&] { return listener.Has("Completed"); });
        tellur.ResetBaudRate();
        DeliverUntil(tellur, [&] { return listener.Has("ListCompleted"); });
        tellur.Terminate();
        tellur.WaitFor();
    }
    const std::string request = "SETUP_BAUDRATE 9600\r";
    const std::string received = pty.Read(kConnections * request.size());
    std::size_t count = 0;
    for (std::size_t at = received.find(request); at != std::string::npos;
         at = received.find(request, at + 1))
        ++count;
    EXPECT_EQ(count, std::size_t{kConnections});
    EXPECT_EQ(received.size(), kConnections * request.size());
}

} // namespace
