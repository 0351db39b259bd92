#include "GPUTestFixture.h"

#include <string>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

namespace
{
// Tests never touch the real home.
const std::string gHome = GPUTestSupport::UseTemporaryHome("gpuservice-tests");
} // namespace

void GPUTest::SetUp()
{
    ASSERT_NO_FATAL_FAILURE(MakeRenderer(kWidth, kHeight));
    renderer_->SetViewport(GPU::Vector2DI(0, 0), GPU::Vector2DI(kWidth, kHeight));
}

std::vector<uint32_t> GPUTest::ReadPixels()
{
    return GPUTestSupport::ReadFramebuffer(kWidth, kHeight);
}

void GPUTest::DrawFullQuad()
{
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 1.0f);
    glMultiTexCoord2f(GL_TEXTURE1, 0.0f, 1.0f);
    glVertex2f(-1.0f, -1.0f);
    glTexCoord2f(1.0f, 1.0f);
    glMultiTexCoord2f(GL_TEXTURE1, 1.0f, 1.0f);
    glVertex2f(1.0f, -1.0f);
    glTexCoord2f(1.0f, 0.0f);
    glMultiTexCoord2f(GL_TEXTURE1, 1.0f, 0.0f);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(0.0f, 0.0f);
    glMultiTexCoord2f(GL_TEXTURE1, 0.0f, 0.0f);
    glVertex2f(-1.0f, 1.0f);
    glEnd();
}

int ColourDistance(uint32_t a, uint32_t b)
{
    return GPUTestSupport::ChannelDistance(a, b);
}
