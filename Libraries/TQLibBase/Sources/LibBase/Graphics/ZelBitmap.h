#pragma once

#include <cstdint>
#include <vector>

// A CPU picture of four bytes per pixel in the order B, G, R, A, rows from the top, each row
// `rowBytes` long (at least width x 4). Plain data; any thread.
struct ZelBitmap
{
    int width = 0;
    int height = 0;
    int rowBytes = 0;
    std::vector<uint8_t> pixels;

    ZelBitmap() = default;
    ZelBitmap(int w, int h, int row = 0) : width(w), height(h), rowBytes(row > w * 4 ? row : w * 4)
    {
        pixels.assign(size_t(rowBytes) * size_t(height > 0 ? height : 0), 0);
    }
    uint8_t* Row(int y) { return pixels.data() + size_t(rowBytes) * size_t(y); }
    const uint8_t* Row(int y) const { return pixels.data() + size_t(rowBytes) * size_t(y); }
};
