/*
 * Makes and frees the OpenGL objects behind textures, render targets, depth buffers and
 * framebuffer objects, and reports their computed sizes to the renderer's memory counters.
 * Creating a texture or depth buffer takes a reference on the renderer, checks and crops the size,
 * allocates storage and then counts it. Destroying one undoes this and drops the renderer last,
 * because the counters and the framebuffer cache are reached through it. Framebuffer objects hold
 * plain pointers to their attachments, so a render target or depth buffer tells the renderer when
 * it goes away. The texture code puts back the binding it found, and everything here needs a
 * current context.
 */
#include "GPU/Renderer/Resources.h"

#include "GPU/OpenGL/GLApi.h"
#include "GPU/Renderer/Renderer.h"
#include "LibBase/System/Debug/TQLog.h"

#include <cmath>

namespace TQ::GPU
{

// A format above 7 gives 0 here and in FormatBytesPerComponent, so its computed size is 0 as well.
unsigned int FormatComponents(uint32_t format)
{
    // Indexed by format together with the table of bytes below: format 4 is 4 components of 1
    // byte, 4 bytes per pixel, and format 7 is 1 component of 2 bytes.
    static const unsigned int components[] = {0, 4, 3, 2, 4, 1, 1, 1};
    return format <= 7 ? components[format] : 0;
}

unsigned int FormatBytesPerComponent(uint32_t format)
{
    static const unsigned int bytes[] = {0, 4, 4, 4, 1, 4, 4, 2};
    return format <= 7 ? bytes[format] : 0;
}

// Adds up level 0 and, for a mipmapped texture, each smaller level down to 1 x 1. For example 8 x
// 8 in format 4 is 256 bytes, then 64, 16 and 4 for the levels below, 340 in total.
uint32_t TextureMemorySize(const ZEL_GPU_DESC_TEXTURE& d, uint32_t sampleCount)
{
    // The factors are widened to 64 bits first, so the products below are not cut off at 32 bits
    // while the sum is built.
    const uint64_t perPixel = uint64_t(FormatComponents(d.Format)) * FormatBytesPerComponent(d.Format);
    const uint64_t samples = d.MultiSampled ? sampleCount : 1;
    uint64_t size = perPixel * d.Width * d.Height * samples;
    if (d.MipMapped && (d.Width > 1 || d.Height > 1))
    {
        uint64_t w = d.Width, h = d.Height;
        while (w > 1 || h > 1)
        {
            // A side below 4 goes straight to 1 and a side of 1 stays there instead of becoming 0,
            // so 8 x 1 continues as 4 x 1, 2 x 1 and 1 x 1.
            w = w < 4 ? 1 : w / 2;
            h = h < 4 ? 1 : h / 2;
            size += perPixel * samples * w * h;
        }
    }
    return static_cast<uint32_t>(size);
}

namespace
{
// The arguments for glTexImage2D: `internal` is how OpenGL stores the pixels, `format` and `type`
// describe the pixels handed in.
struct PixelFormat
{
    GLint internal;
    GLenum format;
    GLenum type;
};

// Depth buffers use only `internal`, since a renderbuffer takes no pixels from memory. An unlisted
// format is stored as GL_RGBA8.
PixelFormat pixelFormatOf(uint32_t format)
{
    switch (format)
    {
    case 1:
    case 2:
    case 3:
        return {GL_RGBA8, GL_RED, GL_FLOAT};
    case 4:
        return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
    case 5:
        return {GL_DEPTH24_STENCIL8, GL_RED, GL_UNSIGNED_BYTE};
    case 6:
        return {GL_DEPTH_COMPONENT32, GL_RED, GL_UNSIGNED_BYTE};
    case 7:
        return {GL_DEPTH_COMPONENT16, GL_RED, GL_UNSIGNED_BYTE};
    default:
        return {GL_RGBA8, GL_RED, GL_UNSIGNED_BYTE};
    }
}

// Crops the sizes to the renderer's limits; false (and logged) for a size of 0.
bool checkSizes(const char* file, int line, const wchar_t* kind, Renderer* renderer, ZEL_GPU_DESC_TEXTURE& d)
{
    if (d.Width == 0 || d.Height == 0)
    {
        TQLog::UserLog(file, line,
                       L"%ls: Error: You have passed invalid parameters (width or height) (equal to 0)",
                       kind);
        return false;
    }
    // A limit of 0 or less crops nothing. Each side is cropped by itself, so the proportions can
    // change: 20000 x 100 under a limit of 16384 becomes 16384 x 100. The new size is written into
    // the caller's descriptor.
    const auto& caps = renderer->GetCapabilities();
    if (caps.maxTextureWidth > 0 && d.Width > uint32_t(caps.maxTextureWidth))
    {
        TQLog::UserLog(
            file, line,
            L"%ls: Error: You have passed invalid parameters, cropping (width > maxWidth) (%d > %d)", kind,
            int(d.Width), caps.maxTextureWidth);
        d.Width = caps.maxTextureWidth;
    }
    if (caps.maxTextureHeight > 0 && d.Height > uint32_t(caps.maxTextureHeight))
    {
        TQLog::UserLog(
            file, line,
            L"%ls: Error: You have passed invalid parameters, cropping (height > maxHeight) (%d > %d)", kind,
            int(d.Height), caps.maxTextureHeight);
        d.Height = caps.maxTextureHeight;
    }
    return true;
}
// Makes the bound texture's mip levels from its level 0; a failure is logged.
void generateMipmap(GLenum target)
{
    gl::GenerateMipmap(target);
    if (GLenum e = gl::GetError(); e != GL_NO_ERROR)
        TQLog::UserLog(__FILE__, __LINE__,
                       L"Texture2D: Failed to generate mipmaps glGenerateMipmap: error: %s",
                       GLErrorString(e));
}

} // namespace

Texture::~Texture()
{
    Destroy();
}

void Texture::setRenderer(Renderer* renderer)
{
    // The new reference is taken before the old one is dropped, so setting the same renderer again
    // cannot release its last reference in between.
    if (renderer)
        renderer->AddRef();
    if (renderer_)
        renderer_->Release();
    renderer_ = renderer;
}

void Texture::Destroy()
{
    // A shell's name belongs to whoever made it and is left alone.
    if (name_ != 0 && ownsName_)
        gl::DeleteTextures(1, &name_);
    name_ = 0;
    // Needs renderer_ to reach the counters, so it comes before setRenderer(nullptr).
    internal_memory_Remove();
    ReleaseReference(sampler_);
    setRenderer(nullptr);
}

void Texture::SetTextureSamplerState(SamplerState* sampler)
{
    ReplaceReference(sampler_, sampler);
}

// Remakes the levels from the present level 0, up to `last`, or the whole chain when `last` is
// below 1. Does nothing for a texture without mip levels, without a name or with a target other
// than GL_TEXTURE_2D.
void Texture::GenerateMipLevels(int last)
{
    if (!descriptor_.MipMapped || name_ == 0 || target_ != GL_TEXTURE_2D)
        return;
    // As when it was made: what the renderer has bound on the active unit stays bound.
    GLint previous = 0;
    gl::GetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    gl::BindTexture(GL_TEXTURE_2D, name_);
    // The levels below the last one read would be made for nothing (a software renderer makes each
    // in a pass of its own); 1000 is OpenGL's own default.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, last < 1 ? 1000 : last);
    // -1 stands for the whole chain; LastMipLevel reads this to know how far the levels are up to
    // date.
    lastLevelMade_ = last < 1 ? -1 : last;
    // The levels are made from the first level read.
    if (baseLevel_ != 0)
    {
        // glGenerateMipmap takes the base level as its source, so a higher base would leave the
        // levels just above level 0 with old content. baseLevel_ mirrors the value OpenGL holds
        // and must change with it.
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        baseLevel_ = 0;
    }
    generateMipmap(GL_TEXTURE_2D);
    gl::BindTexture(GL_TEXTURE_2D, GLuint(previous));
}

// Counts how often the longer side halves before it reaches 1, then limits that to the levels last
// made. 1024 x 256 gives 10, or 3 after GenerateMipLevels(3).
int Texture::LastMipLevel() const
{
    if (!descriptor_.MipMapped)
        return 0;
    int last = 0;
    for (uint32_t side = std::max(descriptor_.Width, descriptor_.Height); side > 1; side /= 2)
        ++last;
    return lastLevelMade_ < 0 ? last : std::min(last, lastLevelMade_);
}

int Texture::LastMipLevelFor(float scale)
{
    // A filter that picks the nearest level rounds the scale's log2; trilinear reads the level
    // above it as well; the anisotropic one a level of the smaller scale.
    if (!(scale > 2.0f))
        return 1;
    // Rounds up so that the smaller of two neighbouring levels is included: a scale of 5 has a
    // log2 of about 2.32 and gives 3. The small subtraction keeps rounding noise from adding a
    // level: 4.0001 still gives 2.
    return std::min(30, int(std::ceil(std::log2(double(scale)) - 1e-4)));
}

namespace
{
// Saving and restoring both walk this order, and RestoreOwnerSampling takes the base level from
// index 4, so a change of order must be made there too.
constexpr GLenum kOwnerSampling[6] = {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER, GL_TEXTURE_WRAP_S,
                                      GL_TEXTURE_WRAP_T,     GL_TEXTURE_BASE_LEVEL, GL_TEXTURE_MAX_LEVEL};
}

// Saves the sampling parameters set on the texture object itself, to be put back by
// RestoreOwnerSampling. Further calls before that do nothing, so values changed in the meantime
// never replace the saved ones.
void Texture::KeepOwnerSampling()
{
    if (ownerSamplingKept_ || name_ == 0 || target_ != GL_TEXTURE_2D)
        return;
    GLint previous = 0;
    gl::GetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    gl::BindTexture(GL_TEXTURE_2D, name_);
    for (int i = 0; i < 6; ++i)
        gl::GetTexParameteriv(GL_TEXTURE_2D, kOwnerSampling[i], &ownerSampling_[i]);
    gl::BindTexture(GL_TEXTURE_2D, GLuint(previous));
    ownerSamplingKept_ = true;
}

void Texture::RestoreOwnerSampling()
{
    if (!ownerSamplingKept_)
        return;
    ownerSamplingKept_ = false;
    GLint previous = 0;
    gl::GetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    gl::BindTexture(GL_TEXTURE_2D, name_);
    for (int i = 0; i < 6; ++i)
        gl::TexParameteri(GL_TEXTURE_2D, kOwnerSampling[i], ownerSampling_[i]);
    // The base level just went back to the saved one, so its mirror follows; otherwise
    // GenerateMipLevels would misjudge whether it has to reset it.
    baseLevel_ = ownerSampling_[4];
    // Anisotropy is not among the saved parameters; it goes back to OpenGL's default of 1, and
    // only when it was changed, so the extension's parameter is not touched needlessly.
    if (maxAnisotropy_ != 1.0f)
        gl::TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1.0f);
    maxAnisotropy_ = 1.0f;
    gl::BindTexture(GL_TEXTURE_2D, GLuint(previous));
    ReleaseReference(sampler_);
}

// Needs the renderer and descriptor_ to be set already. The flag lets a texture count only once.
void Texture::internal_memory_Add()
{
    if (!renderer_ || memoryCounted_)
        return;
    // The size is kept so that removal subtracts exactly what was added, whatever the descriptor
    // or the limits say by then.
    memorySize_ = TextureMemorySize(descriptor_, uint32_t(renderer_->GetCapabilities().maxSamples));
    renderer_->internal_memory_TextureAdd(memorySize_);
    memoryCounted_ = true;
}

void Texture::internal_memory_Remove()
{
    if (!renderer_ || !memoryCounted_)
        return;
    renderer_->internal_memory_TextureRemove(memorySize_);
    memoryCounted_ = false;
}

// Needs renderer_ set. A size of 0 fails before any name is generated; `d` comes back cropped and
// is what descriptor_ records.
int Texture::createOGLStorage(ZEL_GPU_DESC_TEXTURE& d, const ZEL_GPU_DESC_TEXTURE_DATA* data, uint32_t target)
{
    if (!checkSizes(__FILE__, __LINE__, L"Texture2D", renderer_, d))
        return GPU_FAILED;
    gl::GenTextures(1, &name_);
    target_ = target;
    ownsName_ = true;
    // Making a texture must not change what the renderer has bound on the active unit.
    GLint previous = 0;
    // The binding asked for must be that of the same target, as each target of a texture unit has
    // its own.
    gl::GetIntegerv(target == GL_TEXTURE_RECTANGLE ? GL_TEXTURE_BINDING_RECTANGLE : GL_TEXTURE_BINDING_2D,
                    &previous);
    gl::BindTexture(target, name_);
    // Rectangle textures do not accept GL_REPEAT and keep OpenGL's defaults. For the others,
    // GL_LINEAR replaces a default minifying filter that reads mip levels, with which a texture
    // lacking them would be incomplete.
    if (target != GL_TEXTURE_RECTANGLE)
    {
        gl::TexParameteri(target, GL_TEXTURE_WRAP_S, GL_REPEAT);
        gl::TexParameteri(target, GL_TEXTURE_WRAP_T, GL_REPEAT);
        gl::TexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl::TexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    const PixelFormat f = pixelFormatOf(d.Format);
    // Rows may then start at any byte; this setting stays in the context afterwards.
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Rows longer than the picture (a bitmap's padded rows) are skipped over by the row length.
    const uint32_t rowBytes = d.Width * 4;
    const bool paddedRows =
        data && data->pData && d.Format == ZEL_GPU_FORMAT_RGBA8 && data->RowPitch > rowBytes;
    // The row length is counted in pixels of 4 bytes: a width of 100 with a pitch of 512 gives
    // 128, so 28 pixels are skipped after each row. The pitch has to be a multiple of 4 for this
    // to be exact.
    if (paddedRows)
        gl::PixelStorei(GL_UNPACK_ROW_LENGTH, GLint(data->RowPitch / 4));
    // Without data the storage is allocated with undefined contents.
    gl::TexImage2D(target, 0, f.internal, GLsizei(d.Width), GLsizei(d.Height), 0, f.format, f.type,
                   data ? data->pData : nullptr);
    // The row length belongs to the context, not the texture, and would skew the next upload if
    // left set.
    if (paddedRows)
        gl::PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (GLenum e = gl::GetError(); e != GL_NO_ERROR)
        TQLog::UserLog(__FILE__, __LINE__, L"Texture2D: glTexImage2D: error: %s", GLErrorString(e));
    if (d.MipMapped)
        generateMipmap(target);
    gl::BindTexture(target, GLuint(previous));
    descriptor_ = d;
    return GPU_OK;
}

int Texture2D::create(Renderer* renderer, ZEL_GPU_DESC_TEXTURE& d, const ZEL_GPU_DESC_TEXTURE_DATA* data)
{
    return createOGL(renderer, d, data, GL_TEXTURE_2D);
}

int Texture2D::createOGL(Renderer* renderer, ZEL_GPU_DESC_TEXTURE& d, const ZEL_GPU_DESC_TEXTURE_DATA* data,
                         uint32_t target)
{
    if (api_ != SZELGPUAPI_OPENGL)
        return GPU_FAILED;
    setRenderer(renderer);
    d.RenderTarget = 0;
    const int result = createOGLStorage(d, data, target);
    internal_memory_Add();
    return result;
}

// Wraps a texture name made elsewhere, without any OpenGL call: the descriptor is taken at its
// word, and ownsName_ stays false so that Destroy does not delete the name. Its size is counted
// like that of any other texture.
int Texture2D::createOGLTextureShell(Renderer* renderer, ZEL_GPU_DESC_TEXTURE& d, uint32_t name,
                                     uint32_t target)
{
    if (api_ != SZELGPUAPI_OPENGL)
        return GPU_WRONG_API;
    setRenderer(renderer);
    d.RenderTarget = 0;
    name_ = name;
    target_ = target;
    ownsName_ = false;
    descriptor_ = d;
    internal_memory_Add();
    return GPU_OK;
}

RenderTarget2D::~RenderTarget2D()
{
    // Must run here, because ~Texture no longer sees the object as a render target. The base
    // destructor then finds no name and no renderer left.
    RenderTarget2D::Destroy();
}

void RenderTarget2D::Destroy()
{
    // Comes before Texture::Destroy, which clears renderer_. Cached framebuffer objects are told
    // apart by the addresses of their targets, so one left behind could match a later target at
    // the same address.
    if (renderer_)
        renderer_->internalEraseRenderTarget(this);
    Texture::Destroy();
}

// Same storage as a plain texture but without data, so the contents are undefined until something
// clears or draws it.
int RenderTarget2D::createRenderTarget(Renderer* renderer, ZEL_GPU_DESC_TEXTURE& d)
{
    if (api_ != SZELGPUAPI_OPENGL)
        return GPU_FAILED;
    setRenderer(renderer);
    d.RenderTarget = 1;
    const int result = createOGLStorage(d, nullptr, GL_TEXTURE_2D);
    internal_memory_Add();
    return result;
}

DepthBuffer::~DepthBuffer()
{
    Destroy();
}

void DepthBuffer::Destroy()
{
    if (name_ != 0)
        gl::DeleteRenderbuffers(1, &name_);
    name_ = 0;
    if (renderer_)
    {
        renderer_->internalEraseDepthBuffer(this);
        if (memoryCounted_)
            renderer_->internal_memory_DepthBufferRemove(memorySize_);
        memoryCounted_ = false;
        // This may be the renderer's last reference, so the member is already null when Release
        // runs.
        Renderer* r = renderer_;
        renderer_ = nullptr;
        r->Release();
    }
}

void DepthBuffer::internal_memory_Add()
{
    if (!renderer_ || memoryCounted_)
        return;
    memorySize_ = TextureMemorySize(descriptor_, uint32_t(renderer_->GetCapabilities().maxSamples));
    renderer_->internal_memory_DepthBufferAdd(memorySize_);
    memoryCounted_ = true;
}

int DepthBuffer::createDepthBuffer(Renderer* renderer, ZEL_GPU_DESC_TEXTURE& d)
{
    if (api_ != SZELGPUAPI_OPENGL)
        return GPU_FAILED;
    if (renderer)
        renderer->AddRef();
    if (renderer_)
        renderer_->Release();
    renderer_ = renderer;
    int result = GPU_OK;
    if (!checkSizes(__FILE__, __LINE__, L"DepthBuffer", renderer, d))
        result = GPU_FAILED;
    else if (d.MipMapped)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"DepthBuffer: A Depth Buffer can not be mipmapped!");
        result = GPU_FAILED;
    }
    else if (d.Dynamic)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"DepthBuffer: A Depth Buffer can not be dynamic!");
        result = GPU_FAILED;
    }
    else
    {
        gl::GenRenderbuffers(1, &name_);
        if (name_ == 0)
        {
            TQLog::UserLog(__FILE__, __LINE__,
                           L"DepthBuffer: Failed to create rbo for depth buffer glGenRenderbuffers failed!");
            result = GPU_FAILED;
        }
        else
        {
            gl::BindRenderbuffer(GL_RENDERBUFFER, name_);
            const GLint internal = pixelFormatOf(d.Format).internal;
            // The sample count is known only to OGLRenderer; with another renderer a multisampled
            // request gets single-sample storage.
            auto* ogl = dynamic_cast<OGLRenderer*>(renderer);
            if (d.MultiSampled && ogl)
                gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, ogl->GetMaxSamples(), internal,
                                                   GLsizei(d.Width), GLsizei(d.Height));
            else
                gl::RenderbufferStorage(GL_RENDERBUFFER, internal, GLsizei(d.Width), GLsizei(d.Height));
            if (GLenum e = gl::GetError(); e != GL_NO_ERROR)
                TQLog::UserLog(__FILE__, __LINE__, L"DepthBuffer: glRenderbufferStorage: error: %s",
                               GLErrorString(e));
            else
            {
                // Recorded only when OpenGL took the storage. RenderTarget is cleared in the copy
                // alone, leaving the caller's descriptor as it was.
                descriptor_ = d;
                descriptor_.RenderTarget = 0;
            }
        }
        // Leaves no renderbuffer bound; unlike the texture code, it does not bring back an earlier
        // binding.
        gl::BindRenderbuffer(GL_RENDERBUFFER, 0);
    }
    internal_memory_Add();
    return result;
}

// Keeps at most four targets and takes no references, so each attachment has to outlive this
// object or be erased from the cache first. A target may be null.
OGLFBO::OGLFBO(uint32_t count, Texture2D* const* targets, DepthBuffer* depth)
    : GPUObject(SZELGPUAPI_OPENGL), count_(count > 4 ? 4 : count), depth_(depth)
{
    for (uint32_t i = 0; i < count_; ++i)
        targets_[i] = targets[i];
}

OGLFBO::~OGLFBO()
{
    Destroy();
}

void OGLFBO::Destroy()
{
    count_ = 0;
    if (name_ != 0)
        gl::DeleteFramebuffers(1, &name_);
    name_ = 0;
}

// Compares addresses and slot order, not contents: the same two targets swapped are another
// combination.
bool OGLFBO::Matches(uint32_t count, Texture2D* const* targets, DepthBuffer* depth) const
{
    if (count != count_ || depth != depth_)
        return false;
    for (uint32_t i = 0; i < count; ++i)
        if (targets[i] != targets_[i])
            return false;
    return true;
}

// Compares plain addresses, so `attachment` must be the address of the Texture2D or DepthBuffer
// itself. A null one counts as used when there is no depth buffer.
bool OGLFBO::Uses(const void* attachment) const
{
    if (attachment == depth_)
        return true;
    for (uint32_t i = 0; i < count_; ++i)
        if (targets_[i] == attachment)
            return true;
    return false;
}

// Leaves the new framebuffer bound for drawing. After a failure name_ keeps the generated name,
// which Destroy deletes.
int OGLFBO::Create()
{
    gl::GenFramebuffers(1, &name_);
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, name_);
    if (depth_)
        gl::FramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                    depth_->GetOGLName());
    // A null target leaves its attachment point empty without moving the others: with targets A,
    // null, B the points 0 and 2 are filled.
    for (uint32_t i = 0; i < count_; ++i)
        if (targets_[i])
            gl::FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D,
                                     targets_[i]->GetOGLName(), 0);
    if (GLenum e = gl::GetError(); e != GL_NO_ERROR)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"Renderer: FBO Creation: error: %s", GLErrorString(e));
        return GPU_FAILED;
    }
    // GL_FRAMEBUFFER means the draw framebuffer in this call, the one bound above.
    if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"ERROR: FBO: error generating FBO");
        return GPU_FAILED;
    }
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, name_);
    if (GLenum e = gl::GetError(); e != GL_NO_ERROR)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"Renderer: FBO Creation: error: %s", GLErrorString(e));
        return GPU_FAILED;
    }
    return GPU_OK;
}

} // namespace TQ::GPU
