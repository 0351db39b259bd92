#pragma once

#include <vector>

class Polynom;

// A direct-form IIR filter over double rings: y[n] = Σ b[k] x[n−k] − Σ a[k] y[n−1−k]. The
// Butterworth designs are second-order prototypes moved by an analog frequency transformation and
// the bilinear transform with pre-warping. Not thread-safe: each filter belongs to one thread.
class Filter
{
public:
    Filter() = default;
    virtual ~Filter() = default;

    virtual void initLowPass(double sampleRate, double cutoff, int order);
    virtual void initBandPass(double sampleRate, double low, double high, int order);
    virtual void initHighPass(double sampleRate, double cutoff, int order);
    virtual double convolution();

    // False (and nothing changed) when nb or na is negative.
    bool init(int nb, int na, const double* b, const double* a);
    void init(const Polynom& numerator, const Polynom& denominator);
    double processData(double x);

    static void createAnalogButterworthFilter(double wc, Polynom& numerator, Polynom& denominator);
    static void analog2Digital(Polynom& numerator, Polynom& denominator, double sampleRate);
    static void transformFilter(Polynom& numerator, Polynom& denominator, const Polynom& P, const Polynom& Q);
    static int getMinimumButterworthOrder(double passEdge, double passRipple, double stopEdge,
                                          double stopAttenuation);

    int getNb() const { return nb_; }
    int getNa() const { return na_; }
    const std::vector<double>& numerator() const { return b_; }
    const std::vector<double>& denominator() const { return a_; }

protected:
    std::vector<double> b_;
    std::vector<double> a_; // a[0] weighs the previous output
    std::vector<double> input_;
    std::vector<double> output_;
    int nb_ = 1;
    int na_ = 0;
    int inputPosition_ = 0;  // newest entry
    int outputPosition_ = 0; // newest entry
};
