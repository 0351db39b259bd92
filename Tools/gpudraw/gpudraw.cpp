// gpudraw [OUT.png] [--size WxH] [--check]
//
// Draws a picture over the black stand-by texture into a pooled render target, reads the target
// back and writes it as a PNG (default "gpudraw.png"). With --check, compares pixels at computed
// points and exits with status 1 when one differs. Log lines go to standard error.

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Trace.h"
#include "Framework/ZelBitmap.h"
#include "GL/GLContext.h"
#include "GPU/GPUResourceService.h"
#include "GPU/RenderTargetPool.h"
#include "GPUService/BitmapTexture2D.h"
#include "GPUService/GPULevelService.h"
#include "GPUService/GPUSurface.h"
#include "GPUService/Mapping.h"
#include "GPUService/Renderer.h"
#include "GPUService/Service.h"
#include "GPUService/TextureToBitmapConverter.h"
#include "Services/VisualSources/ImageLoaders/PNGWriter.h"
#include "System/DisplayProperties.h"
#include "SystemAdapters/OSX/StderrTrace.h"

namespace
{

// The picture: red, green, blue quadrants and a white one at half opacity (bottom right).
constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kHalfWhite = 0x80FFFFFFu;

// Splits at width / 2 and height / 2, so an odd size gives the extra column or row to the right or
// bottom quadrants. At 320x180, column 160 is the first right one and row 90 the first bottom one.
std::unique_ptr<ZelBitmap> MakePicture(int width, int height)
{
    std::unique_ptr<ZelBitmap> bitmap(ZelBitmap::CreateBitmap(width, height, ZBT_ARGB, true));
    for (int y = 0; y < height; ++y)
    {
        // Rows are found through GetRowBytes rather than width * 4, so padding at the end of a row
        // does no harm.
        auto* row = reinterpret_cast<uint32_t*>(bitmap->GetDataPtr() + y * bitmap->GetRowBytes());
        for (int x = 0; x < width; ++x)
        {
            const bool right = x >= width / 2, bottom = y >= height / 2;
            row[x] = bottom ? (right ? kHalfWhite : kBlue) : (right ? kGreen : kRed);
        }
    }
    return bitmap;
}

// Turns fractions of the frame into a pixel by truncation: at 640x360, (0.3125, 0.3125) is column
// 200, row 112 (from 112.5). Both fractions must be at least 0 and below 1, since 1.0 would index
// one past the last column or row. The mask drops alpha, leaving 0xRRGGBB.
uint32_t PixelAt(const ZelBitmap& bitmap, double fx, double fy)
{
    const int x = static_cast<int>(fx * bitmap.GetWidth());
    const int y = static_cast<int>(fy * bitmap.GetHeight());
    return reinterpret_cast<const uint32_t*>(bitmap.GetDataPtr() + y * bitmap.GetRowBytes())[x] & 0xFFFFFFu;
}

// Returns the largest difference in any one colour channel, not a sum, and ignores alpha: 0x808080
// against 0x7F8082 gives 2.
int Distance(uint32_t a, uint32_t b)
{
    int worst = 0;
    for (int shift = 0; shift < 24; shift += 8)
    {
        const int d = std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
        worst = d > worst ? d : worst;
    }
    return worst;
}

struct Point
{
    const char* name;
    double x, y; // fractions of the frame, y from the top
    // 0xRRGGBB with the top byte clear, as PixelAt returns it.
    uint32_t expected;
};

} // namespace

int main(int argc, char** argv)
{
    std::string out = "gpudraw.png";
    int width = 640, height = 360;
    bool check = false;
    for (int i = 1; i < argc; ++i)
    {
        // A "--size" with no value, or one that does not scan as WxH, fails its own test and, as
        // it starts with '-', ends in the usage branch. Bad arguments exit with 2, failures while
        // running with 1.
        const std::string arg = argv[i];
        if (arg == "--check")
            check = true;
        else if (arg == "--size" && i + 1 < argc && std::sscanf(argv[++i], "%dx%d", &width, &height) == 2)
            continue;
        else if (!arg.empty() && arg[0] != '-')
            out = arg;
        else
        {
            std::fprintf(stderr, "usage: gpudraw [OUT.png] [--size WxH] [--check]\n");
            return 2;
        }
    }
    // Checked before anything is started, so the exit needs no clean-up. The lower bound also
    // keeps the halved picture at 8x8 or more.
    if (width < 16 || height < 16 || width > 8192 || height > 8192)
    {
        std::fprintf(stderr, "gpudraw: size out of range\n");
        return 2;
    }

    T_Installable<Trace>::Install(new StderrTrace());
    // Chosen before Boot, so that the service starts on the surfaceless platform and no X server
    // is needed.
    PlatformGL::SetBackend(PlatformGL::Backend::Surfaceless);
    bool a = false, b = false, c = false;
    if (GPU::Service::Boot(a, b, c) != 0)
    {
        std::fprintf(stderr, "gpudraw: the GPU service did not start\n");
        return 1;
    }
    DisplayProperties properties;
    properties.width = width;
    properties.height = height;
    std::unique_ptr<GPU::Renderer> renderer(T_Installable<GPU::Service>::Instance()->CreateRenderer(
        properties, GPU::Vector2DI(width, height), GPU::RendererParameters()));
    if (!renderer)
    {
        std::fprintf(stderr, "gpudraw: no renderer\n");
        return 1;
    }
    GPULevelService::Instance()->Classify(renderer->GetGPUCapabilities());

    GPUResourceService* resources = GPUResourceService::Instance();
    resources->Initialize();
    resources->CreateResources(*renderer);
    RenderTargetPool* pool = RenderTargetPool::Instance();
    pool->Init(*renderer, GPU::Vector2DI(width, height));

    int status = 0;
    {
        // This block owns the target, textures, surfaces and converter, so on the normal path they
        // are all gone before the pool, the resources and the renderer are taken down below.
        boost::intrusive_ptr<GPU::RenderTarget2D> target = pool->Allocate(pool->GetDefaultProperties());
        // Half the frame's size, then stretched by the front surface to three quarters of it: at
        // 640x360 a 320x180 picture is drawn over 480x270. The checks therefore sample quadrant
        // centres and not edges, where scaling may mix colours.
        auto bitmap = MakePicture(width / 2, height / 2);
        std::unique_ptr<GPU::BitmapTexture2D> picture(
            GPU::BitmapTexture2D::CreateFromBitmap(*renderer, *bitmap, GPU::TCF_RGBA32, 0));
        if (!target || !picture || !resources->blackTexture)
        {
            std::fprintf(stderr, "gpudraw: could not make the target, the picture or the stand-by texture\n");
            return 1;
        }
        GPUSurface background(*renderer, 1, GPU::MeshArraysConfiguration(false, false, {GPU::TCT_2D}),
                              GPU::Vector2DF(1, 1), GPU::Vector2DF(1, 1));
        background.SetTexture(0, *resources->blackTexture);
        // The picture covers 12.5 % to 87.5 % of the frame and blends with its own alpha.
        GPUSurface front(*renderer, 1, GPU::MeshArraysConfiguration(false, false, {GPU::TCT_2D}),
                         GPU::Vector2DF(0.75f, 0.75f), GPU::Vector2DF(1, 1));
        // Alpha has to come from the texture, because the blending below weighs the picture by it;
        // without that the white quadrant's 0x80 would not count.
        front.GetMapping()->SetAlphaCombination(
            0, GPU::SamplerAlphaCombination(GPU::SAF_Replace, GPU::SAA_Texture, GPU::SAA_Texture,
                                            GPU::SAA_Texture));
        front.SetTexture(0, *picture);

        renderer->BeginFrame();
        renderer->BeginScene(*target);
        // The order matters: the black background fills the frame before blending is set, and the
        // picture then mixes with what is already there. For the white quadrant that is 255 *
        // 128/255 + 0 * 127/255 = 128, the 0x80 per channel that the check expects.
        background.Display();
        renderer->SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_SrcAlpha, GPU::BDF_OneMinusSrcAlpha));
        front.Display();
        renderer->EndScene();
        renderer->Present();
        renderer->EndFrame();

        std::unique_ptr<GPU::TextureToBitmapConverter> converter(
            GPU::TextureToBitmapConverter::Create(*renderer, GPU::Vector2DI(width, height)));
        // The conversion comes first in the condition, so the converter's bitmap is written only
        // once the read-back has succeeded. The checks below read that same bitmap, not the PNG.
        if (converter->convert(*target) != 0 || !PNGWriter::Write(*converter->GetBitmap(), true, out))
        {
            std::fprintf(stderr, "gpudraw: read-back or writing %s failed\n", out.c_str());
            return 1;
        }
        std::printf("gpudraw: wrote %s (%dx%d)\n", out.c_str(), width, height);

        if (check)
        {
            // The picture spans 0.125 to 0.875, so each quadrant is 0.375 wide and its centre lies
            // at 0.125 + 0.1875 = 0.3125 or 0.5 + 0.1875 = 0.6875. The points at 0.05 and 0.95
            // fall outside it and must show the background.
            const Point points[] = {{"top-left border", 0.05, 0.05, 0x000000},
                                    {"bottom-right border", 0.95, 0.95, 0x000000},
                                    {"red quadrant", 0.3125, 0.3125, kRed & 0xFFFFFF},
                                    {"green quadrant", 0.6875, 0.3125, kGreen & 0xFFFFFF},
                                    {"blue quadrant", 0.3125, 0.6875, kBlue & 0xFFFFFF},
                                    {"half white over black", 0.6875, 0.6875, 0x808080}};
            for (const Point& p : points)
            {
                const uint32_t got = PixelAt(*converter->GetBitmap(), p.x, p.y);
                // Two steps per channel are allowed for rounding in blending, scaling and
                // read-back.
                const bool ok = Distance(got, p.expected) <= 2;
                std::printf("  %-22s %06X (expected %06X) %s\n", p.name, got, p.expected,
                            ok ? "ok" : "WRONG");
                // One wrong point sets the status for good, yet the remaining points are still
                // compared and printed.
                status |= ok ? 0 : 1;
            }
            std::printf(status == 0 ? "gpudraw: checks passed\n" : "gpudraw: checks FAILED\n");
        }
    }
    // Taken down in reverse order of set-up: the pool and the resources were made with the
    // renderer, so it goes last.
    pool->Close();
    resources->ReleaseResources();
    renderer.reset();
    return status;
}
