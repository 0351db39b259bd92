/*
 * Transforms sample blocks whose length is a power of two. fft_float copies the input into the
 * output arrays in bit-reversed order, then combines ever larger blocks there in place, so no
 * scratch memory is needed.
 */
#include "Controllers/FFT.h"

#include <cmath>
#include <cstdio>

int IsPowerOfTwo(unsigned x)
{
    // x & (x - 1) clears the lowest set bit: 64 & 63 is 0, but 12 & 11 is 8. 0 and 1 are refused.
    return x >= 2 && (x & (x - 1)) == 0;
}

unsigned NumberOfBitsNeeded(unsigned powerOfTwo)
{
    if (powerOfTwo < 2)
    {
        std::fprintf(stderr, ">>> Error in fftmisc.c: argument %u to NumberOfBitsNeeded is too small.\n",
                     powerOfTwo);
        return 0;
    }
    // Finds the lowest set bit, which is the base-2 logarithm only for a power of two: 64 gives 6.
    // The loop ends because the argument is not zero.
    for (unsigned i = 0;; ++i)
        if (powerOfTwo & (1u << i))
            return i;
}

unsigned ReverseBits(unsigned index, unsigned numBits)
{
    unsigned rev = 0;
    // With three bits, index 3 (011) becomes 6 (110).
    for (unsigned i = 0; i < numBits; ++i)
    {
        rev = (rev << 1) | (index & 1);
        index >>= 1;
    }
    return rev;
}

double Index_to_frequency(unsigned baseFrequency, unsigned index)
{
    if (index >= baseFrequency)
        return 0.0;
    // The upper half stands for negative frequencies: with a base of 8, index 2 gives 0.25 and
    // index 6 gives -0.25.
    if (index <= baseFrequency / 2)
        return static_cast<double>(index) / baseFrequency;
    return -static_cast<double>(baseFrequency - index) / baseFrequency;
}

void fft_float(unsigned numSamples, int inverse, const float* realIn, const float* imagIn, float* realOut,
               float* imagOut)
{
    if (!IsPowerOfTwo(numSamples))
    {
        std::fprintf(stderr, "Error in fft():  NumSamples=%u is not power of two\n", numSamples);
        return;
    }
    // imagIn is not tested because it is optional; null counts as all zeros.
    const char* missing = !realIn ? "RealIn" : !realOut ? "RealOut" : !imagOut ? "ImagOut" : nullptr;
    if (missing)
    {
        std::fprintf(stderr, "Error in fft_float():  %s == NULL\n", missing);
        return;
    }
    double angleNumerator = 2.0 * M_PI;
    if (inverse)
        angleNumerator = -angleNumerator;
    unsigned numBits = NumberOfBitsNeeded(numSamples);
    for (unsigned i = 0; i < numSamples; ++i)
    {
        // Input and output must be different arrays, or samples not yet read would be overwritten.
        unsigned j = ReverseBits(i, numBits);
        realOut[j] = realIn[i];
        imagOut[j] = imagIn ? imagIn[i] : 0.0f;
    }
    unsigned blockEnd = 1;
    for (unsigned blockSize = 2; blockSize <= numSamples; blockSize <<= 1)
    {
        double deltaAngle = angleNumerator / blockSize;
        double sm2 = std::sin(-2 * deltaAngle), sm1 = std::sin(-deltaAngle);
        double cm2 = std::cos(-2 * deltaAngle), cm1 = std::cos(-deltaAngle);
        double w = 2 * cm1;
        for (unsigned i = 0; i < numSamples; i += blockSize)
        {
            // The recurrence is seeded two steps back, so its first result is the factor 1 + 0i
            // and no sine or cosine is needed inside the loop.
            double ar2 = cm2, ar1 = cm1, ai2 = sm2, ai1 = sm1;
            for (unsigned j = i, n = 0; n < blockEnd; ++j, ++n)
            {
                double ar0 = w * ar1 - ar2;
                ar2 = ar1;
                ar1 = ar0;
                double ai0 = w * ai1 - ai2;
                ai2 = ai1;
                ai1 = ai0;
                unsigned k = j + blockEnd;
                // Element k is written before j because both results need the old value of j.
                double tr = ar0 * realOut[k] - ai0 * imagOut[k];
                double ti = ar0 * imagOut[k] + ai0 * realOut[k];
                realOut[k] = static_cast<float>(realOut[j] - tr);
                imagOut[k] = static_cast<float>(imagOut[j] - ti);
                realOut[j] = static_cast<float>(realOut[j] + tr);
                imagOut[j] = static_cast<float>(imagOut[j] + ti);
            }
        }
        blockEnd = blockSize;
    }
    // Only the inverse is scaled, so a forward and an inverse run give back the input, up to
    // rounding.
    if (inverse)
        for (unsigned i = 0; i < numSamples; ++i)
        {
            realOut[i] /= numSamples;
            imagOut[i] /= numSamples;
        }
}
