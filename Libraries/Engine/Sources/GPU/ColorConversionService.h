#pragma once

#include <cstdint>

// RGB <-> HSV lookup tables for packed pixel layouts, built on first request and cached until
// freeColorsConversionService. Integer arithmetic with 8 fractional bits (256 stands for 1).
// A table holds N1 x N2 x N3 32-bit entries indexed by the packed input (first component in the
// high bits); each entry holds the packed output in its low bits.
// Thread: no lock; the GPU resources request and free tables on one thread.

// The table of a format code (0 to 49), or null for a code without a table or out of memory.
uint32_t* initHSV_RGB_table(char code);
uint32_t* initRGB_HSV_table(char code);
// Forgets every table pointer without freeing.
void initColorConversionService();
// Frees every cached table of both directions.
void freeColorsConversionService();

// Hue in degrees (any value, taken modulo 360), saturation and value in 0..1.
void ConvertHSVtoRGB_float(float* red, float* green, float* blue, float hue, float saturation, float value);
