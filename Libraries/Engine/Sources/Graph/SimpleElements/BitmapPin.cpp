/*
 * Holds a frame's content on an output pin and serves it to the input pins connected to it, making
 * a texture from a bitmap only on request. Each setter releases the old content and records a
 * kind, which decides what GetTexture does and whether a pool reference has to be given back.
 * updated_ tells readers that content is new until ClearUpdate, while uploaded_ tells whether the
 * texture made here already has the current pixels.
 */
#include "Graph/SimpleElements/BitmapPin.h"

#include "Framework/ZelBitmap.h"
#include "GPUService/BitmapTexture2D.h"

namespace
{
bool IsPooled(GPU::Texture2D* texture)
{
    // Null counts as not pooled, so setting a null texture takes no reference and ends as the
    // plain kind, which IsContentEmpty reports as empty.
    return texture && texture->IsPooledTexture();
}

bool IsUsable(GPU::Texture2D* texture)
{
    return texture->GetImplementation() && texture->GetStatus() == 0;
}
} // namespace

BitmapPin::BitmapPin(GraphElement& owner, PinDirection direction) : Pin(owner, direction) {}

BitmapPin::~BitmapPin()
{
    ReleaseContent();
}

void BitmapPin::ReleaseContent()
{
    // The kind records that a reference was taken, so it has to be read before it is reset below.
    if ((kind_ == PooledTexture || kind_ == BitmapAndPooledTexture) && texture_)
        texture_->ReleaseReference();
    if (ownsTexture_)
        upload_.Release();
    ownsTexture_ = false;
    uploaded_ = false;
    texture_ = nullptr;
    bitmap_ = nullptr;
    kind_ = Empty;
}

void BitmapPin::Close()
{
    ReleaseContent();
    // Set after the release, which leaves the kind at Empty.
    kind_ = Closed;
}

void BitmapPin::SetBitmap(ZelBitmap* bitmap)
{
    // The same bitmap again (a player's frame buffer refilled): keep the texture made from it
    // and upload the new pixels into it at the next request instead of making a new one.
    if (kind_ == Bitmap && bitmap && bitmap == bitmap_ && ownsTexture_ && upload_.Holds(*bitmap))
    {
        // Readers see new content, and the cleared uploaded_ makes the next GetTexture refill the
        // texture.
        updated_ = true;
        uploaded_ = false;
        return;
    }
    ReleaseContent();
    bitmap_ = bitmap;
    updated_ = true;
    kind_ = Bitmap;
}

void BitmapPin::SetTexture(GPU::Texture2D* texture)
{
    ReleaseContent();
    texture_ = texture;
    updated_ = true;
    if (IsPooled(texture))
    {
        texture->AddReference();
        kind_ = PooledTexture;
    }
    else
    {
        kind_ = Texture;
    }
}

void BitmapPin::SetContent(ZelBitmap* bitmap, GPU::Texture2D* texture)
{
    // Handing a pin its own content back (a pin transferred onto itself) keeps what it holds.
    if (bitmap == bitmap_ && texture && texture == texture_ && ownsTexture_)
    {
        // Releasing would free the very texture being handed in, since upload_ made it.
        updated_ = true;
        return;
    }
    ReleaseContent();
    bitmap_ = bitmap;
    texture_ = texture;
    updated_ = true;
    if (IsPooled(texture))
    {
        texture->AddReference();
        kind_ = BitmapAndPooledTexture;
    }
    else
    {
        kind_ = BitmapAndTexture;
    }
}

BitmapPin* BitmapPin::FindSource() const
{
    // An output is its own source; an input goes to its first connection. An unconnected input
    // ends at null, which the readers turn into null or false.
    const Pin* pin = this;
    while (pin && pin->GetDirection() != PD_Output)
        pin = pin->GetConnection();
    // Pins of a frame graph connect only to bitmap pins.
    return static_cast<BitmapPin*>(const_cast<Pin*>(pin));
}

bool BitmapPin::Updated() const
{
    const BitmapPin* source = FindSource();
    return source && source->updated_;
}

ZelBitmap* BitmapPin::GetBitmap() const
{
    const BitmapPin* source = FindSource();
    return source ? source->bitmap_ : nullptr;
}

GPU::Texture2D* BitmapPin::GetTexture()
{
    BitmapPin* source = FindSource();
    if (!source)
        return nullptr;
    switch (source->kind_)
    {
    case Texture:
    case PooledTexture:
    case BitmapAndTexture:
    case BitmapAndPooledTexture:
        // A texture that is not usable gives null even with a bitmap beside it; the bitmap is used
        // only when there is no texture at all.
        if (source->texture_)
            return IsUsable(source->texture_) ? source->texture_ : nullptr;
        if (!source->bitmap_)
            return nullptr;
        // From now on the pin counts as a bitmap pin, so later requests reuse the texture made
        // here and SetBitmap can refill it.
        source->kind_ = Bitmap;
        return source->Upload();
    case Bitmap:
        if (source->texture_)
        {
            // Once per content: several readers of one frame share one upload.
            if (source->updated_ && !source->uploaded_)
            {
                source->upload_.Upload();
                source->uploaded_ = true;
            }
            return source->texture_;
        }
        return source->Upload();
    default:
        return nullptr;
    }
}

GPU::Texture2D* BitmapPin::Upload()
{
    // Runs on the source pin, so it is the output that needs a renderer from Init.
    if (!bitmap_ || !renderer_)
        return nullptr;
    texture_ = upload_.Make(*renderer_, *bitmap_, {});
    // On failure both flags stay false and texture_ null, so the next request tries again.
    ownsTexture_ = texture_ != nullptr;
    uploaded_ = texture_ != nullptr;
    return texture_;
}

void BitmapPin::Transfer(BitmapPin& other)
{
    ZelBitmap* bitmap = other.GetBitmap();
    // This makes the texture now if the other side has only a bitmap. Between two different
    // outputs, this pin then holds it without owning it.
    GPU::Texture2D* texture = other.GetTexture();
    SetContent(bitmap, texture);
}

bool BitmapPin::IsContentEmpty() const
{
    // An input holds nothing itself and reports empty even when its source has content.
    if (GetDirection() != PD_Output)
        return true;
    switch (kind_)
    {
    case Bitmap:
        // The kind alone is not enough: SetBitmap with null also ends as Bitmap.
        return bitmap_ == nullptr;
    case Texture:
    case PooledTexture:
        return texture_ == nullptr;
    case BitmapAndTexture:
    case BitmapAndPooledTexture:
        return texture_ == nullptr && bitmap_ == nullptr;
    default:
        return true;
    }
}
