/*
 * Drives OpenGL for the GPU service: it owns the view and its main context, sets render state,
 * binds scenes, textures and shader parameters, and presents frames. BeginFrameSpecific locks the
 * main context and EndFrameSpecific releases it; in between, a scene may move to its frame
 * buffer's context and back. Textures are bound through mappings, either for a shader program or
 * for the fixed-function stage, which a small copy program replaces when a draw merely shows one
 * texture. Flushing is deferred through one shared flag until the frame ends, is presented or
 * changes context. Refresh rate measurement has its own mutex, because its samples arrive by
 * callback.
 */
#include "GPUService/OGL/RendererOGL.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Cg/CgProgram.h"
#include "Framework/TimeService.h"
#include "Framework/Trace.h"
#include "GL/DisplayLink.h"
#include "GL/GLContext.h"
#include "GL/SharedMemoryPresenter.h"
#include "GPUService/Mapping.h"
#include "GPUService/OGL/ExtensionsOGL.h"
#include "GPUService/OGL/FrameBufferObject.h"
#include "GPUService/OGL/GLHeaders.h"
#include "GPUService/OGL/MappingImplOGL.h"
#include "GPUService/OGL/TextureImplOGL.h"
#include "GPUService/OGL/Zel_NSOpengGLView.h"
#include "GPUService/Shader.h"
#include "GPUService/ShaderImplCG.h"
#include "GPUService/RenderTarget2D.h"
#include "GPUService/ShaderProgram.h"
#include "GPUService/Texture.h"
#include "System/DisplayProperties.h"

namespace GPU
{

namespace
{

const char* kFile = "RendererOGL";

// The parameter names of each texture unit, the same for every renderer and never changed after
// they are made (the first use makes them, thread-safely). Which program each unit was handed to
// is the renderer's own state (RendererOGL::pixelSamplers_, vertexSamplers_).
struct TexUnitNames
{
    // The formatted names are the contract with the shaders: for unit 2 they are texture_2,
    // texture_matrix_2 and TEXEL_SIZE_2. A program declaring none of them gets nothing from
    // BindMappingSpecific.
    char samplerNames[Mapping::MaxShaderUnits][64];
    char matrixNames[Mapping::MaxShaderUnits][64];
    char texelSizeNames[Mapping::MaxShaderUnits][64];
    TexUnitNames()
    {
        for (int i = 0; i < Mapping::MaxShaderUnits; ++i)
        {
            std::snprintf(samplerNames[i], 64, "texture_%d", i);
            std::snprintf(matrixNames[i], 64, "texture_matrix_%d", i);
            std::snprintf(texelSizeNames[i], 64, "TEXEL_SIZE_%d", i);
        }
    }
};

const TexUnitNames& Names()
{
    static const TexUnitNames names;
    return names;
}

// Null when the shader or its implementation is missing, so callers can treat "no shader" and "not
// built" alike. The cast is unchecked and relies on implementations being ShaderImplCG.
Cg::Program* ProgramOf(Shader* shader)
{
    if (!shader || !shader->GetImplementation())
        return nullptr;
    return static_cast<ShaderImplCG*>(shader->GetImplementation())->GetProgram();
}

const char* ErrorText(GLenum error)
{
    switch (error)
    {
    case GL_INVALID_ENUM:
        return "invalid enumerant";
    case GL_INVALID_VALUE:
        return "invalid value";
    case GL_INVALID_OPERATION:
        return "invalid operation";
    case GL_STACK_OVERFLOW:
        return "stack overflow";
    case GL_STACK_UNDERFLOW:
        return "stack underflow";
    case GL_OUT_OF_MEMORY:
        return "out of memory";
    case GL_INVALID_FRAMEBUFFER_OPERATION:
        return "invalid framebuffer operation";
    default:
        return "unknown error";
    }
}

GLenum BlendEquation(BlendingFunction f)
{
    switch (f)
    {
    case BF_Subtract:
        return GL_FUNC_SUBTRACT;
    case BF_ReverseSubtract:
        return GL_FUNC_REVERSE_SUBTRACT;
    case BF_Min:
        return GL_MIN;
    case BF_Max:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

GLenum SrcFactor(BlendingSrcFactor f)
{
    // Indexed by the enum's numeric value, so the order here has to follow BlendingSrcFactor: 4
    // gives GL_SRC_ALPHA.
    static const GLenum factors[] = {GL_ZERO,      GL_ONE,
                                     GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR,
                                     GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
                                     GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA};
    // The fallbacks here and in DstFactor are one and zero, so with the add equation an
    // out-of-range pair writes the source unchanged.
    return f >= 0 && f <= 7 ? factors[f] : GL_ONE;
}

GLenum DstFactor(BlendingDstFactor f)
{
    // Differs from the source table at entries 2 and 3, which refer to the source colour instead
    // of the destination's.
    static const GLenum factors[] = {GL_ZERO,      GL_ONE,
                                     GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR,
                                     GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
                                     GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA};
    return f >= 0 && f <= 7 ? factors[f] : GL_ZERO;
}

// Whether a mapping's unit only shows its 2D texture texel for pixel (nearest sampling): colour
// replaced from the texture, alpha from the texture or from the vertex colour (a surface's
// transparency). Scaled, filtered draws stay with the fixed-function stage: on Mesa 22's software
// rasteriser, a program sampling bilinearly through the fast path reads the wrong texels in
// whole tiles.
bool ShowsTextureOnly(const MappingImplOGL::Data& d)
{
    // A record still holding its initial zeros fails this test, as neither the filters nor
    // GL_REPLACE are 0.
    return d.textureTarget == GL_TEXTURE_2D && d.minFilter == GL_NEAREST && d.magFilter == GL_NEAREST &&
           d.colorFunction == GL_REPLACE && d.colorSource[0] == GL_TEXTURE &&
           d.colorOperand[0] == GL_SRC_COLOR && d.alphaFunction == GL_REPLACE &&
           (d.alphaSource[0] == GL_TEXTURE || d.alphaSource[0] == GL_PREVIOUS) &&
           d.alphaOperand[0] == GL_SRC_ALPHA;
}

// Which units' texture matrices are the identity in the context current on this thread (matrices
// are a context's own state, and several renderers may draw in one context): BindMappingSpecific
// is the one place that loads them.
struct TextureMatrices
{
    PlatformGL::GLContext* context = nullptr;
    // Covers units 0 to 7, the same limit FixedFunctionUnits applies. False means unknown or not
    // the identity, and either way the matrix is loaded again.
    bool identity[8] = {};
};
thread_local TextureMatrices tTextureMatrices;

// Returns 0 when compilation fails, with the shader object already deleted, so the caller has only
// successful stages to clean up.
GLuint CompileCopyStage(GLenum kind, const char* text)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled)
    {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

// Makes the program of the given kind on first use and makes it current. A kind that failed to
// build is remembered and not tried again, so later calls return false at once and leave the
// current program alone. The caller must have a context current.
bool RendererOGL::UseCopyProgram(CopyAlpha alpha)
{
    const int kind = static_cast<int>(alpha);
    if (!copyPrograms_[kind] && !copyProgramFailed_[kind])
    {
        // The fixed-function stage's own maths: texture matrix on the coordinates, the texel's
        // colour, and alpha from the texel, one value for the whole draw, or the vertices. Only
        // the first two keep the rasteriser's fast path (no colour to interpolate).
        static const char* const vertex = "#version 120\n"
                                          "void main()\n"
                                          "{\n"
                                          "    gl_Position = ftransform();\n"
                                          "    gl_TexCoord[0] = gl_TextureMatrix[0] * gl_MultiTexCoord0;\n"
                                          "}\n";
        static const char* const coloured = "#version 120\n"
                                            "void main()\n"
                                            "{\n"
                                            "    gl_Position = ftransform();\n"
                                            "    gl_FrontColor = gl_Color;\n"
                                            "    gl_TexCoord[0] = gl_TextureMatrix[0] * gl_MultiTexCoord0;\n"
                                            "}\n";
        // Indexed by CopyAlpha's numeric value, like copyPrograms_ and copyProgramFailed_: texel
        // alpha, uniform alpha, vertex alpha. Reordering the enum means reordering this table.
        static const char* const pixels[] = {
            "#version 120\n"
            "uniform sampler2D picture;\n"
            "void main() { gl_FragColor = texture2D(picture, gl_TexCoord[0].xy); }\n",
            "#version 120\n"
            "uniform sampler2D picture;\n"
            "uniform float alpha;\n"
            "void main() { gl_FragColor = vec4(texture2D(picture, gl_TexCoord[0].xy).rgb, alpha); }\n",
            "#version 120\n"
            "uniform sampler2D picture;\n"
            "void main() { gl_FragColor = vec4(texture2D(picture, gl_TexCoord[0].xy).rgb, gl_Color.a); }\n"};
        // Only the last kind reads gl_Color in its pixel stage, so only it needs the vertex stage
        // that passes the colour on.
        GLuint v = CompileCopyStage(GL_VERTEX_SHADER, alpha == CopyAlpha::Vertices ? coloured : vertex);
        GLuint f = CompileCopyStage(GL_FRAGMENT_SHADER, pixels[kind]);
        if (v && f)
        {
            GLuint program = glCreateProgram();
            glAttachShader(program, v);
            glAttachShader(program, f);
            glLinkProgram(program);
            GLint linked = GL_FALSE;
            glGetProgramiv(program, GL_LINK_STATUS, &linked);
            if (linked)
            {
                // Sets the sampler to unit 0 without making the program current.
                // BindMappingSpecific uses these programs only when unit 0 holds the sole texture.
                glProgramUniform1i(program, glGetUniformLocation(program, "picture"), 0);
                copyPrograms_[kind] = program;
            }
            else
            {
                glDeleteProgram(program);
            }
        }
        // An attached shader is only marked for deletion and goes with its program. This also
        // removes the stage that did compile when the other one failed.
        if (v)
            glDeleteShader(v);
        if (f)
            glDeleteShader(f);
        copyProgramFailed_[kind] = copyPrograms_[kind] == 0;
    }
    if (!copyPrograms_[kind])
        return false;
    glUseProgram(copyPrograms_[kind]);
    return true;
}

// Called by MeshOGL::Draw before each draw, because the shared alpha is known only per mesh. A
// value of 0.5 selects the uniform program with alpha 0.5; -1, for differing alphas, selects the
// per-vertex one. It does nothing unless the bound mapping runs a copy program that takes its
// alpha from the vertices.
void RendererOGL::PrepareCopyProgram(float vertexAlpha)
{
    if (!copyProgramInUse_ || !copyWantsVertexAlpha_)
        return;
    if (vertexAlpha >= 0.0f && UseCopyProgram(CopyAlpha::Uniform))
        glUniform1f(glGetUniformLocation(copyPrograms_[static_cast<int>(CopyAlpha::Uniform)], "alpha"),
                    vertexAlpha);
    else
        copyProgramInUse_ = UseCopyProgram(CopyAlpha::Vertices);
}

// Tells which program took this unit's sampler at the last mapping bind. Null when none did or the
// unit is out of range.
Cg::Program* RendererOGL::GetEnabledSampler(bool pixelShader, unsigned unit) const
{
    if (unit >= static_cast<unsigned>(Mapping::MaxShaderUnits))
        return nullptr;
    return pixelShader ? pixelSamplers_[unit] : vertexSamplers_[unit];
}

// Capped at 8, the size of the texture matrix cache: 4 reported units give 4, 32 give 8. The
// number comes from FillCapabilitiesSpecific.
unsigned RendererOGL::FixedFunctionUnits() const
{
    return capabilities_.MultitextureUnits < 8 ? capabilities_.MultitextureUnits : 8;
}

void RendererOGL::ClearEnabledSamplers()
{
    for (unsigned unit = 0; unit < static_cast<unsigned>(Mapping::MaxShaderUnits); ++unit)
    {
        pixelSamplers_[unit] = nullptr;
        vertexSamplers_[unit] = nullptr;
    }
}

// Each step needs the one before: the view gives the context, and the context must be current
// before any GL state or string is touched. A failing step sets the status and returns, leaving
// the later members unset, so a renderer with a non-zero status must not be drawn with.
RendererOGL::RendererOGL(const DisplayProperties& properties, const Vector2DI& size,
                         const RendererParameters& parameters, Renderer* parent)
    : Renderer(size, parameters, parent, 3)
{
    displayProperties_ = &properties;
    Zel_NSOpengGLView* shared = nullptr;
    if (parent)
    {
        shared = static_cast<RendererOGL*>(parent)->view_;
        // A child shares its parent's view when it makes its own, so a parent that failed or has
        // no view fails the child too.
        if (parent->GetStatus() != 0 || !shared)
        {
            SetStatus(GPU_ERR_GRAPHICS);
            return;
        }
    }
    view_ = static_cast<Zel_NSOpengGLView*>(
        NewNSOpenGLView(size.x, size.y, shared, properties.GetView(), properties.GetRect()));
    if (!view_)
    {
        Trace::UserLog(kFile, __LINE__, L"%ls", L"Could not create the OpenGL context");
        SetStatus(GPU_ERR_GRAPHICS);
        return;
    }
    mainContext_ = GetMacOGLContext(view_);
    pixelFormat_ = GetMacOGLPixelFormat(view_);
    Trace::UserLog(kFile, __LINE__, L"Created Context : %x",
                   static_cast<unsigned>(reinterpret_cast<uintptr_t>(mainContext_)));
    // The swap interval is set only when waiting for the retrace was asked for, and then a refusal
    // is an error.
    if (parameters.waitForVerticalRetrace && !mainContext_->SetSwapInterval(1))
    {
        SetStatus(GPU_ERR_GRAPHICS);
        return;
    }
    if (!mainContext_->MakeCurrent())
    {
        SetStatus(GPU_ERR_GRAPHICS);
        return;
    }
    currentContext_ = mainContext_;
    // The context is current here without its lock being held. SetCurrentContext takes the lock
    // when a frame begins.
    holdsLock_ = false;
    SetInitialState();
    extensions_ = new ExtensionsOGL(false);
    const char* rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // glGetString may return null on an error; the string searches below need a valid pointer.
    rendererName = rendererName ? rendererName : "";
    vendor = vendor ? vendor : "";
    version = version ? version : "";
    Trace::UserLog(kFile, __LINE__, L"Graphics Renderer : %s", rendererName);
    Trace::UserLog(kFile, __LINE__, L"Graphics Vendor : %s", vendor);
    Trace::UserLog(kFile, __LINE__, L"Graphics Version : %s", version);
    ati_ = std::string(rendererName).find("2600") != std::string::npos &&
           std::string(vendor).find("ATI") != std::string::npos;
    // Decides in PresentTextureByCopy whether shared-memory presenting is tried.
    software_ = std::strstr(rendererName, "llvmpipe") || std::strstr(rendererName, "softpipe");
    // A reported rate of 0 means unknown and makes getFrequencySpecific measure it.
    frequency_ = static_cast<float>(properties.GetRefreshRate());
}

// Order matters: the lock is released while the context pointer is still valid, GL objects are
// deleted while their context exists, and the view goes after both.
RendererOGL::~RendererOGL()
{
    if (holdsLock_ && currentContext_)
        currentContext_->Unlock();
    holdsLock_ = false;
    // Otherwise the program goes with the context's share group.
    if (mainContext_ && PlatformGL::GLContext::GetCurrent() == mainContext_)
    {
        for (unsigned int program : copyPrograms_)
            if (program)
                glDeleteProgram(program);
        if (readFrameBuffer_)
            glDeleteFramebuffers(1, &readFrameBuffer_);
    }
    // The presenter was made for the window of the view's context, so it goes before the view.
    presenter_.reset();
    // The record may be deleted on the GUI thread: its context must not stay current here.
    if (!parent_ || PlatformGL::GLContext::GetCurrent() == mainContext_)
        PlatformGL::GLContext::ClearCurrent();
    mainContext_ = nullptr;
    currentContext_ = nullptr;
    pixelFormat_ = nullptr;
    if (view_)
        DeleteNSOpenGLView(view_);
    view_ = nullptr;
    delete extensions_;
    textureObjects_.clear();
}

// Sets the state later code builds on; it needs the main context to be current and applies to that
// context only.
void RendererOGL::SetInitialState()
{
    // Clockwise polygons are the front faces; SetFaceVisibility culls by this convention.
    glFrontFace(GL_CW);
    // Fragments at an equal depth pass, so geometry drawn again at the same depth still shows.
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_COLOR_MATERIAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    // Rows of pixels start at multiples of 4 bytes in both directions, so a row of 3 RGB pixels, 9
    // bytes, takes 12.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glShadeModel(GL_SMOOTH);
    glPolygonOffset(1.0f, 1.0f);
    glPixelTransferf(GL_ALPHA_BIAS, 0.0f);
}

PlatformGL::GLContext* RendererOGL::GetMainCocoaContext() const
{
    return GetMacCocoaContext(view_);
}

// Only the display properties are replaced. Neither the view nor size_ changes here, and
// PresentTextureByCopy goes on comparing the window with size_.
int RendererOGL::Resize(DisplayProperties& properties)
{
    displayProperties_ = &properties;
    return 0;
}

// Switches the renderer to another context, or to none for null, and holds that context's lock
// until the next switch or the end of the frame. Passing the context already in use does not
// flush, but takes its lock again and makes it current, which is what BeginFrameSpecific needs
// after EndFrameSpecific released it.
int RendererOGL::SetCurrentContext(PlatformGL::GLContext* context)
{
    // The context left behind is flushed by the switch itself.
    if (context != currentContext_)
        FlushSpecific();
    // The old lock is given up before the new one is taken, so holdsLock_ always speaks of one
    // context.
    if (holdsLock_ && currentContext_)
        currentContext_->Unlock();
    holdsLock_ = false;
    currentContext_ = context;
    bool ok;
    if (context)
    {
        context->Lock();
        // Set before the switch is tried: if MakeCurrent fails, the lock is still held and the
        // next switch or EndFrameSpecific releases it.
        holdsLock_ = true;
        ok = context->MakeCurrent();
    }
    else
    {
        ok = PlatformGL::GLContext::ClearCurrent();
    }
    return ok ? 0 : GPU_ERR_GRAPHICS;
}

// Pairs with unlockCurrentContext and leaves holdsLock_ alone. currentContext_ must not change
// between the two, or a different context would be unlocked.
void RendererOGL::lockCurrentContext()
{
    if (currentContext_)
        currentContext_->Lock();
}

void RendererOGL::unlockCurrentContext()
{
    if (currentContext_)
        currentContext_->Unlock();
}

// The lock taken here lasts past this call, until EndFrameSpecific or a context switch.
int RendererOGL::BeginFrameSpecific()
{
    return SetCurrentContext(mainContext_);
}

// Asked before each mesh draw, so it answers from the completeness recorded at attachment where it
// can and queries GL only otherwise. The record counts only if the frame buffer has a name and
// still holds this target's texture; another target may have used the same object since.
bool RendererOGL::IsDrawFrameBufferComplete() const
{
    if (boundTarget_)
    {
        auto* implementation = static_cast<TextureImplOGL*>(boundTarget_->GetImplementation());
        FrameBufferObject* frameBuffer = implementation ? implementation->GetFrameBufferObject() : nullptr;
        // An incomplete one left the default frame buffer bound: GL says what that is.
        if (frameBuffer && frameBuffer->GetFrameBufferName() != 0 &&
            frameBuffer->GetAttachedTextureName() == implementation->GetTextureName() &&
            frameBuffer->IsComplete())
            return true;
    }
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// Reads the state back from GL for the draw trace, as in "draw fbo=3 target=640x480 viewport=0,0
// 640x480 program=0 unit0=tex7 640x480 nearest/nearest". The many queries make it costly, so
// callers check IsTracingDraws first.
std::string RendererOGL::DescribeDrawState(const char* what) const
{
    auto filter = [](GLint value) {
        return value == GL_NEAREST ? "nearest" : value == GL_LINEAR ? "linear" : "mipmap";
    };
    std::string line = what;
    char part[160];
    GLint frameBuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &frameBuffer);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    const Vector2DI target = boundTarget_ ? boundTarget_->GetSize() : Vector2DI(0, 0);
    std::snprintf(part, sizeof part, " fbo=%d target=%dx%d viewport=%d,%d %dx%d program=%d", frameBuffer,
                  target.x, target.y, viewport[0], viewport[1], viewport[2], viewport[3], program);
    line += part;
    if (boundProgram_)
    {
        const std::wstring& name = boundProgram_->GetName();
        // Each wide character is narrowed on its own, so only plain ASCII names come out readable.
        line += " (" + std::string(name.begin(), name.end()) + ")";
    }
    if (glIsEnabled(GL_BLEND))
    {
        GLint source = 0;
        GLint destination = 0;
        glGetIntegerv(GL_BLEND_SRC_RGB, &source);
        glGetIntegerv(GL_BLEND_DST_RGB, &destination);
        std::snprintf(part, sizeof part, " blend=%#x/%#x", source, destination);
        line += part;
    }
    GLint active = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    // At least 8 units are looked at, even without a mapping, so bindings left by earlier draws
    // show up as well.
    const GLenum units =
        boundMapping_ && boundMapping_->GetUnitCount() > 8 ? boundMapping_->GetUnitCount() : 8;
    for (GLenum unit = 0; unit < units; ++unit)
    {
        glActiveTexture(GL_TEXTURE0 + unit);
        GLint texture = 0;
        // Only 2D bindings are listed; a unit holding just a rectangle or 3D texture is left out.
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        if (texture == 0)
            continue;
        GLint width = 0;
        GLint height = 0;
        GLint minifying = 0;
        GLint magnifying = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minifying);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magnifying);
        std::snprintf(part, sizeof part, " unit%u=tex%d %dx%d %s/%s", unit, texture, width, height,
                      filter(minifying), filter(magnifying));
        line += part;
    }
    // The loop moved the active unit, so it is put back: tracing must not alter the draw it
    // describes.
    glActiveTexture(static_cast<GLenum>(active));
    return line;
}

// Skips the flush when no scene with a target has ended since the last one. EndSceneSpecific is
// the place that sets the flag.
void RendererOGL::FlushSpecific()
{
    if (!drawnSinceFlush_)
        return;
    glFlush();
    drawnSinceFlush_ = false;
}

// Flushes before unlocking, while the context is still held. The context stays current on this
// thread; only its lock is released.
int RendererOGL::EndFrameSpecific()
{
    FlushSpecific();
    if (holdsLock_ && currentContext_)
        currentContext_->Unlock();
    holdsLock_ = false;
    return 0;
}

// Binds the target's frame buffer, then moves the renderer to the context it belongs to, so the
// scene's drawing happens where the binding was made. Needs a target whose implementation has a
// frame-buffer object.
int RendererOGL::BeginSceneSpecific(RenderTarget2D& target, TextureImpl& implementation)
{
    FrameBufferObject* frameBuffer = static_cast<TextureImplOGL&>(implementation).GetFrameBufferObject();
    if (!frameBuffer)
        return GPU_ERR_GRAPHICS;
    const bool bound = frameBuffer->Bind(target);
    PlatformGL::GLContext* context = frameBuffer->GetContext();
    if (context && context != currentContext_ && SetCurrentContext(context) != 0)
        return GPU_ERR_GRAPHICS;
    // An empty frame-buffer object (a context given at creation) only selects its context.
    return bound || frameBuffer->GetFrameBufferName() == 0 ? 0 : GPU_ERR_GRAPHICS;
}

// Relies on boundTarget_ still naming the scene's target; without one there is nothing to leave.
int RendererOGL::EndSceneSpecific()
{
    if (boundTarget_)
    {
        // Flushed once the frame's drawing is done (Flush, EndFrame, Present, or a change of
        // context, which flushes the one it leaves): a flush per scene set the rasteriser's
        // threads to work while this thread still had the rest of the frame to prepare.
        drawnSinceFlush_ = true;
        auto* implementation = static_cast<TextureImplOGL*>(boundTarget_->GetImplementation());
        FrameBufferObject* frameBuffer = implementation ? implementation->GetFrameBufferObject() : nullptr;
        if (frameBuffer)
            frameBuffer->Unbind();
        else
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (currentContext_ == mainContext_)
            return 0;
        // The scene ran in its frame buffer's own context, so the frame goes on in the main one.
        return SetCurrentContext(mainContext_) == 0 ? 0 : GPU_ERR_GRAPHICS;
    }
    return 0;
}

// With a target bound, the origin counts from the top while GL counts from the bottom. In a target
// 480 high, y 10 and height 100 give a lower edge of 480 - 10 - 100 = 370. Without a target, y is
// passed on unchanged.
int RendererOGL::SetViewportSpecific(const Vector2DI& origin, const Vector2DI& size)
{
    int lower = boundTarget_ ? boundTargetHeight_ - origin.y - size.y : origin.y;
    glViewport(origin.x, lower, size.x, size.y);
    return 0;
}

// Both SetRenderState and SetBlending end here, so blending can be enabled before or after its
// function is set.
void RendererOGL::ApplyBlendStage()
{
    // Add with one/zero writes the source unchanged; on a software rasteriser the blend stage
    // still reads every destination pixel, so it is skipped for that case.
    if (blendRequested_ && !blendReplaces_)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
}

// States without a case are ignored. Lighting should be set before a mapping is bound, since
// BindMappingSpecific reads it when it decides on the copy program.
void RendererOGL::SetRenderState(RenderStateType state, bool enable)
{
    GLenum capability;
    switch (state)
    {
    case RST_Blending:
        blendRequested_ = enable;
        ApplyBlendStage();
        return;
    case RST_DepthTest:
        capability = GL_DEPTH_TEST;
        // The depth buffer joins the bound target only, and each bind starts without it. A depth
        // test left on from an earlier scene therefore does not attach it: it has to be enabled
        // again within the scene.
        if (enable)
            AttachDepthBuffer();
        break;
    case RST_Lighting:
        capability = GL_LIGHTING;
        break;
    case RST_AlphaTest:
        capability = GL_ALPHA_TEST;
        break;
    default:
        return;
    }
    if (enable)
        glEnable(capability);
    else
        glDisable(capability);
}

void RendererOGL::SetBlending(const Blending& blending)
{
    glBlendEquation(BlendEquation(blending.function));
    glBlendFunc(SrcFactor(blending.src), DstFactor(blending.dst));
    // Source times one plus destination times zero is the source, whatever the destination holds.
    blendReplaces_ = blending.function == BF_Add && blending.src == BSF_One && blending.dst == BDF_Zero;
    ApplyBlendStage();
}

void RendererOGL::SetBlending(const BlendingSeparate& blending)
{
    glBlendEquationSeparate(BlendEquation(blending.function), BlendEquation(blending.alphaFunction));
    glBlendFuncSeparate(SrcFactor(blending.colorSrc), DstFactor(blending.colorDst),
                        SrcFactor(blending.alphaSrc), DstFactor(blending.alphaDst));
    // Colour and alpha must both replace; if only one does, the blend stage is still needed for
    // the other.
    blendReplaces_ = blending.function == BF_Add && blending.alphaFunction == BF_Add &&
                     blending.colorSrc == BSF_One && blending.colorDst == BDF_Zero &&
                     blending.alphaSrc == BSF_One && blending.alphaDst == BDF_Zero;
    ApplyBlendStage();
}

void RendererOGL::SetRasterizationMode(RasterizationMode mode)
{
    GLenum polygon = mode == RM_Line ? GL_LINE : (mode == RM_Point ? GL_POINT : GL_FILL);
    glPolygonMode(GL_FRONT_AND_BACK, polygon);
}

// Names the side that stays visible, so the opposite one is culled: F_Front culls GL_BACK. Any
// value but front or back shows both sides.
void RendererOGL::SetFaceVisibility(Face face)
{
    if (face == F_Front)
    {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    }
    else if (face == F_Back)
    {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
    }
    else
    {
        glDisable(GL_CULL_FACE);
    }
}

// In a scene the target was bound by BeginSceneSpecific and is cleared directly. Outside one the
// context is locked for the call, and an incomplete frame buffer is left alone, since clearing it
// would raise a GL error.
void RendererOGL::ClearColorBuffer(const Color& color)
{
    if (!currentContext_)
        return;
    if (IsTracingDraws())
        TraceDraw(DescribeDrawState("clear"));
    if (boundTarget_)
    {
        glClearColor(color.r, color.g, color.b, color.a);
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    lockCurrentContext();
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
    {
        glClearColor(color.r, color.g, color.b, color.a);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    unlockCurrentContext();
}

// Does nothing outside a scene or for a target without a frame-buffer object.
void RendererOGL::AttachDepthBuffer()
{
    if (!boundTarget_)
        return;
    auto* implementation = static_cast<TextureImplOGL*>(boundTarget_->GetImplementation());
    if (FrameBufferObject* frameBuffer = implementation ? implementation->GetFrameBufferObject() : nullptr)
        frameBuffer->AttachDepthBuffer();
}

void RendererOGL::ClearDepthBuffer(float depth)
{
    // Attached first, because without a depth buffer on the frame buffer the clear below would
    // have no effect.
    AttachDepthBuffer();
    glClearDepth(depth);
    glClear(GL_DEPTH_BUFFER_BIT);
}

// Lets GL do the multiplication on a pushed copy of the modelview matrix, so the caller's matrix
// comes back with the pop. The matrix mode is saved and restored as well, since the push and pop
// work on the stack the mode selects.
Matrix4x4 RendererOGL::GetModelviewProjectionMatrix4x4()
{
    Matrix4x4 projection;
    glGetFloatv(GL_PROJECTION_MATRIX, projection.m);
    GLint mode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glMultMatrixf(projection.m);
    Matrix4x4 result;
    glGetFloatv(GL_MODELVIEW_MATRIX, result.m);
    glPopMatrix();
    glMatrixMode(static_cast<GLenum>(mode));
    return result;
}

// Binds each texture of the mapping with its sampling and texture matrix, then hands it to the
// bound program's parameters or sets up the fixed-function combiner. It reads boundProgram_, so
// the program has to be bound before the mapping. Units without a texture are skipped and keep
// their GL state. At the end a copy program may take over from the fixed-function stage.
int RendererOGL::BindMappingSpecific(Mapping& mapping, MappingImpl& implementation)
{
    const TexUnitNames& names = Names();
    // Otherwise units this mapping does not use would still report the programs of the previous
    // one.
    ClearEnabledSamplers();
    auto& ogl = static_cast<MappingImplOGL&>(implementation);
    Cg::Program* pixelProgram = boundProgram_ ? ProgramOf(boundProgram_->GetPixelShader()) : nullptr;
    Cg::Program* vertexProgram = boundProgram_ ? ProgramOf(boundProgram_->GetVertexShader()) : nullptr;
    for (unsigned char unit = 0; unit < mapping.GetUnitCount(); ++unit)
    {
        const Texture* texture = mapping.GetTexture(unit);
        if (!texture)
            continue;
        const MappingImplOGL::Data& d = ogl.GetData(unit);
        // The number of wrap modes that apply to the texture: 1 for 1D, 2 for 2D and 3 for
        // anything else.
        int coordinates = texture->GetType() == TT_1D ? 1 : (texture->GetType() == TT_2D ? 2 : 3);
        glActiveTexture(GL_TEXTURE0 + unit);
        // A unit past the fixed-function stage's has no enable, combiner or texture matrix: only
        // a program samples it, at the coordinates of a unit that has them.
        const bool fixedUnit = unit < FixedFunctionUnits();
        if (fixedUnit)
            glEnable(d.textureTarget);
        glBindTexture(d.textureTarget, d.textureName);
        const unsigned int wraps[3] = {d.wrapS, d.wrapT, d.wrapR};
        if (auto* textureImplementation = static_cast<TextureImplOGL*>(texture->GetImplementation()))
            textureImplementation->ApplySampling(d.minFilter, d.magFilter, wraps, coordinates);
        // Rectangle textures are addressed in pixels, and so are 2D textures read through the
        // prelude's NPOT macros (which scale back by the texel size); the matrix lets callers
        // give coordinates from 0 to 1 either way.
        const char* texelSize = names.texelSizeNames[unit];
        // A pixel program that has the unit's texel size parameter expects pixel coordinates. A
        // 256x128 texture then gets a scale of 256, 128 and a texel size of 1/256, 1/128, and the
        // two cancel in the shader.
        const bool macroSampled = d.textureTarget == GL_TEXTURE_2D && pixelProgram &&
                                  texture->GetType() == TT_2D && pixelProgram->HasParameter(texelSize);
        const bool pixels = d.textureTarget == GL_TEXTURE_RECTANGLE || macroSampled;
        Vector2DF scale(1.0f, 1.0f);
        if (pixels)
        {
            const Vector2DI& size = static_cast<const Texture2D*>(texture)->GetSize();
            scale = Vector2DF(static_cast<float>(size.x), static_cast<float>(size.y));
            if (macroSampled)
                pixelProgram->Set(texelSize, 1.0f / scale.x, 1.0f / scale.y);
        }
        const Vector4DF& window = mapping.GetSamplerWindow(unit);
        // The window holds an offset in x, y and a scale in z, w; (0, 0, 1, 1) shows the whole
        // texture.
        const bool windowed = texture->GetType() == TT_2D && window != Vector4DF(0, 0, 1, 1);
        const bool flipped = texture->GetType() == TT_2D && (texture->GetFlags() & TF_FlipRectangle);
        const bool bottomUp = (texture->GetFlags() & TF_BottomUp) != 0;
        const bool identity = !windowed && !flipped && !pixels && !bottomUp;
        // Most draws sample 0..1 straight: the unit's matrix is left alone while it is the
        // identity already in this context.
        TextureMatrices& matrices = tTextureMatrices;
        PlatformGL::GLContext* context = PlatformGL::GLContext::GetCurrent();
        // The cache describes one context only. After a switch nothing is known about the new
        // one's matrices, so each unit is loaded again when next used.
        if (context != matrices.context)
        {
            matrices.context = context;
            for (bool& known : matrices.identity)
                known = false;
        }
        // A matrix that is not the identity is loaded on every bind, because the cache does not
        // record which one is there. `unit >= 8` keeps the index inside the array.
        if (fixedUnit && (!identity || unit >= 8 || !matrices.identity[unit]))
        {
            glMatrixMode(GL_TEXTURE);
            glLoadIdentity();
            // GL applies the last call to the coordinates first, so they run through bottom-up,
            // then flip or pixel scale, then the window. For a 200x100 texture and window (50, 25,
            // 0.5, 0.5), coordinate 1 becomes 0.25 + 0.5 = 0.75, or in pixels 50 + 0.5 * 200 = 150
            // across.
            if (windowed)
            {
                // The window's offset is in pixels; coordinates of 0 to 1 take it in parts of the size.
                const Vector2DI& size = static_cast<const Texture2D*>(texture)->GetSize();
                const float x = pixels || size.x <= 0 ? window.x : window.x / static_cast<float>(size.x);
                const float y = pixels || size.y <= 0 ? window.y : window.y / static_cast<float>(size.y);
                glTranslatef(x, y, 0.0f);
                glScalef(window.z, window.w, 1.0f);
            }
            if (flipped)
            {
                // Turns t into height - height * t: at a height of 100 in pixels 0.25 gives 75,
                // and without pixel addressing, where the scale is 1, it gives 0.75.
                glTranslatef(0.0f, scale.y, 0.0f);
                glScalef(scale.x, -scale.y, 1.0f);
            }
            else if (pixels)
            {
                glScalef(scale.x, scale.y, 1.0f);
            }
            if (bottomUp)
            {
                // Turns t into 1 - t on the caller's 0 to 1 coordinates, before any scaling to
                // pixels. Together with a flip the two cancel out.
                glTranslatef(0.0f, 1.0f, 0.0f);
                glScalef(1.0f, -1.0f, 1.0f);
            }
            // Code that loads or multiplies matrices later expects to work on the modelview stack.
            glMatrixMode(GL_MODELVIEW);
            if (unit < 8)
                matrices.identity[unit] = identity;
        }
        if (boundProgram_)
        {
            // A sampler is set only where the program declares it; the recorded program is what
            // GetEnabledSampler returns for the unit.
            if (pixelProgram && pixelProgram->HasParameter(names.samplerNames[unit]))
            {
                pixelProgram->SetSampler(names.samplerNames[unit], unit);
                pixelSamplers_[unit] = pixelProgram;
            }
            if (vertexProgram)
            {
                if (vertexProgram->HasParameter(names.samplerNames[unit]))
                {
                    vertexProgram->SetSampler(names.samplerNames[unit], unit);
                    vertexSamplers_[unit] = vertexProgram;
                }
                // The unit is still the active one here and its matrix is already loaded, so the
                // texture state matrix is this unit's.
                if (vertexProgram->HasParameter(names.matrixNames[unit]))
                    vertexProgram->SetStateMatrix(names.matrixNames[unit], Cg::StateMatrix::Texture);
            }
        }
        else if (fixedUnit)
        {
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, static_cast<GLint>(d.colorFunction));
            // The source and operand enums of the three arguments are consecutive, so adding i
            // reaches argument i. Arguments past the count are not used by the function and keep
            // their old values.
            for (int i = 0; i < d.colorArgCount && i < 3; ++i)
            {
                glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB + i, static_cast<GLint>(d.colorSource[i]));
                glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB + i, static_cast<GLint>(d.colorOperand[i]));
            }
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, static_cast<GLint>(d.alphaFunction));
            for (int i = 0; i < d.alphaArgCount && i < 3; ++i)
            {
                glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA + i, static_cast<GLint>(d.alphaSource[i]));
                glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA + i, static_cast<GLint>(d.alphaOperand[i]));
            }
        }
    }
    // Later texture calls of other code go to unit 0, as they would without a mapping.
    glActiveTexture(GL_TEXTURE0);
    // Bound shader programs do their own sampling, so the copy program is considered only without
    // one.
    if (!boundProgram_ && mapping.GetUnitCount() >= 1 && mapping.GetTexture(0) &&
        ShowsTextureOnly(ogl.GetData(0)))
    {
        // The copy program reads unit 0 alone, so a texture on any other unit keeps the
        // fixed-function stage.
        bool single = true;
        for (unsigned char unit = 1; unit < mapping.GetUnitCount(); ++unit)
            single = single && !mapping.GetTexture(unit);
        // Lit vertices colour the surface in the fixed-function stage only.
        if (single && !glIsEnabled(GL_LIGHTING))
        {
            // Vertex alpha starts with the per-vertex program, as the mesh is not known yet;
            // PrepareCopyProgram may change to the uniform one at each draw.
            copyWantsVertexAlpha_ = ogl.GetData(0).alphaSource[0] == GL_PREVIOUS;
            copyProgramInUse_ =
                UseCopyProgram(copyWantsVertexAlpha_ ? CopyAlpha::Vertices : CopyAlpha::Texture);
        }
    }
    return 0;
}

// Needs boundMapping_ to be the mapping being unbound, as its unit count says which units to clean
// up.
int RendererOGL::UnbindMappingSpecific()
{
    // The copy program was selected behind Cg's back, so the program object Cg holds active is put
    // back. This comes before the early return, so it happens even without a mapping.
    if (copyProgramInUse_)
    {
        glUseProgram(Cg::GetActiveProgramObject());
        copyProgramInUse_ = false;
    }
    if (!boundMapping_)
        return 0;
    // Units past the fixed-function stage were never enabled when binding, so they are left out
    // here too.
    for (unsigned char unit = 0; unit < boundMapping_->GetUnitCount() && unit < FixedFunctionUnits(); ++unit)
    {
        glActiveTexture(GL_TEXTURE0 + unit);
        if (glIsEnabled(GL_TEXTURE_2D))
            glDisable(GL_TEXTURE_2D);
        else if (glIsEnabled(GL_TEXTURE_RECTANGLE))
            glDisable(GL_TEXTURE_RECTANGLE);
        else if (glIsEnabled(GL_TEXTURE_3D))
            glDisable(GL_TEXTURE_3D);
    }
    glActiveTexture(GL_TEXTURE0);
    return 0;
}

// The records name programs that are no longer bound, so they are dropped along with the program.
int RendererOGL::UnbindShaderProgramSpecific()
{
    ClearEnabledSamplers();
    return 0;
}

// The list grows with each registered upload until a present, or the renderer's destruction,
// empties it.
void RendererOGL::RegisterTextureObject(unsigned int name)
{
    textureObjects_.push_back(name);
}

void RendererOGL::FinishTextureObjects()
{
    // Uploads copy the bitmap's pixels when they are made, so nothing is left to wait for; the
    // list only records which textures were uploaded since the last present.
    textureObjects_.clear();
}

namespace
{
// One switch for every renderer in the process; atomic, so it can be changed while another thread
// presents.
std::atomic<bool> gPresentByCopyAllowed{true};
} // namespace

void RendererOGL::SetPresentByCopyAllowed(bool allowed)
{
    gPresentByCopyAllowed.store(allowed);
}

// Reads the texture's pixels straight into shared memory and puts them in the window, sparing a
// software rasteriser the drawing of a full-window quad. Returns 0 when shown, 1 when this way
// cannot be used and nothing was put, and GPU_ERR_FLUSH when the put failed. The main context must
// be the current one and no scene may be open.
int RendererOGL::PresentTextureByCopy(Texture2D* texture)
{
    constexpr int kCannot = 1;
    PlatformGL::GLContext* context = mainContext_;
    if (!gPresentByCopyAllowed.load() || copyPresent_ == CopyPresent::Unavailable || !context ||
        currentContext_ != context || IsInScene())
        return kCannot;
    // Tried once per renderer: the outcome is kept in copyPresent_, so an unsuitable setup costs a
    // single attempt.
    if (copyPresent_ == CopyPresent::Untried)
    {
        // A GPU swaps a picture it already holds; a window of another size than the renderer's
        // is drawn into, scaled.
        const bool window = displayProperties_ && displayProperties_->GetView() && context->HasWindow();
        if (software_ && window && context->GetWidth() == size_.x && context->GetHeight() == size_.y)
            presenter_ =
                PlatformGL::SharedMemoryPresenter::Create(context->GetNativeWindow(), size_.x, size_.y);
        copyPresent_ = presenter_ ? CopyPresent::Ready : CopyPresent::Unavailable;
        packInvert_ = extensions_ && extensions_->IsExtensionAvailable(L"GL_MESA_pack_invert");
        if (!presenter_)
            return kCannot;
        glGenFramebuffers(1, &readFrameBuffer_);
    }
    // The window may have changed size since the presenter was made, and its image no longer fits
    // then.
    if (context->GetWidth() != presenter_->GetWidth() || context->GetHeight() != presenter_->GetHeight())
        return kCannot;
    FinishTextureObjects();
    drawnSinceFlush_ = false; // the read below waits for every drawing before it
    if (!texture || texture->GetStatus() != 0)
    {
        // Without a usable texture the window is filled with zero bytes, which show as black.
        std::memset(presenter_->BeginWrite(), 0,
                    static_cast<size_t>(presenter_->GetRowBytes()) *
                        static_cast<size_t>(presenter_->GetHeight()));
        return presenter_->Put() ? 0 : GPU_ERR_FLUSH;
    }
    auto* implementation = static_cast<TextureImplOGL*>(texture->GetImplementation());
    // The image's rows go top first: a target drawn bottom up is read upside down, where Mesa can.
    const bool bottomUp = (texture->GetFlags() & TF_BottomUp) != 0;
    // The pixels are copied one to one, so the texture must be a plain 2D one of exactly the
    // renderer's size, with rows that can be read in the order the window wants.
    if (!implementation || implementation->GetTarget() != GL_TEXTURE_2D || texture->GetType() != TT_2D ||
        (texture->GetFlags() & TF_FlipRectangle) || !(texture->GetSize() == size_) ||
        (bottomUp && !packInvert_))
        return kCannot;
    // Only the read binding is borrowed and later restored; the draw binding stays as it is.
    GLint readBinding = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBinding);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFrameBuffer_);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           implementation->GetTextureName(), 0);
    int result = 0;
    if (glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        result = kCannot;
    else
    {
        if (IsTracingDraws())
        {
            char line[96];
            std::snprintf(line, sizeof line, "present by copy %dx%d", size_.x, size_.y);
            TraceDraw(line);
        }
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        // GL counts the row length in pixels and each pixel here takes 4 bytes: 3200 bytes per row
        // give 800. This keeps the rows in step when the image's rows are wider than the picture.
        glPixelStorei(GL_PACK_ROW_LENGTH, presenter_->GetRowBytes() / 4);
        if (bottomUp)
            glPixelStorei(GL_PACK_INVERT_MESA, GL_TRUE);
        // The format matches 32-bit pixels with alpha in the top byte and blue in the lowest.
        glReadPixels(0, 0, size_.x, size_.y, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, presenter_->BeginWrite());
        if (bottomUp)
            glPixelStorei(GL_PACK_INVERT_MESA, GL_FALSE);
        // Pack settings are context state; left in place they would misplace the rows of other
        // reads.
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        result = presenter_->Put() ? 0 : GPU_ERR_FLUSH;
    }
    // Detached so that the private frame buffer does not hold on to a texture its owner may
    // delete.
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readBinding));
    return result;
}

// With a window the buffers are swapped, on the current context or else the main one. Without a
// window there is nothing to swap, so it waits until GL has finished the drawing.
int RendererOGL::PresentSpecific()
{
    FinishTextureObjects();
    drawnSinceFlush_ = false; // the swap or the finish below flushes
    if (displayProperties_ && displayProperties_->GetView())
    {
        PlatformGL::GLContext* context = currentContext_ ? currentContext_ : mainContext_;
        if (!context || !context->SwapBuffers())
            return GPU_ERR_FLUSH;
        return 0;
    }
    glFinish();
    return 0;
}

// Needs a constructor that got as far as making extensions_, and the context current for the
// queries. FixedFunctionUnits and the mapping code depend on the unit counts filled in here.
int RendererOGL::FillCapabilitiesSpecific()
{
    const ExtensionsOGL& ext = *extensions_;
    // Render-to-texture is the frame-buffer object extension here (the Apple pixel buffer elsewhere).
    capabilities_.RenderTargetSupport = ext.IsExtensionAvailable(L"GL_APPLE_pixel_buffer") ||
                                        ext.IsExtensionAvailable(L"GL_ARB_framebuffer_object") ||
                                        ext.IsExtensionAvailable(L"GL_EXT_framebuffer_object");
    GLint value = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    capabilities_.TextureSizeMax = static_cast<uint32_t>(value);
    const bool rectangle = ext.IsExtensionAvailable(L"GL_ARB_texture_rectangle");
    capabilities_.Npot2DTextureSupport = ext.IsExtensionAvailable(L"GL_ARB_texture_non_power_of_two");
    capabilities_.NpotTextureSupport = rectangle || capabilities_.Npot2DTextureSupport;
    // Sampling a rectangle texture costs about twice a 2D one on a software rasteriser: rectangle
    // storage only where 2D textures must have power-of-two sizes.
    Texture2D::SetRectangleStorage(rectangle && !capabilities_.Npot2DTextureSupport);
    capabilities_.VolumeTextureSupport = ext.IsExtensionAvailable(L"GL_ARB_depth_texture");
    // A query GL does not accept leaves the variable untouched, so it is zeroed first; otherwise
    // the previous limit would be taken for this one.
    value = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &value);
    capabilities_.MultitextureUnits = static_cast<uint32_t>(value);
    value = 0;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &value);
    capabilities_.ShaderTextureUnits = static_cast<uint32_t>(value);
    capabilities_.MultitextureAddSupport = ext.IsExtensionAvailable(L"GL_ARB_texture_env_add");
    capabilities_.MultitextureDot3Support = ext.IsExtensionAvailable(L"GL_ARB_texture_env_dot3");
    capabilities_.BlendSubtractSupport = ext.IsExtensionAvailable(L"GL_EXT_blend_subtract");
    capabilities_.BlendMinMaxSupport = ext.IsExtensionAvailable(L"GL_EXT_blend_minmax");
    capabilities_.PixelShaderMinorVersion = 0;
    capabilities_.PixelShaderMajorVersion = Cg::IsProfileSupported(Cg::Profile::ARBFP1) ? 2 : 0;
    capabilities_.PixelShader20NumInstruction = 512;
    capabilities_.VertexShaderMinorVersion = 0;
    capabilities_.VertexShaderMajorVersion = Cg::IsProfileSupported(Cg::Profile::ARBVP1) ? 2 : 0;
    return 0;
}

// GL may hold several error flags and returns one per call, so the loop runs until none is left.
// Every error is printed, and errors raised by earlier calls are reported here too.
bool RendererOGL::CheckError()
{
    bool pending = false;
    GLenum error;
    while ((error = glGetError()) != GL_NO_ERROR)
    {
        std::fprintf(stderr, "%s\n", ErrorText(error));
        pending = true;
    }
    return pending;
}

// Gets the renderer back from the untyped pointer that getFrequencySpecific gave to the display
// link.
int RendererOGL::MyDisplayLinkCallback(void* renderer)
{
    static_cast<RendererOGL*>(renderer)->SetFrameTime();
    return 0;
}

void RendererOGL::SetFrameTime()
{
    SetFrameTime(TimeService::Instance()->GetTime());
}

// Turns the time between two samples into a refresh rate and wakes getFrequencySpecific. The first
// sample only records its time, and one that is not later than the previous one gives no rate.
void RendererOGL::SetFrameTime(double now)
{
    std::lock_guard<std::mutex> lock(measureMutex_);
    if (previousTime_ > 0.0 && now > previousTime_)
    {
        double rate = 1.0 / (now - previousTime_);
        int n = static_cast<int>(rate);
        // The nearest multiple of 25 or 30.
        int d = 10000;
        // `d` keeps the signed distance to the best multiple so far, and the search stops once it
        // no longer shrinks. An interval of 0.0168 s gives n = 59: k = 1 leaves 29, k = 2 leaves
        // -1 (from 60), k = 3 leaves -16 and ends the loop, so the result is 59 + 1 = 60.
        for (int k = 1;; ++k)
        {
            int e25 = n - 25 * k;
            int e30 = n - 30 * k;
            int e = std::abs(e25) < std::abs(e30) ? e25 : e30;
            if (std::abs(e) < std::abs(d))
                d = e;
            else
                break;
        }
        frequency_ = static_cast<float>(n - d);
        waiting_ = false;
        measured_.notify_all();
    }
    // Recorded for every sample, so each rate comes from two neighbouring ones.
    previousTime_ = now;
}

// Returns the known rate, or measures it once through a display link and keeps the result. The
// first call without a known rate can block for up to MaxRefreshWaitSeconds.
float RendererOGL::getFrequencySpecific()
{
    {
        std::lock_guard<std::mutex> lock(measureMutex_);
        if (frequency_ != 0.0f)
            return frequency_;
    }
    PlatformGL::DisplayLink link;
    link.SetDisplay(displayProperties_ ? reinterpret_cast<unsigned long>(displayProperties_->GetView()) : 0);
    link.SetOutputCallback([](void* self) { MyDisplayLinkCallback(self); }, this);
    {
        std::unique_lock<std::mutex> lock(measureMutex_);
        // Set before the link starts, so a sample arriving at once is not missed. The cleared time
        // keeps an interval from reaching back to an earlier measurement.
        waiting_ = true;
        previousTime_ = 0.0;
    }
    bool started = link.Start();
    {
        std::unique_lock<std::mutex> lock(measureMutex_);
        // Bounded: a server without vertical sync (Xvfb) or without a mode clock never answers.
        if (started)
            measured_.wait_for(lock, std::chrono::duration<double>(MaxRefreshWaitSeconds),
                               [this] { return !waiting_; });
        waiting_ = false;
    }
    // Stopped without holding the mutex, since a callback still running may need it to finish.
    link.Stop();
    std::lock_guard<std::mutex> lock(measureMutex_);
    if (frequency_ == 0.0f)
    {
        Trace::UserLog(kFile, __LINE__, L"%ls", L"No refresh measurement, assuming 60 Hz");
        // Stored like a measured rate, so later calls return at once instead of waiting again.
        frequency_ = FallbackRefreshRate;
    }
    return frequency_;
}

} // namespace GPU
