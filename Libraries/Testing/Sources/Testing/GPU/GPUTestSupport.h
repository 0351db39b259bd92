#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Framework/ZelBitmap.h"
#include "GL/GLContext.h"

class DisplayProperties;
struct GPUCapabilities;

namespace GPU
{
class Renderer;
class Texture2D;
} // namespace GPU

// What the GPU-drawing tests of several libraries share: a private home, the booted GPU service,
// renderers, pictures made from colour functions and pixel read-back.
class GPUTestSupport
{
public:
    // Points HOME and the XDG folders (PointHomeAt) into a fresh folder "/tmp/<prefix>-XXXXXX" and
    // returns it (empty when none could be made, the environment then unchanged). The folder is
    // removed when the test program ends (MakeTemporaryFolder).
    static std::string UseTemporaryHome(const char* prefix);
    // Selects the EGL back-end and boots the GPU service once per process.
    static void BootService(PlatformGL::Backend backend = PlatformGL::Backend::Surfaceless);
    // Uninstalls the GPU service and closes the GL layer's display (no renderer may live), so that
    // the next BootService opens a display again, on the DISPLAY of then: what a suite that booted
    // the service on an X server of its own does before that server goes. False while a renderer
    // lives.
    static bool ShutdownService();
    // A renderer of the given drawable size from the booted service (null on failure).
    static GPU::Renderer* CreateRenderer(DisplayProperties& properties, int width, int height);
    // What a machine of GPU level 2 reports (render targets, shader model 2, eight texture units,
    // subtract and min/max blending), with the given texture limit and non-power-of-two support.
    static GPUCapabilities Capabilities(uint32_t textureMax = 8192, bool npot = true);

    // A 32-bit bitmap filled by a function of (x, y from the top) returning 0xAARRGGBB.
    template <class F> static std::unique_ptr<ZelBitmap> MakeBitmap(int width, int height, F colour)
    {
        std::unique_ptr<ZelBitmap> bitmap(ZelBitmap::CreateBitmap(width, height, ZBT_ARGB, true));
        for (int y = 0; y < height; ++y)
        {
            auto* row = reinterpret_cast<uint32_t*>(bitmap->GetDataPtr() + y * bitmap->GetRowBytes());
            for (int x = 0; x < width; ++x)
                row[x] = colour(x, y);
        }
        return bitmap;
    }

    // A quad over the whole drawable (-1..1), texture coordinates 0..1 on units 0 and 1 with v = 0
    // at the top, drawn with the bound program and mapping.
    static void DrawFullQuad();
    // The current drawable's pixels as BGRA words (0xAARRGGBB), rows top first.
    static std::vector<uint32_t> ReadFramebuffer(int width, int height);
    // A texture's texels as BGRA words, rows in upload order.
    static std::vector<uint32_t> ReadTexels(GPU::Texture2D& texture);
    // A render target's pixels as BGRA words, rows top first, read in a scene of the renderer on
    // the target; empty for a texture that is not a render target.
    static std::vector<uint32_t> ReadRenderTarget(GPU::Renderer& renderer, GPU::Texture2D* texture);

    // Largest difference over the lowest `channels` 8-bit channels of two words (4: with alpha).
    static int ChannelDistance(uint32_t a, uint32_t b, int channels = 4);
};
