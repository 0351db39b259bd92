/*
 * Manages what textures share: the back-end object behind each one, the power-of-two flag derived
 * from the size, and a process-wide choice of rectangle storage. A 2D texture is constructed first
 * and given its size and format by Prepare, which reports a refusal both by its result and by the
 * status.
 */
#include "GPUService/Texture.h"

#include <atomic>

#include "GPUService/MathToolbox.h"
#include "GPUService/TextureImpl.h"

namespace GPU
{

namespace
{
// Atomic, so that it can be set and read from different threads without a lock.
std::atomic<bool> gRectangleStorage{false};
}

void Texture2D::SetRectangleStorage(bool rectangle)
{
    gRectangleStorage = rectangle;
}

bool Texture2D::UsesRectangleStorage()
{
    return gRectangleStorage;
}

Texture::Texture(Renderer& renderer, TextureType type, uint32_t flags)
    : Object(L"Texture2D"), renderer_(&renderer), type_(type), flags_(flags)
{
    // Runs after the initialiser list, so the back-end is handed a texture whose renderer, type
    // and flags are already set.
    implementation_ = TextureImpl::Create(*this);
}

Texture::~Texture()
{
    if (implementation_)
    {
        // The data is released while the back-end object still exists; it is deleted only
        // afterwards.
        implementation_->DeAllocateData();
        delete implementation_;
    }
}

bool Texture2D::Prepare(const Vector2DI& size, TextureColorFormat format)
{
    // The size is kept even when it is refused below, whereas format and flag then stay as they
    // were.
    size_ = size;
    if (size.x <= 0 || size.y <= 0 || !implementation_)
    {
        SetStatus(GPU_ERR_CREATION);
        return false;
    }
    setPot();
    colorFormat_ = format;
    return true;
}

void Texture2D::setPot()
{
    // Signs are tested first because a negative size would become a large unsigned number in the
    // cast. 256 x 128 sets the flag, 256 x 100 clears it.
    bool pot = size_.x > 0 && size_.y > 0 &&
               MathToolbox::IsPoweredByTwo(static_cast<unsigned long>(size_.x)) &&
               MathToolbox::IsPoweredByTwo(static_cast<unsigned long>(size_.y));
    if (pot)
        flags_ |= TF_PowerOfTwo;
    else
        flags_ &= ~static_cast<uint32_t>(TF_PowerOfTwo);
}

void Texture3D::setPot()
{
    bool pot = size_.x > 0 && size_.y > 0 && size_.z > 0 &&
               MathToolbox::IsPoweredByTwo(static_cast<unsigned long>(size_.x)) &&
               MathToolbox::IsPoweredByTwo(static_cast<unsigned long>(size_.y)) &&
               MathToolbox::IsPoweredByTwo(static_cast<unsigned long>(size_.z));
    if (pot)
        flags_ |= TF_PowerOfTwo;
    else
        flags_ &= ~static_cast<uint32_t>(TF_PowerOfTwo);
}

// boost::intrusive_ptr finds this function and the next by argument lookup, so they must stay in
// the texture's namespace; the count lives in the object itself.
void intrusive_ptr_add_ref(Texture2D* texture)
{
    texture->AddReference();
}

void intrusive_ptr_release(Texture2D* texture)
{
    texture->ReleaseReference();
}

} // namespace GPU
