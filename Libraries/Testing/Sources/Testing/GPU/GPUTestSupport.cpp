/*
 * Brings the GPU service up and down for tests and reads pictures back with direct OpenGL calls.
 * BootService comes first, CreateRenderer then works on the installed service, and ShutdownService
 * ends the cycle once the renderers are gone. The read-back methods and DrawFullQuad act on the GL
 * context current on the calling thread, and both read-backs return words with alpha in the top
 * byte.
 */
#include "Testing/GPU/GPUTestSupport.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "GPUService/GPUTypes.h"
#include "GPUService/OGL/TextureImplOGL.h"
#include "GPUService/RenderTarget2D.h"
#include "GPUService/Renderer.h"
#include "GPUService/Service.h"
#include "GPUService/Texture.h"
#include "System/DisplayProperties.h"
#include "Testing/TempHome.h"

// Has to stand before the include below, because the GL headers look at it when they decide
// whether to declare extension functions.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

std::string GPUTestSupport::UseTemporaryHome(const char* prefix)
{
    const std::string home = MakeTemporaryFolder(prefix);
    if (!home.empty())
        PointHomeAt(home);
    return home;
}

void GPUTestSupport::BootService(PlatformGL::Backend backend)
{
    PlatformGL::SetBackend(backend);
    // A service that is already installed is kept, so calling this from every suite boots it once.
    // After ShutdownService the slot is empty and the next call boots again.
    if (!T_Installable<GPU::Service>::Instance())
    {
        bool a = true, b = true, c = true;
        GPU::Service::Boot(a, b, c);
    }
}

bool GPUTestSupport::ShutdownService()
{
    // The service is uninstalled before the display it was booted on is closed. The result is that
    // of the display alone.
    T_Installable<GPU::Service>::Uninstall();
    return PlatformGL::CloseDisplay();
}

GPU::Renderer* GPUTestSupport::CreateRenderer(DisplayProperties& properties, int width, int height)
{
    auto* service = T_Installable<GPU::Service>::Instance();
    if (!service)
        return nullptr;
    return service->CreateRenderer(properties, GPU::Vector2DI(width, height), GPU::RendererParameters());
}

GPUCapabilities GPUTestSupport::Capabilities(uint32_t textureMax, bool npot)
{
    GPUCapabilities c;
    c.RenderTargetSupport = true;
    c.TextureSizeMax = textureMax;
    c.NpotTextureSupport = npot;
    c.MultitextureUnits = 8;
    c.BlendSubtractSupport = true;
    c.BlendMinMaxSupport = true;
    c.PixelShaderMajorVersion = 2;
    c.VertexShaderMajorVersion = 2;
    return c;
}

std::vector<uint32_t> GPUTestSupport::ReadFramebuffer(int width, int height)
{
    std::vector<uint32_t> bottomUp(static_cast<size_t>(width) * height);
    // Pack state belongs to the context and may have been changed by the code under test. A row
    // length of 0 means rows as wide as the area read, which is how bottomUp is laid out.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, bottomUp.data());
    std::vector<uint32_t> topDown(bottomUp.size());
    // OpenGL delivers the bottom row first, so rows are swapped: at height 48, row 0 comes from
    // row 47.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            topDown[static_cast<size_t>(y) * width + x] =
                bottomUp[static_cast<size_t>(height - 1 - y) * width + x];
    return topDown;
}

std::vector<uint32_t> GPUTestSupport::ReadRenderTarget(GPU::Renderer& renderer, GPU::Texture2D* texture)
{
    // The cast gives null for a plain texture and for a null pointer, and both lead to the empty
    // result.
    auto* target = dynamic_cast<GPU::RenderTarget2D*>(texture);
    if (!target)
        return {};
    // A failed BeginScene marks the test as failed but does not stop here, as the fatal ASSERT
    // form cannot be used in a function that returns a value.
    EXPECT_EQ(renderer.BeginScene(*target), 0);
    std::vector<uint32_t> pixels = ReadFramebuffer(target->GetSize().x, target->GetSize().y);
    renderer.EndScene();
    return pixels;
}

std::vector<uint32_t> GPUTestSupport::ReadTexels(GPU::Texture2D& texture)
{
    // The cast is unchecked: the texture must have an OpenGL implementation.
    auto* gl = static_cast<GPU::TextureImplOGL*>(texture.GetImplementation());
    std::vector<uint32_t> pixels(static_cast<size_t>(texture.GetSize().x) * texture.GetSize().y);
    glBindTexture(gl->GetTarget(), gl->GetTextureName());
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Reads mip level 0 and leaves the row order alone, unlike ReadFramebuffer. Afterwards the
    // target has no texture bound, so a caller that goes on drawing must bind its own again.
    glGetTexImage(gl->GetTarget(), 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
    glBindTexture(gl->GetTarget(), 0);
    return pixels;
}

int GPUTestSupport::ChannelDistance(uint32_t a, uint32_t b, int channels)
{
    int worst = 0;
    for (int c = 0; c < channels; ++c)
    {
        const int shift = 8 * c;
        // Both bytes become int before the subtraction, so a negative difference is possible and
        // abs sees it. 0xFF102030 against 0xFF0E2037 differs by 7 in blue, 0 in green and 2 in
        // red, giving 7.
        int d = std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
        worst = d > worst ? d : worst;
    }
    return worst;
}

void GPUTestSupport::DrawFullQuad()
{
    glBegin(GL_QUADS);
    // glVertex2f takes the texture coordinates current at that moment, so both units are set
    // before each corner. The bottom corners (y = -1) get v = 1.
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
