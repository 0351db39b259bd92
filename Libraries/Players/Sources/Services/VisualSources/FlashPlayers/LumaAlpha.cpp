/*
 * Computes each alpha in whole numbers: blue 200, green 100, red 40 give 540 >> 2 = 135.
 */
#include "Services/VisualSources/FlashPlayers/LumaAlpha.h"

void ApplyLumaAlpha(unsigned char* pixels, int width, int height, int rowBytes)
{
    if (!pixels || width <= 0 || height <= 0)
        return;
    for (int y = 0; y < height; ++y)
    {
        // Rows start rowBytes apart, which may be more than width × 4.
        unsigned char* p = pixels + static_cast<long>(y) * rowBytes;
        for (int x = 0; x < width; ++x, p += 4)
            p[3] = static_cast<unsigned char>((2u * p[0] + p[1] + p[2]) >> 2);
    }
}
