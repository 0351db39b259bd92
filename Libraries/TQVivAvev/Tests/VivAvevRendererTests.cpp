/*
 * Runs the drawing layer against a headless renderer: shader programs, texture uploads, bitmap
 * fonts, debug monitors and meshes. VivAvevTest sets up the shared pools and offers helpers that
 * make a small picture, upload it and draw it with one program into an 8 x 8 target, whose pixels
 * are then read back. FontTest builds on it with a tiny font whose metrics are easy to add up, and
 * reads glyph positions from the sprite vertices instead of from pixels. Tests of refusals compare
 * return codes and search the captured log. Objects bound to the renderer are unbound before they
 * are released, and the fixtures tear down in the reverse direction of their setup.
 */
#include "../../GPUService2/Tests/Renderer/HeadlessRenderer.h"

#include "LibBase/System/Time/TimeService.h"
#include "VivAvev/Debug/DebugMonitors.h"
#include "VivAvev/Fonts/FontBMFont.h"
#include "VivAvev/Meshes/Meshes.h"
#include "VivAvev/Shaders/ShaderProgramPool.h"
#include "VivAvev/Textures/TexturePool.h"
#include "VivAvev/VivAvevRenderer.h"

#include <QImage>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

using namespace TQ::GPU;
using TQ::GPU::Testing::ReadTargetPixel;
using TQ::GPU::Testing::RendererTest;
using VivAvev::ShaderProgramPool;

namespace
{

// Base fixture for the tests that need a renderer. The pools and the quad are ready when a test
// starts, while the grid is built by the first draw() call. The renderer and the log come from
// RendererTest, so its SetUp has to run first and its TearDown last.
class VivAvevTest : public RendererTest
{
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        pool.init(renderer);
        textures.init(renderer);
        quad.Create(renderer);
    }
    void TearDown() override
    {
        // Unbinding comes first so that the renderer no longer refers to meshes, textures or
        // programs that are destroyed next. The grid is destroyed even in tests that never drew
        // with it.
        renderer->UnBindAll();
        quad.Destroy();
        grid.Destroy();
        textures.destroy();
        pool.destroy();
        RendererTest::TearDown();
    }
    // A substring is enough, so callers can leave out prefixes and variable parts of a message.
    bool logged(const std::wstring& part) const
    {
        return std::any_of(log.begin(), log.end(),
                           [&](const std::wstring& m) { return m.find(part) != m.npos; });
    }
    // Uploads a copy so that the caller's picture stays as it was. The caller owns the returned
    // texture and must release it. EXPECT is used because a fatal ASSERT cannot appear in a
    // function that returns a value.
    Texture2D* texture(const QImage& image)
    {
        ZEL_GPU_DESC_TEXTURE d;
        Texture2D* t = nullptr;
        QImage copy = image;
        EXPECT_EQ(0, textures.CreateTexture2DFromQPixMap(d, copy, &t));
        return t;
    }
    // The pixels are 0xAARRGGBB values listed row by row from the top. The list must hold at least
    // w * h of them, since the iterator is advanced without a check: a 2 x 2 picture takes four.
    static QImage picture(int w, int h, std::initializer_list<QRgb> pixels)
    {
        QImage image(w, h, QImage::Format_ARGB32);
        auto it = pixels.begin();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixel(x, y, *it++);
        return image;
    }
    // Draws the full viewport with the slot's program into a fresh 8 x 8 target: a 2 x 2 grid
    // whose two texture coordinates both run over the picture (v = 1 at the bottom, as the quad).
    RenderTarget2D* draw(int slot, Texture2D* tex0, Texture2D* tex1 = nullptr)
    {
        // GoogleTest makes a new fixture object for each test, so the grid is built once per test
        // and shared by that test's draws.
        if (!grid.mesh)
        {
            grid.Create(renderer, VivAvev::Vector2DI(2, 2), false);
            std::vector<VivAvev::VERTEX_3P4C2T2T> v(4);
            const float corners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
            for (int i = 0; i < 4; ++i)
            {
                v[i].x = corners[i][0];
                v[i].y = corners[i][1];
                // Maps the corners from [-1, 1] to [0, 1] and flips v: (-1, -1) gets u = 0, v = 1
                // and (1, 1) gets u = 1, v = 0. Both coordinate sets are equal, so a mask lies
                // exactly over the picture.
                v[i].u = v[i].u2 = (corners[i][0] + 1) / 2;
                v[i].v = v[i].v2 = (1 - corners[i][1]) / 2;
                v[i].r = v[i].g = v[i].b = v[i].a = 1;
            }
            grid.UpdateVertexBuffer(v);
        }
        // The target is still bound on return, which is what ReadTargetPixel relies on. The caller
        // reads its pixels, then calls UnBindAll, and releases the target last.
        RenderTarget2D* t = target(8, 8);
        renderer->SetRenderTarget(1, &t, nullptr);
        renderer->SetViewport({0, 0, 8, 8});
        // Clearing to transparent black gives each draw a known background, so nothing carries
        // over from an earlier one.
        renderer->Clear(CLEAR_COLOR, Vector4DF(0, 0, 0, 0), 1.0f);
        renderer->SetBlendState(renderer->blendPool->entries[0]);
        ShaderProgram* p = pool.GetProgram(slot);
        renderer->SetShaderProgram(p);
        if (auto* s = p->GetParameter("Tex0S", false)->AsTexture())
        {
            renderer->SetResource(s, tex0);
            renderer->SetSamplerState(s, renderer->samplerPool->entries[0]);
        }
        // Without a second texture the parameter is not even looked up, so programs with a single
        // sampler can use this helper too.
        if (auto* s = tex1 ? p->GetParameter("Tex1S", false)->AsTexture() : nullptr)
        {
            renderer->SetResource(s, tex1);
            renderer->SetSamplerState(s, renderer->samplerPool->entries[0]);
        }
        // Has to follow the texture and sampler settings and precede the draw. Values a test set
        // on the slot's wrapper before calling draw(), such as invertMask, are also sent from
        // here.
        renderer->ApplyShaderParameters();
        grid.Render(renderer);
        return t;
    }

    ShaderProgramPool pool;
    VivAvev::TexturePool textures;
    VivAvev::MeshQuad quad;
    VivAvev::MeshGrid grid;
};

// Walks through every slot of the pool, then looks closer at two wrappers. The unused slot must
// give null, and each other slot must give a program with a nonzero OpenGL name. For slots 0 to 26
// the program's name must also match the pass in the default table.
TEST_F(VivAvevTest, EveryPoolProgramCompilesAndLinks)
{
    for (int slot = 0; slot < ShaderProgramPool::SlotCount; ++slot)
    {
        if (slot == ShaderProgramPool::Slot_Unused)
        {
            EXPECT_EQ(nullptr, pool.GetProgram(slot));
            continue;
        }
        ASSERT_NE(nullptr, pool.GetProgram(slot)) << "slot " << slot;
        EXPECT_NE(0u, pool.GetProgram(slot)->GetOGLProgram()) << "slot " << slot;
        if (slot <= 26)
        {
            EXPECT_EQ(ShaderProgramPool::kDefaultSlots[slot].pass, pool.GetProgram(slot)->GetName());
        }
    }
    // Checked after the loop, so a compile error is noticed whether it came up in the pool's init
    // or during a lookup.
    EXPECT_FALSE(logged(L"Compilation Error")) << "no program of the pool fails to compile";
    VivAvev::DefaultShaderProgram* flash = pool.GetWrapper(ShaderProgramPool::Slot_ColoredFlash);
    ASSERT_NE(nullptr, flash);
    EXPECT_EQ(3u, flash->flags);
    EXPECT_NE(nullptr, flash->color);
    EXPECT_NE(nullptr, flash->flashValue);
    VivAvev::DefaultShaderProgram* masked =
        pool.GetWrapper(ShaderProgramPool::Slot_TransMaskTexturedCheckFlash);
    ASSERT_NE(nullptr, masked);
    EXPECT_NE(nullptr, masked->maskTexture);
    EXPECT_TRUE(masked->maskTexture->IsBound());
    EXPECT_NE(masked->texture0->GetBinding(), masked->maskTexture->GetBinding()) << "two samplers, two units";
}

// Creates programs from a description held in memory, by pass name and by pass index, and goes
// through the refusals: an index past the end, a pass with its stages exchanged, a resource that
// does not exist and a pool without a renderer.
TEST_F(VivAvevTest, PassLookupsAndStages)
{
    const char* text =
        "<not_shader_fx><shaders>"
        "<vertex_shader name=\"v\"><HLSL_code profile=\"a\">h</HLSL_code><GLSL_code profile=\"b\">"
        "<![CDATA[attribute vec4 POSITION; void main() { gl_Position = POSITION; }]]></GLSL_code>"
        "</vertex_shader>"
        "<pixel_shader name=\"p\"><HLSL_code profile=\"a\">h</HLSL_code><GLSL_code profile=\"b\">"
        "<![CDATA[void main() { gl_FragColor = vec4(1.0); }]]></GLSL_code></pixel_shader>"
        "</shaders><passes><pass name=\"ok\" vertex_shader=\"v\" pixel_shader=\"p\"/>"
        "<pass name=\"swapped\" vertex_shader=\"p\" pixel_shader=\"v\"/></passes></not_shader_fx>";
    ShaderProgram* p = nullptr;
    EXPECT_EQ(0, pool.CreateShaderFromZelShaderFXDataString(text, std::string("ok"), &p));
    ASSERT_NE(nullptr, p);
    EXPECT_EQ("ok", p->GetName());
    p->Release();
    p = nullptr;
    // The text defines two passes, so the valid indices are 0 and 1. The file name in the message
    // is empty because the description came from a string.
    EXPECT_EQ(-7, pool.CreateShaderFromZelShaderFXDataString(text, 3u, &p));
    EXPECT_TRUE(logged(L"Failed to load pass '3' from '': invalid pass index!"));
    EXPECT_EQ(-7, pool.CreateShaderFromZelShaderFXDataString(text, std::string("swapped"), &p));
    EXPECT_TRUE(logged(L"shader 'p' from file '' is not a vertex shader!"));
    EXPECT_EQ(-7, pool.CreateShaderFromQtResource(QStringLiteral(":/data/missing.xml"), 0u, &p));
    EXPECT_TRUE(logged(L"ShaderProgramPool: Error: Failed to load ':/data/missing.xml'"));
    // This pool was never given a renderer through init, and answers -10 instead of the -7 of a
    // bad description.
    ShaderProgramPool empty;
    EXPECT_EQ(-10, empty.CreateShaderFromZelShaderFXDataString(text, 0u, &p));
    empty.destroy();
}

// Draws with four programs and compares single pixels. In a read-back pixel, index 0 is red, 2 is
// blue and 3 is alpha; y counts from the bottom of the target, so y = 6 lies in the upper half.
TEST_F(VivAvevTest, ReadBacksPerShaderFamily)
{
    // Textured: a 2 x 2 picture (red, green on top; blue, white below) lands upright.
    Texture2D* quadrants = texture(picture(2, 2, {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffffff}));
    RenderTarget2D* t = draw(ShaderProgramPool::Slot_Textured, quadrants);
    // The sample points stay clear of the seam between the texels. Pixel 1 has its centre at 1.5 /
    // 8 = 0.19 of the width, left of the first texel's centre at 0.25, so filtering does not mix
    // in the column to the right.
    const auto topLeft = ReadTargetPixel(*renderer, 1, 6);
    const auto bottomLeft = ReadTargetPixel(*renderer, 1, 1);
    EXPECT_EQ(255, topLeft[0]);
    EXPECT_EQ(0, topLeft[2]);
    EXPECT_EQ(255, bottomLeft[2]);
    EXPECT_EQ(0, bottomLeft[0]);
    // The target is still bound here, so it is unbound before its reference is given up.
    renderer->UnBindAll();
    t->Release();

    // Masked: white through a mask that is black on the left half and white on the right.
    Texture2D* white = texture(picture(1, 1, {0xffffffff}));
    Texture2D* half = texture(picture(2, 1, {0xff000000, 0xffffffff}));
    auto* wrapper = pool.GetWrapper(ShaderProgramPool::Slot_TransMaskTextured);
    ASSERT_NE(nullptr, wrapper);
    wrapper->texcoords->SetMatrix(Matrix4x4());
    wrapper->invertMask->SetFloat(0.0f);
    t = draw(ShaderProgramPool::Slot_TransMaskTextured, white, half);
    // In the 8-pixel row the mask's black texel covers pixels 0 to 3 and its white one pixels 4 to
    // 7, so pixel 1 must vanish and pixel 6 must stay white.
    EXPECT_EQ(0, ReadTargetPixel(*renderer, 1, 4)[0]);
    EXPECT_EQ(255, ReadTargetPixel(*renderer, 6, 4)[0]);
    EXPECT_EQ(0, ReadTargetPixel(*renderer, 1, 4)[3]) << "the transparency mask takes alpha too";
    renderer->UnBindAll();
    t->Release();
    // Inverted, and the black mask: colour darkened, alpha raised where the mask is dark.
    wrapper->invertMask->SetFloat(1.0f);
    t = draw(ShaderProgramPool::Slot_TransMaskTextured, white, half);
    EXPECT_EQ(255, ReadTargetPixel(*renderer, 1, 4)[0]);
    EXPECT_EQ(0, ReadTargetPixel(*renderer, 6, 4)[0]);
    renderer->UnBindAll();
    t->Release();

    // Soft edge: a grey mask scales the picture by its level.
    Texture2D* grey = texture(picture(1, 1, {0xff808080}));
    auto* black = pool.GetWrapper(ShaderProgramPool::Slot_BlackMaskTextured);
    black->texcoords->SetMatrix(Matrix4x4());
    black->invertMask->SetFloat(0.0f);
    t = draw(ShaderProgramPool::Slot_BlackMaskTextured, white, grey);
    const auto soft = ReadTargetPixel(*renderer, 4, 4);
    // Mask level 0x80 is 128 of 255, so white comes out at about 255 * 128 / 255 = 128. The margin
    // of 2 allows for rounding in the shader and the target.
    EXPECT_NEAR(128, soft[0], 2);
    EXPECT_EQ(255, soft[3]) << "the black mask keeps the alpha of an opaque picture";
    renderer->UnBindAll();
    t->Release();

    // Checker: a black picture shows the checkerboard at a fifth of its level.
    Texture2D* dark = texture(picture(1, 1, {0xff000000}));
    auto* checker = pool.GetWrapper(ShaderProgramPool::Slot_TexturedChecker);
    ASSERT_NE(nullptr, checker->checkerSize);
    checker->texcoords->SetMatrix(Matrix4x4());
    checker->checkerSize->SetFloat(1.0f);
    checker->checkerDimensions->SetFloat2(Vector2DF(1.0f, 1.0f));
    t = draw(ShaderProgramPool::Slot_TexturedChecker, dark);
    // Takes the extremes of a whole row, so the check does not depend on where the first cell
    // begins, only on the row crossing cells of both kinds.
    std::vector<int> levels;
    for (int x = 0; x < 8; ++x)
        levels.push_back(ReadTargetPixel(*renderer, x, 1)[0]);
    const int high = *std::max_element(levels.begin(), levels.end());
    const int low = *std::min_element(levels.begin(), levels.end());
    EXPECT_LE(high, 51) << "a fifth of white at most";
    EXPECT_GE(high - low, 20) << "light and dark cells along a row";
    renderer->UnBindAll();
    t->Release();
    for (auto* tx : {quadrants, white, half, grey, dark})
        tx->Release();
}

// A plain TEST without the fixture: UploadLayout is called on the class and turns a picture into
// upload bytes with no renderer. The expected order is R, G, B, A with the picture's bottom row
// first.
TEST(TexturePoolLayoutTest, PixelTables)
{
    // Copies just width * 4 bytes, so padding at the end of a scan line is left out. The copy is
    // also needed because the image passed in is a temporary that ends with the calling statement.
    auto bytes = [](const QImage& upload, int row)
    {
        const uchar* p = upload.constScanLine(row);
        return std::vector<int>(p, p + upload.width() * 4);
    };
    QImage redBlue(2, 1, QImage::Format_ARGB32);
    redBlue.setPixel(0, 0, 0xffff0000);
    redBlue.setPixel(1, 0, 0xff0000ff);
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255, 0, 0, 255, 255}),
              bytes(VivAvev::TexturePool::UploadLayout(redBlue), 0));
    QImage tall(1, 2, QImage::Format_ARGB32);
    tall.setPixel(0, 0, 0xffff0000);
    tall.setPixel(0, 1, 0xff00ff00);
    EXPECT_EQ((std::vector<int>{0, 255, 0, 255}), bytes(VivAvev::TexturePool::UploadLayout(tall), 0))
        << "the first row is the picture's bottom";
    // This format carries no alpha of its own, so the upload has to supply 255.
    QImage rgb(1, 1, QImage::Format_RGB32);
    rgb.setPixel(0, 0, qRgb(10, 20, 30));
    EXPECT_EQ((std::vector<int>{10, 20, 30, 255}), bytes(VivAvev::TexturePool::UploadLayout(rgb), 0));

    // A bitmap (B, G, R, A rows from the top, padded): bottom row first, R G B A, padding untouched.
    ZelBitmap bitmap(1, 2, 8);
    // A row is 8 bytes long but holds one 4-byte pixel. The bottom pixel 5, 6, 7, 8 comes out
    // first as 7, 6, 5, 8: the first and third bytes trade places and the other two stay.
    const uint8_t top[4] = {1, 2, 3, 4}, bottom[4] = {5, 6, 7, 8};
    std::copy(top, top + 4, bitmap.Row(0));
    std::copy(bottom, bottom + 4, bitmap.Row(1));
    EXPECT_EQ((std::vector<uint8_t>{7, 6, 5, 8, 0, 0, 0, 0, 3, 2, 1, 4, 0, 0, 0, 0}),
              VivAvev::TexturePool::UploadLayout(bitmap));
}

TEST_F(VivAvevTest, TexturePoolDescriptorsAndRefusals)
{
    ZEL_GPU_DESC_TEXTURE d;
    // Values set beforehand show what the call overwrites: the width of 99 must become the
    // picture's 4, while the mipmap flag must survive.
    d.MipMapped = 1;
    d.Width = 99;
    Texture2D* t = nullptr;
    QImage image = picture(4, 2, {0, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_EQ(0, textures.CreateTexture2DFromQPixMap(d, image, &t));
    EXPECT_EQ(4u, d.Width);
    EXPECT_EQ(2u, d.Height);
    EXPECT_EQ(1, d.MipMapped) << "only the sizes and the format are written";
    t->Release();
    t = nullptr;
    EXPECT_EQ(-3, textures.CreateTexture2DFromQtResource(d, QStringLiteral(":/data/nothing.png"), &t));
    EXPECT_TRUE(logged(L"CreateTexture2DFromFile: Could not open file :/data/nothing.png!"));
    // A null picture has no pixels to upload. The call must return a negative code and log it.
    QImage empty;
    EXPECT_GT(0, textures.CreateTexture2DFromQPixMap(d, empty, &t));
    EXPECT_TRUE(logged(L"CreateTexture2DFromQPixMap: Failed to create texture!"));
    // Three pixels take 12 bytes, so each 16-byte row ends in 4 bytes of padding. The last
    // argument of the call below asks for a rectangle texture, which the OpenGL target confirms.
    ZelBitmap bitmap(3, 2, 16);
    bitmap.Row(1)[0] = 200; // blue of the bottom-left pixel
    ASSERT_EQ(0, textures.CreateTexture2DFromBitmap(d, &bitmap, &t, true));
    EXPECT_EQ(uint32_t(GL_TEXTURE_RECTANGLE), t->GetOGLTarget());
    t->Release();
    ZelBitmap lying(4, 4, 16);
    // Four rows of 16 bytes need 64 bytes, but only 8 are left, so an upload that believed the
    // stated sizes would read past the buffer.
    lying.pixels.resize(8);
    EXPECT_GT(0, textures.CreateTexture2DFromBitmap(d, &lying, &t, false))
        << "a bitmap smaller than its sizes";
}

// Metrics chosen for easy sums: each glyph advances 7, so BBB is 21 wide, and AB is 7 + 7 - 1 = 13
// because of its kerning pair. A starts 1 unit right of the pen and B exactly at it, which is why
// most position checks use B.
const char* kTestFont = "\ninfo outline=0\n"
                        "common lineHeight=10 base=8 scaleW=64 scaleH=64 pages=1 packed=0\n"
                        "page id=0 file=\"x.png\"\n"
                        "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=7 page=0 chnl=15\n"
                        "char id=65 x=0 y=0 width=6 height=8 xoffset=1 yoffset=0 xadvance=7 page=0 chnl=15\n"
                        "char id=66 x=8 y=0 width=6 height=8 xoffset=0 yoffset=0 xadvance=7 page=0 chnl=15\n"
                        "kerning first=300 second=65 amount=-2\n"
                        "kerning first=65 second=66 amount=-1\n";

// Adds a font on a blank 64 x 64 page. The owner is a second VivAvevRenderer that is not passed
// through Init; it is given just the two pools, each set up with the same renderer as the base
// fixture's.
class FontTest : public VivAvevTest
{
protected:
    void SetUp() override
    {
        VivAvevTest::SetUp();
        owner.shaderPool = std::make_unique<ShaderProgramPool>();
        owner.shaderPool->init(renderer);
        owner.texturePool = std::make_unique<VivAvev::TexturePool>();
        owner.texturePool->init(renderer);
        ZEL_GPU_DESC_TEXTURE d;
        d.Width = d.Height = 64;
        // No pixel data is passed, since these tests judge glyphs by their vertices and not by
        // their looks.
        ASSERT_EQ(0, renderer->CreateTexture2D(d, nullptr, &page));
        ASSERT_EQ(0, font.InitHardcoded(kTestFont, page, renderer, &owner));
        RenderTarget2D* t = target(64, 64);
        renderer->SetRenderTarget(1, &t, nullptr);
        renderer->SetViewport({0, 0, 64, 64});
        t->Release();
    }
    void TearDown() override
    {
        // Takes things down from user to used: first the bindings, then the font, then the page
        // and the owner's pools, and the base fixture with the renderer last.
        renderer->UnBindAll();
        font.Destroy();
        ReleaseReference(page);
        owner.Destroy();
        VivAvevTest::TearDown();
    }
    // Left edges of the first n glyphs the last write drew.
    std::vector<float> lefts(int n)
    {
        std::vector<float> xs;
        // Each glyph has four vertices, and the first of them lies on its left edge, so glyph i is
        // found at 4 * i. The buffer is filled from the start again by a later write, so n must
        // not exceed the glyphs of the last batch, or older positions are returned.
        const auto* v = font.GetSprites()->GetSpriteDataColored();
        for (int i = 0; i < n; ++i)
            xs.push_back(v[4 * i].x);
        return xs;
    }
    VivAvev::VivAvevRenderer owner;
    VivAvev::FontBMFont font;
    Texture2D* page = nullptr;
};

TEST_F(FontTest, WidthsKerningAndAlignment)
{
    // Kerning depends on the order: the font lists A followed by B but not B followed by A.
    EXPECT_FLOAT_EQ(-1.0f, font.AdjustForKerningPairs('A', 'B'));
    EXPECT_FLOAT_EQ(0.0f, font.AdjustForKerningPairs('B', 'A'));
    // A count of 0 measures the whole string, here 7 + 7 - 1 = 13.
    EXPECT_FLOAT_EQ(13.0f, font.GetTextWidth("AB", 0));
    EXPECT_FLOAT_EQ(21.0f, font.GetTextWidth("BBB", 3));
    font.Write(50, 20, 0, 0, VivAvev::FontBMFont::Align_Center, "BBB");
    EXPECT_EQ((std::vector<float>{39.5f, 46.5f, 53.5f}), lefts(3)) << "centred: starts at x - 10.5";
    // Right alignment ends the text at x: two glyphs are 14 wide, so they start at 50 - 14 = 36
    // and 43.
    font.Write(50, 20, 0, 0, VivAvev::FontBMFont::Align_Right, "%s", "BB");
    EXPECT_EQ((std::vector<float>{36.0f, 43.0f}), lefts(2));
    const auto* v = font.GetSprites()->GetSpriteDataColored();
    EXPECT_FLOAT_EQ(28.0f, v[2].y) << "top of the glyph: baseline + base";
    EXPECT_FLOAT_EQ(20.0f, v[0].y);
    // Vertex 0 is a bottom corner. B lies at y = 0 on the page and is 8 high, so its lower edge is
    // at 8 / 64.
    EXPECT_FLOAT_EQ(8.0f / 64.0f, v[0].v) << "v grows downwards on the page";
}

// Tab stops are multiples of 22 counted from 0 and not from the start of the text: a write at x =
// 10 goes on at 22, not at 32. A number in braces after the tab places the text relative to x
// instead, so {150} gives 10 + 150 = 160.
TEST_F(FontTest, TabStopsAndBraceColumns)
{
    struct Case
    {
        const char* text;
        std::vector<float> lefts;
    } cases[] = {
        {"\t{150}B", {160.0f}},            // x + 150
        {"\t{0}BB", {22.0f, 29.0f}},       // the next 22-unit stop, the group dropped
        {"\t{12345B", {22.0f, 22.0f + 0}}, // no closing brace within four: a stop, the group is text
        {"BBBB\tB", {10.0f, 17.0f, 24.0f, 31.0f, 44.0f}}, // pen at 38 after four glyphs
    };
    for (const auto& c : cases)
    {
        font.Write(10, 20, 0, 0, 0, "%s", c.text);
        const auto got = lefts(int(c.lefts.size()));
        // Compares the first and the last listed edge; the ones between are listed to show how the
        // pen gets there.
        EXPECT_FLOAT_EQ(c.lefts.front(), got.front()) << c.text;
        EXPECT_FLOAT_EQ(c.lefts.back(), got.back()) << c.text;
    }
    EXPECT_FLOAT_EQ(44.0f, VivAvev::FontBMFont::NextTabStop(30.0f));
}

TEST_F(FontTest, LongRunsAreDrawnInBatchesAndTheBlendStateComesBack)
{
    BlendState* before = renderer->blendPool->entries[0];
    renderer->SetBlendState(before);
    // The counter keeps adding up over the writes, so the checks compare against its value at the
    // start.
    const int calls = font.GetDrawCallCount();
    font.Write(0, 20, 0, 0, 0, "%s", std::string(300, 'B').c_str());
    EXPECT_EQ(calls + 2, font.GetDrawCallCount()) << "256, then 44";
    EXPECT_EQ(before, renderer->GetBlendSate());
    // The 1023 characters that remain of 2000 fill three batches of 256, which is 768, and a
    // fourth of 255. Uncut, the text would need eight.
    font.Write(0, 20, 0, 0, 0, "%s", std::string(2000, 'B').c_str());
    EXPECT_EQ(calls + 2 + 4, font.GetDrawCallCount()) << "text is cut to the 1023 bytes of the buffer";
}

TEST_F(FontTest, LinesAndBoxes)
{
    // Two line feeds in a row: the third line is two line heights below the first.
    font.WriteML(0, 50, 0, 0, 0, "B\n\nB");
    const auto* v = font.GetSprites()->GetSpriteDataColored();
    EXPECT_FLOAT_EQ(30.0f, v[0].y) << "the last line written, 2 x 10 below";
    // A box narrower than one word still writes that word, on its own line.
    font.WriteBox(0, 50, 0, 5, 0, 0, "BBB B");
    v = font.GetSprites()->GetSpriteDataColored();
    EXPECT_FLOAT_EQ(40.0f, v[0].y) << "the second word went to the next line";
    EXPECT_FLOAT_EQ(0.0f, v[0].x);
}

TEST_F(FontTest, BoxesAlignJustifyAndWrapTheirLines)
{
    // Box 39 wide: "B B B" (35) fits, the fourth word does not (soft break, four words counted),
    // so a justified first line gets (39 - 35) / (4 - 2) after each of its two spaces. The last
    // line ends the text (a hard break): never stretched. The second line writes one glyph over
    // sprite 0; sprites 2 and 4 still hold the first line's second and third glyphs.
    struct Case
    {
        // The left edges expected for the first line's second and third B, and for the single B of
        // the last line. From the left they are 14, 28 and 0. Centring adds (39 - 35) / 2 = 2 to
        // the first line and (39 - 7) / 2 = 16 to the last; right alignment adds 4 and 32.
        unsigned mode;
        float second, third, lastLine;
    } cases[] = {
        {VivAvev::FontBMFont::Align_Left, 14.0f, 28.0f, 0.0f},
        {VivAvev::FontBMFont::Align_Center, 16.0f, 30.0f, 16.0f},
        {VivAvev::FontBMFont::Align_Right, 18.0f, 32.0f, 32.0f},
        {VivAvev::FontBMFont::Align_Justify, 16.0f, 32.0f, 0.0f},
        {7, 14.0f, 28.0f, 0.0f}, // any other mode is left
    };
    for (const auto& c : cases)
    {
        font.WriteBox(0, 50, 0, 39, 0, c.mode, "B B B B");
        const auto* v = font.GetSprites()->GetSpriteDataColored();
        // Spaces take up sprites as well, so the second B is sprite 2 and the third is sprite 4.
        // Justified, they move by 2 and by 2 + 2, to 16 and 32.
        EXPECT_FLOAT_EQ(c.second, v[4 * 2].x) << "mode " << c.mode;
        EXPECT_FLOAT_EQ(c.third, v[4 * 4].x) << "mode " << c.mode;
        EXPECT_FLOAT_EQ(50.0f, v[4 * 2].y) << "mode " << c.mode;
        EXPECT_FLOAT_EQ(c.lastLine, v[0].x) << "mode " << c.mode;
        EXPECT_FLOAT_EQ(40.0f, v[0].y) << "mode " << c.mode;
    }
    // A line feed is a hard break: the line before it is not stretched.
    font.WriteBox(0, 50, 0, 39, 0, VivAvev::FontBMFont::Align_Justify, "B B B\nB");
    const auto* v = font.GetSprites()->GetSpriteDataColored();
    EXPECT_FLOAT_EQ(14.0f, v[4 * 2].x);
    EXPECT_FLOAT_EQ(28.0f, v[4 * 4].x);
}

// A temporary folder for font files, removed with what it holds.
class FontFolder
{
public:
    // mkdtemp replaces the X characters in the array itself. If it fails, path stays empty; tests
    // check for that, and the destructor then has nothing to remove.
    FontFolder()
    {
        char dir[] = "/tmp/tqfontXXXXXX";
        if (mkdtemp(dir))
            path = dir;
    }
    ~FontFolder()
    {
        if (!path.empty())
            std::system(("rm -rf '" + path + "'").c_str());
    }
    // Binary mode keeps the bytes exactly as given, which matters for the line ends a description
    // is tested with. The path is returned even if the file could not be opened.
    std::string write(const std::string& name, const std::string& bytes) const
    {
        const std::string file = path + "/" + name;
        if (FILE* f = std::fopen(file.c_str(), "wb"))
        {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return file;
    }
    // Converts character by character, which suits the ASCII names used here.
    static TQ::Path wide(const std::string& file) { return TQ::Path(std::wstring(file.begin(), file.end())); }
    std::string path;
};

// Loads a description with many irregular lines and checks which parts are kept, which are skipped
// and which are logged. Two more fonts follow: one whose page line comes too early, and one whose
// file does not exist.
TEST_F(FontTest, TextDescriptionFilesLoadTheirPagesFromTheirOwnFolder)
{
    FontFolder folder;
    ASSERT_FALSE(folder.path.empty());
    QImage page(32, 16, QImage::Format_ARGB32);
    page.fill(qRgba(255, 255, 255, 255));
    ASSERT_TRUE(page.save(QString::fromStdString(folder.path + "/glyphs_0.png")));
    // The oddities are deliberate: one line ends in CR LF, glyph 65 is defined twice, id -1
    // describes the fallback glyph, a chnl key has no value, and the page ids include one outside
    // the folder, one without a file and one beyond the stated count of three.
    const std::string description =
        "info face=\"Test Mono\" size=12 outline=2\r\n"
        "common lineHeight=15 base=12 scaleW=32 scaleH=16 pages=3 packed=1\n"
        "page id=0 file=\"glyphs_0.png\"\n"
        "page id=1 file=\"../glyphs_0.png\"\n"
        "page id=2 file=\"missing.png\"\n"
        "page id=7 file=\"glyphs_0.png\"\n"
        "chars count=3\n"
        "char id=65   x=1 y=2 width=5 height=9 xoffset=0 yoffset=3 xadvance=7 page=0 chnl=4\n"
        "char id=65   x=9 y=9 width=9 height=9 xoffset=0 yoffset=0 xadvance=9 page=0 chnl=4\n"
        "char id=-1   x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=4 page=0 chnl=8\n"
        "char id=66 x=8 y=2 width=5 height=9 xoffset=1 yoffset=3 xadvance=7 page=0 chnl\n"
        "kerning first=65 second=66 amount=-2\n"
        "kerning first=66 second=65 amount=-3"; // no line feed after the last line
    VivAvev::FontBMFont fromFile;
    const TQ::Path file = FontFolder::wide(folder.write("glyphs.fnt", description));
    // Drops messages from the setup, so those searched for below come from this load.
    log.clear();
    ASSERT_EQ(0, fromFile.Init(&file, nullptr, renderer, &owner));
    EXPECT_EQ(15, fromFile.lineHeight);
    EXPECT_EQ(12, fromFile.base);
    EXPECT_TRUE(fromFile.hasOutline) << "packed with an outline";
    // Four char lines leave two entries: the second 65 is ignored, and -1 goes to defaultChar
    // instead of the table.
    ASSERT_EQ(2u, fromFile.chars.size());
    const VivAvev::SCharDescr* a = fromFile.GetChar('A');
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(7, a->xAdvance) << "the first definition of a glyph is kept";
    EXPECT_EQ(0x00000001u, a->channelMask);
    EXPECT_EQ(0u, fromFile.GetChar('B')->channelMask) << "a key without value ends the line";
    EXPECT_EQ(0, fromFile.GetChar('B')->page);
    EXPECT_EQ(4, fromFile.defaultChar.xAdvance);
    EXPECT_EQ(0x01000000u, fromFile.defaultChar.channelMask);
    EXPECT_FLOAT_EQ(-2.0f, fromFile.AdjustForKerningPairs('A', 'B'));
    EXPECT_FLOAT_EQ(-3.0f, fromFile.AdjustForKerningPairs('B', 'A')) << "the last line is read too";
    // The unknown z takes the fallback's advance of 4. It also separates A from B, so their
    // kerning of -2 does not apply and the sum is 18.
    EXPECT_FLOAT_EQ(7 + 4 + 7, fromFile.GetTextWidth("AzB", 0))
        << "a glyph the font lacks advances by the default";
    // The table keeps the size given in the common line; page id 7 does not make it grow.
    ASSERT_EQ(3u, fromFile.pages.size());
    EXPECT_NE(nullptr, fromFile.pages[0]);
    EXPECT_EQ(nullptr, fromFile.pages[1]) << "a page name that climbs out of the folder is not followed";
    EXPECT_EQ(nullptr, fromFile.pages[2]);
    EXPECT_TRUE(logged(L"Failed to load font page"));
    EXPECT_TRUE(logged(L"missing.png"));
    ASSERT_NE(nullptr, fromFile.GetSprites());
    fromFile.Write(0, 20, 0, 0, 0, "A");
    EXPECT_EQ(1, fromFile.GetDrawCallCount());

    // A "page" line before "common" finds no page table and loads nothing.
    VivAvev::FontBMFont early;
    const TQ::Path earlyFile = FontFolder::wide(
        folder.write("early.fnt", "page id=0 file=\"glyphs_0.png\"\ncommon lineHeight=15 base=12 pages=1\n"));
    // A page line in the wrong place is no reason to fail: loading succeeds, and the table that
    // the later common line creates has one empty entry.
    ASSERT_EQ(0, early.Init(&earlyFile, nullptr, renderer, &owner));
    ASSERT_EQ(1u, early.pages.size());
    EXPECT_EQ(nullptr, early.pages[0]);

    // A file that is not there: nothing loaded, no sprite batch, nothing drawn.
    VivAvev::FontBMFont absent;
    const TQ::Path nowhere = FontFolder::wide(folder.path + "/nowhere.fnt");
    EXPECT_GT(0, absent.Init(&nowhere, nullptr, renderer, &owner));
    EXPECT_TRUE(absent.chars.empty());
    EXPECT_EQ(nullptr, absent.GetSprites());
    // Writing with a font that failed to load must do nothing; the draw count stays at 0.
    absent.Write(0, 20, 0, 0, 0, "A");
    EXPECT_EQ(0, absent.GetDrawCallCount());
}

TEST_F(FontTest, BinaryDescriptions)
{
    char dir[] = "/tmp/tqfontXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir));
    // A null message means that the log is not checked for that case. The strings are built with
    // explicit lengths because they contain zero bytes, which would otherwise end them early.
    struct Case
    {
        const char* what;
        std::string bytes;
        int result;
        const wchar_t* message;
    } cases[] = {
        {"version 2", std::string("BMF\x02", 4), -1, nullptr},
        {"block of type 6", std::string("BMF\x03\x06\x00\x00\x00\x00", 9), -1, L"Unexpected block type (6)"},
        {"common block, then the end",
         std::string("BMF\x03\x02\x0b\x00\x00\x00", 9) +
             std::string("\x0f\x00\x0c\x00\x00\x01\x00\x01\x00\x00\x00", 11),
         0, nullptr},
    };
    for (const auto& c : cases)
    {
        const std::string path = std::string(dir) + "/font.fnt";
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
        std::fclose(f);
        VivAvev::FontBMFont binary;
        const TQ::Path file(std::wstring(path.begin(), path.end()));
        // Empties the log in each round, so that the expected message has to come from the current
        // case.
        log.clear();
        EXPECT_EQ(c.result, binary.Init(&file, nullptr, renderer, &owner)) << c.what;
        if (c.message)
        {
            EXPECT_TRUE(logged(c.message)) << c.what;
        }
        if (c.result == 0)
        {
            EXPECT_EQ(15, binary.lineHeight);
            EXPECT_EQ(12, binary.base);
        }
        // The rounds share one file name. Removing the file each time also leaves the folder empty
        // for rmdir.
        unlink(path.c_str());
    }
    rmdir(dir);
}

TEST_F(FontTest, TheBuiltInFontLoadsFromTheResources)
{
    VivAvev::FontPool fonts;
    // The pool reports success with 1, unlike the font's own Init, which returns 0.
    EXPECT_EQ(1, fonts.Init(owner, renderer));
    ASSERT_NE(nullptr, fonts.font);
    EXPECT_EQ(15, fonts.font->lineHeight);
    EXPECT_EQ(12, fonts.font->base);
    EXPECT_EQ(95u, fonts.font->chars.size());
    ASSERT_EQ(1u, fonts.font->pages.size());
    EXPECT_NE(nullptr, fonts.font->pages[0]) << "the page picture comes from the same resource folder";
    EXPECT_FALSE(logged(L"Failed to load font page"));
}

// Follows a VivAvevRenderer through frames with its debug tools on and off, then uses its two
// monitors directly.
TEST_F(VivAvevTest, RendererFramesAndOverlays)
{
    // Ending a frame on an object that was never initialised must be refused with -10.
    VivAvev::VivAvevRenderer idle;
    EXPECT_EQ(-10, idle.EndVivAvevFrame());

    VivAvev::VivAvevRenderer small;
    small.EnableDebugTools(true);
    ASSERT_EQ(0, small.Init(renderer));
    EXPECT_TRUE(small.perfMonitor->enabled) << "monitors start enabled until the next switch";
    small.EnableDebugTools(false);
    // States other than entry 0 are bound on purpose, so the checks after the frame can tell that
    // it put entry 0 back.
    renderer->SetDepthStencilState(renderer->depthStencilPool->entries[1]);
    renderer->SetRasterizerState(renderer->rasterizerPool->entries[2]);
    small.BeginVivAvevFrame();
    EXPECT_EQ(0, small.EndVivAvevFrame());
    EXPECT_EQ(renderer->depthStencilPool->entries[0], renderer->GetDepthStencilSate());
    EXPECT_EQ(renderer->rasterizerPool->entries[0], renderer->GetRasterizerSate());

    // The performance monitor: depths never below 0, variables live one frame, kilobyte totals.
    small.EnableDebugTools(true);
    VivAvev::DebugPerfMonitor& perf = *small.perfMonitor;
    perf.StartTick("outer");
    perf.StartTick("inner");
    perf.StopTick("inner");
    perf.StopTick("outer");
    // One stop more than there were starts: the depth has to stay at 0 instead of going to -1, or
    // the nesting of later events would be off.
    perf.StopTick("outer");
    EXPECT_EQ(0, perf.tickDepth);
    EXPECT_EQ(1, perf.GetPerfEvent("inner")->depth);
    perf.MonitorVariable("v", 1.0f);
    perf.MonitorVariable("v", 2.0f);
    // Reporting the same name twice adds a second entry and does not replace the first.
    EXPECT_EQ(2u, perf.variables.size());
    perf.StartFrame();
    EXPECT_TRUE(perf.variables.empty());
    // The event itself survives the new frame; its start time is set back to this marker value.
    EXPECT_FLOAT_EQ(-999999.0f, perf.GetPerfEvent("inner")->start);
    // The two names are separate temporaries, so the event must be found by its text and not by
    // its address, and a name of 40 characters must lead to the same entry both times.
    EXPECT_EQ(perf.GetPerfEvent(std::string(40, 'x').c_str()),
              perf.GetPerfEvent(std::string(40, 'x').c_str()));
    // 1572864 bytes are 1536 kilobytes, or 1.5 megabytes. Kilobytes are counted whole, so 1023
    // bytes come to 0.
    EXPECT_FLOAT_EQ(1.5f, VivAvev::DebugPerfMonitor::Megabytes(1572864));
    EXPECT_FLOAT_EQ(0.0f, VivAvev::DebugPerfMonitor::Megabytes(1023));

    // The texture monitor keeps its copies and reuses them in order.
    VivAvev::DebugTextureMonitor& monitor = *small.textureMonitor;
    Texture2D* tex = texture(picture(1, 1, {0xff00ff00}));
    monitor.StartFrame();
    for (const char* name : {"a", "b", "c"})
        monitor.MonitorTexture(tex, name);
    // A new frame marks the copies as free but keeps them. d and e then take over the first two,
    // while the third keeps its old name c and stays unused, so no fourth copy is made.
    monitor.StartFrame();
    monitor.MonitorTexture(tex, "d");
    monitor.MonitorTexture(tex, "e");
    EXPECT_EQ(3u, monitor.copies.size());
    EXPECT_EQ((std::vector<bool>{true, true, false}), monitor.used);
    EXPECT_EQ((std::vector<std::string>{"d", "e", "c"}), monitor.names);
    // Without a swap chain neither overlay draws, and nothing is left bound by them.
    EXPECT_EQ(0, small.EndVivAvevFrame());
    tex->Release();
    small.Destroy();
}

// Checks the index order of a small grid, and the corners and capacity of the line mesh.
TEST_F(VivAvevTest, GridIndicesAndLineBands)
{
    VivAvev::MeshGrid grid;
    // One column of vertices encloses no cell, so a grid needs at least two in each direction.
    EXPECT_EQ(-3, grid.Create(renderer, VivAvev::Vector2DI(1, 5), false));
    ASSERT_EQ(0, grid.Create(renderer, VivAvev::Vector2DI(3, 2), false));
    const auto* idx = reinterpret_cast<const uint16_t*>(grid.mesh->indexBuffer->GetData());
    // Three by two vertices make two cells of six indices each. With k as a cell's first vertex
    // and 3 vertices per row, the triangles are k, k + 3, k + 4 and k, k + 4, k + 1; k = 0 gives
    // 0, 3, 4 and 0, 4, 1.
    EXPECT_EQ((std::vector<uint16_t>{0, 3, 4, 0, 4, 1, 1, 4, 5, 1, 5, 2}),
              std::vector<uint16_t>(idx, idx + 12));

    VivAvev::MeshLineSimple lines;
    // Room for a single line, so the second AddLine must be refused with a message and leave the
    // first line's vertices and the count of 1 as they are.
    ASSERT_EQ(0, lines.Create(renderer, 1));
    lines.halfWidth = ::GPU::Vector3DF(2, 2, 0);
    lines.BeginLineDrawing();
    lines.AddLine(::GPU::Vector3DF(0, 0, 0), ::GPU::Vector3DF(10, 0, 0));
    lines.AddLine(::GPU::Vector3DF(0, 0, 0), ::GPU::Vector3DF(0, 10, 0));
    EXPECT_TRUE(logged(L"MeshLineSimple: Line Buffer is full!"));
    EXPECT_EQ(1, lines.lineCount);
    // The line runs along x, so its band spreads along y by the half width of 2: one corner of the
    // start point lies at 0 + 2 and the other at 0 - 2.
    EXPECT_FLOAT_EQ(2.0f, lines.vertices[0].y) << "p1 - o with o = (0, -2, 0)";
    EXPECT_FLOAT_EQ(-2.0f, lines.vertices[1].y);
}

} // namespace
