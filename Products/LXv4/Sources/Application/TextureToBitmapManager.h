#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "Framework/T_Singleton.h"
#include "GPU/Common/Vector2DI.h"

class ZelBitmap;
namespace GPU
{
class Renderer;
class Texture2D;
class TextureToBitmapConverter;
} // namespace GPU

// Reads a texture of the engine back into a bitmap large enough for every size its users
// registered: the converter is as wide as the widest registered size and as high as the highest
// (each taken separately), made again whenever that largest size changes. Users scale the bitmap
// to their own size. Engine thread (the renderer's drawing thread).
class TextureToBitmapManager
{
public:
    explicit TextureToBitmapManager(GPU::Renderer& renderer);
    ~TextureToBitmapManager();
    TextureToBitmapManager(const TextureToBitmapManager&) = delete;
    TextureToBitmapManager& operator=(const TextureToBitmapManager&) = delete;

    void RegisterBitmapSize(const GPU::Vector2DI& size);
    // Removes the first registered size equal to it; an unregistered size changes nothing.
    void UnregisterBitmapSize(const GPU::Vector2DI& size);
    // 0 without a converter (nothing registered); the converter's code when the conversion failed
    // (the previous bitmap stays); else the read-back's result, and the bitmap is this texture.
    int Update(GPU::Texture2D& texture);
    // Several textures in one read-back, each into its tile of a grid of `columns` columns over the
    // bitmap (GPU::TextureToBitmapConverter::convertTiles); codes as Update's.
    int UpdateTiles(GPU::Texture2D* const* textures, int count, int columns);
    // The last successful read-back (32-bit B, G, R, A, row 0 at the top, the largest size); null
    // before one and after the converter was replaced.
    ZelBitmap* GetBitmap() const { return bitmap_; }

    // Update gives the picture of the texture of the previous Update (the first at once), so the
    // engine does not wait for the frame it has just drawn; kept across converter changes.
    void SetOneFrameLate(bool late);

    const GPU::Vector2DI& GetLargestSize() const { return largest_; }
    bool HasConverter() const { return converter_ != nullptr; }
    // Converters made since construction.
    int GetConverterCount() const { return converters_; }
    const std::vector<GPU::Vector2DI>& GetSizes() const { return sizes_; }

private:
    void replaceConverter();

    std::vector<GPU::Vector2DI> sizes_;
    GPU::TextureToBitmapConverter* converter_ = nullptr; // owned
    GPU::Vector2DI largest_{0, 0};
    ZelBitmap* bitmap_ = nullptr; // the converter's
    GPU::Renderer& renderer_;
    int converters_ = 0;
    bool late_ = false;
};

// The named read-back managers of the running engine ("output": the master preview). The pool
// does not own them; a name may be added twice and lookups find the first. Created on first use
// on the GUI thread; used on the engine thread, the names under the pool's mutex.
class TextureToBitmapManagerPool : public T_Singleton<TextureToBitmapManagerPool>
{
public:
    void AddConverter(const std::string& name, TextureToBitmapManager* manager);
    void RemoveConverter(const std::string& name);
    TextureToBitmapManager* GetManager(const std::string& name);

private:
    std::mutex mutex_;
    std::vector<TextureToBitmapManager*> managers_; // not owned; parallel to names_
    std::vector<std::string> names_;
};
