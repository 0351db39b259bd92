/*
 * Drives a renderer through frames, scenes and presents, and compares status codes, raw OpenGL
 * state and pixels with what is expected. The tests run on the fixture's renderer_, and some
 * create further renderers to check sharing, failure and refresh rates. Calls report success as 0,
 * and a factory can return an object whose GetStatus holds an error, so a non-null result alone
 * proves nothing. The last test registers drawings in a slot reached through static Renderer
 * functions and counts how often other calls finish them. Pixels are compared as 0xAARRGGBB.
 */
#include "GPUTestFixture.h"

#include <stdexcept>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "GPUService/BitmapTexture2D.h"
#include "GPUService/Mapping.h"
#include "GPUService/RenderTarget2D.h"
#include "GPUService/OGL/RendererOGL.h"
#include "GPUService/Service.h"
#include "GPUService/ShaderFactory.h"
#include "GPUService/ShaderProgram.h"
#include "GPUService/Shader.h"
#include "GPUService/TransformationMatrix.h"

using namespace GPU;

using RendererStateMachine = GPUTest;

// A scene is open or closed, and a call made in the wrong state must return GPU_ERR_SCENE_STATE
// without changing that state. Later steps depend on this: the refused second BeginScene leaves
// the first scene open, and the refused Present leaves it for EndScene to close.
TEST_F(RendererStateMachine, RefusesMisorderedScenesAndPresents)
{
    EXPECT_EQ(renderer_->BeginFrame(), 0);
    EXPECT_EQ(renderer_->EndScene(), GPU_ERR_SCENE_STATE);
    EXPECT_EQ(renderer_->BeginScene(-1), 0);
    EXPECT_EQ(renderer_->BeginScene(-1), GPU_ERR_SCENE_STATE);
    EXPECT_TRUE(renderer_->IsInScene());
    EXPECT_EQ(renderer_->Present(), GPU_ERR_SCENE_STATE);
    EXPECT_EQ(renderer_->EndScene(), 0);
    EXPECT_EQ(renderer_->EndScene(), GPU_ERR_SCENE_STATE);
    EXPECT_EQ(renderer_->Present(), 0);
    EXPECT_EQ(renderer_->EndFrame(), 0);
    EXPECT_EQ(renderer_->GetFrameCount(), 1);
}

TEST_F(RendererStateMachine, OpensScenesForEveryTargetForm)
{
    renderer_->BeginFrame();
    EXPECT_EQ(renderer_->BeginScene(5), 0);
    EXPECT_TRUE(renderer_->IsInScene());
    EXPECT_EQ(renderer_->EndScene(), 0);
    EXPECT_EQ(renderer_->BeginScene(0ul), 0);
    EXPECT_EQ(renderer_->EndScene(), 0);
    // Scenes are not gated by the frame.
    renderer_->EndFrame();
    EXPECT_EQ(renderer_->BeginScene(-1), 0);
    EXPECT_EQ(renderer_->EndScene(), 0);
}

TEST_F(RendererStateMachine, ASceneGuardEndsTheSceneADrawThrewOutOfAndLeavesAnEndedOneAlone)
{
    renderer_->BeginFrame();
    for (const bool throws : {true, false})
    {
        try
        {
            // The guard is built before the scene opens, so it has to look at the renderer's state
            // when it is destroyed. On a throw, unwinding destroys it before the catch block runs,
            // which is why IsInScene is already false below.
            SceneGuard scene(*renderer_);
            ASSERT_EQ(renderer_->BeginScene(-1), 0);
            if (throws)
                throw std::runtime_error("a draw failed");
            EXPECT_EQ(renderer_->EndScene(), 0);
        }
        catch (const std::runtime_error&)
        {
        }
        EXPECT_FALSE(renderer_->IsInScene()) << throws;
        EXPECT_EQ(renderer_->BeginScene(-1), 0) << "the next scene opens; " << throws;
        EXPECT_EQ(renderer_->EndScene(), 0);
    }
    renderer_->EndFrame();
}

TEST_F(RendererStateMachine, RestoresSceneDefaultsWhateverThePreviousSceneLeft)
{
    renderer_->BeginFrame();
    ASSERT_EQ(renderer_->BeginScene(-1), 0);
    // Each setting here differs from what the second scene is expected to start with, so a value
    // that leaked from one scene into the next would show in the checks.
    renderer_->SetRenderState(RST_DepthTest, true);
    renderer_->SetRenderState(RST_Blending, false);
    renderer_->SetRenderState(RST_Lighting, true);
    renderer_->SetBlending(
        BlendingSeparate(BF_Max, BSF_SrcAlpha, BDF_OneMinusSrcAlpha, BSF_DstAlpha, BDF_One));
    renderer_->SetRasterizationMode(RM_Line);
    renderer_->SetFaceVisibility(F_Front);
    renderer_->GetModelviewMatrix()->Translate(Vector3DF(1, 2, 3));
    renderer_->GetProjectionMatrix()->Orthographic(0, 10, 0, 10, -1, 1);
    renderer_->EndScene();

    ASSERT_EQ(renderer_->BeginScene(-1), 0);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    // Blending is on but only replaces, so the blend stage itself is skipped.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    GLint value = 0;
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &value);
    EXPECT_EQ(value, GL_FUNC_ADD);
    glGetIntegerv(GL_BLEND_SRC_RGB, &value);
    EXPECT_EQ(value, GL_ONE);
    glGetIntegerv(GL_BLEND_DST_RGB, &value);
    EXPECT_EQ(value, GL_ZERO);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &value);
    EXPECT_EQ(value, GL_ONE);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &value);
    EXPECT_EQ(value, GL_ZERO);
    GLint modes[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_FILL);
    EXPECT_EQ(modes[1], GL_FILL);
    Matrix4x4 identity;
    for (auto* matrix : {renderer_->GetModelviewMatrix(), renderer_->GetProjectionMatrix()})
    {
        Matrix4x4 m = matrix->GetMatrix4x4();
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(m.m[i], identity.m[i]);
    }
    // Drawing now replaces what is there, even with a translucent colour.
    renderer_->ClearColorBuffer(Color(1, 0, 0, 1));
    // Alpha 0.5 is 127.5 of 255, which may be stored as 0x7F or 0x80, hence the tolerance of 1. A
    // replacing draw gives 0x800000FF; blending by source alpha would leave some of the red clear
    // colour in the result.
    glColor4f(0.0f, 0.0f, 1.0f, 0.5f);
    DrawFullQuad();
    renderer_->EndScene();
    auto pixels = ReadPixels();
    EXPECT_LE(ColourDistance(PixelAt(pixels, 10, 10), 0x800000FFu), 1);
}

TEST_F(RendererStateMachine, ViewportOnOwnDrawableKeepsOrigin)
{
    renderer_->BeginFrame();
    renderer_->SetViewport(Vector2DI(0, 10), Vector2DI(30, 20));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 10);
    EXPECT_EQ(viewport[2], 30);
    EXPECT_EQ(viewport[3], 20);
}

TEST_F(RendererStateMachine, ClearsAndBlendsThroughTheBackEnd)
{
    renderer_->BeginFrame();
    renderer_->BeginScene(-1);
    renderer_->ClearColorBuffer(Color(0.0f, 0.0f, 1.0f, 1.0f));
    // Both factors are one, so source and destination add up: red (1, 0, 0, 0) over blue (0, 0, 1,
    // 1) gives (1, 0, 1, 1), which reads back as 0xFFFF00FF.
    renderer_->SetBlending(BlendingSeparate(BF_Add, BSF_One, BDF_One, BSF_One, BDF_One));
    glColor4f(1.0f, 0.0f, 0.0f, 0.0f);
    DrawFullQuad();
    renderer_->EndScene();
    renderer_->Present();
    auto pixels = ReadPixels();
    EXPECT_EQ(PixelAt(pixels, 0, 0), 0xFFFF00FFu);
    EXPECT_EQ(PixelAt(pixels, kWidth - 1, kHeight - 1), 0xFFFF00FFu);
}

TEST_F(RendererStateMachine, RefusesMappingsAndProgramsOfOtherRenderers)
{
    Renderer* other = T_Installable<Service>::Instance()->CreateRenderer(properties_, Vector2DI(16, 16),
                                                                         RendererParameters(), *renderer_);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(other->GetStatus(), 0);
    renderer_->BeginFrame();
    std::unique_ptr<Mapping> foreign(Mapping::Create(*other, 1));
    std::unique_ptr<Mapping> invalid(Mapping::Create(*renderer_, 8));
    EXPECT_EQ(invalid->GetStatus(), GPU_ERR_CREATION);
    // A mapping of another renderer and a failed mapping of this one are refused with different
    // codes. A Mapping made by its constructor, without Create, is refused like a failed one.
    EXPECT_EQ(renderer_->BindMapping(*foreign), GPU_ERR_OTHER_RENDERER);
    EXPECT_EQ(renderer_->BindMapping(*invalid), GPU_ERR_MAPPING);
    Mapping empty(*renderer_);
    EXPECT_EQ(renderer_->BindMapping(empty), GPU_ERR_MAPPING);

    std::wstring source = L"void main() { gl_FragColor = vec4(1.0); }";
    std::unique_ptr<PixelShader> shader(ShaderFactory::CreatePixelShader(*other, source));
    ASSERT_EQ(shader->GetStatus(), 0) << shader->GetCompilationResultString();
    std::unique_ptr<ShaderProgram> program(ShaderFactory::CreateShaderProgram(*shader));
    ASSERT_EQ(program->GetStatus(), 0);
    EXPECT_EQ(renderer_->BindShaderProgram(*program, false), GPU_ERR_OTHER_RENDERER);
    // Renderers sharing objects may use each other's programs when the caller says so.
    EXPECT_EQ(renderer_->BindShaderProgram(*program, true), 0);
    EXPECT_EQ(renderer_->UnbindShaderProgram(), 0);
    EXPECT_EQ(renderer_->UnbindShaderProgram(), GPU_ERR_NO_PROGRAM);

    std::wstring broken = L"void main() { this is not a shader }";
    std::unique_ptr<PixelShader> failed(ShaderFactory::CreatePixelShader(*renderer_, broken));
    std::unique_ptr<ShaderProgram> invalidProgram(ShaderFactory::CreateShaderProgram(*failed));
    EXPECT_EQ(renderer_->BindShaderProgram(*invalidProgram, true), GPU_ERR_PROGRAM);
    // These go before the renderer they were made on, the program ahead of the shader it was built
    // from. Left to their unique_ptrs, they would be destroyed at the end of the test, after the
    // delete below.
    program.reset();
    shader.reset();
    foreign.reset();
    delete other;
}

TEST_F(RendererStateMachine, FailedRendererAndItsChildrenReportGraphicsFailure)
{
    // A view handle cannot get a window surface on the offscreen backend.
    DisplayProperties onScreen;
    onScreen.view = reinterpret_cast<void*>(0x1234);
    EXPECT_EQ(
        T_Installable<Service>::Instance()->CreateRenderer(onScreen, Vector2DI(8, 8), RendererParameters()),
        nullptr);
    // The service returned null for these properties, so the class is constructed directly to get
    // a failed renderer that can serve as a parent. The child uses the fixture's properties and
    // still takes over the failure, as an object with a status and not as null.
    RendererOGL failed(onScreen, Vector2DI(8, 8), RendererParameters(), nullptr);
    EXPECT_EQ(failed.GetStatus(), GPU_ERR_GRAPHICS);
    std::unique_ptr<Renderer> child(T_Installable<Service>::Instance()->CreateRenderer(
        properties_, Vector2DI(8, 8), RendererParameters(), failed));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetStatus(), GPU_ERR_GRAPHICS);
    EXPECT_EQ(child->GetModelviewMatrix(), nullptr); // not initialised
}

TEST_F(RendererStateMachine, RoundsMeasuredRefreshToMultiplesOf25Or30)
{
    struct Case
    {
        double rate;
        int expected;
    };
    // The nearest multiple of 25 or 30 wins: 24 is 1 away from 25 and 6 from 30, giving 25; 144 is
    // 6 away from 150 and 24 from 120, giving 150.
    const Case cases[] = {{59.94, 60}, {50.0, 50}, {75.0, 75}, {24.0, 25}, {144.0, 150}, {60.0, 60}};
    for (const auto& c : cases)
    {
        DisplayProperties unmeasured; // no refresh rate given
        std::unique_ptr<Renderer> renderer(T_Installable<Service>::Instance()->CreateRenderer(
            unmeasured, Vector2DI(8, 8), RendererParameters()));
        ASSERT_NE(renderer, nullptr);
        auto* ogl = static_cast<RendererOGL*>(renderer.get());
        // Two frame times are enough for a measurement: their difference is one period, so 10.0
        // and 10.0 + 1/50 give 50 Hz. A new renderer for each case keeps earlier times out of the
        // result.
        ogl->SetFrameTime(10.0);
        ogl->SetFrameTime(10.0 + 1.0 / c.rate);
        EXPECT_EQ(renderer->GetFrequency(), c.expected) << c.rate;
    }
}

TEST_F(RendererStateMachine, RefreshMeasurementFallsBackWithoutWaitingForever)
{
    DisplayProperties unmeasured;
    std::unique_ptr<Renderer> renderer(T_Installable<Service>::Instance()->CreateRenderer(
        unmeasured, Vector2DI(8, 8), RendererParameters()));
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetFrequency(), 60);
    // A refresh rate the display gives is taken as it is.
    EXPECT_EQ(renderer_->GetFrequency(), 60);
    properties_.refreshRate = 75;
    std::unique_ptr<Renderer> given(T_Installable<Service>::Instance()->CreateRenderer(
        properties_, Vector2DI(8, 8), RendererParameters()));
    EXPECT_EQ(given->GetFrequency(), 75);
}

TEST_F(RendererStateMachine, RejectsMatrixTypesOtherThanModelviewAndProjection)
{
    // Create hands back an object even for a type it refuses, so the error has to be read from
    // GetStatus.
    std::unique_ptr<TransformationMatrix> matrix(
        TransformationMatrix::Create(*renderer_, TMT_ModelviewProjection));
    EXPECT_EQ(matrix->GetStatus(), GPU_ERR_MATRIX_TYPE);
    std::unique_ptr<TransformationMatrix> projection(
        TransformationMatrix::Create(*renderer_, TMT_Projection));
    EXPECT_EQ(projection->GetStatus(), 0);
}

namespace
{
// Held-back drawing that clears its target to a colour when it is finished.
class ClearLater : public PendingDrawing
{
public:
    // Only references to the renderer and the target are kept, so both must outlive the held
    // drawing.
    ClearLater(Renderer& renderer, RenderTarget2D& target, const Color& colour)
        : renderer_(renderer), target_(target), colour_(colour)
    {
    }
    // Runs from inside the renderer's own calls, such as BeginScene or Present, and opens a scene
    // itself. That works only if the slot is emptied before this is called; otherwise the
    // BeginScene here would call it again without end.
    void FinishPendingDrawing() override
    {
        ++finished;
        // Its own scene must not finish it again.
        if (renderer_.BeginScene(target_) == 0)
            renderer_.ClearColorBuffer(colour_);
        renderer_.EndScene();
    }
    int finished = 0;

private:
    Renderer& renderer_;
    RenderTarget2D& target_;
    Color colour_;
};
} // namespace

TEST_F(RendererStateMachine, HeldBackDrawingIsDoneBeforeAnyOtherSceneUploadOrPresent)
{
    renderer_->BeginFrame();
    std::unique_ptr<RenderTarget2D> held(
        RenderTarget2D::Create(*renderer_, Vector2DI(8, 8), TCF_RGBA32, L"held"));
    std::unique_ptr<RenderTarget2D> other(
        RenderTarget2D::Create(*renderer_, Vector2DI(8, 8), TCF_RGBA32, L"o"));
    ASSERT_EQ(held->GetStatus(), 0);
    ASSERT_EQ(other->GetStatus(), 0);

    // Another scene: the held drawing comes first, once, and its picture is there to read.
    ClearLater first(*renderer_, *held, Color(1, 0, 0, 1));
    // The slot is given a pointer to a local object, so each drawing in this test is finished
    // before the object goes out of scope.
    Renderer::SetPendingDrawing(&first);
    EXPECT_TRUE(Renderer::HasPendingDrawing());
    ASSERT_EQ(renderer_->BeginScene(*other), 0);
    EXPECT_EQ(first.finished, 1);
    EXPECT_FALSE(Renderer::HasPendingDrawing());
    renderer_->EndScene();
    ASSERT_EQ(renderer_->BeginScene(*other), 0);
    renderer_->EndScene();
    EXPECT_EQ(first.finished, 1);
    EXPECT_EQ(GPUTestSupport::ReadTexels(*held)[0], 0xFFFF0000u);

    // An upload, a present, and another held drawing taking its place each finish it first.
    std::unique_ptr<ZelBitmap> bitmap = MakeBitmap(8, 8, [](int, int) { return 0xFF00FF00u; });
    // The texture is created before the drawing is held back, so the Update below is the only
    // upload that can finish it.
    std::unique_ptr<BitmapTexture2D> texture(
        BitmapTexture2D::CreateFromBitmap(*renderer_, *bitmap, TCF_RGBA32, 0));
    ASSERT_NE(texture, nullptr);
    ClearLater upload(*renderer_, *held, Color(0, 0, 1, 1));
    Renderer::SetPendingDrawing(&upload);
    EXPECT_EQ(texture->Update(), 0);
    EXPECT_EQ(upload.finished, 1);
    EXPECT_EQ(GPUTestSupport::ReadTexels(*held)[0], 0xFF0000FFu);

    ClearLater present(*renderer_, *held, Color(0, 1, 0, 1));
    Renderer::SetPendingDrawing(&present);
    EXPECT_EQ(renderer_->Present(), 0);
    EXPECT_EQ(present.finished, 1);

    ClearLater replaced(*renderer_, *held, Color(1, 1, 1, 1)), next(*renderer_, *held, Color(0, 0, 0, 1));
    Renderer::SetPendingDrawing(&replaced);
    // Registering next must finish replaced first, as the slot holds one drawing. After that, next
    // waits for the explicit call, and a further call with an empty slot does nothing.
    Renderer::SetPendingDrawing(&next);
    EXPECT_EQ(replaced.finished, 1);
    EXPECT_EQ(next.finished, 0);
    Renderer::FinishPendingDrawing();
    EXPECT_EQ(next.finished, 1);
    Renderer::FinishPendingDrawing();
    EXPECT_EQ(next.finished, 1);
    renderer_->EndFrame();
}
