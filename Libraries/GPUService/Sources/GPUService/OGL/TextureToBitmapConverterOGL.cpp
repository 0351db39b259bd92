#include "GPUService/OGL/TextureToBitmapConverterOGL.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "Framework/ZelBitmap.h"
#include "GPUService/GPUSurface.h"
#include "GPUService/Mesh.h"
#include "GPUService/OGL/FrameBufferObject.h"
#include "GPUService/OGL/GLHeaders.h"
#include "GPUService/OGL/TextureImplOGL.h"
#include "GPUService/RenderTarget2D.h"
#include "GPUService/Renderer.h"
#include "GPUService/Texture.h"

namespace GPU
{

TextureToBitmapConverter* TextureToBitmapConverter::Create(Renderer& renderer, const Vector2DI& size)
{
    return new TextureToBitmapConverterOGL(renderer, size);
}

TextureToBitmapConverterOGL::TextureToBitmapConverterOGL(Renderer& renderer, const Vector2DI& size)
    : TextureToBitmapConverter(renderer, size)
{
    if (size.x <= 0 || size.y <= 0)
    {
        SetStatus(GPU_ERR_CREATION);
        return;
    }
    bitmap_ = ZelBitmap::CreateBitmap(size.x, size.y, ZBT_ARGB, true);
    renderTarget_ = RenderTarget2D::Create(renderer, size, TCF_RGBA32, L"RenderTarget2D");
    if (renderTarget_->GetStatus() != 0)
    {
        SetStatus(renderTarget_->GetStatus());
        delete renderTarget_;
        renderTarget_ = nullptr;
        return;
    }
    surface_ = new GPUSurface(renderer, 2, MeshArraysConfiguration(false, false, {TCT_2D}),
                              Vector2DF(1.0f, 1.0f), Vector2DF(1.0f, 1.0f));
}

TextureToBitmapConverterOGL::~TextureToBitmapConverterOGL()
{
    dropPending();
    delete lateTarget_;
    if (packBuffer_)
        glDeleteBuffers(1, &packBuffer_);
    delete surface_;
    delete renderTarget_;
}

void TextureToBitmapConverterOGL::SetCoordinates(const Vector2DF& min, const Vector2DF& max)
{
    // The picture is drawn upside down (its top on the frame buffer's bottom row), so reading the
    // rows bottom first gives a bitmap whose row 0 is the picture's top.
    Mesh* mesh = surface_->GetMesh();
    float* t = mesh->texels[0];
    if (t[0] == min.x && t[1] == max.y && t[6] == max.x && t[7] == min.y)
        return;
    const float coordinates[8] = {min.x, max.y, min.x, min.y, max.x, max.y, max.x, min.y};
    std::memcpy(t, coordinates, sizeof(coordinates));
    mesh->UpdateTexelsBuffer(0);
}

int TextureToBitmapConverterOGL::convert(Texture& texture)
{
    if (!renderTarget_ || !bitmap_)
        return -1;
    SetCoordinates(Vector2DF(0.0f, 0.0f), Vector2DF(1.0f, 1.0f));
    return ReadBack(texture);
}

int TextureToBitmapConverterOGL::convert(Texture& texture, const Vector2DF& min, const Vector2DF& max)
{
    if (!renderTarget_ || !bitmap_)
        return -1;
    SetCoordinates(min, max);
    return ReadBack(texture);
}

void TextureToBitmapConverterOGL::SetOneFrameLate(bool late)
{
    if (late == late_)
        return;
    late_ = late;
    dropPending();
}

void TextureToBitmapConverterOGL::dropPending()
{
    if (pending_)
        glDeleteSync(static_cast<GLsync>(pending_));
    pending_ = nullptr;
    pendingTarget_ = nullptr;
    heldFirst_ = false;
}

int TextureToBitmapConverterOGL::readLate(RenderTarget2D& drawn)
{
    GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
    int result = 0;
    if (pending_)
    {
        // The last frame's picture, mostly drawn by now while this frame was prepared. Read
        // through the read frame buffer alone, so the rasteriser is not asked to finish the frame
        // just sent.
        GLsync last = static_cast<GLsync>(pending_);
        glClientWaitSync(last, GL_SYNC_FLUSH_COMMANDS_BIT, 2000000000ull);
        glDeleteSync(last);
        result = readPixels(pendingTarget_);
    }
    else if (!heldFirst_)
        result = readPixels(); // nothing drawn before: this frame's picture, read at once
    heldFirst_ = false;
    pending_ = fence;
    pendingTarget_ = &drawn;
    return result;
}

RenderTarget2D* TextureToBitmapConverterOGL::nextTarget(int& status)
{
    status = 0;
    if (!late_)
        return renderTarget_;
    if (!lateTarget_)
    {
        lateTarget_ = RenderTarget2D::Create(*renderer_, size_, TCF_RGBA32, L"RenderTarget2D");
        if ((status = lateTarget_->GetStatus()) != 0)
        {
            delete lateTarget_;
            lateTarget_ = nullptr;
            return nullptr;
        }
    }
    // The two targets take turns: this frame draws into the one the last frame did not.
    return pendingTarget_ == renderTarget_ ? lateTarget_ : renderTarget_;
}

bool TextureToBitmapConverterOGL::readFirstDirectly(Texture& texture, int& result)
{
    auto* source = dynamic_cast<Texture2D*>(&texture);
    auto* implementation = source ? static_cast<TextureImplOGL*>(source->GetImplementation()) : nullptr;
    const float* t = surface_->GetMesh()->texels[0];
    const bool whole = t[0] == 0.0f && t[1] == 1.0f && t[6] == 1.0f && t[7] == 0.0f;
    if (!implementation || !implementation->GetTextureName() || !whole ||
        source->GetColorFormat() != TCF_RGBA32 || implementation->GetTarget() != GL_TEXTURE_2D)
        return false;
    const Vector2DI from = source->GetSize();
    if (from.x <= 0 || from.y <= 0)
        return false;
    std::vector<uint32_t> pixels(static_cast<size_t>(from.x) * static_cast<size_t>(from.y));
    const bool openFrame = !renderer_->IsInFrame();
    if (openFrame)
        renderer_->BeginFrame();
    while (glGetError() != GL_NO_ERROR)
    {
        // an earlier call's error is not this read's
    }
    GLint bound = 0, width = 0, height = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, implementation->GetTextureName());
    // A name made elsewhere may hold another size than its texture object says: drawn then.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    const bool sized = width == from.x && height == from.y;
    if (sized)
    {
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    result = glGetError() == GL_NO_ERROR ? 0 : GPU_ERR_GRAPHICS;
    if (openFrame)
        renderer_->EndFrame();
    if (!sized)
        return false;
    if (result != 0)
        return true;
    // One frame late, the next conversion gives this picture again, as if it had been drawn.
    heldFirst_ = late_;
    // Each bitmap pixel takes the texel at its centre, as the draw's nearest texel would; the rows
    // of a target drawn bottom up are taken from its last row first.
    const bool bottomUp = (source->GetFlags() & TF_BottomUp) != 0;
    unsigned char* data = bitmap_->GetDataPtr();
    for (int y = 0; y < size_.y; ++y)
    {
        int row = static_cast<int>((2 * static_cast<long long>(y) + 1) * from.y / (2 * size_.y));
        if (bottomUp)
            row = from.y - 1 - row;
        const uint32_t* in = pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(from.x);
        auto* out = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * bitmap_->GetRowBytes());
        for (int x = 0; x < size_.x; ++x)
            out[x] = in[(2 * static_cast<long long>(x) + 1) * from.x / (2 * size_.x)];
    }
    return true;
}

int TextureToBitmapConverterOGL::ReadBack(Texture& texture)
{
    // The first picture skips the draw into the converter's target where it can: on a software
    // rasteriser the draw's first use compiles its pipeline, longer than the rest of the engine's
    // start together, before the first picture could be shown.
    if (!converted_)
    {
        converted_ = true;
        if (int result = 0; readFirstDirectly(texture, result))
            return result;
    }
    int status = 0;
    RenderTarget2D* drawn = nextTarget(status);
    if (!drawn)
        return status;
    const bool openFrame = !renderer_->IsInFrame();
    if (openFrame)
        renderer_->BeginFrame();
    int result = renderer_->BeginScene(*drawn);
    if (result == 0)
    {
        renderer_->SetViewport(Vector2DI(0, 0), size_);
        surface_->SetTexture(0, texture);
        result = surface_->Display();
        if (const int read = late_ ? readLate(*drawn) : readPixels())
            result = read;
    }
    renderer_->EndScene();
    if (openFrame)
        renderer_->EndFrame();
    return result;
}

int TextureToBitmapConverterOGL::readPixels(RenderTarget2D* source)
{
    int result = 0;
    GLint drawBinding = 0;
    if (source)
    {
        auto* implementation = static_cast<TextureImplOGL*>(source->GetImplementation());
        FrameBufferObject* frameBuffer = implementation ? implementation->GetFrameBufferObject() : nullptr;
        if (!frameBuffer || !frameBuffer->GetFrameBufferName())
            return GPU_ERR_GRAPHICS;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBinding);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, frameBuffer->GetFrameBufferName());
    }
    if (Renderer::IsTracingDraws())
    {
        char line[96];
        std::snprintf(line, sizeof line, "read-back %dx%d%s", size_.x, size_.y,
                      source ? " of the drawn target" : " of the converter's target");
        Renderer::TraceDraw(line);
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, bitmap_->GetRowBytes() / 4);
    if (readMode_ == ReadMode::PixelBuffer)
    {
        const size_t bytes = static_cast<size_t>(bitmap_->GetRowBytes()) * static_cast<size_t>(size_.y);
        if (!packBuffer_)
            glGenBuffers(1, &packBuffer_);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, packBuffer_);
        glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_READ);
        glReadPixels(0, 0, size_.x, size_.y, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
        const void* mapped =
            glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(bytes), GL_MAP_READ_BIT);
        if (mapped)
            std::memcpy(bitmap_->GetDataPtr(), mapped, bytes);
        else
            result = GPU_ERR_GRAPHICS;
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }
    else
    {
        glReadPixels(0, 0, size_.x, size_.y, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, bitmap_->GetDataPtr());
    }
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    if (source)
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(drawBinding));
    return result;
}

int TextureToBitmapConverterOGL::convertTiles(Texture2D* const* textures, int count, int columns)
{
    if (!renderTarget_ || !bitmap_ || !textures || count <= 0 || columns <= 0)
        return -1;
    SetCoordinates(Vector2DF(0.0f, 0.0f), Vector2DF(1.0f, 1.0f));
    const int rows = (count + columns - 1) / columns;
    const Vector2DI tile(size_.x / columns, size_.y / rows);
    int status = 0;
    RenderTarget2D* target = nextTarget(status);
    if (!target)
        return status;
    const bool openFrame = !renderer_->IsInFrame();
    if (openFrame)
        renderer_->BeginFrame();
    int result = renderer_->BeginScene(*target);
    if (result == 0)
    {
        // The renderer's viewports count rows from the top of a target, and the target is read
        // bottom row first into the bitmap's top: the tile of bitmap row r is the target's row
        // rows - 1 - r.
        for (int k = 0; k < count; ++k)
        {
            if (!textures[k])
                continue;
            renderer_->SetViewport(Vector2DI((k % columns) * tile.x, (rows - 1 - k / columns) * tile.y),
                                   tile);
            surface_->SetTexture(0, *textures[k]);
            if (const int drawn = surface_->Display(); drawn != 0 && result == 0)
                result = drawn;
        }
        if (result == 0)
            result = late_ ? readLate(*target) : readPixels();
    }
    renderer_->EndScene();
    if (openFrame)
        renderer_->EndFrame();
    return result;
}

} // namespace GPU
