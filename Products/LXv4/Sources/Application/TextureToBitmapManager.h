#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "Framework/T_Singleton.h"
#include "GPU/Common/Vector2DI.h"

class ZelBitmap;
namespace GPU
{
class Renderer;
class Texture2D;
class TextureToBitmapConverter;
} // namespace GPU

// Reads a texture of the engine back into a bitmap of a fixed size for the user interface.
// Engine thread (the renderer's drawing thread).
class TextureToBitmapManager
{
public:
    TextureToBitmapManager(GPU::Renderer& renderer, const GPU::Vector2DI& size);
    ~TextureToBitmapManager();

    // 0 on success; the bitmap then holds the texture scaled to the size.
    int Update(GPU::Texture2D& texture);
    // The last read-back (32-bit B, G, R, A, row 0 at the top); null when none could be made.
    ZelBitmap* GetBitmap() const;
    // Read-backs since construction.
    long GetUpdateCount() const { return updates_; }

private:
    std::unique_ptr<GPU::TextureToBitmapConverter> converter_;
    long updates_ = 0;
};

// The named read-backs of the running engine ("output": the master preview). The engine adds and
// removes them; the pool's mutex guards only the names, not the bitmaps.
class TextureToBitmapManagerPool : public T_Singleton<TextureToBitmapManagerPool>
{
public:
    void AddConverter(const std::wstring& name, TextureToBitmapManager* converter);
    void RemoveConverter(const std::wstring& name);
    TextureToBitmapManager* Find(const std::wstring& name);

private:
    std::mutex mutex_;
    std::map<std::wstring, TextureToBitmapManager*> converters_; // not owned
};
