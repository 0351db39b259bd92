#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Framework/ZelBitmap.h"
#include "GPUService/GPUTypes.h"
#include "GPUService/Renderer.h"
#include "Testing/CapturingTrace.h"
#include "Testing/GPU/OffscreenRendererTest.h"

namespace GPU
{
class Texture;
}

// A booted GPU service, an offscreen renderer (EGL pbuffer, no display) and a capturing log.
class EngineGPUTest : public OffscreenRendererTest
{
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    void SetUp() override;
    void TearDown() override;

    // Reads a texture back (rows top first) and returns pixel (x, y) as 0xAARRGGBB.
    uint32_t ReadPixel(GPU::Texture& texture, int x, int y);
    std::unique_ptr<ZelBitmap> ReadBack(GPU::Texture& texture, int width, int height);

    CapturingTrace* trace_ = nullptr;
};

// Largest channel difference of two 0xAARRGGBB pixels, alpha ignored.
int RgbDistance(uint32_t a, uint32_t b);
