#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Framework/Trace.h"
#include "Framework/ZelBitmap.h"
#include "GPUService/GPUTypes.h"
#include "GPUService/Renderer.h"
#include "System/DisplayProperties.h"

namespace GPU
{
class Texture;
}

// Keeps the user log in memory for the engine's GPU tests.
class EngineGPUTrace : public Trace
{
public:
    EngineGPUTrace() : Trace(nullptr) {}
    void AddDebugBuffer(const char*, unsigned long, const wchar_t*) override {}
    void AddUserLogBuffer(const char*, unsigned long, const wchar_t* text) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        entries.push_back(text);
    }
    size_t Count(const std::wstring& text)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        size_t n = 0;
        for (const auto& entry : entries)
            n += entry.find(text) != std::wstring::npos ? 1 : 0;
        return n;
    }
    std::vector<std::wstring> entries;

private:
    std::mutex mutex_;
};

// A booted GPU service, an offscreen renderer (EGL pbuffer, no display) and a capturing log.
class EngineGPUTest : public ::testing::Test
{
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Reads a texture back (rows top first) and returns pixel (x, y) as 0xAARRGGBB.
    uint32_t ReadPixel(GPU::Texture& texture, int x, int y);
    std::unique_ptr<ZelBitmap> ReadBack(GPU::Texture& texture, int width, int height);
    // Capability records for the working-size and level rules.
    static GPUCapabilities Capabilities(uint32_t textureMax, bool npot);

    DisplayProperties properties_;
    GPU::Renderer* renderer_ = nullptr;
    EngineGPUTrace* trace_ = nullptr;
};

// Largest channel difference of two 0xAARRGGBB pixels, alpha ignored.
int RgbDistance(uint32_t a, uint32_t b);
