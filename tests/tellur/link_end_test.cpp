// The logger's line between connections: what a connection writes last reaches the logger, also
// when the next connection opens the port at once.
#include "SimLink.h"

#include "comm/LineTestSupport.h"
#include "comm/PtyPair.h"

namespace {

// Disconnecting from a logger left at another speed switches it back to 9600 baud: a request that
// is written and not answered, the last one of its connection; the port is switched at once, and the
// next connection opens it again at once. The logger's side holds so much unread that the terminal
// keeps every request on its way until the end, when everything is read: a purge of the output when
// the port is switched or opened would drop it.
TEST(LoggerLine, TheBaudRequestThatEndsAConnectionReachesTheLogger)
{
    constexpr int kConnections = 3;
    PtyPair pty;
    const std::size_t filler = pty.HoldOutput();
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
    std::string requests;
    for (int i = 0; i < kConnections; ++i)
        requests += "SETUP_BAUDRATE 9600\r";
    EXPECT_EQ(pty.Read(filler + requests.size()), std::string(filler, PtyPair::kHeldFiller) + requests);
}

} // namespace
