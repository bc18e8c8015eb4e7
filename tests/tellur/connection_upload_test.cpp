// Uploads through the connection object: every read mode at 9600 baud and at 115200 after the
// switch, against a simulated logger that holds a PNQ file's readings; and who owns the data sets.
#include "SimLink.h"

#include "data/PNQFile.h"
#include "data/Support.h"
#include "tellur-sim/PNQLoader.h"

#include <algorithm>

namespace {

using namespace tellursim;

// Both data sets of this file are expected to hold 48 readings. The fixture parses it as the
// reference `pnq`, and the simulated logger is loaded from the same file, so every expected value
// comes from `pnq`.
const char* const kSample = "pnq/sample-two-probes-48-readings.pnq";

// Two values match when both are no-value markers or when `==` holds; a marker against a number is
// a mismatch.
bool SameValue(double a, double b)
{
    return (IsNoValue(a) && IsNoValue(b)) || a == b;
}

// got holds readings first .. first + count - 1 of expected, value for value.
void ExpectReadings(const coTellurACDFile& got, const coTellurACDFile& expected, size_t first, size_t count)
{
    // ASSERT returns from this helper on a size mismatch, so the indexing below never runs past a
    // short list.
    ASSERT_EQ(got.Measurements.size(), count);
    ASSERT_EQ(got.MeasurementInfos.size(), count);
    for (size_t i = 0; i < count; ++i) {
        // The trace shows the absolute index in the expected set: with first 40 and i 2 it reads
        // "reading 42".
        SCOPED_TRACE("reading " + std::to_string(first + i));
        const rsProbeMeasurement& a = got.Measurements[i];
        const rsProbeMeasurement& b = expected.Measurements[first + i];
        // A table of pointers to members lets one loop compare all ten measured values. The `f`
        // printed on a failure is the position in this table.
        const double rsProbeMeasurement::*fields[] = {&rsProbeMeasurement::Uac, &rsProbeMeasurement::Iac,
                                                      &rsProbeMeasurement::Rr,  &rsProbeMeasurement::Rc,
                                                      &rsProbeMeasurement::Idc, &rsProbeMeasurement::Edc,
                                                      &rsProbeMeasurement::Jac, &rsProbeMeasurement::Rs,
                                                      &rsProbeMeasurement::Thickness, &rsProbeMeasurement::Jdc};
        for (size_t f = 0; f < std::size(fields); ++f)
            EXPECT_TRUE(SameValue(a.*fields[f], b.*fields[f])) << "value " << f << ": " << a.*fields[f] << " / " << b.*fields[f];
        // Time and Status must be equal exactly; Power goes through `SameValue` so two no-value
        // markers match.
        const rsMeasurementInfo& x = got.MeasurementInfos[i];
        const rsMeasurementInfo& y = expected.MeasurementInfos[first + i];
        EXPECT_EQ(x.Time, y.Time);
        EXPECT_TRUE(SameValue(x.Power, y.Power));
        EXPECT_EQ(x.Status, y.Status);
    }
}

// Identity texts must be equal exactly; certificate numbers use `EXPECT_DOUBLE_EQ`, which allows a
// few units in the last place.
void ExpectSameProbe(const rsProbe& a, const rsProbe& b)
{
    EXPECT_EQ(a.Number, b.Number);
    EXPECT_EQ(a.SerialNo, b.SerialNo);
    EXPECT_EQ(a.ProbeType, b.ProbeType);
    EXPECT_EQ(a.TagNo, b.TagNo);
    EXPECT_EQ(a.Description, b.Description);
    EXPECT_DOUBLE_EQ(a.Area, b.Area);
    EXPECT_DOUBLE_EQ(a.InitialThickness, b.InitialThickness);
    EXPECT_DOUBLE_EQ(a.CertRr, b.CertRr);
    EXPECT_DOUBLE_EQ(a.CertRc, b.CertRc);
}

// Every test gets a fresh `pnq` parsed from the sample; `SimLink` supplies the connection,
// simulator and listener used below.
class Uploads : public SimLink {
protected:
    // Later code indexes `DataSets[0]` and `[1]` and readings up to 47, which rests on these two
    // checks: `pnqRead` from the parse and 48 readings in each non-null set.
    Uploads()
    {
        EXPECT_EQ(pnq.Parse(FixturePath(kSample).c_str()), pnqRead);
        for (const auto& set : pnq.DataSets)
            EXPECT_TRUE(set && set->Measurements.size() == 48u);
    }

    // The simulated logger holds the sample file, its read mark after reading 39 (8 new).
    void ConnectToSample(const std::function<void(LoggerState&)>& adjust = nullptr)
    {
        // The logger state comes from the same file as `pnq`, so the simulator serves exactly the
        // readings the tests expect.
        SimulatorConfig config;
        std::string error;
        ASSERT_TRUE(LoadPNQFile(FixturePath(kSample), config.logger, error)) << error;
        // A mark at reading 39 leaves readings 40 to 47 as new, 48 - 40 = 8, which is where the
        // cases' count of 8 and first of 40 come from.
        config.logger.mark = ReadingTime(39);
        // `adjust` runs after the mark is set, so a caller can override the mark or the logged
        // probes before connecting.
        if (adjust)
            adjust(config.logger);
        Connect(config);
    }

    // Reading times come from probe 1's set and serve for both probes as mark, From and To values.
    time_t ReadingTime(size_t i) const { return pnq.DataSets[0]->MeasurementInfos[i].Time; }

    coTellurPNQFile pnq;
};

struct sModeCase {
    // Passed unchanged to `UploadMeasurements`.
    int mode;
    // The request the simulator must have served after OK, BUSY and the baud switch.
    const char* request;
    // `first` and `count` give the range of `pnq` readings each uploaded set must hold. The single
    // reads have count 0, so their sets must exist but be empty.
    size_t first;
    size_t count;
    int expectedCount; // -2: NewCount; -3: TotalCount; else as given
    int total;         // the listener's total
    int markAfter;     // index of the reading the read mark is at afterwards; -1: MarkTime
};

// Worked cases: mode 6 reads from reading 10 to the end, 48 - 10 = 38 readings. Mode 8 reads 10 to
// 20 inclusive, 11 readings. Modes 7 and 9 also send MARK, so the mark ends at MarkTime. Mode 0
// moves the mark to the last reading, 47; mode 4 leaves it at 39.
TEST_F(Uploads, EveryReadModeAtBothRatesGivesTheLoggersReadings)
{
    // From reading 10 (5 March 2009 10:00) to reading 20; a new mark at reading 36.
    const sModeCase cases[] = {
        {0, "READ", 40, 8, -2, 8, 47},
        {1, "READ_FIRST", 0, 0, 1, 1, 39}, // the single reads store into no data set
        {2, "READ_ALL", 0, 48, -3, 48, 47},
        {3, "READ_LAST", 47, 0, 1, 1, 39},
        {4, "READ_U", 40, 8, -2, 8, 39},
        {5, "READ_U 01,01,1970,01,00", 0, 48, -3, 48, 39},
        {6, "READ_U 05,03,2009,10,00", 10, 38, -1, 48, 39},
        {7, "@READ_U 05,03,2009,10,00;MARK 06,03,2009,12,00", 10, 38, -1, 48, -1},
        {8, "READ_U 05,03,2009,10,00 05,03,2009,20,00", 10, 11, -1, 48, 39},
        {9, "@READ_U 05,03,2009,10,00 05,03,2009,20,00;MARK 06,03,2009,12,00", 10, 11, -1, 48, -1},
    };
    for (const int rate : {9600, 115200}) {
        for (const sModeCase& c : cases) {
            SCOPED_TRACE("mode " + std::to_string(c.mode) + " at " + std::to_string(rate));
            // Each case reconnects to a new simulator, so a mark moved by an earlier case never
            // carries over.
            ConnectToSample();
            // This must come before `ExpectedCount` is derived; without it Status and ProbeGet
            // hold nothing read from the logger, as `UploadWithoutLoggedProbes` shows.
            ReadOutForUpload();
            coTellur& t = *tellur;
            // The codes resolve against the status just read: -2 gives NewCount (8 here), -3 gives
            // TotalCount (48), and -1 is kept as given.
            t.Read.ExpectedCount = c.expectedCount == -2 ? t.Status.NewCount
                                   : c.expectedCount == -3 ? t.Status.TotalCount
                                                           : c.expectedCount;
            // From, To and MarkTime are set for every mode; only requests that carry times use
            // them.
            t.Read.From = ReadingTime(10);
            t.Read.To = ReadingTime(20);
            t.Read.MarkTime = ReadingTime(36);
            const Events events = RunOperation([&](coTellur& o) { o.UploadMeasurements(c.mode, rate); });

            // The last event is asserted first, so `events[2]` below only runs on a completed
            // list.
            ASSERT_EQ(events.back(), "ListCompleted");
            EXPECT_EQ(events[2], "SetTotal " + std::to_string(c.total));
            // READ_FIRST and READ_LAST read their one line without a step of its own.
            EXPECT_EQ(std::count(events.begin(), events.end(), "Step"), static_cast<long>(3 + c.count));
            // For mode 0 the last text is "Reading measurement 8 of 8"; with -1, as in mode 8, it
            // is "Reading measurement 11" with no total.
            const std::string lastText = c.expectedCount == -1
                                             ? "text Reading measurement " + std::to_string(c.count)
                                             : "text Reading measurement " + std::to_string(c.count) + " of " +
                                                   std::to_string(t.Read.ExpectedCount);
            EXPECT_TRUE(listener.Has(lastText)) << lastText;
            EXPECT_EQ(Served(4, 16), (std::vector<std::string>{"OK", "BUSY", "SETUP_BAUDRATE " + std::to_string(rate),
                                                               c.request}));
            // The upload leaves both the simulator and the driver at the upload rate; switching
            // back is a separate operation.
            const LoggerState held = sim->State();
            EXPECT_EQ(held.baud, rate);
            EXPECT_EQ(t.Driver.GetBaudRate(), rate);
            EXPECT_EQ(held.mark, c.markAfter < 0 ? t.Read.MarkTime : ReadingTime(static_cast<size_t>(c.markAfter)));

            std::unique_ptr<coTellurACDFile> data[2];
            // The two sets are moved into `data`, one per probe.
            t.TakeUploadedData(data[0], data[1]);
            for (int p = 0; p < 2; ++p) {
                SCOPED_TRACE("probe " + std::to_string(p + 1));
                ASSERT_TRUE(data[p]);
                EXPECT_EQ(data[p]->Logger.LoggerType, pnq.Logger.LoggerType);
                EXPECT_EQ(data[p]->Logger.SerialNo, pnq.Logger.SerialNo);
                // Firmware is compared as the text `VersionDateText` makes of the file's value,
                // and MaxResistance is 0.5 for both probes.
                EXPECT_EQ(data[p]->Logger.Firmware, VersionDateText(pnq.Logger.Firmware));
                EXPECT_DOUBLE_EQ(data[p]->Logger.MaxResistance, 0.5);
                ExpectSameProbe(data[p]->Probe, pnq.DataSets[p]->Probe);
                ExpectReadings(*data[p], *pnq.DataSets[p], c.first, c.count);
            }
        }
    }
}

// After an upload at the upload rate the main window switches the link back; the next operation
// then runs at 9600 baud.
TEST_F(Uploads, ResetBaudRateBringsTheLinkBackTo9600)
{
    ConnectToSample();
    ReadOutForUpload();
    coTellur& t = *tellur;
    t.Read.ExpectedCount = t.Status.NewCount;
    // Mode 4 at 115200 leaves the driver at the upload rate, which is the precondition for the
    // reset.
    EXPECT_EQ(RunOperation([](coTellur& o) { o.UploadMeasurements(4, 115200); }).back(), "ListCompleted");
    ASSERT_EQ(t.Driver.GetBaudRate(), 115200);
    const Events events = RunOperation([](coTellur& o) { o.ResetBaudRate(); });
    // The reset is a list of its own with exactly one step, the baud request.
    EXPECT_EQ(events, (Events{"text Changing baudrate", "Started", "Step", "ListCompleted"}));
    EXPECT_EQ(sim->State().baud, 9600);
    EXPECT_EQ(t.Driver.GetBaudRate(), 9600);
    // A whole CheckLogger then has to run with both ends at 9600.
    EXPECT_EQ(RunOperation([](coTellur& o) { o.CheckLogger(); }).back(), "ListCompleted");
    EXPECT_EQ(Served(11, 21), (std::vector<std::string>{"OK", "BUSY", "TYPE", "VERSION", "VERSION_DATE", "STATUS",
                                                       "SET_TESTMODE_ON", "TEST DCIN", "SET_TESTMODE_OFF",
                                                       "READ_LAST", "OK"})); // firmware 2.15 knows no mark
}

// ---------------------------------------------------------------------------------------------
// The data sets' owner

TEST_F(Uploads, DataSetsAreHandedOverOnceAndOnlyForLoggedProbes)
{
    // Only probe 2 is marked as not logged; the readings stay as loaded.
    ConnectToSample([](LoggerState& logger) { logger.logged = {true, false}; });
    ReadOutForUpload();
    coTellur& t = *tellur;
    // `ReadOutForUpload` must have copied the logged flags into ProbeGet, since they decide which
    // sets are made.
    ASSERT_TRUE(t.ProbeGet.Probe1Logged);
    ASSERT_FALSE(t.ProbeGet.Probe2Logged);
    t.Read.ExpectedCount = t.Status.NewCount;
    const Events events = RunOperation([](coTellur& o) { o.UploadMeasurements(4, 9600); });
    EXPECT_EQ(events.back(), "ListCompleted");
    std::unique_ptr<coTellurACDFile> data1, data2;
    t.TakeUploadedData(data1, data2);
    ASSERT_TRUE(data1);
    EXPECT_FALSE(data2);
    // With the mark at 39, probe 1's set holds readings 40 to 47.
    ExpectReadings(*data1, *pnq.DataSets[0], 40, 8);
    // A second call without a new upload yields nothing, also into pointers that held sets.
    t.TakeUploadedData(data1, data2);
    EXPECT_FALSE(data1);
    EXPECT_FALSE(data2);
}

TEST_F(Uploads, DataSetsNobodyTookGiveWayToTheNextUpload)
{
    ConnectToSample();
    ReadOutForUpload();
    coTellur& t = *tellur;
    t.Read.ExpectedCount = t.Status.NewCount;
    EXPECT_EQ(RunOperation([](coTellur& o) { o.UploadMeasurements(4, 9600); }).back(), "ListCompleted");
    // The first upload's sets are left untaken in `Read.Data1`.
    ASSERT_EQ(t.Read.Data1->Measurements.size(), 8u);
    // Mode 6 from reading 47 with no expected total reads one reading per probe.
    t.Read.ExpectedCount = -1;
    t.Read.From = ReadingTime(47);
    EXPECT_EQ(RunOperation([](coTellur& o) { o.UploadMeasurements(6, 9600); }).back(), "ListCompleted");
    std::unique_ptr<coTellurACDFile> data1, data2;
    t.TakeUploadedData(data1, data2);
    // Each set holds only reading 47, not 8 + 1, so the untaken sets were replaced, not appended
    // to.
    ASSERT_TRUE(data1 && data2);
    ExpectReadings(*data1, *pnq.DataSets[0], 47, 1);
    ExpectReadings(*data2, *pnq.DataSets[1], 47, 1);
}

// On an object that has not read the logger's probe set-up, no probe counts as logged.
TEST_F(Uploads, UploadWithoutLoggedProbes)
{
    // There is no `ReadOutForUpload` here, so ProbeGet keeps its default flags.
    Connect(WithReadings(3));
    coTellur& t = *tellur;
    ASSERT_FALSE(t.ProbeGet.Probe1Logged || t.ProbeGet.Probe2Logged);

    // A mode that keeps the read mark reads into nothing, and nothing is handed over.
    t.Read.ExpectedCount = -1;
    // Mode 4 keeps the mark, so the readings are read and shown but stored nowhere.
    Events events = RunOperation([](coTellur& o) { o.UploadMeasurements(4, 9600); });
    EXPECT_EQ(events[2], "SetTotal 0"); // TotalCount of the status never read
    EXPECT_EQ(events.back(), "ListCompleted");
    // With `ExpectedCount` -1 the progress text carries no total.
    EXPECT_TRUE(listener.Has("text Reading measurement 3"));
    EXPECT_EQ(Served(4), (std::vector<std::string>{"OK", "BUSY", "SETUP_BAUDRATE 9600", "READ_U"}));
    std::unique_ptr<coTellurACDFile> data1, data2;
    t.TakeUploadedData(data1, data2);
    EXPECT_FALSE(data1 || data2);

    // A mode that moves the mark would lose the readings: refused before anything is sent.
    for (const int mode : {0, 2, 7, 9}) {
        SCOPED_TRACE(mode);
        t.Read.ExpectedCount = 3;
        events = RunOperation([mode](coTellur& o) { o.UploadMeasurements(mode, 9600); });
        // SetTotal still comes from ExpectedCount 3, and the list fails before any baud switch or
        // request.
        EXPECT_EQ(events, (Events{"text Initializing connection", "Started", "SetTotal 3", "ListFailed"}));
        EXPECT_EQ(t.Driver.ErrorText(),
                  "The logger logs no probe: no measurement was read, and the logger's read mark was not moved");
    }
    EXPECT_EQ(RunOperation([](coTellur& o) { o.StopLogging(true); }).back(), "ListCompleted");
    // The next served lines are the refused modes' OK and BUSY, then STOP_NOW. No READ or MARK
    // request came in between.
    EXPECT_EQ(Served(3, 4), (std::vector<std::string>{"OK", "BUSY", "STOP_NOW"}));
    // The mark is still 0, so none of the refused modes moved it.
    EXPECT_EQ(sim->State().mark, 0);
}

} // namespace
