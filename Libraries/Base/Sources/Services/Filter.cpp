/*
 * Runs a recursive filter sample by sample and computes its coefficients from Butterworth designs.
 * Each design builds an analog transfer function as two polynomials with coefficients in rising
 * powers, converts it with analog2Digital and hands it to init, which normalises it and clears the
 * history. An init has to size the rings before processData writes to them.
 */
#include "Services/Filter.h"

#include <cmath>

#include "Services/Polynom.h"

namespace
{
// The single-precision value of pi, as the designs have always used.
const double kPi = 3.1415927410125732;
const double kSqrt2 = std::sqrt(2.0);

Polynom power(const Polynom& p, int k)
{
    Polynom result{1.0};
    for (int i = 0; i < k; ++i)
        result *= p;
    return result;
}
} // namespace

bool Filter::init(int nb, int na, const double* b, const double* a)
{
    if (nb < 0 || na < 0)
        return false;
    // A null array leaves its coefficients empty while the ring keeps its length; convolution then
    // skips that half.
    b_.assign(b ? b : nullptr, b ? b + nb : nullptr);
    a_.assign(a ? a : nullptr, a ? a + na : nullptr);
    input_.assign(static_cast<std::size_t>(nb), 0.0);
    output_.assign(static_cast<std::size_t>(na), 0.0);
    nb_ = nb;
    na_ = na;
    inputPosition_ = 0;
    outputPosition_ = 0;
    return true;
}

void Filter::init(const Polynom& numerator, const Polynom& denominator)
{
    Polynom num = numerator;
    Polynom den = denominator;
    // Copied before the scaling changes den[0]. It must not be zero, since both polynomials are
    // divided by it to give y[n] the weight 1.
    double scale = den[0];
    num *= 1.0 / scale;
    den *= 1.0 / scale;
    den.reduce();
    init(num.degree() + 1, den.degree() + 1, num.coefficients(), den.coefficients());
}

double Filter::processData(double x)
{
    if (nb_ > 0)
    {
        // The newest sample moves backwards through the ring: with nb_ = 3 the position goes 0, 2,
        // 1, 0. Adding nb_ first keeps the operand of % from going negative.
        inputPosition_ = (inputPosition_ + nb_ - 1) % nb_;
        input_[static_cast<std::size_t>(inputPosition_)] = x;
    }
    // Runs after x is stored but before y is, so the newest entry in the output ring is still
    // y[n−1], as a_[0] expects.
    double y = convolution();
    if (na_ > 0)
    {
        outputPosition_ = (outputPosition_ + na_ - 1) % na_;
        output_[static_cast<std::size_t>(outputPosition_)] = y;
    }
    return y;
}

double Filter::convolution()
{
    double y = 0.0;
    if (!b_.empty())
        for (int k = 0; k < nb_; ++k)
            y += b_[static_cast<std::size_t>(k)] *
                 input_[static_cast<std::size_t>((inputPosition_ + k) % nb_)];
    if (!a_.empty())
        for (int k = 0; k < na_; ++k)
            y -= a_[static_cast<std::size_t>(k)] *
                 output_[static_cast<std::size_t>((outputPosition_ + k) % na_)];
    return y;
}

void Filter::createAnalogButterworthFilter(double wc, Polynom& numerator, Polynom& denominator)
{
    numerator = Polynom{wc * wc};
    denominator = Polynom{wc * wc, kSqrt2 * wc, 1.0};
}

void Filter::analog2Digital(Polynom& numerator, Polynom& denominator, double sampleRate)
{
    // Substitutes s = 2·fs·(1 − z⁻¹)/(1 + z⁻¹); the resulting polynomials are in powers of z⁻¹,
    // that is, in samples of delay.
    transformFilter(numerator, denominator, Polynom{2.0 * sampleRate, -2.0 * sampleRate}, Polynom{1.0, 1.0});
}

void Filter::transformFilter(Polynom& numerator, Polynom& denominator, const Polynom& P, const Polynom& Q)
{
    // Replaces the variable by P/Q and multiplies both sides by Q^m to clear the fractions. Both
    // need the same m, or the ratio would change: a constant numerator 1 over a second-degree
    // denominator becomes Q².
    int m = std::max(numerator.degree(), denominator.degree());
    auto substitute = [&](const Polynom& p)
    {
        Polynom sum;
        for (int k = 0; k <= p.degree(); ++k)
            sum += p[k] * (power(P, k) * power(Q, m - k));
        return sum;
    };
    Polynom num = substitute(numerator);
    Polynom den = substitute(denominator);
    numerator = num;
    denominator = den;
}

int Filter::getMinimumButterworthOrder(double passEdge, double passRipple, double stopEdge,
                                       double stopAttenuation)
{
    // With edges a factor 10 apart, 3 dB ripple and 40 dB attenuation, the ratio is about 100.2
    // and the quotient 2.001, so the order is 3.
    double ratio = std::sqrt(std::pow(10.0, 0.1 * stopAttenuation) - 1.0) /
                   std::sqrt(std::pow(10.0, 0.1 * passRipple) - 1.0);
    return static_cast<int>(std::floor(std::log10(ratio) / std::log10(stopEdge / passEdge))) + 1;
}

void Filter::initLowPass(double sampleRate, double cutoff, int)
{
    // Pre-warping offsets the bilinear transform's frequency compression, so the cutoff lands
    // where asked. At 48000 Hz and a 12000 Hz cutoff the tangent is 1 and wc is about 96000. The
    // cutoff must stay below half the sample rate.
    double wc = 2.0 * sampleRate * std::tan(kPi * cutoff / sampleRate);
    Polynom numerator, denominator;
    createAnalogButterworthFilter(wc, numerator, denominator);
    analog2Digital(numerator, denominator, sampleRate);
    init(numerator, denominator);
}

void Filter::initHighPass(double sampleRate, double cutoff, int)
{
    double wc = 2.0 * sampleRate * std::tan(kPi * cutoff / sampleRate);
    Polynom numerator{1.0};
    Polynom denominator{1.0, kSqrt2, 1.0};
    // Substitutes s → wc/s, which turns the low-pass prototype into s² / (s² + √2·wc·s + wc²).
    transformFilter(numerator, denominator, Polynom{wc}, Polynom{0.0, 1.0});
    analog2Digital(numerator, denominator, sampleRate);
    init(numerator, denominator);
}

void Filter::initBandPass(double sampleRate, double low, double high, int)
{
    double w1 = 2.0 * sampleRate * std::tan(kPi * low / sampleRate);
    double w2 = 2.0 * sampleRate * std::tan(kPi * high / sampleRate);
    Polynom numerator{1.0};
    Polynom denominator{1.0, kSqrt2, 1.0};
    // Substitutes s → (s² + w1·w2) / ((w2 − w1)·s), which doubles the degree: the second-order
    // prototype becomes a fourth-order band pass.
    transformFilter(numerator, denominator, Polynom{w1 * w2, 0.0, 1.0}, Polynom{0.0, w2 - w1});
    analog2Digital(numerator, denominator, sampleRate);
    init(numerator, denominator);
}
