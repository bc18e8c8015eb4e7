/*
 * Checks every formatter for measured values, measurement info and probe constants in display,
 * export, label and unit form. Each runs once per user locale and in a fixed POSIX time zone. A
 * table turns each quantity name into a lambda that sets one field of a default struct and calls
 * that field's formatter, so every case pushes one value through one function. Display texts are
 * kept in en-US and localized by turning points into commas; status texts are words and are
 * compared as they are. ParseLoggerStatus is checked on hand-written texts and on all 256 texts
 * the formatter writes for statuses 0 to 255.
 */
#include "Support.h"

#include "data/QuantityText.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>

namespace {

constexpr double kLimit = 0.5; // resistance limit of the Rr and Rc cases, Ohm
// Shorthand NaN for the no-value cases in the table.
const double N = NotANumber();

using Formatter = std::string (*)(double value, eTextKind kind);

struct sQuantity {
    const char* name;
    Formatter format;
    const char* label;
    const char* unit;
};

// Rr and Rc get kLimit. Probe, Time and Status cast the double to the field's integer type, so
// their case values must be whole.
const sQuantity kQuantities[] = {
    {"Uac", [](double v, eTextKind k) { rsProbeMeasurement m; m.Uac = v; return FormatUac(m, k); }, "Uac", "V"},
    {"Iac", [](double v, eTextKind k) { rsProbeMeasurement m; m.Iac = v; return FormatIac(m, k); }, "Iac", "mA"},
    {"Jac", [](double v, eTextKind k) { rsProbeMeasurement m; m.Jac = v; return FormatJac(m, k); }, "Jac", "A/m\xB2"},
    {"Rs", [](double v, eTextKind k) { rsProbeMeasurement m; m.Rs = v; return FormatRs(m, k); }, "Rs", "Ohm m\xB2"},
    {"Idc", [](double v, eTextKind k) { rsProbeMeasurement m; m.Idc = v; return FormatIdc(m, k); }, "Idc", "mA"},
    {"Edc", [](double v, eTextKind k) { rsProbeMeasurement m; m.Edc = v; return FormatEdc(m, k); }, "Edc", "V"},
    {"Jdc", [](double v, eTextKind k) { rsProbeMeasurement m; m.Jdc = v; return FormatJdc(m, k); }, "Jdc", "A/m\xB2"},
    {"Rr", [](double v, eTextKind k) { rsProbeMeasurement m; m.Rr = v; return FormatRr(m, k, kLimit); }, "Rr", "mOhm"},
    {"Rc", [](double v, eTextKind k) { rsProbeMeasurement m; m.Rc = v; return FormatRc(m, k, kLimit); }, "Rc", "mOhm"},
    {"d", [](double v, eTextKind k) { rsProbeMeasurement m; m.Thickness = v; return FormatThickness(m, k); }, "d", "\xB5m"},
    {"Power", [](double v, eTextKind k) { rsMeasurementInfo i; i.Power = v; return FormatPower(i, k); }, "Power", "V"},
    {"Area", [](double v, eTextKind k) { rsProbe p; p.Area = v; return FormatProbeArea(p, k); }, "Area", "cm\xB2"},
    {"d0", [](double v, eTextKind k) { rsProbe p; p.InitialThickness = v; return FormatInitialThickness(p, k); },
     "Initial Thickness d", "um"},
    {"CertRr", [](double v, eTextKind k) { rsProbe p; p.CertRr = v; return FormatCertificateRr(p, k); },
     "Certificate Rr", "mOhm"},
    {"CertRc", [](double v, eTextKind k) { rsProbe p; p.CertRc = v; return FormatCertificateRc(p, k); },
     "Certificate Rc", "mOhm"},
    {"Probe", [](double v, eTextKind k) { rsProbe p; p.Number = static_cast<int>(v); return FormatProbeNumber(p, k); },
     "Probe", ""},
    {"Time", [](double v, eTextKind k) { rsMeasurementInfo i; i.Time = static_cast<std::time_t>(v); return FormatMeasurementTime(i, k); },
     "Date time", ""},
    {"Status", [](double v, eTextKind k) { rsMeasurementInfo i; i.Status = static_cast<unsigned>(v); return FormatLoggerStatus(i, k); },
     "Warning(s)", ""},
};

// An unknown name fails the test but still returns the first entry, so the caller has a formatter
// to call.
const sQuantity& Quantity(const std::string& name)
{
    for (const sQuantity& q : kQuantities)
        if (name == q.name)
            return q;
    ADD_FAILURE() << "no quantity " << name;
    return kQuantities[0];
}

struct sTextCase {
    const char* quantity;
    double value;
    const char* display; // en-US; under de-DE "." becomes ","
    // Out-of-range measured values export an empty text, while constants, the probe number and the
    // time export dashes or a placeholder.
    const char* exported;
};

// Rr and Rc take Ohm and give mOhm, so 0.1234 shows 123.40, and anything at or above kLimit is
// dashes. Uac, Jac, d and Power give dashes below zero, while Idc, Edc and Jdc format negative
// values up to their own OL. Display can round further than export: Uac 999.998 shows 1000.00 yet
// exports 999.99800, below the OL at 999.999. Area 0.0004 is exported with three decimals, becomes
// 0.000 and so has no value.
const sTextCase kTextCases[] = {
    {"Uac", 1.5, "1.50", " 1.50000"},
    {"Uac", 999.999, "OL", ""},
    {"Uac", 999.998, "1000.00", "999.99800"},
    {"Uac", -0.5, "---", ""},
    {"Uac", N, "---", ""},
    {"Uac", 0, "0.00", " 0.00000"},
    {"Iac", 12.345, "12.35", "12.34500"},
    {"Iac", 999.999, "OL", ""},
    {"Jac", -0.1, "---", ""},
    {"Jac", 12.6, "13", " 12.6000"},
    {"Jac", 99999.9, "OL", ""},
    {"Jac", 99999.8, "100000", "99999.8000"},
    {"Rs", 0.0123, "0.012", "  0.0123"},
    {"Rs", 99999.9, "OL", ""},
    {"Idc", -0.1, "-0.100", "-0.10000"},
    {"Idc", -999.999, "OL", ""},
    {"Idc", 999.999, "OL", ""},
    {"Idc", -999.998, "-999.998", "-999.99800"},
    {"Idc", N, "---", ""},
    {"Edc", 100, "100.000", "100.00000"},
    {"Edc", -100, "-100.000", "-100.00000"},
    {"Edc", 100.5, "OL", ""},
    {"Edc", -100.5, "OL", ""},
    {"Jdc", -9999.9, "-9999.900", "-9999.90000"},
    {"Jdc", 9999.9, "OL", ""},
    {"Jdc", -9999.91, "OL", ""},
    {"Rr", 0.0005, "0.50", " 0.50000"},
    {"Rr", 0.1234, "123.40", "123.40000"},
    {"Rr", kLimit, "---", ""},
    {"Rr", -0.001, "---", ""},
    {"Rc", 0.4999, "499.90", "499.90000"},
    {"Rc", kLimit, "---", ""},
    {"d", 250.5, "250.50", "250.50000"},
    {"d", 9999.99, "OL", ""},
    {"d", -1, "---", ""},
    {"Power", 25.5, "---", ""},
    {"Power", 25.4, "25.4", "  25.4"},
    {"Power", 12.3, "12.3", "  12.3"},
    {"Power", -0.1, "---", ""},
    // Limits are tested on the value as written too: just below a limit may be written as it.
    {"Power", 25.46, "---", ""},
    {"Power", 25.449, "25.4", "  25.4"},
    {"Uac", 999.9989999, "OL", ""},
    {"Idc", -999.9989999, "OL", ""},
    {"Rr", kLimit - 1e-9, "---", ""},
    {"Area", 0.0004, "---", "---"},
    {"CertRr", 0.00004, "---", "---"},
    // A constant that is not finite has no value.
    {"Area", HUGE_VAL, "---", "---"},
    {"CertRc", -HUGE_VAL, "---", "---"},
    {"Area", 10, "10.0", "   10.000"},
    {"Area", 0, "---", "---"},
    {"Area", N, "---", "---"},
    {"Area", -1, "---", "---"},
    {"d0", 250, "250", "  250.000"},
    {"d0", 0, "---", "---"},
    {"CertRr", 250, "250.00", " 250.0000"},
    {"CertRc", 1.5, "1.50", "   1.5000"},
    {"CertRc", N, "---", "---"},
    {"Probe", 2, "2", "2"},
    {"Probe", 0, "---", "---"},
    {"Probe", -1, "---", "---"},
    {"Time", -1, "---", "..-..-.. --:--"},
    {"Status", 0, "logger ok", "logger ok"},
    {"Status", 256, "LOGGER FAULT:", "LOGGER FAULT:"},
    {"Status", 9, "LOGGER FAULT: AD0 Power Weak", "LOGGER FAULT: AD0 Power Weak"},
    {"Status", 255, "LOGGER FAULT: AD0 AD1 AD2 Power Weak EI2C EEPROM WI2C WATCH",
     "LOGGER FAULT: AD0 AD1 AD2 Power Weak EI2C EEPROM WI2C WATCH"},
};

// Turns an en-US display text into the German one by replacing every point with a comma; texts
// without points pass through unchanged.
std::string Localized(const char* english, bool comma)
{
    std::string text = english;
    if (comma)
        for (char& c : text)
            if (c == '.')
                c = ',';
    return text;
}

class QuantityTexts : public testing::TestWithParam<sUserLocale> {
protected:
    // Sets the application's localization for the parameter and, when the parameter asks, a German
    // C library locale too. If that locale is missing, the test goes on with only the user locale
    // changed.
    void SetUp() override
    {
        localization_ = std::make_unique<ScopedAppLocalization>(GetParam().lcid);
        if (GetParam().germanCLocale) {
            cLocale_ = std::make_unique<ScopedGermanCLocale>();
            if (!cLocale_->Active())
                std::printf("note: no German C library locale could be set; only the user locale differs\n");
        }
    }

    // 1031 is the lcid the suite names deDE; only it shows decimal commas.
    bool Comma() const { return GetParam().lcid == 1031; }

    // Declared first, so the zone is set before SetUp and restored only after both locale guards
    // are destroyed.
    ScopedTimeZone tz_{"CET-1CEST,M3.5.0,M10.5.0/3"};
    std::unique_ptr<ScopedAppLocalization> localization_;
    std::unique_ptr<ScopedGermanCLocale> cLocale_;
};

TEST_P(QuantityTexts, DisplayAndExportTexts)
{
    for (const sTextCase& c : kTextCases) {
        const sQuantity& q = Quantity(c.quantity);
        EXPECT_EQ(q.format(c.value, tkExport), c.exported) << c.quantity << " " << c.value;
        // Status texts are words: no separator to localize.
        const bool numeric = std::string(c.quantity) != "Status";
        EXPECT_EQ(q.format(c.value, tkDisplay), numeric ? Localized(c.display, Comma()) : c.display)
            << c.quantity << " " << c.value;
    }
}

TEST_P(QuantityTexts, LabelsAndUnitsAreTheSameForEveryValue)
{
    for (const sQuantity& q : kQuantities) {
        // NaN and 1e9 are included so that no-value and out-of-range inputs must still give the
        // same label and unit.
        for (double v : {1.0, 0.0, -1.0, N, 1e9}) {
            EXPECT_EQ(q.format(v, tkLabel), q.label) << q.name;
            EXPECT_EQ(q.format(v, tkUnit), q.unit) << q.name;
        }
    }
}

TEST_P(QuantityTexts, MeasurementTimes)
{
    const sQuantity& time = Quantity("Time");
    EXPECT_EQ(time.format(1236233049, tkExport), "05-03-2009 07:04");
    EXPECT_EQ(time.format(1236233049, tkDisplay), Comma() ? "05.03.09 07:04" : "3/5/09 7:04 AM");
    // Time 0 is a time.
    EXPECT_EQ(time.format(0, tkExport), "01-01-1970 01:00");
    ScopedTimeZone west("EST5");
    // 1969 in local time: no text on screen, the placeholder in a file.
    EXPECT_EQ(time.format(3600, tkExport), "..-..-.. --:--");
    // Display gives an empty text here, unlike the dashes it gives for time -1.
    EXPECT_EQ(time.format(3600, tkDisplay), "");
}

// Runs every QuantityTexts test once per user locale, naming each run by whether the lcid is the
// German one.
INSTANTIATE_TEST_SUITE_P(UserLocales, QuantityTexts, testing::ValuesIn(kUserLocales),
                         [](const auto& info) { return std::string(info.param.lcid == 1031 ? "deDE" : "enUS"); });

TEST(ParseLoggerStatus, ReadsTheBitsInTheirOrder)
{
    // The expected statuses give the bit of each keyword checked: AD0 is 1, AD2 4, Power Weak 8,
    // EEPROM 32, and all eight keywords 255. In "LOGGER FAULT:AD1 AD2" the A of AD1 is passed
    // over, so only AD2, bit 4, is found. Quotes and a leading tab around the text are accepted; a
    // lower-case fault marker is refused.
    const struct {
        const char* text;
        bool result;
        unsigned status;
    } cases[] = {
        {"LOGGER FAULT: AD0 Power Weak", true, 9},
        {"LOGGER FAULT: WATCH AD0", true, 1}, // keywords are found only in rising bit order
        {"LOGGER FAULT: AD0 AD1 AD2 Power Weak EI2C EEPROM WI2C WATCH", true, 255},
        {"\"\"\"LOGGER FAULT: EEPROM\"\"\"", true, 32},
        {"logger ok", true, 0},
        {"\t\"\"\"logger ok\"\"\"", true, 0},
        {"LOGGER FAULT:", true, 0},
        {"LOGGER FAULT: ", true, 0},
        {"LOGGER FAULT:AD1 AD2", true, 4}, // the character after the marker is passed over
        {"ok", false, 0},
        {"", false, 0},
        {"logger fault: AD0", false, 0},
    };
    for (const auto& c : cases) {
        rsMeasurementInfo info;
        // Preset so that each case shows Status being overwritten, to 0 even when the text is
        // refused.
        info.Status = 77;
        std::string text = c.text;
        EXPECT_EQ(ParseLoggerStatus(info, text), c.result) << c.text;
        EXPECT_EQ(info.Status, c.status) << c.text;
    }
}

TEST(ParseLoggerStatus, ReadsBackEveryStatusTheFormatterWrites)
{
    // Every status from 0 to 255 must survive a format followed by a parse.
    for (unsigned status = 0; status < 256; ++status) {
        rsMeasurementInfo written;
        written.Status = status;
        std::string text = FormatLoggerStatus(written, tkExport);
        rsMeasurementInfo read;
        ASSERT_TRUE(ParseLoggerStatus(read, text));
        EXPECT_EQ(read.Status, status);
    }
}

} // namespace
