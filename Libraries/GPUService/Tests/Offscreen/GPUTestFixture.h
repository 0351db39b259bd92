#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Framework/ZelBitmap.h"
#include "GPUService/Mapping.h"
#include "GPUService/Renderer.h"
#include "GPUService/ShaderProgram.h"
#include "Testing/GPU/GPUTestSupport.h"
#include "Testing/GPU/OffscreenRendererTest.h"

// A booted GPU service and an offscreen renderer (EGL pbuffer, no display needed).
class GPUTest : public OffscreenRendererTest
{
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    void SetUp() override;

    // Reads the drawable back as BGRA, rows top first.
    std::vector<uint32_t> ReadPixels();
    uint32_t PixelAt(const std::vector<uint32_t>& pixels, int x, int yFromTop) const
    {
        return pixels[static_cast<size_t>(yFromTop) * kWidth + static_cast<size_t>(x)];
    }
    // A quad over the whole viewport, texture coordinate (0,0) at the top left.
    static void DrawFullQuad();
    // Clears the drawable, draws the full quad through the program and the mapping, reads back.
    std::vector<uint32_t> DrawThrough(GPU::ShaderProgram& program, GPU::Mapping& mapping);
    // A 32-bit bitmap filled by a function of (x, y) returning 0xAARRGGBB.
    template <class F> static std::unique_ptr<ZelBitmap> MakeBitmap(int w, int h, F colour)
    {
        return GPUTestSupport::MakeBitmap(w, h, colour);
    }
};

// Channel distance of two BGRA pixels, largest of the four.
int ColourDistance(uint32_t a, uint32_t b);
