#pragma once

#include <cstdint>
#include <string>

// What a text movie draws: a text in a box, with its font, size, colour, style, background and
// zoom. Box positions are the box's centre, in pixels of the picture.
struct TextMovieLook
{
    std::wstring text;
    std::wstring font = L"DejaVu Sans";
    // Font size in pixels; 0 fits the text to the box (at most `maxAutoSize` when that is above 0).
    int textSize = 0;
    int maxAutoSize = 0;
    bool italic = false;
    int boxX = 0;
    int boxY = 0;
    int boxWidth = 0;
    int boxHeight = 0;
    // Grey level of the box behind the text; 0 leaves the picture black there.
    int backgroundLuminance = 0;
    // Percent of the laid-out size, about the box's centre.
    double zoom = 100.0;
    uint32_t colour = 0xFFFFFF; // 0xRRGGBB
    // Alpha from brightness after drawing (subtitle movies); else the picture is opaque.
    bool lumaAlpha = false;

    bool operator==(const TextMovieLook& other) const = default;
};

// Draws the look into a 32-bit picture (bytes blue, green, red, alpha; alpha premultiplied, as
// Cairo's ARGB32 lays it out) with Pango and Cairo, fonts found through fontconfig. The row bytes
// must be Cairo's stride for the width (TextMovieRowBytes). False when Cairo cannot draw there.
bool DrawTextMovie(const TextMovieLook& look, unsigned char* pixels, int width, int height, int rowBytes);
int TextMovieRowBytes(int width);
