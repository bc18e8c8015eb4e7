/*
 * Tests the no-value helpers, the defaults of the logger, probe and measurement records, and
 * ComputeDerivedValues. ComputeDerivedValues fills Jac, Jdc, Rs and Thickness of a measurement
 * from its readings, the probe's details and a resistance limit. A table of cases changes one or
 * two inputs of a fixed reading. Each derived value is checked against either a worked number or
 * no value.
 */
#include "data/Logger.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// A short name for the no-value NaN, used both as input and as the expected result in
// kDerivedCases.
const double N = NotANumber();

// Any NaN counts as no value, whatever its sign, payload or quiet bit. Zeros and infinity are
// values.
TEST(NoValue, NotANumberIsTheQuietNaN)
{
    EXPECT_EQ(std::bit_cast<uint64_t>(NotANumber()), UINT64_C(0x7FF8000000000000));
    EXPECT_TRUE(IsNoValue(NotANumber()));
    EXPECT_TRUE(IsNoValue(-NotANumber()));
    EXPECT_TRUE(IsNoValue(std::bit_cast<double>(UINT64_C(0xFFF0000000000001)))); // signalling, negative
    EXPECT_TRUE(IsNoValue(std::bit_cast<double>(UINT64_C(0x7FF80000DEADBEEF)))); // payload
    EXPECT_FALSE(IsNoValue(0.0));
    EXPECT_FALSE(IsNoValue(-0.0));
    EXPECT_FALSE(IsNoValue(std::numeric_limits<double>::infinity()));
}

TEST(Records, NewRecordsHoldNoValues)
{
    const rsLogger logger;
    EXPECT_TRUE(logger.LoggerType.empty());
    EXPECT_DOUBLE_EQ(logger.MaxResistance, 0.64);

    const rsProbe probe;
    EXPECT_EQ(probe.Number, 0);
    EXPECT_TRUE(probe.SerialNo.empty() && probe.ProbeType.empty() && probe.TagNo.empty() &&
                probe.Description.empty());
    EXPECT_TRUE(IsNoValue(probe.Area) && IsNoValue(probe.InitialThickness) && IsNoValue(probe.CertRr) &&
                IsNoValue(probe.CertRc));

    const rsProbeMeasurement m;
    for (double v : {m.Uac, m.Iac, m.Rr, m.Rc, m.Idc, m.Edc, m.Jac, m.Rs, m.Thickness, m.Jdc})
        EXPECT_TRUE(IsNoValue(v));

    const rsMeasurementInfo info;
    EXPECT_EQ(info.Time, -1);
    EXPECT_TRUE(IsNoValue(info.Power));
    EXPECT_EQ(info.Status, 0u);

    // Append adds one measurement and one info together, so the two vectors grow side by side.
    coTellurACDFile set;
    EXPECT_TRUE(set.Measurements.empty() && set.MeasurementInfos.empty());
    set.Append(m, info);
    EXPECT_EQ(set.Measurements.size(), 1u);
    EXPECT_EQ(set.MeasurementInfos.size(), 1u);
}

// One reading and probe; each case changes a few values.
struct sDerivedCase {
    const char* what;
    double uac, iac, rr, rc, idc; // measured
    double area, d0, certRr, certRc;
    double maxResistance;
    // Worked from the "all formed" case: Jac = Iac / Area * 10 = 3 / 2 * 10 = 15, and Jdc = 4 / 2
    // * 10 = 20. Rs = Uac / Iac * Area / 10 = 1.5 / 3 * 2 / 10 = 0.1. Thickness = d0 * Rr / Rc *
    // CertRc / CertRr = 500 * 1 * 0.8 = 400.
    double jac, jdc, rs, thickness; // expected; NaN: no value
};

constexpr double kArea = 2, kD0 = 500, kCertRr = 100, kCertRc = 80, kMax = 0.64;

// As these cases show, J has no value for an Area below 1e-6 or a current of 999.999 and above. Rs
// has no value for a negative Uac or an Iac below 1e-6, but is 0 when Uac or Area is 0. Thickness
// has no value when Rr or Rc reaches the limit, when Rc or CertRr is 0, or when an input has no
// value.
const sDerivedCase kDerivedCases[] = {
    {"all formed", 1.5, 3, 0.1, 0.1, 4, kArea, kD0, kCertRr, kCertRc, kMax, 15, 20, 0.1, 400},
    {"area 0", 1.5, 3, 0.1, 0.1, 4, 0, kD0, kCertRr, kCertRc, kMax, N, N, 0, 400},
    {"area below 1e-6", 1.5, 3, 0.1, 0.1, 4, 9e-7, kD0, kCertRr, kCertRc, kMax, N, N, 1.5 / 3 * 9e-7 * 0.1, 400},
    {"area without value", 1.5, 3, 0.1, 0.1, 4, N, kD0, kCertRr, kCertRc, kMax, N, N, N, 400},
    {"negative area", 1.5, 3, 0.1, 0.1, 4, -2, kD0, kCertRr, kCertRc, kMax, N, N, -0.1, 400},
    {"Iac 999.999", 1.5, 999.999, 0.1, 0.1, 4, kArea, kD0, kCertRr, kCertRc, kMax, N, 20, 1.5 / 999.999 * 2 * 0.1, 400},
    {"Iac just below", 1.5, 999.998, 0.1, 0.1, 4, kArea, kD0, kCertRr, kCertRc, kMax, 4999.99, 20, 1.5 / 999.998 * 2 * 0.1, 400},
    {"negative Iac", 1.5, -1, 0.1, 0.1, 4, kArea, kD0, kCertRr, kCertRc, kMax, -5, 20, N, 400},
    {"Idc 999.999", 1.5, 3, 0.1, 0.1, 999.999, kArea, kD0, kCertRr, kCertRc, kMax, 15, N, 0.1, 400},
    {"Idc -5000", 1.5, 3, 0.1, 0.1, -5000, kArea, kD0, kCertRr, kCertRc, kMax, 15, -25000, 0.1, 400},
    {"Iac without value", 1.5, N, 0.1, 0.1, 4, kArea, kD0, kCertRr, kCertRc, kMax, N, 20, N, 400},
    {"Uac 0, Iac 1", 0, 1, 0.1, 0.1, 4, kArea, kD0, kCertRr, kCertRc, kMax, 5, 20, 0, 400},
    {"Uac -0.001", -0.001, 1, 0.1, 0.1, 4, kArea, kD0, kCertRr, kCertRc, kMax, 5, 20, N, 400},
    {"Iac 0", 1.5, 0, 0.1, 0.1, 4, kArea, kD0, kCertRr, kCertRc, kMax, 0, 20, N, 400},
    {"Iac below 1e-6", 1.5, 9e-7, 0.1, 0.1, 4, kArea, kD0, kCertRr, kCertRc, kMax, 9e-7 / 2 * 10, 20, N, 400},
    {"Uac without value", N, 3, 0.1, 0.1, 4, kArea, kD0, kCertRr, kCertRc, kMax, 15, 20, N, 400},
    {"Rr at the limit", 1.5, 3, kMax, 0.1, 4, kArea, kD0, kCertRr, kCertRc, kMax, 15, 20, 0.1, N},
    {"Rc at the limit", 1.5, 3, 0.1, kMax, 4, kArea, kD0, kCertRr, kCertRc, kMax, 15, 20, 0.1, N},
    {"Rc 0", 1.5, 3, 0.1, 0, 4, kArea, kD0, kCertRr, kCertRc, kMax, 15, 20, 0.1, N},
    {"CertRr 0", 1.5, 3, 0.1, 0.1, 4, kArea, kD0, 0, kCertRc, kMax, 15, 20, 0.1, N},
    {"CertRc 0", 1.5, 3, 0.1, 0.1, 4, kArea, kD0, kCertRr, 0, kMax, 15, 20, 0.1, 0},
    {"CertRc without value", 1.5, 3, 0.1, 0.1, 4, kArea, kD0, kCertRr, N, kMax, 15, 20, 0.1, N},
    {"negative Rr", 1.5, 3, -0.1, 0.1, 4, kArea, kD0, kCertRr, kCertRc, kMax, 15, 20, 0.1, -400},
    {"Rr without value", 1.5, 3, N, 0.1, 4, kArea, kD0, kCertRr, kCertRc, kMax, 15, 20, 0.1, N},
    {"d0 without value", 1.5, 3, 0.1, 0.1, 4, kArea, N, kCertRr, kCertRc, kMax, 15, 20, 0.1, N},
    {"lower limit", 1.5, 3, 0.3, 0.3, 4, kArea, kD0, kCertRr, kCertRc, 0.3, 15, 20, 0.1, N},
    {"nothing measured", N, N, N, N, N, kArea, kD0, kCertRr, kCertRc, kMax, N, N, N, N},
};

// The tolerance is relative to the expected value; for an expected 0 it is 0, so the result must
// be exact.
void ExpectDerived(double actual, double expected, const char* what, const char* quantity)
{
    if (std::isnan(expected))
        EXPECT_TRUE(IsNoValue(actual)) << what << ": " << quantity << " = " << actual;
    else
        EXPECT_NEAR(actual, expected, std::fabs(expected) * 1e-12) << what << ": " << quantity;
}

// ComputeDerivedValues returns true in every case here, even when every derived value has no
// value.
TEST(ComputeDerivedValues, FormsEachQuantityOnlyWithinItsBounds)
{
    for (const sDerivedCase& c : kDerivedCases) {
        rsProbeMeasurement m;
        m.Uac = c.uac;
        m.Iac = c.iac;
        m.Rr = c.rr;
        m.Rc = c.rc;
        m.Idc = c.idc;
        m.Edc = 0.25;
        // Old derived values are always replaced.
        m.Jac = m.Jdc = m.Rs = m.Thickness = 123;
        rsProbe probe;
        probe.Area = c.area;
        probe.InitialThickness = c.d0;
        probe.CertRr = c.certRr;
        probe.CertRc = c.certRc;
        EXPECT_TRUE(ComputeDerivedValues(m, probe, c.maxResistance)) << c.what;
        ExpectDerived(m.Jac, c.jac, c.what, "Jac");
        ExpectDerived(m.Jdc, c.jdc, c.what, "Jdc");
        ExpectDerived(m.Rs, c.rs, c.what, "Rs");
        ExpectDerived(m.Thickness, c.thickness, c.what, "Thickness");
        // The measured values stay.
        EXPECT_EQ(m.Edc, 0.25);
        // A measured NaN is compared through IsNoValue, because NaN == NaN is false.
        EXPECT_TRUE(c.uac == m.Uac || (IsNoValue(c.uac) && IsNoValue(m.Uac))) << c.what;
    }
}

} // namespace
