/*
 * Gives the offscreen tests a renderer whose viewport covers the whole drawable, and a one-call
 * path that clears, draws a full quad through a program and a mapping, and reads the pixels back.
 */
#include "GPUTestFixture.h"

#include <string>

namespace
{
// Tests never touch the real home.
const std::string gHome = GPUTestSupport::UseTemporaryHome("gpuservice-tests");
} // namespace

void GPUTest::SetUp()
{
    // A fatal failure in MakeRenderer has to end SetUp here, because the next line dereferences
    // renderer_.
    ASSERT_NO_FATAL_FAILURE(MakeRenderer(kWidth, kHeight));
    renderer_->SetViewport(GPU::Vector2DI(0, 0), GPU::Vector2DI(kWidth, kHeight));
}

std::vector<uint32_t> GPUTest::ReadPixels()
{
    return GPUTestSupport::ReadFramebuffer(kWidth, kHeight);
}

void GPUTest::DrawFullQuad()
{
    GPUTestSupport::DrawFullQuad();
}

std::vector<uint32_t> GPUTest::DrawThrough(GPU::ShaderProgram& program, GPU::Mapping& mapping)
{
    EXPECT_EQ(renderer_->BeginScene(-1), 0);
    renderer_->ClearColorBuffer(GPU::Color(0, 0, 0, 0));
    EXPECT_EQ(renderer_->BindShaderProgram(program, false), 0);
    EXPECT_EQ(renderer_->BindMapping(mapping), 0);
    DrawFullQuad();
    EXPECT_EQ(renderer_->EndScene(), 0);
    return ReadPixels();
}

int ColourDistance(uint32_t a, uint32_t b)
{
    return GPUTestSupport::ChannelDistance(a, b);
}
