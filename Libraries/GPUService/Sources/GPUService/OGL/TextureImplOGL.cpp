/*
 * Creates, fills, samples and frees the OpenGL texture behind a Texture. Allocation maps the
 * colour format to OpenGL formats, picks the target, then makes a name or adopts one. Bitmap
 * pixels go through PreparePixels, which converts layouts where needed, and Upload, which sends
 * them directly or through a pixel buffer; render targets pair the name with a frame buffer object
 * instead. Flags record whether the name and the frame buffer are owned, and DeAllocateData
 * deletes them only then. The GL work needs a current context.
 */
#include "GPUService/OGL/TextureImplOGL.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "Framework/ZelBitmap.h"
#include "GL/GLContext.h"
#include "GPUService/OGL/FrameBufferObject.h"
#include "GPUService/Renderer.h"
#include "GPUService/OGL/GLHeaders.h"
#include "GPUService/OGL/RendererOGL.h"
#include "GPUService/Texture.h"

namespace GPU
{

namespace
{

// Shared by all textures, so a change takes effect at the next upload of any of them; being
// atomic, it may be set from another thread.
std::atomic<TextureImplOGL::UploadMode> gUploadMode{TextureImplOGL::UploadMode::Plain};

// Colour conversion can leave the byte range: luma 255 with neutral chroma gives (298 * 239 + 128)
// >> 8 = 278, which must saturate at 255 rather than wrap to 22.
unsigned char Clamp(int value)
{
    return static_cast<unsigned char>(std::clamp(value, 0, 255));
}

// Video-range BT.601, as the YCbCr 4:2:2 textures of the original platform converted.
void UYVYToBGRA(const unsigned char* src, int width, unsigned char* dst)
{
    // Four source bytes carry two pixels that share one chroma pair, so a row of width 5 reads 12
    // bytes and writes 20.
    for (int x = 0; x < width; x += 2)
    {
        // Chroma is centred on 128 and black luma sits at 16. Neutral chroma with luma 235 gives
        // 298 * 219 = 65262, and (65262 + 128) >> 8 = 255, full white.
        int u = src[0] - 128, y0 = src[1] - 16, v = src[2] - 128, y1 = src[3] - 16;
        // The second test drops the last pair's spare pixel when the width is odd, which would
        // otherwise be written past the row's end.
        for (int i = 0; i < 2 && x + i < width; ++i)
        {
            // The factors are scaled by 256; the 128 added below rounds to nearest before the
            // shift takes the scale out.
            int c = 298 * (i == 0 ? y0 : y1);
            dst[0] = Clamp((c + 516 * u + 128) >> 8);
            dst[1] = Clamp((c - 100 * u - 208 * v + 128) >> 8);
            dst[2] = Clamp((c + 409 * v + 128) >> 8);
            dst[3] = 255;
            dst += 4;
        }
        src += 4;
    }
}

} // namespace

void TextureImplOGL::SetUploadMode(UploadMode mode)
{
    gUploadMode = mode;
}

TextureImplOGL::UploadMode TextureImplOGL::GetUploadMode()
{
    return gUploadMode;
}

TextureImplOGL::TextureImplOGL(Texture& texture) : TextureImpl(texture) {}

// Frees no GL objects itself, so DeAllocateData has to run first, while the renderer and its
// contexts still exist.
TextureImplOGL::~TextureImplOGL() = default;

RendererOGL& TextureImplOGL::GetRendererOGL() const
{
    // The cast is unchecked: renderer_ must be set and be a RendererOGL.
    return static_cast<RendererOGL&>(*renderer_);
}

// Returns 0 on success; an unknown format leaves the outputs untouched. The compressed formats set
// only pixelFormat, so callers that go on to specify storage must turn them away themselves.
int TextureImplOGL::ConvertPixelFormat(TextureColorFormat format, unsigned int& pixelFormat,
                                       unsigned int& pixelType, int& internalFormat)
{
    switch (format)
    {
    case TCF_Alpha8:
        pixelFormat = GL_ALPHA;
        pixelType = GL_UNSIGNED_BYTE;
        internalFormat = GL_ALPHA;
        return 0;
    case TCF_RGB32:
    case TCF_RGBA32:
    case TCF_YCbCr422: // converted to BGRA on upload
        // Unsized RGBA with BGRA data keeps Mesa's storage in the bitmap's byte order, so the
        // upload is a plain copy; a sized RGBA8 would convert every pixel.
        pixelFormat = GL_BGRA;
        // Reading each pixel as one 32-bit value with blue in the low bits matches the bytes B, G,
        // R, A on a little-endian machine, the order UYVYToBGRA writes.
        pixelType = GL_UNSIGNED_INT_8_8_8_8_REV;
        internalFormat = GL_RGBA;
        return 0;
    case TCF_DXT1:
        pixelFormat = GL_COMPRESSED_RGB_S3TC_DXT1_EXT;
        return 0;
    case TCF_DXT3:
        pixelFormat = GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
        return 0;
    case TCF_DXT5:
        pixelFormat = GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
        return 0;
    default:
        return GPU_ERR_COLOR_FORMAT;
    }
}

void TextureImplOGL::SetTarget()
{
    switch (texture_->GetType())
    {
    case TT_1D:
        target_ = GL_TEXTURE_1D;
        break;
    case TT_2D:
        // The choice reaches the shaders too: rectangle textures are addressed in texels, 2D ones
        // from 0 to 1.
        target_ = Texture2D::UsesRectangleStorage() ? GL_TEXTURE_RECTANGLE : GL_TEXTURE_2D;
        break;
    case TT_3D:
        target_ = GL_TEXTURE_3D;
        break;
    case TT_CubeMap:
        target_ = GL_TEXTURE_CUBE_MAP;
        break;
    }
}

// Returns either the bitmap's own memory or converted_, and Upload tells them apart by comparing
// pointers. The result lasts only until the next conversion or until the bitmap's memory goes;
// rowPixels receives the distance between rows in pixels.
const unsigned char* TextureImplOGL::PreparePixels(ZelBitmap& bitmap, int& rowPixels)
{
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    const unsigned char* data = bitmap.GetDataPtr();
    const TextureColorFormat format = texture_->GetColorFormat();
    const bool yuv = format == TCF_YCbCr422 && bitmap.GetType() == ZBT_UYVY;
    const bool rgb24 = (format == TCF_RGB32 || format == TCF_RGBA32) && bitmap.GetType() == ZBT_RGB;
    if (!yuv && !rgb24)
    {
        rowPixels = TextureImpl::GetRowPixels(bitmap);
        return data;
    }
    // The buffer is a member, so repeated uploads of one size reuse its memory. Widening before
    // multiplying matters: 30000 x 30000 x 4 is 3.6 billion, too large for int.
    converted_.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int y = 0; y < height; ++y)
    {
        // Source rows step by the bitmap's row bytes, which may include padding, while converted
        // rows are packed: 24-bit rows 5 pixels wide may lie 16 bytes apart and become 20 bytes
        // each.
        const unsigned char* src = data + static_cast<size_t>(y) * static_cast<size_t>(bitmap.GetRowBytes());
        unsigned char* dst = converted_.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
        if (yuv)
        {
            UYVYToBGRA(src, width, dst);
        }
        else
        {
            for (int x = 0; x < width; ++x, src += 3, dst += 4)
            {
                // The byte order is kept and only an opaque alpha added, so the bitmap's first
                // byte is uploaded as blue.
                dst[0] = src[0];
                dst[1] = src[1];
                dst[2] = src[2];
                dst[3] = 255;
            }
        }
    }
    rowPixels = width;
    return converted_.data();
}

// Expects the texture bound to target_ and the format fields filled in. Without allocate, the
// existing storage must be at least as large as the bitmap.
int TextureImplOGL::Upload(ZelBitmap& bitmap, bool allocate)
{
    // Held-back drawing may still read the pixels replaced here.
    Renderer::FinishPendingDrawing();
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    int rowPixels = 0;
    const unsigned char* pixels = PreparePixels(bitmap, rowPixels);
    if (!pixels)
        return GPU_ERR_GRAPHICS;
    const bool usePixelBuffer = gUploadMode == UploadMode::PixelBuffer;
    const void* source = pixels;
    if (usePixelBuffer)
    {
        if (!pixelBuffer_)
            glGenBuffers(1, &pixelBuffer_);
        // Converted pixels take 4 bytes whatever the bitmap's own pixel size is.
        const size_t pixelBytes =
            pixels == bitmap.GetDataPtr() ? static_cast<size_t>(bitmap.GetPixelSize()) : 4;
        // Padding is counted and copied too, so the row length set below fits both sources: 648
        // pixels per row, 480 rows and 4 bytes make 1244160 bytes.
        const size_t bytes = static_cast<size_t>(rowPixels) * pixelBytes * static_cast<size_t>(height);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, pixelBuffer_);
        // Orphaning the previous store lets the driver keep reading it while we fill a new one.
        glBufferData(GL_PIXEL_UNPACK_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_DRAW);
        void* mapped = glMapBufferRange(GL_PIXEL_UNPACK_BUFFER, 0, static_cast<GLsizeiptr>(bytes),
                                        GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
        if (!mapped)
        {
            // A buffer left bound would make later uploads take their memory pointers for offsets
            // into it.
            glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
            return GPU_ERR_GRAPHICS;
        }
        std::memcpy(mapped, pixels, bytes);
        // The buffer must be unmapped before the texture call may read from it.
        glUnmapBuffer(GL_PIXEL_UNPACK_BUFFER);
        // While an unpack buffer is bound the pointer argument is a byte offset, so null means the
        // buffer's start.
        source = nullptr;
    }
    if (Renderer::IsTracingDraws())
    {
        char line[64];
        std::snprintf(line, sizeof line, "upload %dx%d into tex%u", width, height, name_);
        Renderer::TraceDraw(line);
    }
    // Counted in pixels: a row length of 648 with a width of 640 skips 8 pixels after each row.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowPixels);
    if (allocate)
        glTexImage2D(target_, 0, internalFormat_, width, height, 0, pixelFormat_, pixelType_, source);
    else
        glTexSubImage2D(target_, 0, 0, 0, width, height, pixelFormat_, pixelType_, source);
    if (usePixelBuffer)
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    return 0;
}

// target_ must be set beforehand, since a name's first bind fixes its target for good.
void TextureImplOGL::BindNewName()
{
    glGenTextures(1, &name_);
    ownsName_ = true;
    glBindTexture(target_, name_);
}

void TextureImplOGL::SetLinearClamped()
{
    glTexParameteri(target_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(target_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(target_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(target_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Mirrors what GL was just told, so ApplySampling can skip equal requests. The r wrap was not
    // set, and 0 marks it unknown.
    sampling_[0] = sampling_[1] = GL_LINEAR;
    sampling_[2] = sampling_[3] = GL_CLAMP_TO_EDGE;
    sampling_[4] = 0;
}

void TextureImplOGL::ApplySampling(unsigned int minFilter, unsigned int magFilter,
                                   const unsigned int wraps[3], int coordinates)
{
    // Only an owned name's record can be relied on.
    const bool known = ownsName_;
    auto set = [&](int slot, GLenum parameter, unsigned int value)
    {
        // After SetLinearClamped, for example, a request for GL_LINEAR makes no GL call.
        if (known && sampling_[slot] == value)
            return;
        glTexParameteri(target_, parameter, static_cast<GLint>(value));
        sampling_[slot] = known ? value : 0;
    };
    set(0, GL_TEXTURE_MIN_FILTER, minFilter);
    set(1, GL_TEXTURE_MAG_FILTER, magFilter);
    // Rectangle textures clamp and take no other wrap.
    if (target_ == GL_TEXTURE_RECTANGLE)
        return;
    // The order matches sampling_ slots 2 to 4; with two coordinates only s and t are set.
    static const GLenum wrapNames[3] = {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R};
    for (int i = 0; i < coordinates && i < 3; ++i)
        set(2 + i, wrapNames[i], wraps[i]);
}

int TextureImplOGL::Allocate2DFromBitmap(ZelBitmap& bitmap)
{
    if (ConvertPixelFormat(texture_->GetColorFormat(), pixelFormat_, pixelType_, internalFormat_) != 0)
        return GPU_ERR_COLOR_FORMAT;
    const TextureColorFormat format = texture_->GetColorFormat();
    // Compares by enum order, so formats numbered from TCF_DXT1 up are refused here.
    if (format >= TCF_DXT1)
        return GPU_ERR_COLOR_FORMAT; // no creation path uploads compressed pixels
    // PreparePixels converts only UYVY bitmaps for this format; another layout would pass through
    // as if it were BGRA.
    if (format == TCF_YCbCr422 && bitmap.GetType() != ZBT_UYVY)
        return GPU_ERR_COLOR_FORMAT;
    if (TextureImpl::GetPixelComponentCount(bitmap) == 0 || !bitmap.GetDataPtr())
        return GPU_ERR_COLOR_FORMAT;
    // The target comes before the name because BindNewName binds to it, and both follow the checks
    // so that a bitmap refused above creates no name.
    SetTarget();
    BindNewName();
    const bool direct = (texture_->GetFlags() & TF_CopyPixels) == 0;
    if (direct)
    {
        // Uploads that may read the bitmap's memory need rows on 4-byte boundaries.
        if (bitmap.GetRowBytes() % 4 != 0)
            return GPU_ERR_ROW_BYTES;
        GetRendererOGL().RegisterTextureObject(name_);
    }
    SetLinearClamped();
    return Upload(bitmap, true);
}

int TextureImplOGL::Update2DFromBitmap(ZelBitmap& bitmap)
{
    // Needs an earlier allocation, whose target and formats are used again.
    if (!name_)
        return GPU_ERR_GRAPHICS;
    glBindTexture(target_, name_);
    GLfloat priority = 0.0f;
    // Zero is the lowest priority, a hint that this texture may leave fast texture memory first.
    glPrioritizeTextures(1, &name_, &priority);
    if ((texture_->GetFlags() & TF_CopyPixels) == 0)
    {
        if (bitmap.GetRowBytes() % 4 != 0)
            return GPU_ERR_ROW_BYTES;
        GetRendererOGL().RegisterTextureObject(name_);
    }
    return Upload(bitmap, false);
}

int TextureImplOGL::AllocateRenderTarget2D()
{
    auto& texture = static_cast<Texture2D&>(*texture_);
    const TextureColorFormat format = texture_->GetColorFormat();
    if (ConvertPixelFormat(format, pixelFormat_, pixelType_, internalFormat_) != 0)
        return GPU_ERR_COLOR_FORMAT;
    // Also stops the compressed formats, for which the conversion leaves the internal format
    // unset.
    if (format != TCF_RGB32 && format != TCF_RGBA32)
        return GPU_ERR_COLOR_FORMAT;
    SetTarget();
    BindNewName();
    SetLinearClamped();
    // Storage now, unsized RGBA with BGRA data: Mesa keeps B8G8R8A8, the order read-backs ask for,
    // and a target sampled before its first scene is a complete (transparent) texture.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Null reserves storage without reading anything, which holds only while no unpack buffer is
    // bound.
    glTexImage2D(target_, 0, internalFormat_, texture.GetSize().x, texture.GetSize().y, 0, pixelFormat_,
                 pixelType_, nullptr);
    glBindTexture(target_, 0);
    const unsigned int framePixelFormat = format == TCF_RGB32 ? GL_RGB : GL_RGBA;
    frameBuffer_ =
        FrameBufferObject::CreateFBO(GetRendererOGL(), target_, framePixelFormat, texture.GetSize(), nullptr);
    // Set before the status check, so DeAllocateData also deletes a frame buffer that failed.
    ownsFrameBuffer_ = true;
    if (!frameBuffer_ || frameBuffer_->GetStatus() != 0)
        return GPU_ERR_GRAPHICS;
    return 0;
}

int TextureImplOGL::AllocateRenderTarget2DFromFrameBufferObject(FrameBufferObject& frameBuffer,
                                                                unsigned int name)
{
    const TextureColorFormat format = texture_->GetColorFormat();
    if (ConvertPixelFormat(format, pixelFormat_, pixelType_, internalFormat_) != 0 ||
        (format != TCF_RGB32 && format != TCF_RGBA32))
        return GPU_ERR_COLOR_FORMAT;
    SetTarget();
    // Name and frame buffer are borrowed: their owner must keep both alive while this texture uses
    // them.
    name_ = name;
    ownsName_ = false;
    frameBuffer_ = &frameBuffer;
    ownsFrameBuffer_ = false;
    return 0;
}

int TextureImplOGL::Update3DFromBitmap(ZelBitmap&)
{
    // A 3D texture takes its pixels only at allocation.
    return GPU_ERR_GRAPHICS;
}

int TextureImplOGL::Allocate3DFromBitmap(ZelBitmap& bitmap)
{
    if (ConvertPixelFormat(texture_->GetColorFormat(), pixelFormat_, pixelType_, internalFormat_) != 0)
        return GPU_ERR_COLOR_FORMAT;
    if (texture_->GetColorFormat() >= TCF_DXT1 || texture_->GetColorFormat() == TCF_YCbCr422 ||
        !bitmap.GetDataPtr())
        return GPU_ERR_COLOR_FORMAT;
    auto& texture = static_cast<Texture3D&>(*texture_);
    target_ = GL_TEXTURE_3D;
    BindNewName();
    SetLinearClamped();
    glTexParameteri(target_, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    // Must follow SetLinearClamped, which resets this slot to 0.
    sampling_[4] = GL_CLAMP_TO_EDGE;
    int rowPixels = 0;
    // The slices are read one below another from a single bitmap: a 32 x 32 x 32 texture needs 32
    // pixels across and 1024 rows.
    const unsigned char* pixels = PreparePixels(bitmap, rowPixels);
    // Rows follow each other without padding only when the bitmap's rows do; say so explicitly.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowPixels);
    glTexImage3D(target_, 0, internalFormat_, texture.GetSize().x, texture.GetSize().y, texture.GetSize().z,
                 0, pixelFormat_, pixelType_, pixels);
    // The row length is context-wide state and would skew later uploads that expect packed rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    return 0;
}

int TextureImplOGL::Allocate2DFromOpenGLData(unsigned int name)
{
    if (ConvertPixelFormat(texture_->GetColorFormat(), pixelFormat_, pixelType_, internalFormat_) != 0)
        return GPU_ERR_COLOR_FORMAT;
    SetTarget();
    // A foreign name keeps the target its maker gave it: a name made for rectangle textures
    // binds there, and a bind to another target fails and leaves the binding as it was.
    if (name && glIsTexture(name))
    {
        // Tests the name by binding it and reading the binding back; if the bind was refused, the
        // previous name is still there and target_ keeps SetTarget's choice.
        GLint previous = 0, bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_RECTANGLE, &previous);
        glBindTexture(GL_TEXTURE_RECTANGLE, name);
        glGetIntegerv(GL_TEXTURE_BINDING_RECTANGLE, &bound);
        if (static_cast<unsigned int>(bound) == name)
            target_ = GL_TEXTURE_RECTANGLE;
        else
            glGetError(); // the failed bind's error
        // Puts the rectangle binding back, so the test leaves no trace for other drawing.
        glBindTexture(GL_TEXTURE_RECTANGLE, static_cast<GLuint>(previous));
    }
    name_ = name;
    ownsName_ = false;
    return 0;
}

int TextureImplOGL::DeAllocateData()
{
    // Held-back drawing may still use this texture, so it has to be finished before the name goes.
    Renderer::FinishPendingDrawing();
    if (ownsName_ && name_)
    {
        // A name can be deleted only in a context that knows it, so the frame buffer's context is
        // preferred, then the renderer's main one, and the caller's is restored afterwards.
        PlatformGL::GLContext* previous = PlatformGL::GLContext::GetCurrent();
        PlatformGL::GLContext* context = GetRendererOGL().GetMainContext();
        if (frameBuffer_)
        {
            // Deleting a texture detaches it only from the bound frame buffer, so it is released
            // explicitly first.
            if (frameBuffer_->GetAttachedTextureName() == name_)
                frameBuffer_->Release(name_);
            if (frameBuffer_->GetContext())
                context = frameBuffer_->GetContext();
        }
        if (context && context != previous)
        {
            context->Lock();
            if (context->MakeCurrent())
                glDeleteTextures(1, &name_);
            context->Unlock();
            if (previous)
                previous->MakeCurrent();
            else
                PlatformGL::GLContext::ClearCurrent();
        }
        else
        {
            glDeleteTextures(1, &name_);
        }
    }
    if (pixelBuffer_)
    {
        glDeleteBuffers(1, &pixelBuffer_);
        pixelBuffer_ = 0;
    }
    // Comes after the name's deletion, which still asks the frame buffer for its context.
    if (ownsFrameBuffer_)
        delete frameBuffer_;
    frameBuffer_ = nullptr;
    ownsFrameBuffer_ = false;
    name_ = 0;
    ownsName_ = false;
    // With everything cleared, a second call deletes nothing and a later name starts with its
    // sampling unknown.
    for (unsigned int& value : sampling_)
        value = 0;
    return 0;
}

} // namespace GPU
