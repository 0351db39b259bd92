/*
 * Converts between HSV and RGB, by lookup tables for packed pixels and by a direct float formula.
 * A request maps its code to bit widths, then builds the table on first use and keeps it in a
 * static slot for that code and direction. Callers share the cached pointer and must not delete
 * it; it is valid until freeColorsConversionService. The float conversion uses none of this state.
 */
#include "GPU/ColorConversionService.h"

#include <cmath>
#include <new>

namespace
{

// One slot per code and direction. A slot stays null for a code that has no format in that
// direction.
constexpr int kCodes = 50;
uint32_t* HSV_RGB_table[kCodes] = {};
uint32_t* RGB_HSV_table[kCodes] = {};

// Input bit counts of the three components and output field widths, from the high field down.
struct Format
{
    int inBits[3];
    int outBits[3];
};

// `levels` is a bit count, not a number of levels: 5 means 32 steps per component. All three
// inputs get the same width, which BuildHSVtoRGB relies on. On an unknown code f is left unset.
bool HSVtoRGBFormat(int code, Format& f)
{
    int levels = 0, out[3] = {0, 0, 0};
    switch (code)
    {
    case 0:
        levels = 8;
        out[0] = out[1] = out[2] = 5;
        break;
    case 1:
        levels = 7;
        out[0] = out[1] = out[2] = 5;
        break;
    case 2:
        levels = 6;
        out[0] = out[1] = out[2] = 5;
        break;
    case 3:
        levels = 5;
        out[0] = out[1] = out[2] = 5;
        break;
    case 5:
        levels = 5;
        out[0] = 5;
        out[1] = 6;
        out[2] = 5;
        break;
    case 10:
        levels = 8;
        out[0] = out[1] = out[2] = 6;
        break;
    case 11:
        levels = 7;
        out[0] = out[1] = out[2] = 6;
        break;
    case 12:
        levels = 6;
        out[0] = out[1] = out[2] = 6;
        break;
    case 13:
        levels = 5;
        out[0] = out[1] = out[2] = 6;
        break;
    case 31:
        levels = 7;
        out[0] = out[1] = out[2] = 8;
        break;
    case 32:
        levels = 6;
        out[0] = out[1] = out[2] = 8;
        break;
    case 33:
        levels = 5;
        out[0] = out[1] = out[2] = 8;
        break;
    default:
        return false;
    }
    f = Format{{levels, levels, levels}, {out[0], out[1], out[2]}};
    return true;
}

// A code known to both directions names mirrored layouts: code 33 goes from 8 to 5 bits here and
// from 5 to 8 bits in HSVtoRGBFormat. Some codes exist in one direction only, such as 20 here and
// 31 there. Inputs can differ in width: code 5 has six bits of green.
bool RGBtoHSVFormat(int code, Format& f)
{
    int in[3] = {5, 5, 5}, out = 0;
    switch (code)
    {
    case 0:
        out = 8;
        break;
    case 1:
        out = 7;
        break;
    case 2:
        out = 6;
        break;
    case 3:
        out = 5;
        break;
    case 5:
        in[1] = 6;
        out = 5;
        break;
    case 10:
        in[0] = in[1] = in[2] = 6;
        out = 8;
        break;
    case 11:
        in[0] = in[1] = in[2] = 6;
        out = 7;
        break;
    case 12:
        in[0] = in[1] = in[2] = 6;
        out = 6;
        break;
    case 13:
        in[0] = in[1] = in[2] = 6;
        out = 5;
        break;
    case 20:
        in[0] = in[1] = in[2] = 7;
        out = 8;
        break;
    case 21:
        in[0] = in[1] = in[2] = 7;
        out = 7;
        break;
    case 22:
        in[0] = in[1] = in[2] = 7;
        out = 6;
        break;
    case 33:
        in[0] = in[1] = in[2] = 8;
        out = 5;
        break;
    default:
        return false;
    }
    f = Format{{in[0], in[1], in[2]}, {out, out, out}};
    return true;
}

// A fraction 0..256 into a field of `bits` bits.
uint32_t Field(int x, int bits)
{
    // Scaling by the largest field value lets 256 fill the field without spilling into its
    // neighbour: in 5 bits 256 gives 31 and 128 gives 15. An x above 256 would overflow the field.
    return static_cast<uint32_t>((x * ((1 << bits) - 1)) >> 8);
}

// Fields are adjacent with c lowest; widths 5, 6, 5 put a at bit 11 and b at bit 5.
uint32_t Pack(const Format& f, int a, int b, int c)
{
    return (Field(a, f.outBits[0]) << (f.outBits[1] + f.outBits[2])) |
           (Field(b, f.outBits[1]) << f.outBits[2]) | Field(c, f.outBits[2]);
}

// Level i of n levels as a fraction 0..256.
int Fraction(int i, int levels)
{
    // Dividing by levels - 1 makes the top level exactly 256: of 32 levels, 31 gives 256 and 16
    // gives 132.
    return i * 256 / (levels - 1);
}

// One size serves all three axes. The table grows with the cube of the level count: 5-bit inputs
// need 32768 entries, 8-bit inputs over 16 million, so the allocation may fail and then yields
// null.
uint32_t* BuildHSVtoRGB(const Format& f)
{
    const int n = 1 << f.inBits[0];
    uint32_t* table = new (std::nothrow) uint32_t[static_cast<size_t>(n) * n * n];
    if (!table)
        return nullptr;
    for (int h = 0; h < n; ++h)
    {
        // 92160 is 360 * 256, so position counts sixths of the hue circle with 8 fractional bits.
        // With n = 32, level 8 gives 396: sector 1, fraction 140.
        const int position = h * 92160 / (60 * (n - 1));
        int sector = position >> 8;
        const int fraction = position & 255;
        // The top hue level is 360 degrees: the same red as hue 0 (sector 6 folds onto sector 0).
        if (sector >= 6)
            sector = 0;
        for (int s = 0; s < n; ++s)
        {
            const int S = Fraction(s, n);
            for (int v = 0; v < n; ++v)
            {
                const int V = Fraction(v, n);
                int r = V, g = V, b = V;
                // Without saturation the hue has no effect and the grey V set above stands.
                if (s != 0)
                {
                    // p is the lowest component, q falls and t rises as the hue crosses the
                    // sector. At V = S = 256 and fraction 128 they are 0, 128 and 128.
                    const int p = V * (256 - S) >> 8;
                    const int q = V * (256 - ((fraction * S) >> 8)) >> 8;
                    const int t = V * (256 - ((S * (256 - fraction)) >> 8)) >> 8;
                    switch (sector)
                    {
                    case 0:
                        r = V;
                        g = t;
                        b = p;
                        break;
                    case 1:
                        r = q;
                        g = V;
                        b = p;
                        break;
                    case 2:
                        r = p;
                        g = V;
                        b = t;
                        break;
                    case 3:
                        r = p;
                        g = q;
                        b = V;
                        break;
                    case 4:
                        r = t;
                        g = p;
                        b = V;
                        break;
                    default:
                        r = V;
                        g = p;
                        b = q;
                        break;
                    }
                }
                const size_t index = (static_cast<size_t>(h) << (f.inBits[1] + f.inBits[2])) |
                                     (static_cast<size_t>(s) << f.inBits[2]) | static_cast<size_t>(v);
                table[index] = Pack(f, r, g, b);
            }
        }
    }
    return table;
}

uint32_t* BuildRGBtoHSV(const Format& f)
{
    // The axes are sized separately because green may have more bits than red and blue.
    const int nr = 1 << f.inBits[0], ng = 1 << f.inBits[1], nb = 1 << f.inBits[2];
    uint32_t* table = new (std::nothrow) uint32_t[static_cast<size_t>(nr) * ng * nb];
    if (!table)
        return nullptr;
    for (int ri = 0; ri < nr; ++ri)
    {
        const int r = Fraction(ri, nr);
        for (int gi = 0; gi < ng; ++gi)
        {
            const int g = Fraction(gi, ng);
            for (int bi = 0; bi < nb; ++bi)
            {
                const int b = Fraction(bi, nb);
                const int max = r > g ? (r > b ? r : b) : (g > b ? g : b);
                const int min = r < g ? (r < b ? r : b) : (g < b ? g : b);
                int hue = 0, saturation = 0;
                // Greys and black keep hue and saturation 0; this also keeps both divisions below
                // away from zero.
                if (max != 0 && max != min)
                {
                    const int d = max - min;
                    saturation = d * 256 / max;
                    int position;
                    // Position is again in sixths of the circle times 256, centred on red at 0,
                    // green at 512 and blue at 1024. On a tie red wins over green, and green over
                    // blue.
                    if (r == max)
                        position = ((g - b) * 256) / d;
                    else if (g == max)
                        position = ((b - r) * 256) / d + 512;
                    else
                        position = ((r - g) * 256) / d + 1024;
                    // Hues between magenta and red come out negative and gain a full turn of 360 *
                    // 256. Magenta gives -256 * 60 + 92160 = 76800.
                    int degrees = position * 60;
                    if (degrees < 0)
                        degrees += 92160;
                    // Dividing by 360 turns degrees with 8 fractional bits into a fraction of the
                    // circle, 256 being a full turn: blue's 61440 becomes 170.
                    hue = degrees / 360;
                }
                const size_t index = (static_cast<size_t>(ri) << (f.inBits[1] + f.inBits[2])) |
                                     (static_cast<size_t>(gi) << f.inBits[2]) | static_cast<size_t>(bi);
                table[index] = Pack(f, hue, saturation, max);
            }
        }
    }
    return table;
}

} // namespace

uint32_t* initHSV_RGB_table(char code)
{
    Format format;
    // The range is tested before the code is used as an index; the test for negatives matters
    // where char is signed.
    if (code < 0 || code >= kCodes || !HSVtoRGBFormat(code, format))
        return nullptr;
    // A failed allocation leaves the slot null, so the next request tries again.
    if (!HSV_RGB_table[static_cast<int>(code)])
        HSV_RGB_table[static_cast<int>(code)] = BuildHSVtoRGB(format);
    return HSV_RGB_table[static_cast<int>(code)];
}

// Works like initHSV_RGB_table but with its own formats and cache, so the two tables of one code
// are independent.
uint32_t* initRGB_HSV_table(char code)
{
    Format format;
    if (code < 0 || code >= kCodes || !RGBtoHSVFormat(code, format))
        return nullptr;
    if (!RGB_HSV_table[static_cast<int>(code)])
        RGB_HSV_table[static_cast<int>(code)] = BuildRGBtoHSV(format);
    return RGB_HSV_table[static_cast<int>(code)];
}

// Meant for before the first request: a table already cached would lose its only pointer here.
void initColorConversionService()
{
    for (int i = 0; i < kCodes; ++i)
    {
        HSV_RGB_table[i] = nullptr;
        RGB_HSV_table[i] = nullptr;
    }
}

// Pointers handed out earlier dangle after this. The slots are nulled, so a later request rebuilds
// its table and a second call does nothing.
void freeColorsConversionService()
{
    for (int i = 0; i < kCodes; ++i)
    {
        delete[] HSV_RGB_table[i];
        HSV_RGB_table[i] = nullptr;
        delete[] RGB_HSV_table[i];
        RGB_HSV_table[i] = nullptr;
    }
}

void ConvertHSVtoRGB_float(float* red, float* green, float* blue, float hue, float saturation, float value)
{
    // A grey needs no hue, so the hue is not looked at.
    if (saturation == 0.0f)
    {
        *red = *green = *blue = value;
        return;
    }
    // 360 degrees is hue 0 again: wrapping keeps the last sector from turning red into magenta.
    float h = std::fmod(hue, 360.0f);
    // fmod keeps the sign of its input: -30 stays -30 and becomes 330 here.
    if (h < 0.0f)
        h += 360.0f;
    h /= 60.0f;
    int sector = static_cast<int>(std::floor(h));
    if (sector >= 6)
        sector = 0;
    // f is the position within the sector. Hue 210 at full saturation and value gives sector 3 and
    // f = 0.5, hence p = 0, q = 0.5 and the colour (0, 0.5, 1).
    const float f = h - static_cast<float>(sector);
    const float p = value * (1.0f - saturation);
    const float q = value * (1.0f - saturation * f);
    const float t = value * (1.0f - saturation * (1.0f - f));
    switch (sector)
    {
    case 0:
        *red = value;
        *green = t;
        *blue = p;
        break;
    case 1:
        *red = q;
        *green = value;
        *blue = p;
        break;
    case 2:
        *red = p;
        *green = value;
        *blue = t;
        break;
    case 3:
        *red = p;
        *green = q;
        *blue = value;
        break;
    case 4:
        *red = t;
        *green = p;
        *blue = value;
        break;
    default:
        *red = value;
        *green = p;
        *blue = q;
        break;
    }
}
