/*
 * Checks polynomial arithmetic and the digital filters. The filters are mostly judged from
 * outside, by feeding in samples and looking at the output, so the tests do not depend on
 * particular design coefficients.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Services/Filter.h"
#include "Services/Polynom.h"

TEST(Polynom, ProductsSumsAndReduction)
{
    // The index is the power: (1 + x)(1 + x) = 1 + 2x + x^2.
    Polynom p = Polynom{1, 1} * Polynom{1, 1};
    ASSERT_EQ(p.degree(), 2);
    EXPECT_EQ(p[0], 1.0);
    EXPECT_EQ(p[1], 2.0);
    EXPECT_EQ(p[2], 1.0);
    Polynom q{1, 0.5, 0.25};
    // Reducing drops the constant term and moves the others down one power, so {1, 0.5, 0.25}
    // becomes {0.5, 0.25}. A lone constant leaves nothing, which is degree -1.
    q.reduce();
    ASSERT_EQ(q.degree(), 1);
    EXPECT_EQ(q[0], 0.5);
    EXPECT_EQ(q[1], 0.25);
    Polynom c{3};
    c.reduce();
    EXPECT_EQ(c.degree(), -1);
    Polynom s = Polynom{1} + Polynom{0, 0, 2};
    EXPECT_EQ(s.degree(), 2);
    EXPECT_EQ(s[2], 2.0);
    EXPECT_EQ((2.0 * s)[2], 4.0);
}

TEST(Filter, InitRejectsNegativeSizesAndKeepsTheFilter)
{
    Filter f;
    double b[] = {0.5, 0.5};
    ASSERT_TRUE(f.init(2, 0, b, nullptr));
    EXPECT_FALSE(f.init(-1, 0, nullptr, nullptr));
    EXPECT_EQ(f.getNb(), 2);
    // Half of this input plus half of the last: 0.5 * 2 + 0.5 * 0 = 1, then 0.5 * 2 + 0.5 * 2 = 2.
    // The refused init changed neither coefficients nor size.
    EXPECT_EQ(f.processData(2.0), 1.0);
    EXPECT_EQ(f.processData(2.0), 2.0);
}

TEST(Filter, ButterworthDesignsPassAndBlockWhatTheyShould)
{
    struct Case
    {
        const char* name;
        int kind; // 0 low-pass, 1 high-pass, 2 band-pass
        double f1, f2;
        // The band-pass is probed at 424.26 Hz, the geometric mean of its edges, sqrt(300 * 600).
        double frequency; // of the test sine, 0 for a constant
        double gainLow, gainHigh;
    } cases[] = {
        {"low-pass 10 Hz passes DC", 0, 10, 0, 0, 0.999, 1.001},
        {"low-pass 10 Hz stops 1 kHz", 0, 10, 0, 1000, 0.0, 0.001},
        {"high-pass 300 Hz blocks DC", 1, 300, 0, 0, 0.0, 0.001},
        {"high-pass 300 Hz passes 3 kHz", 1, 300, 0, 3000, 0.98, 1.02},
        {"band-pass 300-600 passes 424 Hz", 2, 300, 600, 424.26, 0.95, 1.05},
        {"band-pass 300-600 stops 4 kHz", 2, 300, 600, 4000, 0.0, 0.05},
    };
    const double fs = 11025.0;
    for (const Case& c : cases)
    {
        Filter f;
        if (c.kind == 0)
            f.initLowPass(fs, c.f1, 2);
        else if (c.kind == 1)
            f.initHighPass(fs, c.f1, 2);
        else
            f.initBandPass(fs, c.f1, c.f2, 2);
        double peak = 0.0;
        for (int n = 0; n < 22050; ++n)
        {
            double x = c.frequency == 0.0 ? 1.0 : std::sin(2 * M_PI * c.frequency * n / fs);
            double y = f.processData(x);
            // The run lasts two seconds at 11025 Hz and only the second one is measured, so the
            // filter's settling does not count as gain.
            if (n > 11025)
                peak = std::max(peak, std::fabs(y));
        }
        EXPECT_GE(peak, c.gainLow) << c.name;
        EXPECT_LE(peak, c.gainHigh) << c.name;
    }
}

TEST(Filter, MinimumButterworthOrder)
{
    // At most 3 dB loss at 1000 Hz and at least 40 dB at 2000 Hz: log10(9999 / 0.995) / (2 *
    // log10(2)) is about 6.65, rounded up to 7.
    EXPECT_EQ(Filter::getMinimumButterworthOrder(1000, 3, 2000, 40), 7);
}
