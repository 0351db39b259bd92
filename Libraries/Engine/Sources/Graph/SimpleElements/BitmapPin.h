#pragma once

#include <cstdint>

#include "Graph/Base/Pin.h"
#include "Services/VisualSources/BitmapUpload.h"

class ZelBitmap;
namespace GPU
{
class Renderer;
class Texture2D;
} // namespace GPU

// The pin through which render-graph elements hand frames on. An output pin holds this frame's
// content: a bitmap, a texture, a pooled texture, or a bitmap with a texture. An input pin holds
// nothing: every read follows its connection to the output that feeds it. A bitmap becomes a
// texture only when somebody asks for one (through the sources' BitmapUpload), and that texture
// is kept for the same content.
// Engine thread only.
class BitmapPin : public Pin
{
public:
    enum ContentKind
    {
        Empty = 0,
        Bitmap = 1,        // a bitmap the pin uploads itself
        Texture = 2,       // a plain texture (or null)
        PooledTexture = 3, // a render target of the pool, referenced while held
        BitmapAndTexture = 4,
        BitmapAndPooledTexture = 5,
        Closed = 6
    };

    BitmapPin(GraphElement& owner, PinDirection direction);
    ~BitmapPin() override;

    // Called by the owning element's Init.
    void Init(GPU::Renderer* renderer) { renderer_ = renderer; }
    void Close() override;

    // Bitmaps are never deleted by the pin, nor textures handed to a setter.
    void SetBitmap(ZelBitmap* bitmap);
    void SetTexture(GPU::Texture2D* texture);
    void SetContent(ZelBitmap* bitmap, GPU::Texture2D* texture);
    void ClearUpdate() { updated_ = false; }

    bool Updated() const;
    ZelBitmap* GetBitmap() const;
    // A texture handed on from a bitmap stays valid until the content of the pin that made it
    // changes.
    GPU::Texture2D* GetTexture();
    void Transfer(BitmapPin& other);
    bool IsContentEmpty() const;

    int32_t GetContentKind() const { return kind_; }

private:
    BitmapPin* FindSource() const;
    void ReleaseContent();
    GPU::Texture2D* Upload();

    GPU::Texture2D* texture_ = nullptr; // referenced for pooled kinds; upload_'s when ownsTexture_
    BitmapUpload upload_;               // the texture made here from the bitmap
    ZelBitmap* bitmap_ = nullptr;       // not owned
    GPU::Renderer* renderer_ = nullptr;
    int32_t kind_ = Empty;
    bool updated_ = false;
    // The texture was made here from the bitmap: nothing else holds it, so the pin frees it when
    // the content goes.
    bool ownsTexture_ = false;
    // The held texture carries the current pixels of the bitmap (kind 1).
    bool uploaded_ = false;
};
