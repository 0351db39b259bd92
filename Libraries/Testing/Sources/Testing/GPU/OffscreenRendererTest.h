#pragma once

#include <gtest/gtest.h>

#include "GPUService/Renderer.h"
#include "Testing/GPU/GPUTestSupport.h"
#include "System/DisplayProperties.h"

// A test with the GPU service booted offscreen (EGL surfaceless, no display) and one renderer,
// made by the derived SetUp at the size its pictures need and deleted after the test.
class OffscreenRendererTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { GPUTestSupport::BootService(); }
    void TearDown() override
    {
        delete renderer_;
        renderer_ = nullptr;
    }

    // A 60 Hz renderer with a width x height drawable; wrap in ASSERT_NO_FATAL_FAILURE.
    void MakeRenderer(int width, int height)
    {
        properties_.refreshRate = 60;
        renderer_ = GPUTestSupport::CreateRenderer(properties_, width, height);
        ASSERT_NE(renderer_, nullptr);
        ASSERT_EQ(renderer_->GetStatus(), 0);
    }

    DisplayProperties properties_;
    GPU::Renderer* renderer_ = nullptr;
};
