/*
 * Exercises the renderer's state tracking, framebuffer cache, texture creation and sampler
 * handling against a real OpenGL context. Many tests call record(), perform one binding and
 * inspect the recorded call names, so they check which calls are made as well as the final state.
 * Others query OpenGL directly or compare the renderer's memory statistics before and after.
 * Objects made by a test are unbound first and then released, because bound state holds references
 * of its own.
 */
#include "HeadlessRenderer.h"
#include "GL/GLContext.h"
#include "GPU/OpenGL/GLApi.h"
#include "GPU/Renderer/Renderer.h"
#include "LibBase/System/Debug/TQLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace TQ::GPU;
using TQ::GPU::Testing::RendererTest;

namespace
{

TEST_F(RendererTest, BindingWhatIsBoundMakesNoOpenGLCall)
{
    RenderTarget2D* a = target(64, 32);
    ZEL_GPU_DESC_TEXTURE dd;
    dd.Width = 64;
    dd.Height = 32;
    dd.Format = ZEL_GPU_FORMAT_D24S8;
    DepthBuffer* depth = nullptr;
    ASSERT_EQ(0, renderer->CreateDepthBuffer(dd, &depth));
    ZEL_GPU_DESC_TEXTURE td;
    td.Width = td.Height = 4;
    Texture2D* tex = nullptr;
    ASSERT_EQ(0, renderer->CreateTexture2D(td, nullptr, &tex));

    // Each step once, then again: the second time must not reach OpenGL.
    struct Step
    {
        const char* what;
        std::function<int()> run;
    };
    // The steps build on each other: the sampler step comes last so that slot 0 already holds a
    // texture it can be applied to.
    const std::vector<Step> steps = {
        {"targets", [&] { return renderer->SetRenderTarget(1, &a, depth); }},
        {"viewport",
         [&] {
             return renderer->SetViewport({0, 0, 64, 32});
         }},
        {"blend", [&] { return renderer->SetBlendState(renderer->blendPool->entries[1]); }},
        {"depth", [&] { return renderer->SetDepthStencilState(renderer->depthStencilPool->entries[1]); }},
        {"rasterizer", [&] { return renderer->SetRasterizerState(renderer->rasterizerPool->entries[2]); }},
        {"texture", [&] { return renderer->SetResource(0u, tex); }},
        {"sampler", [&] { return renderer->SetSamplerState(0u, renderer->samplerPool->entries[1]); }},
    };
    for (const auto& step : steps)
    {
        record();
        EXPECT_EQ(0, step.run()) << step.what;
        EXPECT_FALSE(calls.empty()) << step.what << " first bind made no call";
        // Clears the list again, so that it holds the calls of the repeated bind alone.
        record();
        EXPECT_EQ(0, step.run()) << step.what;
        EXPECT_TRUE(calls.empty()) << step.what << " second bind called " << (calls.empty() ? "" : calls[0]);
    }
    // The sampler bound after the texture was applied to it and recorded.
    EXPECT_EQ(renderer->samplerPool->entries[1], tex->GetTextureSamplerState());
    // Blending off twice: one glDisable.
    record();
    // The blend step above left blending on, so the first null has something to switch off and the
    // second has not.
    renderer->SetBlendState(nullptr);
    renderer->SetBlendState(nullptr);
    EXPECT_EQ(std::vector<std::string>{"glDisable"}, calls);
    SetGLCallRecorder({});
    // Drops the references held by the pipeline, so that the Release calls below can free the
    // objects.
    renderer->UnBindAll();
    tex->Release();
    depth->Release();
    a->Release();
}

TEST_F(RendererTest, FrameBuffersAreCachedPerTargetCombinationAndDroppedWithTheirTargets)
{
    RenderTarget2D* a = target(32, 32);
    RenderTarget2D* b = target(32, 32);
    RenderTarget2D* c = target(32, 32);
    ASSERT_EQ(0, renderer->SetRenderTarget(1, &a, nullptr));
    OGLFBO* forA = renderer->GetCurrentFBO();
    ASSERT_EQ(0, renderer->SetRenderTarget(1, &b, nullptr));
    // Going back to a must find the framebuffer made for it the first time. The cache then holds
    // two entries, {a} and {b}.
    ASSERT_EQ(0, renderer->SetRenderTarget(1, &a, nullptr));
    EXPECT_EQ(forA, renderer->GetCurrentFBO());
    EXPECT_EQ(2u, renderer->GetFBOCacheSize());
    // The key is the whole combination: {a, c} is a third entry although {a} is already cached.
    RenderTarget2D* pair[2] = {a, c};
    ASSERT_EQ(0, renderer->SetRenderTarget(2, pair, nullptr));
    EXPECT_EQ(3u, renderer->GetFBOCacheSize());
    EXPECT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), gl::CheckFramebufferStatus(GL_DRAW_FRAMEBUFFER));

    // a is in two combinations, one of them bound: both go, b's stays; the pipeline is unbound.
    renderer->UnBindRenderTargets();
    renderer->SetRenderTarget(2, pair, nullptr);
    renderer->UnBindRenderTargets(); // the state releases its references to a and c
    renderer->SetRenderTarget(1, &b, nullptr);
    // Releasing a removes {a} and {a, c}, so 3 - 2 = 1 entry is left, that of b, which is bound at
    // this moment and must survive.
    a->Release();
    EXPECT_EQ(1u, renderer->GetFBOCacheSize());
    // The call returns -3 for a count of 0, and adding 3 makes that 0.
    EXPECT_EQ(0, renderer->SetRenderTarget(0, &b, nullptr) + 3) << "a count of 0 is refused";
    // The one entry that used c went away together with a, so this release finds nothing more to
    // drop.
    c->Release();
    renderer->UnBindRenderTargets();
    b->Release();
    EXPECT_EQ(0u, renderer->GetFBOCacheSize());
}

TEST_F(RendererTest, ViewportsAreFlippedOnRenderTargets)
{
    RenderTarget2D* t = target(100, 200);
    GLint vp[4] = {};
    renderer->SetViewport({0, 10, 100, 50});
    gl::GetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(10, vp[1]) << "no target: y unchanged";
    renderer->SetRenderTarget(1, &t, nullptr);
    // The renderer takes y from the top and OpenGL from the bottom. On a target 200 high, y = 11
    // with height 50 becomes 200 - 11 - 50 = 139; the height itself is unchanged.
    renderer->SetViewport({0, 11, 100, 50});
    gl::GetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(200 - 11 - 50, vp[1]);
    EXPECT_EQ(50, vp[3]);

    renderer->UnBindRenderTargets();
    t->Release();
}

TEST_F(RendererTest, TextureMemoryFollowsFormatSamplesAndMipLevels)
{
    struct Case
    {
        uint32_t w, h, format;
        bool mip, multi;
        uint64_t expected; // in units of the sample count when multisampled
    };
    const int samples = renderer->GetMaxSamples();
    // The first row sums the mip chain 100x50, 50x25, 25x12, 12x6, 6x3, 3x1, 1x1: 6644 pixels of 4
    // bytes, or 26576. Halves are rounded down and no side drops below 1. A FLOAT4 pixel takes 16
    // bytes, multisampling multiplies by the sample count, and format 9 yields 0.
    const Case cases[] = {
        {100, 50, ZEL_GPU_FORMAT_RGBA8, true, false, 26576},
        {640, 480, ZEL_GPU_FORMAT_RGBA8, false, false, 640 * 480 * 4},
        {640, 480, ZEL_GPU_FORMAT_RGBA8, false, true, uint64_t(640 * 480 * 4) * samples},
        {8, 8, ZEL_GPU_FORMAT_FLOAT4, false, false, 8 * 8 * 16},
        {8, 8, 9, false, false, 0},
    };
    for (const auto& c : cases)
    {
        ZEL_GPU_DESC_TEXTURE d;
        d.Width = c.w;
        d.Height = c.h;
        d.Format = c.format;
        d.MipMapped = c.mip;
        d.MultiSampled = c.multi;
        EXPECT_EQ(c.expected, TextureMemorySize(d, uint32_t(samples))) << c.w << "x" << c.h;
    }
    // This is a copy, so it keeps the old numbers while the renderer's own statistics change.
    const auto before = renderer->GetMemory().textures;
    ZEL_GPU_DESC_TEXTURE d;
    d.Width = 100;
    d.Height = 50;
    d.MipMapped = 1;
    // Asks for a render target on purpose: CreateTexture2D clears the flag in the descriptor that
    // the texture keeps.
    d.RenderTarget = 1;
    Texture2D* t = nullptr;
    ASSERT_EQ(0, renderer->CreateTexture2D(d, nullptr, &t));
    EXPECT_EQ(0, t->GetDescriptor().RenderTarget) << "a texture is never a render target";
    EXPECT_EQ(before.count + 1, renderer->GetMemory().textures.count);
    EXPECT_EQ(before.bytes + 26576, renderer->GetMemory().textures.bytes);
    // The last release must take both the count and the bytes back out of the statistics, or they
    // would grow with each texture made.
    t->Release();
    EXPECT_EQ(before.count, renderer->GetMemory().textures.count);
    EXPECT_EQ(before.bytes, renderer->GetMemory().textures.bytes);
}

TEST_F(RendererTest, RefusedSizesAndFormats)
{
    struct Case
    {
        const char* what;
        uint32_t w, h;
        uint8_t mip, dynamic;
        bool depth;
        const wchar_t* message;
    };
    const Case cases[] = {
        {"zero-width texture", 0, 100, 0, 0, false, L"(equal to 0)"},
        {"zero-height depth buffer", 100, 0, 0, 0, true, L"(equal to 0)"},
        {"mip-mapped depth buffer", 16, 16, 1, 0, true, L"can not be mipmapped"},
        {"dynamic depth buffer", 16, 16, 0, 1, true, L"can not be dynamic"},
    };
    for (const auto& c : cases)
    {
        // Emptied for each case, so that a message from an earlier case can't satisfy this one.
        log.clear();
        ZEL_GPU_DESC_TEXTURE d;
        d.Width = c.w;
        d.Height = c.h;
        d.MipMapped = c.mip;
        d.Dynamic = c.dynamic;
        d.Format = c.depth ? ZEL_GPU_FORMAT_D24S8 : ZEL_GPU_FORMAT_RGBA8;
        int result;
        if (c.depth)
        {
            DepthBuffer* out = nullptr;
            // Recording shows that the refusal comes before any renderbuffer name is generated, so
            // there is nothing to clean up in OpenGL.
            record();
            result = renderer->CreateDepthBuffer(d, &out);
            EXPECT_EQ(nullptr, out) << c.what;
            for (const auto& call : calls)
                EXPECT_NE("glGenRenderbuffers", call) << c.what;
        }
        else
        {
            Texture2D* out = nullptr;
            result = renderer->CreateTexture2D(d, nullptr, &out);
            EXPECT_EQ(nullptr, out) << c.what;
        }
        // Each refusal returns -3, leaves the output pointer null and logs its reason.
        EXPECT_EQ(-3, result) << c.what;
        bool found = false;
        for (const auto& line : log)
            found = found || line.find(c.message) != std::wstring::npos;
        EXPECT_TRUE(found) << c.what;
    }
    EXPECT_EQ(0, renderer->GetMemory().depthBuffers.count) << "refused objects leave the statistics";

    // Oversized sides are cropped to the limit, and the caller's descriptor shows it.
    const uint32_t limit = uint32_t(renderer->GetCapabilities().maxTextureWidth);
    // An oversized side is not an error. The width is cropped to the limit both in the caller's
    // descriptor, which the call changes, and in the texture's own. A height of 1 keeps the
    // allocation small.
    ZEL_GPU_DESC_TEXTURE d;
    d.Width = limit + 100;
    d.Height = 1;
    Texture2D* t = nullptr;
    log.clear();
    ASSERT_EQ(0, renderer->CreateTexture2D(d, nullptr, &t));
    EXPECT_EQ(limit, d.Width);
    EXPECT_EQ(limit, t->GetDescriptor().Width);
    ASSERT_FALSE(log.empty());
    // The message gives the width that was asked for, so it must be written before the descriptor
    // is changed or from a saved value.
    EXPECT_NE(std::wstring::npos,
              log[0].find(L"cropping (width > maxWidth) (" + std::to_wstring(limit + 100)));
    t->Release();
}

TEST_F(RendererTest, CreationBindsThePoolDefaults)
{
    // Starts at 1, so the check fails if the query writes nothing.
    GLint on = 1;
    gl::GetIntegerv(GL_DEPTH_TEST, &on);
    EXPECT_EQ(0, on);
    for (auto* e : renderer->samplerPool->entries)
        EXPECT_NE(nullptr, e);
    EXPECT_EQ(nullptr, renderer->GetRasterizerSate());
    DepthStencilState* bound = renderer->GetDepthStencilSate();
    EXPECT_EQ(renderer->depthStencilPool->entries[0], bound);
    // The getter hands out a reference of its own, which must be given back here or the state
    // would outlive the renderer's hold on it.
    bound->Release();
    EXPECT_EQ(nullptr, renderer->GetSamplerState(8u));
    // Entry 1 of the blend pool is classic alpha blending.
    record();
    // Blending is off after creation, so turning it on takes exactly three calls: enable, equation
    // and function. A colour mask or separate alpha function would show up as an extra name.
    renderer->SetBlendState(renderer->blendPool->entries[1]);
    EXPECT_EQ((std::vector<std::string>{"glEnable", "glBlendEquation", "glBlendFunc"}), calls);
}

} // namespace

namespace
{

TEST_F(RendererTest, EachTextureKeepsTheAnisotropyOfTheSamplerLastAppliedToIt)
{
    ZEL_GPU_DESC_TEXTURE td;
    td.Width = td.Height = 4;
    Texture2D *a = nullptr, *b = nullptr;
    ASSERT_EQ(0, renderer->CreateTexture2D(td, nullptr, &a));
    ASSERT_EQ(0, renderer->CreateTexture2D(td, nullptr, &b));
    SamplerState* anisotropic = renderer->samplerPool->entries[3];
    SamplerState* linear = renderer->samplerPool->entries[1];
    // The maximum anisotropy is the float parameter, so counting glTexParameterf calls counts its
    // changes.
    auto anisotropyCalls = [&]
    { return std::count(calls.begin(), calls.end(), std::string("glTexParameterf")); };
    // The anisotropic sampler on two textures in turn: both get it. Then the linear one on each:
    // both are set back, the second too, although the first was set back just before it.
    const struct
    {
        const char* what;
        std::function<void()> run;
        Texture2D* texture;
        float anisotropy;
    } steps[] = {
        {"anisotropic on a",
         [&]
         {
             // The sampler is set while the slot has no texture yet, so it has to wait and be
             // applied when a is bound on the next line.
             renderer->SetSamplerState(0u, anisotropic);
             renderer->SetResource(0u, a);
         },
         a, 16.0f},
        {"anisotropic on b", [&] { renderer->SetResource(0u, b); }, b, 16.0f},
        {"linear on b", [&] { renderer->SetSamplerState(0u, linear); }, b, 1.0f},
        {"linear on a", [&] { renderer->SetResource(0u, a); }, a, 1.0f},
    };
    for (const auto& step : steps)
    {
        record();
        step.run();
        // Exactly one call per step: none would leave the old value in place, and two would mean a
        // needless update.
        EXPECT_EQ(1, anisotropyCalls()) << step.what;
        EXPECT_EQ(step.anisotropy, step.texture->GetMaxAnisotropy()) << step.what;
    }
    SetGLCallRecorder({});
    renderer->UnBindAll();
    a->Release();
    b->Release();
}

// A sampler set on a slot goes to that slot's texture, whichever unit was bound last.
TEST_F(RendererTest, ASamplerSetOnASlotFiltersThatSlotsTexture)
{
    ZEL_GPU_DESC_TEXTURE td;
    td.Width = td.Height = 4;
    Texture2D *picture = nullptr, *mask = nullptr;
    ASSERT_EQ(0, renderer->CreateTexture2D(td, nullptr, &picture));
    ASSERT_EQ(0, renderer->CreateTexture2D(td, nullptr, &mask));
    // Binding the mask second leaves unit 1 active. Setting the sampler of slot 0 must therefore
    // switch back to unit 0 first, or the mask would get the nearest filter.
    renderer->SetResource(0u, picture);
    renderer->SetResource(1u, mask);                                  // unit 1 is active now
    renderer->SetSamplerState(0u, renderer->samplerPool->entries[0]); // nearest
    auto minFilter = [](Texture2D* t)
    {
        GLint f = 0;
        // Binds behind the renderer's back, which its state tracking does not notice.
        gl::BindTexture(GL_TEXTURE_2D, t->GetOGLName());
        gl::GetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &f);
        return f;
    };
    // Unit 7 is used for the direct binds, so the bindings the renderer remembers for units 0 and
    // 1 stay true.
    gl::ActiveTexture(GL_TEXTURE7);
    EXPECT_EQ(GL_NEAREST, minFilter(picture));
    EXPECT_NE(GL_NEAREST, minFilter(mask)) << "the other unit's texture keeps its filter";
    gl::BindTexture(GL_TEXTURE_2D, 0);
    renderer->UnBindAll();
    picture->Release();
    mask->Release();
}

// A sampler of one mip level makes that level the texture's first (no level beyond the last one it
// has, nor beyond the last one made), read bilinearly; the next sampler shows it from level 0, and
// its levels are made again from level 0.
TEST_F(RendererTest, AOneLevelSamplerReadsThatLevelAloneAndTheNextOneAllOfThem)
{
    ZEL_GPU_DESC_TEXTURE td;
    td.Width = 64;
    td.Height = 16;
    td.MipMapped = 1;
    Texture2D* t = nullptr;
    ASSERT_EQ(0, renderer->CreateTexture2D(td, nullptr, &t));
    // The longer side decides: 64 halves six times to reach 1, while 16 gets there at level 4 and
    // stays at 1.
    EXPECT_EQ(6, t->LastMipLevel()) << "64 x 16 down to 1 x 1";
    auto parameter = [&](GLenum name)
    {
        GLint v = 0;
        // The query reads the texture on the active unit, so unit 0, where the test binds its
        // textures, is selected first.
        gl::ActiveTexture(GL_TEXTURE0);
        gl::GetTexParameteriv(GL_TEXTURE_2D, name, &v);
        return v;
    };
    renderer->SetResource(0u, t);
    // levels[n] selects mip level n alone by making it the base level; the filter is plain
    // GL_LINEAR, without a mipmap mode.
    renderer->SetSamplerState(0u, renderer->samplerPool->levels[2]);
    EXPECT_EQ(2, parameter(GL_TEXTURE_BASE_LEVEL));
    EXPECT_EQ(GL_LINEAR, parameter(GL_TEXTURE_MIN_FILTER));
    EXPECT_EQ(GL_LINEAR, parameter(GL_TEXTURE_MAG_FILTER));
    EXPECT_EQ(2, t->GetBaseLevel());
    // The pool has more levels than this texture, so the base is held at its last one, 6.
    renderer->SetSamplerState(0u, renderer->samplerPool->levels[SamplerStatePool::kLevels - 1]);
    EXPECT_EQ(6, parameter(GL_TEXTURE_BASE_LEVEL)) << "the smallest level";
    renderer->SetSamplerState(0u, renderer->samplerPool->entries[5]);
    EXPECT_EQ(0, parameter(GL_TEXTURE_BASE_LEVEL));
    EXPECT_EQ(GL_LINEAR_MIPMAP_NEAREST, parameter(GL_TEXTURE_MIN_FILTER));
    // Levels made down to 3 only: no level beyond it is read, and they are made from level 0.
    renderer->SetSamplerState(0u, renderer->samplerPool->levels[4]);
    // OpenGL derives mip levels from the base level, which the sampler has just set to 4. The base
    // must go back to 0 first, or the levels above 4 would not be rebuilt from the full image.
    t->GenerateMipLevels(3);
    EXPECT_EQ(0, parameter(GL_TEXTURE_BASE_LEVEL));
    EXPECT_EQ(0, t->GetBaseLevel());
    EXPECT_EQ(3, t->LastMipLevel());
    // Another sampler goes in between because setting the one already bound again would be
    // skipped. Level 4 is then held to the last level made: min(4, 3) = 3.
    renderer->SetSamplerState(0u, renderer->samplerPool->entries[5]);
    renderer->SetSamplerState(0u, renderer->samplerPool->levels[4]);
    EXPECT_EQ(3, parameter(GL_TEXTURE_BASE_LEVEL));
    // Without mip levels the level is 0, read bilinearly.
    Texture2D* plain = nullptr;
    td.MipMapped = 0;
    ASSERT_EQ(0, renderer->CreateTexture2D(td, nullptr, &plain));
    // The sampler for level 4 is still on slot 0 and is applied to this texture on binding; with a
    // single level, min(4, 0) gives 0.
    renderer->SetResource(0u, plain);
    EXPECT_EQ(0, parameter(GL_TEXTURE_BASE_LEVEL));
    EXPECT_EQ(GL_LINEAR, parameter(GL_TEXTURE_MIN_FILTER));
    renderer->UnBindAll();
    t->Release();
    plain->Release();
}

} // namespace
