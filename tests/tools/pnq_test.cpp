// Recorded readings: a PNQ file becomes the simulated logger's identity, probes and memory, the
// logger's replies give the program the file's data sets, and a file that can't be loaded is
// refused with the reader's result.
#include "ProgramParsing.h"
#include "SimProgram.h"
#include "SimTest.h"

#include "data/Logger.h"
#include "data/PNQFile.h"
#include "tellur-sim/CommandLine.h"
#include "tellur-sim/PNQLoader.h"
#include "tellur-sim/WireText.h"

#include <cmath>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace tellursim;
namespace pp = programparsing;

namespace {

// Fixture file names, resolved under TARVOS_FIXTURES/pnq by Fixture.
const char kSample[] = "sample-two-probes-48-readings.pnq";
const char kOneProbe[] = "one-probe.pnq";
// Column header line of a PNQ file with 19 columns: six values for probe 1, six for probe 2, five
// date and time fields, power and status.
const char kLine2[] =
    "Uac1,Iac1,Rr1,Rc1,Idc1,Edc1,Uac2,Iac2,Rr2,Rc2,Idc2,Edc2,Day,Month,Year,Hour,Minute,Power,Status";
// Header fields of a second probe with a complete certificate. It is appended after the first
// probe's fields to build test headers.
const char kProbe2[] = "\"P2\",\"LPR\",\"T2\",\"\",1.6,2.4,500,5";

std::string Fixture(const std::string& name)
{
    return std::string(TARVOS_FIXTURES) + "/pnq/" + name;
}

// A PNQ file written for one test and removed after it.
class TempPNQ {
  public:
    // The process id and a running counter make each path distinct, both across test processes and
    // among several files in one test. Binary mode writes the text's bytes as given.
    explicit TempPNQ(const std::string& text)
        : path_(std::string(TARVOS_BINARY_DIR) + "/pnq-test-" + std::to_string(getpid()) + "-" +
                std::to_string(counter_++) + ".pnq")
    {
        std::ofstream(path_, std::ios::binary) << text;
    }
    // Removes the file when the object dies. Copying is deleted so that only one object ever
    // removes a given path.
    ~TempPNQ() { std::remove(path_.c_str()); }
    TempPNQ(const TempPNQ&) = delete;
    TempPNQ& operator=(const TempPNQ&) = delete;

    const std::string& Path() const { return path_; }

  private:
    // Shared by every TempPNQ and incremented once per construction.
    static inline int counter_ = 0;
    std::string path_;
};

// Compares all eight certificate fields. The four numbers use EXPECT_DOUBLE_EQ.
void ExpectCertificate(const ProbeCertificate& c, const ProbeCertificate& expected)
{
    EXPECT_EQ(c.type, expected.type);
    EXPECT_EQ(c.serial, expected.serial);
    EXPECT_EQ(c.tag, expected.tag);
    EXPECT_EQ(c.description, expected.description);
    EXPECT_DOUBLE_EQ(c.certRr, expected.certRr);
    EXPECT_DOUBLE_EQ(c.certRc, expected.certRc);
    EXPECT_DOUBLE_EQ(c.initialThickness, expected.initialThickness);
    EXPECT_DOUBLE_EQ(c.area, expected.area);
}

// A NaN in expected means "no value". NaN never equals itself, so those slots are checked with
// isnan.
void ExpectValues(const std::array<double, 6>& values, const std::array<double, 6>& expected)
{
    for (size_t k = 0; k < values.size(); ++k) {
        if (std::isnan(expected[k]))
            EXPECT_TRUE(std::isnan(values[k])) << "value " << k;
        else
            EXPECT_DOUBLE_EQ(values[k], expected[k]) << "value " << k;
    }
}

// Two values of a data set: both without value, or the same number.
void ExpectSame(double actual, double expected, const std::string& what)
{
    // The tolerance is 1e-9 times |expected| once |expected| exceeds 1, and an absolute 1e-9 below
    // that. For example, an expected 250 allows 2.5e-7.
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(actual)) << what << ": " << actual;
    else
        EXPECT_NEAR(actual, expected, 1e-9 * std::max(1.0, std::fabs(expected))) << what;
}

// Local time on the given day of March 2009, at the given hour and minute 0. It depends on the TZ
// that SetUp sets.
time_t At(int day, int hour)
{
    return LocalTime({day, 3, 2009, hour, 0, 0});
}

// Local time, central European, for the files' dates.
class PNQLoad : public testing::Test {
  protected:
    // TZ is set to central European time, one hour east of UTC, with summer time from the last
    // Sunday of March to the last Sunday of October. tzset applies it before any time is computed.
    // The variable is not restored after the test.
    void SetUp() override
    {
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
    }

    // A refused load fails the test with the loader's reason, but the state is still returned.
    static LoggerState Load(const std::string& path)
    {
        LoggerState state;
        std::string error;
        EXPECT_TRUE(LoadPNQFile(path, state, error)) << error;
        return state;
    }

    // The reason a file is refused for; the state must stay as it was.
    static std::string Refusal(const std::string& path)
    {
        LoggerState state;
        std::string error;
        EXPECT_FALSE(LoadPNQFile(path, state, error)) << path;
        EXPECT_EQ(state.identity.serial, Identity().serial) << path;
        EXPECT_TRUE(state.readings.empty()) << path;
        return error;
    }
};

} // namespace

// Reading 10 is at 10:00 on the 5th, so the readings run hourly from 00:00 on the 5th to 23:00 on
// the 6th, 48 in all.
TEST_F(PNQLoad, SampleFileGivesIdentityProbesAndEveryReading)
{
    const LoggerState state = Load(Fixture(kSample));
    EXPECT_EQ(state.identity.type, "TEL-57 / 500");
    EXPECT_EQ(state.identity.serial, "T57-0042");
    EXPECT_EQ(state.identity.firmware, "SW VERSION 2 15");
    ExpectCertificate(state.probes[0], {"ER", "P1234", "TAG-1", "north wall", 1.5, 2.25, 250, 10});
    ExpectCertificate(state.probes[1], {"LPR", "P5678", "TAG-2", "south, wall =1", 1.6, 2.4, 500, 5});
    EXPECT_EQ(state.logged, (std::array<bool, 2>{true, true}));

    ASSERT_EQ(state.readings.size(), 48u);
    const Reading& first = state.readings.front();
    EXPECT_EQ(first.time, At(5, 0));
    ExpectValues(first.values[0], {0.100, 1.200, 0.2000, 0.2400, 0.010, -0.450});
    ExpectValues(first.values[1], {0.200, 2.000, 0.3000, 0.3200, -0.020, 0.500});
    EXPECT_EQ(first.measured, (std::array<bool, 2>{true, true}));
    EXPECT_DOUBLE_EQ(first.power, 12.5);
    EXPECT_EQ(first.status, 0u);

    const Reading& weak = state.readings[10];
    EXPECT_EQ(weak.time, At(5, 10));
    EXPECT_EQ(weak.status, kStatusPowerWeak);
    EXPECT_DOUBLE_EQ(weak.power, 12.3);

    // In reading 20, probe 2's Iac has no value while probe 1's Iac is the number 1.4.
    const Reading& overload = state.readings[20];
    ExpectValues(overload.values[1], {0.220, std::nan(""), 0.3080, 0.3200, -0.020, 0.520});
    EXPECT_DOUBLE_EQ(overload.values[0][1], 1.400);

    EXPECT_EQ(state.readings[30].status, 0x10u);
    EXPECT_EQ(state.readings.back().time, At(6, 23));
    ExpectValues(state.readings.back().values[0], {0.194, 1.670, 0.2235, 0.2400, 0.015, -0.356});
}

// Only slot 1 is logged. Slot 2's certificate is still read from the header, with certRc 0. The
// second reading is at 08:04 on the 5th and holds values only for probe 1.
TEST_F(PNQLoad, OneProbeFileLogsTheProbeWithACompleteCertificate)
{
    const LoggerState state = Load(Fixture(kOneProbe));
    EXPECT_EQ(state.logged, (std::array<bool, 2>{true, false}));
    ExpectCertificate(state.probes[1], {"LPR", "P5678", "TAG-2", "south, wall =1", 1.6, 0, 500, 5});

    ASSERT_EQ(state.readings.size(), 2u);
    const Reading& weak = state.readings[1];
    EXPECT_EQ(weak.measured, (std::array<bool, 2>{true, false}));
    ExpectValues(weak.values[0], {0.124, 1.240, 0.2110, 0.2400, 0.013, -0.440});
    EXPECT_EQ(weak.status, kStatusPowerWeak);
    EXPECT_DOUBLE_EQ(weak.power, 12.2);
    EXPECT_EQ(weak.time, At(5, 8) + 4 * 60);
}

// A file with no readings still loads its identity and both logged slots.
TEST_F(PNQLoad, AnEmptyLogGivesAnEmptyMemory)
{
    const LoggerState state = Load(Fixture("empty-log.pnq"));
    EXPECT_TRUE(state.readings.empty());
    EXPECT_EQ(state.identity.serial, "T57-0042");
    EXPECT_EQ(state.logged, (std::array<bool, 2>{true, true}));
}

// What the logger line can't carry: the PNQ firmware prefix, a quote or control byte in a text, a
// certificate number without value, a value or supply voltage that is no finite number.
TEST_F(PNQLoad, TextsAndNumbersTakeTheFormTheLoggerLineCarries)
{
    // The header tests several conversions. A tab in the serial becomes a space, e.g. "S\t1" gives
    // "S 1". The "-.-" certificate value becomes 0 and the probe still counts as logged. The first
    // value, 1e999, is no finite number and goes out as OL. A power of "-.-" goes out as "-.-" and
    // parses back as NaN.
    const TempPNQ file(
        "\"Tellur X\",\"S\t1\",\"4.3.0\",\"(2010)\",\"P=221\",\"ER\",\"T\",\"d=0Ae\",-.-,2.25,250,10," +
        std::string(kProbe2) + "\n" + kLine2 + "\n" +
        "1e999,1,0.2,0.24,0.01,-0.45,0.2,2,0.3,0.32,-0.02,0.5,05,03,2009,07,04,-.-,0\n");
    const LoggerState state = Load(file.Path());
    // The two firmware texts are joined after "SW VERSION ". FirmwareNumber reads 4.3.0 as
    // 4003000.
    EXPECT_EQ(state.identity.firmware, "SW VERSION 4.3.0 (2010)");
    EXPECT_EQ(pp::FirmwareNumber(state.identity.firmware), 4003000);
    EXPECT_EQ(state.identity.serial, "S 1");
    EXPECT_EQ(state.probes[0].serial, "P'1");
    EXPECT_EQ(state.probes[0].description, "d e");
    EXPECT_EQ(state.probes[0].certRr, 0.0); // no value: counts as given, so the probe is logged
    EXPECT_TRUE(state.logged[0]);

    ASSERT_EQ(state.readings.size(), 1u);
    const std::string line = FormatMeasurementLine(state.readings[0]);
    EXPECT_EQ(line.rfind("OL,", 0), 0u) << line;
    EXPECT_NE(line.find(",-.-,0"), std::string::npos) << line;
    pp::MeasurementLine parsed;
    ASSERT_TRUE(pp::ParseMeasurementLine(line, parsed)) << line;
    EXPECT_TRUE(std::isnan(parsed.values[0][0]));
    EXPECT_TRUE(std::isnan(parsed.power));
}

TEST_F(PNQLoad, FilesThatCantBeLoadedAreRefusedWithTheReadersResult)
{
    const std::string header =
        "\"TEL-57\",\"S\",\"4.3.0\",\"(2010)\",\"P1\",\"ER\",\"T1\",\"\",1.5,2.25,250,10,";
    const TempPNQ brokenHeader("\"TEL-57\",\"S\"\n" + std::string(kLine2) + "\nERROR LOG IS EMPTY\n");
    const TempPNQ noCertificate("\"TEL-57\",\"S\",\"4.3.0\",\"(2010)\",\"P1\",\"ER\",\"T1\",\"\",0,0,0,0,"
                                "\"P2\",\"LPR\",\"T2\",\"\",0,0,0,0\n" +
                                std::string(kLine2) + "\n");
    const TempPNQ noLine3(header + kProbe2 + "\n" + kLine2 + "\n");
    struct Case {
        std::string path;
        std::vector<std::string> says;
    };
    const std::vector<Case> cases = {
        {Fixture("missing.pnq"),
         {"missing.pnq", "No such file or directory", "PNQ result 2", "read failure", "can't be opened"}},
        {TARVOS_FIXTURES, {"not a regular file", "PNQ result 2"}},
        {Fixture("bad-day.pnq"),
         {"bad-day.pnq", "PNQ result 3", "parse failure", "not in the PNQ format", "1 reading was read"}},
        {Fixture("tokens-18.pnq"), {"PNQ result 3", "parse failure"}},
        {brokenHeader.Path(), {"line 1 is not in the PNQ format"}},
        {noCertificate.Path(), {"no probe has a complete certificate"}},
        {noLine3.Path(), {"PNQ result 2", "read failure"}},
    };
    for (const Case& c : cases) {
        const std::string error = Refusal(c.path);
        for (const std::string& part : c.says)
            EXPECT_NE(error.find(part), std::string::npos) << c.path << ": " << error << " lacks " << part;
    }
}

// The program's upload of the simulated logger, restated with its parsing rules: identity from TYPE,
// VERSION and VERSION_DATE, logged probes and certificates from SETUP_LOGPROBE and SETUP_PROBE, the
// readings of READ_ALL with their derived values. It gives the data sets of the PNQ file.
class PNQUpload : public SimTest {
  protected:
    // Reads the fixture with the PNQ reader as the reference, loads the same file into the
    // simulated logger, then asks the simulator as the program would and compares the results
    // field by field.
    void ExpectUploadGivesTheFilesDataSets(const std::string& name)
    {
        coTellurPNQFile file;
        ASSERT_EQ(file.Parse(Fixture(name).c_str()), pnqRead);
        SimulatorConfig config;
        std::string error;
        ASSERT_TRUE(LoadPNQFile(Fixture(name), config.logger, error)) << error;
        Start(config);

        const std::string type = pp::QuotedText(AskOne("TYPE"));
        EXPECT_EQ(type, file.Logger.LoggerType);
        // MaxResistance is derived from the TYPE text alone. Both sides must agree because it
        // later feeds ComputeDerivedValues.
        EXPECT_EQ(pp::MaxResistance(type), file.Logger.MaxResistance);
        EXPECT_EQ(pp::QuotedText(AskOne("VERSION")), file.Logger.SerialNo);
        // The firmware's version is carried after the logger's prefix; the PNQ prefix is not.
        const std::string firmware = pp::QuotedText(AskOne("VERSION_DATE"));
        ASSERT_EQ(firmware.rfind("SW VERSION ", 0), 0u) << firmware;
        // substr(11) skips the 11 characters of "SW VERSION ". The rest must match the file's
        // firmware after its "TELLUR_SW VER " prefix.
        EXPECT_EQ("TELLUR_SW VER " + firmware.substr(11), file.Logger.Firmware);

        const std::string logged = AskOne("SETUP_LOGPROBE");
        std::array<rsProbe, 2> probes;
        for (int slot = 0; slot < 2; ++slot) {
            const coTellurACDFile* data = file.DataSets[slot].get();
            // A slot's number appears in the SETUP_LOGPROBE reply exactly when the file has a data
            // set for that slot.
            EXPECT_EQ(logged.find(std::to_string(slot + 1)) != std::string::npos, data != nullptr) << logged;
            // The certificate reply orders its eight fields as type, Rr, Rc, d0, area, serial,
            // tag, description. The loop maps them by that position.
            const std::vector<std::string> f =
                pp::CertificateFields(AskOne("SETUP_PROBE " + std::to_string(slot + 1)));
            ASSERT_EQ(f.size(), 8u);
            rsProbe& probe = probes[static_cast<size_t>(slot)];
            probe.Number = slot + 1;
            probe.ProbeType = pp::QuotedField(f[0]);
            probe.CertRr = pp::Atof(f[1]);
            probe.CertRc = pp::Atof(f[2]);
            probe.InitialThickness = pp::Atof(f[3]);
            probe.Area = pp::Atof(f[4]);
            probe.SerialNo = pp::QuotedField(f[5]);
            probe.TagNo = pp::QuotedField(f[6]);
            probe.Description = pp::QuotedField(f[7]);
            if (data == nullptr)
                continue;
            EXPECT_EQ(probe.Number, data->Probe.Number);
            EXPECT_EQ(probe.SerialNo, data->Probe.SerialNo);
            EXPECT_EQ(probe.ProbeType, data->Probe.ProbeType);
            EXPECT_EQ(probe.TagNo, data->Probe.TagNo);
            EXPECT_EQ(probe.Description, data->Probe.Description);
            ExpectSame(probe.Area, data->Probe.Area, "area");
            ExpectSame(probe.InitialThickness, data->Probe.InitialThickness, "d0");
            ExpectSame(probe.CertRr, data->Probe.CertRr, "certificate Rr");
            ExpectSame(probe.CertRc, data->Probe.CertRc, "certificate Rc");
        }

        // Time, power and status are compared against whichever data set exists, slot 1 first. The
        // count of READ_ALL lines comes from the same data set.
        const coTellurACDFile* any = file.DataSets[0] ? file.DataSets[0].get() : file.DataSets[1].get();
        ASSERT_NE(any, nullptr);
        const size_t count = any->Measurements.size();
        // Reads count reading lines plus the final OK.
        std::vector<std::string> lines = Ask("READ_ALL", count + 1);
        ASSERT_EQ(lines.size(), count + 1);
        EXPECT_EQ(lines.back(), "OK");
        for (size_t i = 0; i < count; ++i) {
            pp::MeasurementLine parsed;
            ASSERT_TRUE(pp::ParseMeasurementLine(lines[i], parsed)) << lines[i];
            const rsMeasurementInfo& info = any->MeasurementInfos[i];
            EXPECT_EQ(parsed.time, info.Time) << lines[i];
            ExpectSame(parsed.power, info.Power, lines[i]);
            EXPECT_EQ(parsed.status, info.Status) << lines[i];
            for (size_t slot = 0; slot < 2; ++slot) {
                const std::array<double, 6>& v = parsed.values[slot];
                const coTellurACDFile* data = file.DataSets[slot].get();
                // A slot with no data set must carry "-.-" for all six values, which parse as NaN.
                if (data == nullptr) {
                    for (const double value : v)
                        EXPECT_TRUE(std::isnan(value)) << lines[i]; // "-.-"
                    continue;
                }
                rsProbeMeasurement m;
                m.Uac = v[0];
                m.Iac = v[1];
                m.Rr = v[2];
                m.Rc = v[3];
                m.Idc = v[4];
                m.Edc = v[5];
                // Derives Jac, Rs, Thickness and Jdc from the six line values, using the
                // certificate read back over SETUP_PROBE and the type's MaxResistance. Matching
                // the file's values shows the replies carry everything the file's data sets hold.
                ComputeDerivedValues(m, probes[slot], pp::MaxResistance(type));
                const rsProbeMeasurement& e = data->Measurements[i];
                // The pairs are compared in this order, and k in the failure message names the
                // value.
                const std::array<std::pair<double, double>, 10> pairs = {{{m.Uac, e.Uac},
                                                                          {m.Iac, e.Iac},
                                                                          {m.Rr, e.Rr},
                                                                          {m.Rc, e.Rc},
                                                                          {m.Idc, e.Idc},
                                                                          {m.Edc, e.Edc},
                                                                          {m.Jac, e.Jac},
                                                                          {m.Rs, e.Rs},
                                                                          {m.Thickness, e.Thickness},
                                                                          {m.Jdc, e.Jdc}}};
                for (size_t k = 0; k < pairs.size(); ++k)
                    ExpectSame(pairs[k].first, pairs[k].second, lines[i] + " value " + std::to_string(k));
            }
        }
    }
};

TEST_F(PNQUpload, TwoProbesAnd48Readings)
{
    ExpectUploadGivesTheFilesDataSets(kSample);
}

TEST_F(PNQUpload, OneProbe)
{
    ExpectUploadGivesTheFilesDataSets(kOneProbe);
}

TEST_F(PNQUpload, EveryReadFormSendsTheFilesReadings)
{
    SimulatorConfig config;
    std::string error;
    ASSERT_TRUE(LoadPNQFile(Fixture(kSample), config.logger, error)) << error;
    const std::vector<std::string> all = [&] {
        std::vector<std::string> lines;
        for (const Reading& r : config.logger.readings)
            lines.push_back(FormatMeasurementLine(r));
        return lines;
    }();
    Start(config);
    using Lines = std::vector<std::string>;
    auto upToOk = [](Lines reply) {
        EXPECT_EQ(reply.back(), "OK");
        reply.pop_back();
        return reply;
    };
    // READ_FIRST and READ_LAST each answer a single reading line with no OK.
    EXPECT_EQ(AskOne("READ_FIRST"), all.front());
    EXPECT_EQ(AskOne("READ_LAST"), all.back());
    // Readings run hourly from 00:00 on the 5th. 10:00 to 12:00 gives readings 10, 11 and 12, with
    // both ends included, plus OK. A single time of 22:00 on the 6th gives the last two readings.
    EXPECT_EQ(upToOk(Ask("READ_U 05,03,2009,10,00 05,03,2009,12,00", 4)),
              Lines(all.begin() + 10, all.begin() + 13));
    EXPECT_EQ(upToOk(Ask("READ_U 06,03,2009,22,00", 3)), Lines(all.end() - 2, all.end()));
    // With no mark set, READ sends all 48 readings and moves the mark.
    EXPECT_EQ(upToOk(Ask("READ", 49)), all);
    EXPECT_EQ(AskOne("READ"), "OK"); // the mark stands at the last reading
    // After that READ, READ_U with no time also has nothing to send.
    EXPECT_EQ(AskOne("READ_U"), "OK");
    // READ_ALL sends every reading regardless of the mark.
    EXPECT_EQ(upToOk(Ask("READ_ALL", 49)), all);
    // The reading from 23:00 and OK come first. MARK then sets the mark to 22:00 and answers OK,
    // so the next READ sends only the 23:00 reading, the one after the mark.
    EXPECT_EQ(Ask("@READ_U 06,03,2009,23,00;MARK 06,03,2009,22,00", 3), (Lines{all.back(), "OK", "OK"}));
    EXPECT_EQ(upToOk(Ask("READ", 2)), Lines{all.back()});
    ExpectNoMoreLines();
}

// --mark-after 1 puts the mark at the first reading's time. A capacity of 1 is raised to 2 so
// memory holds both readings. The generator's probes follow the file's logged slots.
TEST_F(PNQLoad, CommandLineLoadsTheFileInPlaceOfGeneratedReadings)
{
    CommandLine c;
    std::string error;
    ASSERT_TRUE(
        ParseCommandLine({"--pnq", Fixture(kOneProbe), "--mark-after", "1", "--capacity", "1"}, c, error))
        << error;
    const LoggerState& l = c.config.logger;
    ASSERT_EQ(l.readings.size(), 2u);
    EXPECT_EQ(l.identity.serial, "T57-0042");
    EXPECT_EQ(l.mark, l.readings[0].time);
    EXPECT_EQ(l.capacity, 2); // the memory holds the file's readings
    EXPECT_EQ(c.config.generator.probes, l.logged);
    EXPECT_NE(HelpText().find("--pnq"), std::string::npos);
}

// Options that the file itself supplies are refused whichever side of --pnq they stand on. Every
// reason starts with "--pnq: ".
TEST_F(PNQLoad, CommandLineRefusesAFileItCantLoadAndOptionsTheFileGives)
{
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--pnq", Fixture("missing.pnq")}, "PNQ result 2, read failure"},
        {{"--pnq", Fixture("bad-day.pnq")}, "PNQ result 3, parse failure"},
        {{"--pnq", Fixture(kSample), "--readings", "5"}, "--readings can't be given"},
        {{"--probe", "1,\"T\",1,1,1,1,\"S\",\"G\",\"D\"", "--pnq", Fixture(kSample)},
         "--probe can't be given"},
    };
    for (const auto& [arguments, says] : cases) {
        CommandLine c;
        std::string error;
        EXPECT_FALSE(ParseCommandLine(arguments, c, error)) << arguments[1];
        EXPECT_EQ(error.rfind("--pnq: ", 0), 0u) << error;
        EXPECT_NE(error.find(says), std::string::npos) << error;
    }
}

// The program itself: a file it can't load ends it at once with the reason and a non-zero status.
TEST(PNQProgram, EndsWithTheReasonForAFileItCantLoad)
{
    // Starts the built program and reads the descriptor tied to STDERR_FILENO one byte at a time
    // until end of file, then closes it and reaps the child. The exit must be normal with a
    // non-zero status. The message must name the program, the option, the path and the PNQ result.
    for (const std::string name : {"missing.pnq", "bad-day.pnq"}) {
        const StartedProgram started =
            StartSimProgram(TELLUR_SIM_PROGRAM, {"--pnq", Fixture(name)}, STDERR_FILENO);
        ASSERT_NE(started.pid, 0);
        std::string message;
        char c = 0;
        while (read(started.output, &c, 1) == 1)
            message.push_back(c);
        close(started.output);
        int status = 0;
        ASSERT_EQ(waitpid(started.pid, &status, 0), started.pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << status;
        EXPECT_NE(message.find("tellur-sim: --pnq: " + Fixture(name)), std::string::npos) << message;
        EXPECT_NE(message.find("PNQ result"), std::string::npos) << message;
    }
}
