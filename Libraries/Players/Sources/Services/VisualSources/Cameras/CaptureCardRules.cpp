/*
 * Turns a card's answers and raw frame bytes into the camera's own terms: the colour formats and
 * field order of a mode, then the alpha and line repairs on a captured frame. The functions keep
 * no state, and the frame ones work in place on the caller's buffer.
 */
#include "Services/VisualSources/Cameras/CaptureCardRules.h"

#include <algorithm>

#include <linux/videodev2.h>

#include "Services/VisualSources/Cameras/CaptureCardBackend.h"

namespace CaptureCardRules
{
ColourSupport ColourSupportOf(int y, int a)
{
    // A format the card takes directly beats one it has to convert: y = 1 with a = 2 gives YUV,
    // while equal answers, 1 and 1 or 2 and 2, give Both.
    static const ColourSupport table[3][3] = {
        {NoColour, RGB, RGB}, // y = 0
        {YUV, Both, YUV},     // y = 1
        {YUV, RGB, Both},     // y = 2
    };
    if (y < 0 || y > 2 || a < 0 || a > 2)
        return NoColour;
    return table[y][a];
}

int FieldKindOf(unsigned dominance)
{
    if (dominance == 0 || dominance == CaptureCard::kLowerFieldFirst)
        return 0;
    if (dominance == CaptureCard::kUpperFieldFirst)
        return 1;
    if (dominance == CaptureCard::kProgressive || dominance == CaptureCard::kProgressiveSegmented)
        return 2;
    return -1;
}

unsigned DominanceOfV4L2Field(unsigned field)
{
    switch (field)
    {
    case V4L2_FIELD_ANY:
        return 0;
    case V4L2_FIELD_NONE:
        return CaptureCard::kProgressive;
    case V4L2_FIELD_INTERLACED_TB:
    case V4L2_FIELD_SEQ_TB:
    case V4L2_FIELD_TOP:
        return CaptureCard::kUpperFieldFirst;
    case V4L2_FIELD_INTERLACED_BT:
    case V4L2_FIELD_SEQ_BT:
    case V4L2_FIELD_BOTTOM:
    case V4L2_FIELD_INTERLACED:
        return CaptureCard::kLowerFieldFirst;
    default:
        // No dominance code has this value, so FieldKindOf answers -1 and the mode is skipped.
        return 0xFFFFFFFFu;
    }
}

void OpaqueIfNoAlpha(unsigned char* pixels, int rowBytes, int height)
{
    if (!pixels || rowBytes < 4 || height <= 0 || pixels[3] != 0)
        return;
    for (int y = 0; y < height; ++y)
    {
        unsigned char* row = pixels + static_cast<std::size_t>(y) * rowBytes;
        for (int x = 3; x < rowBytes; x += 4)
            row[x] = 255;
    }
}

void Deinterlace(unsigned char* pixels, int rowBytes, int height, bool bgra, bool keepEven)
{
    if (!pixels || rowBytes <= 0 || height <= 0 || height % 2 != 0)
        return;
    for (int k = 0; k + 1 < height; k += 2)
    {
        unsigned char* even = pixels + static_cast<std::size_t>(k) * rowBytes;
        unsigned char* odd = even + rowBytes;
        unsigned char* kept = keepEven ? even : odd;
        unsigned char* other = keepEven ? odd : even;
        if (bgra)
            for (int i = 0; i + 3 < rowBytes; i += 4)
            {
                // Both lines are read before kept, which is one of them, is written: 100 and 103
                // give 203 >> 1 = 101.
                for (int c = 0; c < 3; ++c)
                    kept[i + c] = static_cast<unsigned char>((even[i + c] + odd[i + c]) >> 1);
                kept[i + 3] = 255;
            }
        // 4:2:2 lines are not averaged, only copied.
        std::copy(kept, kept + rowBytes, other);
    }
}
} // namespace CaptureCardRules
