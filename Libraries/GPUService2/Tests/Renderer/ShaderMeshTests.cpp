/*
 * Tests shader programs, their parameters, and meshes, mostly by drawing into a 4 x 4 target and
 * reading pixels back. ShaderMeshTest supplies the pieces: program() compiles, bindTarget()
 * prepares a cleared target and quad() builds an indexed rectangle with known vertex values. A
 * test sets the program, applies its parameters where it has any, draws the mesh, then reads a
 * pixel whose colour shows whether the data arrived. Each test unbinds everything before it
 * releases its objects.
 */
#include "HeadlessRenderer.h"

#include <algorithm>
#include <cstring>

using namespace TQ::GPU;
using TQ::GPU::Testing::ReadTargetPixel;
using TQ::GPU::Testing::RendererTest;

namespace
{

const char* kPassVS = "attribute vec4 POSITION;\n"
                      "attribute vec2 TEXCOORD;\n"
                      "varying vec2 t;\n"
                      "void main() { gl_Position = POSITION; t = TEXCOORD; }\n";
// Writes the texture coordinate as red and green, so a pixel read back shows the values the vertex
// buffer delivered.
const char* kTexcoordPS = "varying vec2 t;\n"
                          "void main() { gl_FragColor = vec4(t, 0.0, 1.0); }\n";

class ShaderMeshTest : public RendererTest
{
protected:
    ShaderProgram* program(const char* vs, const char* ps, const char* name = "test")
    {
        ShaderProgram* p = nullptr;
        // This does not stop the test: a failed compile is reported and null is returned. On
        // success the caller must release the program.
        EXPECT_EQ(0, renderer->CreateShaderProgram(vs, ps, name, nullptr, &p));
        return p;
    }
    // A target of 4 x 4 pixels, bound with its viewport and cleared to black.
    RenderTarget2D* bindTarget()
    {
        // The target stays bound on return, so the caller unbinds before releasing it.
        RenderTarget2D* t = target(4, 4);
        renderer->SetRenderTarget(1, &t, nullptr);
        renderer->SetViewport({0, 0, 4, 4});
        renderer->Clear(CLEAR_COLOR, Vector4DF(0, 0, 0, 1), 1.0f);
        return t;
    }
    // Two triangles over the rectangle [x0, x1] x [-1, 1]: POSITION, COLOR, TEXCOORD per vertex
    // (the colour is left out by the test programs), indexed with 16-bit indices.
    GPUMesh* quad(float x0, float x1, float s, float t)
    {
        // One vertex takes 12 + 16 + 8 = 36 bytes, the nine floats written below.
        const INPUT_LAYOUT_DESC elements[] = {
            {"POSITION", 0, ZEL_GPU_FORMAT_FLOAT3},
            {"COLOR", 0, ZEL_GPU_FORMAT_FLOAT4},
            {"TEXCOORD", 0, ZEL_GPU_FORMAT_FLOAT2},
        };
        InputLayoutDescription layout;
        layout.Create(elements, 3);
        GPUMesh* mesh = nullptr;
        ZEL_GPU_DESC_VERTEXBUFFER vd{4, 0};
        ZEL_GPU_DESC_INDEXBUFFER id{6, 0, 2};
        EXPECT_EQ(0, renderer->CreateMesh(layout, vd, id, &mesh));
        const float corners[4][2] = {{x0, -1}, {x1, -1}, {x1, 1}, {x0, 1}};
        // Writes go to the buffer's memory on the CPU side; the UpdateBuffer calls below pass them
        // on to OpenGL, and without them the draw would not see the data.
        auto* v = reinterpret_cast<float*>(mesh->vertexBuffer->GetData());
        for (int i = 0; i < 4; ++i)
        {
            // The colour is 9 in each channel, well outside 0 to 1, so reading the texture
            // coordinate from a wrong offset gives saturated pixels.
            const float vertex[9] = {corners[i][0], corners[i][1], 0, 9, 9, 9, 9, s, t};
            std::memcpy(v + 9 * i, vertex, sizeof vertex);
        }
        // Corners run counter-clockwise from the bottom left, and the two triangles share the
        // diagonal from 0 to 2.
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        std::memcpy(mesh->indexBuffer->GetData(), indices, sizeof indices);
        mesh->vertexBuffer->UpdateBuffer();
        mesh->indexBuffer->UpdateBuffer();
        return mesh;
    }
    bool logged(const std::wstring& part) const
    {
        return std::any_of(log.begin(), log.end(),
                           [&](const std::wstring& m) { return m.find(part) != m.npos; });
    }
    size_t loggedCount(const std::wstring& part) const
    {
        return size_t(std::count_if(log.begin(), log.end(),
                                    [&](const std::wstring& m) { return m.find(part) != m.npos; }));
    }
};

TEST(InputLayoutTest, StridesOffsetsAttributeNamesAndIndexSizes)
{
    const INPUT_LAYOUT_DESC elements[] = {
        {"POSITION", 0, ZEL_GPU_FORMAT_FLOAT3},
        {"COLOR", 0, ZEL_GPU_FORMAT_FLOAT4},
        {"TEXCOORD", 0, ZEL_GPU_FORMAT_FLOAT2},
        {"TEXCOORD", 2, ZEL_GPU_FORMAT_FLOAT2},
    };
    InputLayoutDescription layout;
    // Only the first three elements go in; the fourth serves the name check below. Offsets are
    // running sums: 0, 12, 12 + 16 = 28, and the stride is 28 + 8 = 36.
    EXPECT_EQ(1, layout.Create(elements, 3));
    EXPECT_EQ(36u, layout.GetStride());
    EXPECT_EQ(0u, layout.GetOffset(0));
    EXPECT_EQ(12u, layout.GetOffset(1));
    EXPECT_EQ(28u, layout.GetOffset(2));
    EXPECT_EQ("TEXCOORD", InputLayoutDescription::AttributeName(elements[2]));
    // Index 0 leaves the name bare, so a shader declares TEXCOORD and not TEXCOORD0; other indices
    // are appended.
    EXPECT_EQ("TEXCOORD2", InputLayoutDescription::AttributeName(elements[3]));
    InputLayoutDescription empty;
    // An empty layout is accepted and has a stride of 0.
    EXPECT_EQ(1, empty.Create(elements, 0));
    EXPECT_EQ(0u, empty.GetStride());
}

TEST_F(ShaderMeshTest, BuffersCountTheirBytesAndIndexSizesFollowTheFormat)
{
    // Format 1 uses 4 bytes per index and format 2 uses 2: 36 indices take 144 or 72 bytes. Format
    // 4 takes 4 bytes as well, so 3 indices make 12.
    struct Case
    {
        uint32_t format, count, bytes;
    } cases[] = {{2, 36, 72}, {1, 36, 144}, {4, 3, 12}};
    for (const auto& c : cases)
    {
        IndexBuffer* ib = nullptr;
        ZEL_GPU_DESC_INDEXBUFFER d{c.count, 0, c.format};
        ASSERT_EQ(0, renderer->CreateIndexBuffer(d, &ib));
        EXPECT_EQ(c.bytes, ib->GetSize()) << c.format;
        // Compared with the plain size because the buffer of the previous case has already left
        // the statistics.
        EXPECT_EQ(int32_t(c.bytes), renderer->GetMemory().indexBuffers.bytes);
        ib->Release();
        EXPECT_EQ(0, renderer->GetMemory().indexBuffers.bytes) << "released buffers leave the statistics";
    }
}

TEST_F(ShaderMeshTest, AttributesTheProgramLacksStillAdvanceTheOffset)
{
    RenderTarget2D* t = bindTarget();
    ShaderProgram* p = program(kPassVS, kTexcoordPS);
    // 0.25 * 255 is 63.75 and 0.75 * 255 is 191.25, hence the expected 64 and 191 with a tolerance
    // of 1 for rounding. All vertices have the same coordinate, so any covered pixel will do.
    GPUMesh* mesh = quad(-1, 1, 0.25f, 0.75f);
    renderer->SetShaderProgram(p);
    renderer->ApplyShaderParameters();
    renderer->DrawMesh(mesh, -1);
    const auto px = ReadTargetPixel(*renderer, 1, 2);
    EXPECT_NEAR(64, px[0], 1) << "TEXCOORD read at byte 28, after the colour the program does not use";
    EXPECT_NEAR(191, px[1], 1);
    mesh->Release();
    renderer->UnBindAll();
    p->Release();
    t->Release();
}

TEST_F(ShaderMeshTest, OneVertexArrayPerProgramAndNoAttributeCallsWhenDrawnAgain)
{
    RenderTarget2D* t = bindTarget();
    ShaderProgram* a = program(kPassVS, kTexcoordPS, "a");
    ShaderProgram* b = program(kPassVS, kTexcoordPS, "b");
    GPUMesh* mesh = quad(-1, 1, 0, 0);
    auto* ogl = static_cast<OGLMesh*>(mesh);
    // The third draw returns to program a and must reuse its vertex array, so the count is 2 and
    // not 3.
    for (ShaderProgram* p : {a, b, a})
    {
        renderer->SetShaderProgram(p);
        renderer->DrawMesh(mesh, -1);
    }
    EXPECT_EQ(2u, ogl->GetVAOCount());
    // Drawing again with the same program needs no attribute lookup, since the vertex array
    // already holds the layout; just the one draw call remains.
    record();
    renderer->DrawMesh(mesh, -1);
    SetGLCallRecorder({});
    EXPECT_EQ(0, std::count(calls.begin(), calls.end(), std::string("glGetAttribLocation")));
    EXPECT_EQ(1, std::count(calls.begin(), calls.end(), std::string("glDrawRangeElements")));

    // Without a program the mesh says so and draws nothing.
    renderer->SetShaderProgram(nullptr);
    record();
    renderer->DrawMesh(mesh, -1);
    SetGLCallRecorder({});
    EXPECT_TRUE(logged(L"Mesh: No Shader bounded!!"));
    EXPECT_EQ(0, std::count(calls.begin(), calls.end(), std::string("glDrawRangeElements")));
    mesh->Release();
    renderer->UnBindAll();
    a->Release();
    b->Release();
    t->Release();
}

TEST_F(ShaderMeshTest, EachContextGetsItsOwnVertexArrays)
{
    // Buffers and programs are shared between the renderer's contexts, vertex-array objects are
    // not: a mesh drawn in a second context must make its own.
    ShaderProgram* p = program(kPassVS, "void main() { gl_FragColor = vec4(1.0); }\n");
    GPUMesh* mesh = quad(-1, 1, 0, 0);
    RenderTarget2D* t = bindTarget();
    renderer->SetShaderProgram(p);
    renderer->DrawMesh(mesh, -1);
    // The renderer's context is kept so that it can be made current again. The second one is
    // created sharing with it, which makes the program and buffers usable there.
    PlatformGL::GLContext* first = PlatformGL::GLContext::GetCurrent();
    auto second = PlatformGL::GLContext::Create(4, 4, first, 0);
    ASSERT_TRUE(second && second->MakeCurrent());
    // Framebuffer, viewport, clear colour and current program belong to a context. The renderer
    // has set them in the first one, so they are set directly here and the mesh is drawn without
    // going through DrawMesh.
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl::Viewport(0, 0, 4, 4);
    gl::ClearColor(0, 0, 0, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT);
    gl::UseProgram(p->GetOGLProgram());
    mesh->render(renderer.get(), p, 0, -1);
    EXPECT_EQ(GLenum(GL_NO_ERROR), gl::GetError());
    unsigned char px[4] = {};
    gl::ReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ(255, px[0]) << "drawn in the second context";
    // One program but two contexts, so the key of a vertex array must include the context.
    EXPECT_EQ(2u, static_cast<OGLMesh*>(mesh)->GetVAOCount());
    gl::UseProgram(0);
    // The first context must be current before the second is destroyed and before the releases
    // below, which delete objects that belong to the renderer.
    ASSERT_TRUE(first->MakeCurrent());
    second.reset();
    mesh->Release();
    renderer->UnBindAll();
    p->Release();
    t->Release();
}

TEST_F(ShaderMeshTest, DefinesGoInFrontOfTheSourceAsLines)
{
    const std::vector<std::string> two = {"A", "B"};
    const std::vector<std::string> none;
    // Each name becomes a line of its own, in list order, ending in a newline and a carriage
    // return. An empty list and a null list both leave the source as it was.
    EXPECT_EQ("#define A\n\r#define B\n\rvoid main(){}",
              OGLShaderProgramImpl::BuildSource("void main(){}", &two));
    EXPECT_EQ("void main(){}", OGLShaderProgramImpl::BuildSource("void main(){}", &none));
    EXPECT_EQ("void main(){}", OGLShaderProgramImpl::BuildSource("void main(){}", nullptr));

    // A define switches code on in both shaders.
    const char* ps = "void main() {\n#ifdef RED\n gl_FragColor = vec4(1,0,0,1);\n#else\n gl_FragColor = "
                     "vec4(0,0,1,1);\n#endif\n}\n";
    RenderTarget2D* t = bindTarget();
    GPUMesh* mesh = quad(-1, 1, 0, 0);
    const std::vector<std::string> red = {"RED"};
    // The same source is compiled twice: with RED the pixel is red, without it blue, so a define
    // that was ignored fails on both channels.
    for (const auto* defines : {&red, &none})
    {
        ShaderProgram* p = nullptr;
        ASSERT_EQ(0, renderer->CreateShaderProgram(kPassVS, ps, nullptr, defines, &p));
        renderer->SetShaderProgram(p);
        renderer->DrawMesh(mesh, -1);
        const auto px = ReadTargetPixel(*renderer, 0, 0);
        EXPECT_EQ(defines == &red ? 255 : 0, px[0]);
        EXPECT_EQ(defines == &red ? 0 : 255, px[2]);
        renderer->SetShaderProgram(nullptr);
        p->Release();
    }
    mesh->Release();
    renderer->UnBindAll();
    t->Release();
}

TEST_F(ShaderMeshTest, CompileFailuresNamesAndPlaceholders)
{
    ShaderProgram* broken = nullptr;
    // The vertex shader is checked first and its failure ends the work, so no pixel shader message
    // appears. The output pointer stays null.
    EXPECT_EQ(-71, renderer->CreateShaderProgram("not glsl", "not glsl either", "broken", nullptr, &broken));
    EXPECT_EQ(nullptr, broken);
    EXPECT_TRUE(logged(L"Vertex Shader Compilation Error"));
    EXPECT_FALSE(logged(L"Pixel Shader Compilation Error")) << "only the vertex message when both fail";
    EXPECT_TRUE(logged(L"Shader (broken): Failure compiling shader"));
    // Cleared so that the pixel shader message below must come from the second attempt, whose
    // vertex shader is valid.
    log.clear();
    EXPECT_EQ(-71, renderer->CreateShaderProgram(kPassVS, "not glsl", "p", nullptr, &broken));
    EXPECT_TRUE(logged(L"Pixel Shader Compilation Error"));

    const char* ps = "uniform vec4 g_vColor;\nuniform vec4 g_unused;\n"
                     "void main() { gl_FragColor = g_vColor; }\n";
    // With no name given, the program makes one from its unique ID.
    ShaderProgram* p = program(kPassVS, ps, nullptr);
    EXPECT_EQ("Shader " + std::to_string(p->GetUniqueId()), p->GetName());
    log.clear();
    // g_unused is declared but not read, so the driver drops it. The program then hands out an
    // unbound placeholder, which lets callers set values without checking for null.
    ShaderParameter* unused = p->GetParameter("g_unused", true);
    ASSERT_NE(nullptr, unused);
    EXPECT_FALSE(unused->IsBound());
    ASSERT_NE(nullptr, unused->AsFloat4());
    unused->AsFloat4()->SetFloat4(Vector4DF(1, 2, 3, 4)); // accepted, no effect
    // The placeholder is stored under its name: asking again returns the same object, and the
    // message about the missing parameter is logged once and not on each lookup.
    EXPECT_EQ(unused, p->GetParameter("g_unused", true));
    EXPECT_EQ(unused->AsFloat4(), unused->AsFloat4());
    EXPECT_EQ(1u, loggedCount(L"Could not find shader parameter g_unused"));

    ShaderParameter* colour = p->GetParameter("g_vColor", true);
    ASSERT_NE(nullptr, colour);
    EXPECT_TRUE(colour->IsBound());
    // Asking a bound parameter for the wrong type gives null and a message, unlike the
    // placeholder, which accepts a typed request.
    EXPECT_EQ(nullptr, colour->AsMatrix4x4());
    EXPECT_TRUE(logged(L"Invalid Type!"));
    EXPECT_EQ(colour, colour->AsFloat4());
    p->Release();

    ShaderProgram empty(SZELGPUAPI_OPENGL);
    log.clear();
    // Without a loaded program there is no placeholder either, so here the caller does have to
    // handle null.
    EXPECT_EQ(nullptr, empty.GetParameter("g_vColor", true));
    EXPECT_TRUE(logged(L"Shader program not loaded!"));
}

TEST_F(ShaderMeshTest, SamplersGetUnitsPerProgramInEnumerationOrder)
{
    const char* ps = "uniform sampler2D A;\nuniform sampler2D B;\nuniform sampler2D C;\n"
                     "void main() { gl_FragColor = vec4(texture2D(A, vec2(0.5)).r, texture2D(B, vec2(0.5)).g,"
                     " texture2D(C, vec2(0.5)).b, 1.0); }\n";
    RenderTarget2D* t = bindTarget();
    ShaderProgram* p = program(kPassVS, ps);
    auto* impl = static_cast<OGLShaderProgramImpl*>(p->GetImpl());
    std::vector<int32_t> units;
    // Units are handed out by counting samplers as the driver lists them, so 0, 1, 2 holds
    // whatever order the names come in.
    for (const auto& u : impl->GetUniforms())
        units.push_back(u.binding);
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), units) << "units follow the driver's enumeration order";

    // Each texture reaches its own sampler only when every parameter's unit is right.
    const uint8_t colours[3][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    Texture2D* textures[3] = {};
    const char* names[3] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i)
    {
        ZEL_GPU_DESC_TEXTURE d;
        d.Width = d.Height = 1;
        ZEL_GPU_DESC_TEXTURE_DATA data{4, colours[i]};
        ASSERT_EQ(0, renderer->CreateTexture2D(d, &data, &textures[i]));
        ShaderTexture* s = p->GetParameter(names[i], true)->AsTexture();
        ASSERT_NE(nullptr, s);
        EXPECT_EQ(ZEL_GPU_RESOURCE_TEXTURE2D, s->resourceKind);
        // Passing the parameter instead of a slot number lets the renderer use the unit assigned
        // to that sampler, so the test need not know which one it is.
        renderer->SetResource(s, textures[i]);
        renderer->SetSamplerState(s, renderer->samplerPool->entries[0]);
    }
    GPUMesh* mesh = quad(-1, 1, 0, 0);
    renderer->SetShaderProgram(p);
    renderer->ApplyShaderParameters();
    renderer->DrawMesh(mesh, -1);
    const auto px = ReadTargetPixel(*renderer, 2, 2);
    EXPECT_EQ(255, px[0]);
    EXPECT_EQ(255, px[1]);
    EXPECT_EQ(255, px[2]);

    ShaderProgram* second = program(kPassVS, "uniform sampler2D Z;\nvoid main() { gl_FragColor = "
                                             "texture2D(Z, vec2(0.5)); }\n");
    // Units are numbered per program, so programs can reuse the same ones and textures must be
    // bound for the program in use.
    EXPECT_EQ(0, second->GetParameter("Z", true)->GetBinding()) << "a second program starts again at 0";
    mesh->Release();
    renderer->UnBindAll();
    for (auto* tx : textures)
        tx->Release();
    p->Release();
    second->Release();
    t->Release();
}

TEST_F(ShaderMeshTest, MatricesAreUploadedTransposedAndComposedFromTheRenderState)
{
    // The quad covers the left half; a world translation by +1 in x (row reading, m[12]) moves it to
    // the right half only when the matrix reaches GLSL transposed and is applied as position * M.
    const char* vs = "uniform mat4 g_mWorldViewProjection;\nattribute vec4 POSITION;\n"
                     "void main() { gl_Position = POSITION * g_mWorldViewProjection; }\n";
    const char* ps = "void main() { gl_FragColor = vec4(1.0); }\n";
    RenderTarget2D* t = bindTarget();
    ShaderProgram* p = program(vs, ps);
    // True because the shader uses g_mWorldViewProjection, one of the matrices filled in from the
    // render state.
    EXPECT_TRUE(p->UsesTransforms());
    GPUMesh* mesh = quad(-1, 0, 0, 0);
    RenderState* state = renderer->GetCurrentState();
    Matrix4x4 world;
    // The world moves x from [-1, 0] to [0, 1], then the view halves it to [0, 0.5], which is
    // pixel column 2 of 4. In the opposite order the quad would land on [0.5, 1], column 3.
    world.m[12] = 1.0f;
    state->world.SetMatrix(world);
    Matrix4x4 view;
    view.m[0] = 0.5f; // the view then halves x: the quad lands on [0, 0.5]
    state->view.SetMatrix(view);
    renderer->SetShaderProgram(p);
    renderer->ApplyShaderParameters();
    renderer->DrawMesh(mesh, -1);
    EXPECT_EQ(0, ReadTargetPixel(*renderer, 0, 1)[0]);
    EXPECT_EQ(0, ReadTargetPixel(*renderer, 1, 1)[0]);
    EXPECT_EQ(255, ReadTargetPixel(*renderer, 2, 1)[0]);
    EXPECT_EQ(0, ReadTargetPixel(*renderer, 3, 1)[0]);
    // The matrices live in the renderer's state and not in the program, so they are set back by
    // hand.
    state->world.LoadIdentity();
    state->view.LoadIdentity();
    mesh->Release();
    renderer->UnBindAll();
    p->Release();
    t->Release();
}

TEST_F(ShaderMeshTest, ViewportDimensionsAndCopiesOfAProgram)
{
    const char* ps = "uniform vec4 g_vViewportDim;\nvoid main() { gl_FragColor = g_vViewportDim * 0.001; }\n";
    ShaderProgram* p = program(kPassVS, ps);
    EXPECT_FALSE(p->UsesTransforms());
    auto* dim = dynamic_cast<OGLShaderFloat4*>(p->GetParameter("g_vViewportDim", false));
    ASSERT_NE(nullptr, dim);
    struct Case
    {
        int w, h;
        // The value is width, height, 1 / width and 1 / height: 1 / 800 = 0.00125. A width of 0
        // gives 1 as its reciprocal, which avoids dividing by zero.
        Vector4DF expected;
    } cases[] = {{800, 600, {800, 600, 0.00125f, 1.0f / 600}}, {0, 600, {0, 600, 1, 1.0f / 600}}};
    renderer->SetShaderProgram(p);
    for (const auto& c : cases)
    {
        // Changing the viewport alone is enough: ApplyShaderParameters fills in the new dimensions
        // while the program stays bound.
        renderer->SetViewport({0, 0, c.w, c.h});
        renderer->ApplyShaderParameters();
        EXPECT_FLOAT_EQ(c.expected.x, dim->value.x);
        EXPECT_FLOAT_EQ(c.expected.y, dim->value.y);
        EXPECT_FLOAT_EQ(c.expected.z, dim->value.z);
        EXPECT_FLOAT_EQ(c.expected.w, dim->value.w);
    }
    renderer->SetShaderProgram(nullptr);

    // A copy shares the compiled program and stays drawable when the source goes.
    auto* copy = new ShaderProgram(*p);
    // The source goes first, so the draw below proves that the copy keeps the shared compiled
    // program alive.
    p->Release();
    RenderTarget2D* t = bindTarget();
    GPUMesh* mesh = quad(-1, 1, 0, 0);
    renderer->SetShaderProgram(copy);
    renderer->ApplyShaderParameters();
    renderer->DrawMesh(mesh, -1);
    // 4 * 0.001 * 255 is about 1.02, stored as 1. The source last held a width of 0, which would
    // have given 0, so the copy must have received its own value.
    EXPECT_EQ(1, ReadTargetPixel(*renderer, 0, 0)[0]) << "4 x 0.001 of the copy's own viewport dimension";
    mesh->Release();
    renderer->UnBindAll();
    copy->Release();
    t->Release();
}

} // namespace
