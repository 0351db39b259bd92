#include "GPUTestFixture.h"

#include <cstdlib>
#include <string>

#include "GL/GLContext.h"
#include "GPUService/Service.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

namespace
{

// Tests never touch the real home: HOME and the XDG folders point at a fresh temporary folder.
struct TemporaryHome
{
    TemporaryHome()
    {
        char pattern[] = "/tmp/gpuservice-tests-XXXXXX";
        if (const char* dir = mkdtemp(pattern))
        {
            std::string base = dir;
            setenv("HOME", dir, 1);
            setenv("XDG_CONFIG_HOME", (base).c_str(), 1);
            setenv("XDG_DATA_HOME", (base).c_str(), 1);
            setenv("XDG_STATE_HOME", (base).c_str(), 1);
            setenv("XDG_CACHE_HOME", (base).c_str(), 1);
        }
    }
};
TemporaryHome gHome;

} // namespace

void GPUTest::SetUpTestSuite()
{
    PlatformGL::SetBackend(PlatformGL::Backend::Surfaceless);
    if (!T_Installable<GPU::Service>::Instance())
    {
        bool a = true, b = true, c = true;
        GPU::Service::Boot(a, b, c);
    }
}

void GPUTest::SetUp()
{
    properties_.refreshRate = 60;
    renderer_ = T_Installable<GPU::Service>::Instance()->CreateRenderer(
        properties_, GPU::Vector2DI(kWidth, kHeight), GPU::RendererParameters());
    ASSERT_NE(renderer_, nullptr);
    ASSERT_EQ(renderer_->GetStatus(), 0);
    renderer_->SetViewport(GPU::Vector2DI(0, 0), GPU::Vector2DI(kWidth, kHeight));
}

void GPUTest::TearDown()
{
    delete renderer_;
    renderer_ = nullptr;
}

std::vector<uint32_t> GPUTest::ReadPixels()
{
    std::vector<uint32_t> bottomUp(static_cast<size_t>(kWidth) * kHeight);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, bottomUp.data());
    std::vector<uint32_t> topDown(bottomUp.size());
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            topDown[static_cast<size_t>(y) * kWidth + x] =
                bottomUp[static_cast<size_t>(kHeight - 1 - y) * kWidth + x];
    return topDown;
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
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        int d = std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
        worst = d > worst ? d : worst;
    }
    return worst;
}
