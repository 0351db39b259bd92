#pragma once

// How a capture card's modes and frames are read, whatever the card interface: on Linux a card is
// a V4L2 device whose inputs are its connections and whose DV timings are its modes.
namespace CaptureCardRules
{
// The pixel formats a mode takes as input: 1 BGRA, 2 4:2:2 YUV (U, Y, V, Y), 3 both, 0 none.
enum ColourSupport
{
    NoColour = 0,
    RGB = 1,
    YUV = 2,
    Both = 3
};
// From the card's answers for 4:2:2 (y) and for 32-bit ARGB (a): 0 not supported, 1 supported,
// 2 supported with conversion. NoColour means the mode is skipped.
ColourSupport ColourSupportOf(int y, int a);

// Field kinds: 0 lower field first (or unknown), 1 upper field first, 2 progressive; -1 for a
// dominance the program does not know (the mode is skipped).
int FieldKindOf(unsigned dominance);
// A V4L2 field order (enum v4l2_field) as a dominance code.
unsigned DominanceOfV4L2Field(unsigned field);

// A BGRA frame whose first pixel has alpha 0 comes from a card that sends no alpha: every alpha
// byte becomes 255.
void OpaqueIfNoAlpha(unsigned char* pixels, int rowBytes, int height);
// Line doubling: for each line pair one line is kept (the even one when keepEven) and copied over
// its partner; in BGRA the kept line is first the average of the pair, with opaque alpha. An odd
// height is left as it is.
void Deinterlace(unsigned char* pixels, int rowBytes, int height, bool bgra, bool keepEven);
} // namespace CaptureCardRules
