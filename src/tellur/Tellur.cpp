// The connection object's construction, the shared text helpers and the real timing.
#include "tellur/Tellur.h"

#include "platform/Strings.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// Pauses by sleeping in short slices, so that a cancel or a stop ends the pause soon.
class coRealTiming : public coTellur::ciTiming {
public:
    void Pause(coSerialLineDriver* driver, unsigned ms) override
    {
        using namespace std::chrono;
        constexpr milliseconds slice(10);
        const auto end = steady_clock::now() + milliseconds(ms);
        for (;;) {
            if (driver && (driver->IsCancelRequested() || driver->IsStopped()))
                return;
            const auto now = steady_clock::now();
            if (now >= end)
                return;
            std::this_thread::sleep_for(std::min<steady_clock::duration>(end - now, slice));
        }
    }
    std::time_t Now() override { return std::time(nullptr); }
};

// The program texts of the ProgressTexts entries.
constexpr int ProgressTextIds[coTellur::ProgressTextCount] = {
    10032, 10081, 10082, 10083, 10084, 10067, 10066, 10224, 10104, 10103, 10123, 10127, 10029,
    10028, 10100, 10192, 10105, 10116, 10227, 10228, 10225, 10226, 10229, 10230, 10179,
};

} // namespace

coTellur::ciTiming& coTellur::RealTiming()
{
    static coRealTiming timing;
    return timing;
}

const std::array<std::string, coTellur::ProgressTextCount>& coTellur::ProgressTexts()
{
    // The language is chosen for the whole run, so the texts are loaded once; a magic static is
    // safe to reach from the worker and the user-interface thread alike.
    static const std::array<std::string, ProgressTextCount> texts = [] {
        std::array<std::string, ProgressTextCount> loaded;
        for (int i = 0; i < ProgressTextCount; ++i)
            loaded[static_cast<size_t>(i)] = LoadStrA(ProgressTextIds[i]);
        return loaded;
    }();
    return texts;
}

void coTellur::Trim(std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        if (!text.empty())
            text = " ";
        return;
    }
    const size_t last = text.find_last_not_of(' ');
    text = text.substr(first, last - first + 1);
}

unsigned coTellur::FindNextComma(const std::string& text, unsigned start)
{
    bool quoted = false;
    for (size_t i = start; i < text.size(); ++i) {
        if (text[i] == '"')
            quoted = !quoted;
        else if (text[i] == ',' && !quoted)
            return static_cast<unsigned>(i);
    }
    return static_cast<unsigned>(-1);
}

coTellur::coTellur()
{
    // Loaded here on the user-interface thread, before any worker shows one.
    ProgressTexts();
    ProbeSet.SetMode = true;
}

coTellur::~coTellur()
{
    // The worker uses the command objects: it ends before they do.
    Terminate();
    WaitFor();
}

void coTellur::SetTiming(ciTiming* timing)
{
    cmdBase* commands[] = {&Busy,           &OkDelay,         &Status, &Version, &ProbeGet,
                           &ProbeSet,       &Read,            &UploadBaudrate,   &DefaultBaudrate,
                           &Clock,          &RunTime,         &StartCmd,         &ClearCmd,
                           &StopCmd,        &Mark};
    for (cmdBase* command : commands)
        command->Timing = timing;
}

// ---------------------------------------------------------------------------------------------
// cmdBase

int coTellur::cmdBase::Prepare(coSerialLineDriver* driver, bool starting)
{
    Active = starting;
    Driver = driver;
    return 0;
}

void coTellur::cmdBase::Show(const std::string& text) const
{
    if (!Driver)
        return;
    std::string shown = text;
    Driver->ShowText(shown);
}

void coTellur::cmdBase::ShowEntry(int entry) const
{
    Show(ProgressTexts()[static_cast<size_t>(entry)]);
}

void coTellur::cmdBase::ShowNextRotatingText(int& replyCount) const
{
    ++replyCount;
    ShowEntry(replyCount % 5);
}

void coTellur::cmdBase::Pause(unsigned ms) const
{
    Timing->Pause(Driver, ms);
}

std::time_t coTellur::cmdBase::Now() const
{
    return Timing->Now();
}
