#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "Framework/ZelBitmap.h"
#include "GPUService/BitmapTexture2D.h"
#include "GPUService/GPUTypes.h"
#include "GPUService/RenderTarget2D.h"
#include "GPUService/Renderer.h"
#include "Testing/GPU/GPUTestSupport.h"
#include "Testing/CapturingTrace.h"
#include "Testing/GPU/OffscreenRendererTest.h"

// An offscreen renderer (EGL, no display) inside a frame, textures made from colour functions and
// read-back of render targets. The GPU level is measured once and restored after every test.
class FxTest : public OffscreenRendererTest
{
protected:
    static constexpr int kSize = 8;

    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    void ForceLevel(int level);
    static int MeasuredLevel() { return measuredLevel_; }

    // A kSize x kSize texture (or w x h) whose pixel (x, y from the top) is colour(x, y) as 0xAARRGGBB.
    template <class F> GPU::BitmapTexture2D* MakeTexture(F colour, int w = kSize, int h = kSize)
    {
        std::unique_ptr<ZelBitmap> bitmap = GPUTestSupport::MakeBitmap(w, h, colour);
        auto* texture = GPU::BitmapTexture2D::CreateFromBitmap(*renderer_, *bitmap, GPU::TCF_RGBA32, 0);
        bitmaps_.push_back(std::move(bitmap));
        textures_.emplace_back(texture);
        return texture;
    }
    GPU::RenderTarget2D* MakeTarget(int w = kSize, int h = kSize);
    // Fills a target with one colour.
    void Clear(GPU::RenderTarget2D& target, uint32_t argb);
    // Copies a texture into a target (a picture stored upside down, as targets are).
    void Copy(GPU::Texture2D& texture, GPU::RenderTarget2D& target);
    // The target's pixels as 0xAARRGGBB, rows from the top.
    std::vector<uint32_t> Read(GPU::RenderTarget2D& target);

    CapturingTrace* trace_ = nullptr;
    // The renderer's size, which is also that of the targets effects make for themselves; a
    // fixture sets it before SetUp.
    int rendererSize_ = kSize;

private:
    std::vector<std::unique_ptr<ZelBitmap>> bitmaps_;
    std::vector<std::unique_ptr<GPU::Texture2D>> textures_;
    static inline int measuredLevel_ = -1;
    static inline GPUCapabilities measuredCapabilities_{};
};

// Largest channel difference of two 0xAARRGGBB pixels.
int ChannelDistance(uint32_t a, uint32_t b);
uint32_t Argb(int a, int r, int g, int b);
// Channel 0 blue, 1 green, 2 red, 3 alpha, as 0..255.
inline int Channel(uint32_t pixel, int c)
{
    return static_cast<int>((pixel >> (8 * c)) & 0xFF);
}
