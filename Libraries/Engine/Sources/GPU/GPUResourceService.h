#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "Framework/T_Singleton.h"
#include "GPU/Common/Vector3DI.h"

class GPUTextureResource;
class Path;
class ZelBitmap;
namespace GPU
{
class BitmapTexture2D;
class BitmapTexture3D;
class Renderer;
} // namespace GPU

// GPU resources the whole engine shares: an opaque black and a transparent 16 x 16 texture (the
// stand-by pictures), the RGB-to-HSV and HSV-to-RGB lookup volumes (GPU level 2 and above), and
// one texture resource per image file, keyed by its resolved path. The textures live from
// CreateResources to ReleaseResources (one engine run); the file sources stay across runs.
// A texture that cannot be made is logged and left null, never handed out half made.
// Thread: Initialize and Destroy on the GUI thread at start-up and shutdown; everything else on
// the engine thread. No lock.
class GPUResourceService : public T_Singleton<GPUResourceService>
{
public:
    static constexpr int StandbySide = 16;

    GPUResourceService() = default;
    ~GPUResourceService() override;

    // Builds the two conversion bitmaps; always true.
    bool Initialize();
    // Makes every texture; always true (failures are logged).
    bool CreateResources(GPU::Renderer& renderer);
    void ReleaseResources();
    // Frees the file pool and the conversion bitmaps.
    void Destroy();
    // The resource of the file, made and started on first request (the first request fixes kind and
    // size); null with a log line when no source handler opens it. No reference is added.
    GPUTextureResource* GetTextureResourceFromPool(const Path& path, int kind, const GPU::Vector3DI& size);

    void Close() {}
    size_t GetPoolSize() const { return pool_.size(); }
    uint32_t GetTableSize() const { return tableSize_; }
    const ZelBitmap* GetRgbToHsvBitmap() const { return rgbToHsvBitmap_; }
    const ZelBitmap* GetHsvToRgbBitmap() const { return hsvToRgbBitmap_; }

    GPU::BitmapTexture3D* rgbToHsvTexture = nullptr;
    GPU::BitmapTexture3D* hsvToRgbTexture = nullptr;
    GPU::BitmapTexture2D* blackTexture = nullptr;
    GPU::BitmapTexture2D* transparentTexture = nullptr;

private:
    GPU::BitmapTexture3D* MakeVolume(GPU::Renderer& renderer, ZelBitmap* bitmap, const wchar_t* name);
    GPU::BitmapTexture2D* MakeStandby(GPU::Renderer& renderer, ZelBitmap*& bitmap, bool black,
                                      const wchar_t* name);

    std::map<std::wstring, GPUTextureResource*> pool_;
    GPU::Renderer* renderer_ = nullptr;
    uint32_t tableSize_ = 0;
    ZelBitmap* rgbToHsvBitmap_ = nullptr;
    ZelBitmap* hsvToRgbBitmap_ = nullptr;
    ZelBitmap* blackBitmap_ = nullptr;
    ZelBitmap* transparentBitmap_ = nullptr;
};
