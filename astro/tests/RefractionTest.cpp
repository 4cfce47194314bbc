#include "astro/Refraction.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

struct RefractionProbe : CRefraction {
    double Table(double h, int t, unsigned p) const { return CalculateQueryTable(h, t, p); }
    double Complement(double e, int t, unsigned p) const { return CalculateQueryTableComplement(e, t, p); }
};

} // namespace

TEST(Refraction, TableMethod)
{
    const CRefraction r;
    struct Case {
        double h;
        int t;
        unsigned p;
        double minutes;
    } cases[] = {
        {0.0, 10, 1013, 34.3833 - 1.5 / 60.0}, // the 18' row's pressure correction, -1.5"
        {-5.0, 10, 1013, 34.3833 - 1.5 / 60.0}, // below the horizon counts as 0
        // 17.125' lies between the 16' and 18' rows: -1.3" and -1.5" at 0.5625.
        {2.25, 10, 1013, 17.125 - 1.4125 / 60.0},
        {95.0, 10, 1013, 0.0},
        {90.0, -20, 900, 0.0},
        {45.0, 10, 1014, 0.9667}, // 760 mmHg exactly: no correction
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.h);
        EXPECT_NEAR(r.Calculate(CRefraction::QueryTable, c.h, 0.0, c.t, c.p) * 60.0, c.minutes, 1e-9);
    }
    EXPECT_NEAR(r.Calculate(0, 0.0, 0.0, 10, 1013), 0.57264, 1e-5);
}

TEST(Refraction, TableCorrections)
{
    const RefractionProbe r;
    // At 10 degC and 760 mmHg (1013.25 hPa rounds down to 760) the table stands.
    EXPECT_DOUBLE_EQ(r.Complement(17.125, 10, 1014), 17.125);
    // Base 17.125' between the 16' and 18' rows, temperature 0 degC: 46" and 53" at 0.5625.
    EXPECT_NEAR(r.Complement(17.125, 0, 1014), 17.125 + (46 + 0.5625 * 7) / 60.0, 1e-12);
    // Below the first row the lower row is zero: 1' is half of the 2' row.
    EXPECT_NEAR(r.Complement(1.0, -10, 1014), 1.0 + 5 / 60.0, 1e-12);
    // Temperatures and pressures beyond the columns take the end column.
    EXPECT_NEAR(r.Complement(4.0, -40, 1014), 4.0 + 19 / 60.0, 1e-12);
    EXPECT_NEAR(r.Complement(4.0, 50, 1014), 4.0 - 21 / 60.0, 1e-12);
    EXPECT_NEAR(r.Complement(4.0, 10, 900), 4.0 - 7 / 60.0, 1e-12);  // 675 mmHg
    EXPECT_NEAR(r.Complement(4.0, 10, 1100), 4.0 + 3 / 60.0, 1e-12); // 825 mmHg
    EXPECT_NEAR(r.Complement(30.0, 35, 1100), 30.0 + (-116 + 15) / 60.0, 1e-12);
    // An altitude between two records is interpolated.
    EXPECT_NEAR(r.Table(2.25, 10, 1014) * 60.0, 17.125, 1e-12);
}

TEST(Refraction, SeriesMethod)
{
    const CRefraction r;
    const int series = CRefraction::ExtermelyPrecise;
    EXPECT_NEAR(r.Calculate(series, 0.0, 0.0, 10, 1013), 0.6098, 5e-5);
    // Temperature and pressure act only between 1 and 43 degrees.
    EXPECT_DOUBLE_EQ(r.Calculate(series, 0.0, 0.0, 30, 900), r.Calculate(series, 0.0, 0.0, -20, 1050));
    EXPECT_NEAR(r.Calculate(series, 45.0, 0.0, 10, 1013), 0.01658, 5e-5);
    EXPECT_DOUBLE_EQ(r.Calculate(series, 45.0, 0.0, 30, 900), r.Calculate(series, 45.0, 0.0, -20, 1050));
    EXPECT_NEAR(r.Calculate(series, 10.0, 0.0, 10, 1013) * 60.0, 5.287, 0.002);
    EXPECT_GT(r.Calculate(series, 10.0, 0.0, -10, 1013), r.Calculate(series, 10.0, 0.0, 30, 1013));
    EXPECT_EQ(r.Calculate(series, 90.0, 0.0, 10, 1013), 0.0);
    EXPECT_EQ(r.Calculate(series, -3.0, 0.0, 10, 1013), r.Calculate(series, -0.99999, 0.0, 10, 1013));
}

TEST(Refraction, ApparentFromTrueAltitude)
{
    const CRefraction r;
    const double table = r.CalculateApparent(CRefraction::QueryTable, 0.0, 0.0, 10, 1013);
    const double series = r.CalculateApparent(CRefraction::ExtermelyPrecise, 0.0, 0.0, 10, 1013);
    EXPECT_NEAR(table, 0.4808, 5e-4);
    EXPECT_NEAR(series, 0.5048, 5e-4);
    // A fixed point: the refraction at the apparent altitude it gives.
    EXPECT_NEAR(r.Calculate(CRefraction::QueryTable, table, 0.0, 10, 1013), table, 1e-4);
    EXPECT_NEAR(r.Calculate(CRefraction::ExtermelyPrecise, series, 0.0, 10, 1013), series, 1e-4);
}
