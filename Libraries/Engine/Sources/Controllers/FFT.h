#pragma once

// A radix-2 decimation-in-time FFT with bit-reversal reordering: single-precision data, double
// twiddle recurrences. Errors are printed to the standard error stream.
void fft_float(unsigned numSamples, int inverse, const float* realIn, const float* imagIn, float* realOut,
               float* imagOut);
int IsPowerOfTwo(unsigned x);
unsigned NumberOfBitsNeeded(unsigned powerOfTwo);
unsigned ReverseBits(unsigned index, unsigned numBits);
double Index_to_frequency(unsigned baseFrequency, unsigned index);
