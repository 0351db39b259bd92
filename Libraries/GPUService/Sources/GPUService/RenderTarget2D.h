#pragma once

#include <atomic>
#include <string>

#include "GPUService/Texture.h"

namespace GPU
{

// A 2D texture the renderer draws into (BeginScene) through a frame-buffer object with a 24-bit
// depth buffer. Stored bottom-up (flag 0x04): binding flips it, so it reads like any picture.
class RenderTarget2D : public Texture2D
{
public:
    // Colour formats 2 and 3 only (-20 otherwise); -2 for a side of 0 or less; -100 when the
    // frame-buffer object cannot be made. Returned whatever its status: callers check it.
    static RenderTarget2D* Create(Renderer& renderer, const Vector2DI& size, TextureColorFormat format,
                                  std::wstring name);

    // How many render targets with storage of their own were made since the process began: the
    // benches use it to show that a frame makes none. Any thread.
    static unsigned long GetCreatedCount() { return createdCount_.load(std::memory_order_relaxed); }

    // `targetFlag` adds texture flag 0x40 (the pool passes its request's flag).
    RenderTarget2D(Renderer& renderer, const Vector2DI& size, TextureColorFormat format,
                   const std::wstring& name, bool targetFlag);

protected:
    // For targets around objects made elsewhere: flags and name only.
    RenderTarget2D(Renderer& renderer, const std::wstring& name);

private:
    static inline std::atomic<unsigned long> createdCount_{0};
};

} // namespace GPU
