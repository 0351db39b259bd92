/*
 * Keeps the textures the engine shares: colour conversion volumes, black and transparent standbys,
 * and a pool of textures keyed by path. Initialize prepares the conversion bitmaps on the CPU, and
 * CreateResources turns them into textures for a given renderer. ReleaseResources drops the GPU
 * side but keeps the bitmaps and the pool entries, so CreateResources can follow again. Destroy
 * gives up what remains.
 */
#include "GPU/GPUResourceService.h"

#include "Framework/EngineThread.h"

#include <cstring>

#include "Framework/Path.h"
#include "Framework/Trace.h"
#include "Framework/ZelBitmap.h"
#include "GPU/ColorConversionService.h"
#include "GPU/GPUTextureResource.h"
#include "GPUService/BitmapTexture2D.h"
#include "GPUService/BitmapTexture3D.h"
#include "GPUService/GPULevelService.h"
#include "System/System.h"

namespace
{
const char* kFile = "GPUResourceService";

// Slice i of the volume occupies rows i x N to i x N + N - 1 of the bitmap; with N below 32 only
// the first N entries of each axis are taken.
void FillVolume(ZelBitmap& bitmap, const uint32_t* table, uint32_t n)
{
    // Rows are addressed by the bitmap's own stride, which may exceed n pixels. The table always
    // has 32 steps per axis: i = 2, j = 3, k = 4 reads entry 2148 and, with n = 32, writes row 67,
    // column 4. A null table fills the volume with zeros.
    auto* pixels = reinterpret_cast<uint32_t*>(bitmap.GetDataPtr());
    const size_t rowPixels = static_cast<size_t>(bitmap.GetRowBytes()) / 4;
    for (uint32_t i = 0; i < n; ++i)
        for (uint32_t j = 0; j < n; ++j)
            for (uint32_t k = 0; k < n; ++k)
                pixels[(static_cast<size_t>(i) * n + j) * rowPixels + k] =
                    table ? table[i * 1024 + j * 32 + k] : 0u;
}

// Asks the installed System, where 0 means little endian, and otherwise looks at which byte of a
// 16-bit 1 comes first.
bool LittleEndian()
{
    if (System* system = T_Installable<System>::Instance())
        return system->GetEndian() == 0;
    const uint16_t probe = 1;
    unsigned char first;
    std::memcpy(&first, &probe, 1);
    return first == 1;
}
} // namespace

GPUResourceService::~GPUResourceService()
{
    // Textures belong to the engine's renderer, which is gone by now if the engine did not release
    // them: only the CPU side is freed here.
    Destroy();
}

// Old bitmaps are deleted first, so this can run again.
bool GPUResourceService::Initialize()
{
    delete rgbToHsvBitmap_;
    delete hsvToRgbBitmap_;
    tableSize_ = static_cast<uint32_t>(GPULevelService::Instance()->GetBestResolution(32));
    // The tables have 32 steps per axis; a larger n would read past their end.
    if (tableSize_ > 32)
        tableSize_ = 32;
    const int n = static_cast<int>(tableSize_);
    rgbToHsvBitmap_ = ZelBitmap::CreateBitmap(n, n * n, ZBT_ARGB, true);
    hsvToRgbBitmap_ = ZelBitmap::CreateBitmap(n, n * n, ZBT_ARGB, true);
    if (n > 0)
    {
        // Codes 0 and 33 both take 5 bits per component, the 32 steps FillVolume expects, and give
        // 8-bit fields.
        FillVolume(*rgbToHsvBitmap_, initRGB_HSV_table(0), tableSize_);
        FillVolume(*hsvToRgbBitmap_, initHSV_RGB_table(33), tableSize_);
    }
    return true;
}

// Returns null after logging when there is no bitmap, the table size is 0, or the texture reports
// a non-zero status; a texture in a bad state is deleted here.
GPU::BitmapTexture3D* GPUResourceService::MakeVolume(GPU::Renderer& renderer, ZelBitmap* bitmap,
                                                     const wchar_t* name)
{
    GPU::BitmapTexture3D* texture = nullptr;
    if (bitmap && tableSize_ > 0)
    {
        const int n = static_cast<int>(tableSize_);
        texture = GPU::BitmapTexture3D::CreateFromBitmap(renderer, *bitmap, GPU::Vector3DI(n, n, n),
                                                         GPU::TCF_RGBA32, 0);
    }
    if (!texture || texture->GetStatus() != 0)
    {
        Trace::UserLog(kFile, __LINE__, L"GPUResourceService:: Error creating texture %ls", name);
        delete texture;
        return nullptr;
    }
    return texture;
}

// Replaces the caller's bitmap, which stays owned by the service until ReleaseResources. A failed
// texture is only logged and comes back as null.
GPU::BitmapTexture2D* GPUResourceService::MakeStandby(GPU::Renderer& renderer, ZelBitmap*& bitmap, bool black,
                                                      const wchar_t* name)
{
    delete bitmap;
    bitmap = ZelBitmap::CreateBitmap(StandbySide, StandbySide, ZBT_ARGB, true);
    unsigned char* pixels = bitmap->GetDataPtr();
    const size_t bytes = static_cast<size_t>(bitmap->GetRowBytes()) * StandbySide;
    std::memset(pixels, 0, bytes);
    if (black)
    {
        // Opaque black in memory order on either byte order.
        const size_t alpha = LittleEndian() ? 3 : 0;
        for (size_t i = alpha; i < bytes; i += 4)
            pixels[i] = 255;
    }
    GPU::BitmapTexture2D* texture = GPU::BitmapTexture2D::CreateFromBitmap(renderer, *bitmap, 0);
    if (!texture)
        Trace::UserLog(kFile, __LINE__, L"GPUResourceService:: Error creating texture %ls", name);
    return texture;
}

// Returns true even when textures fail, so users of the public textures must expect null.
// Releasing first prevents leaks when the renderer changes.
bool GPUResourceService::CreateResources(GPU::Renderer& renderer)
{
    MRV_ASSERT_ENGINE_THREAD();
    ReleaseResources();
    renderer_ = &renderer;
    // At level 1 or below both volume textures stay null from the release above.
    if (GPULevelService::Instance()->GetLevel() > 1)
    {
        rgbToHsvTexture = MakeVolume(renderer, rgbToHsvBitmap_, L"rgbToHsvTexture");
        hsvToRgbTexture = MakeVolume(renderer, hsvToRgbBitmap_, L"hsvToRgbTexture");
    }
    blackTexture = MakeStandby(renderer, blackBitmap_, true, L"blackTexture");
    transparentTexture = MakeStandby(renderer, transparentBitmap_, false, L"transparentTexture");
    bool failed = false;
    for (auto& [key, resource] : pool_)
    {
        // Pool entries outlive a renderer and are given their GPU side again here. A failure is
        // noted and the loop goes on, so one bad entry does not stop the others.
        if (!resource->CreateGPUResource(renderer))
        {
            Trace::UserLog(kFile, __LINE__, L"GPUResourceService:: Error creating GPU resource %ls",
                           key.c_str());
            failed = true;
        }
    }
    if (failed)
        Trace::UserLog(kFile, __LINE__, L"%ls", L"GPUResourceService:: A gpu texture was not created!");
    return true;
}

void GPUResourceService::ReleaseResources()
{
    MRV_ASSERT_ENGINE_THREAD();
    delete rgbToHsvTexture;
    rgbToHsvTexture = nullptr;
    delete hsvToRgbTexture;
    hsvToRgbTexture = nullptr;
    delete blackTexture;
    blackTexture = nullptr;
    delete blackBitmap_;
    blackBitmap_ = nullptr;
    delete transparentTexture;
    transparentTexture = nullptr;
    delete transparentBitmap_;
    transparentBitmap_ = nullptr;
    // Only the GPU side goes; the entries stay in the pool for the next CreateResources.
    for (auto& entry : pool_)
        entry.second->ReleaseGPUResource();
    // The conversion bitmaps stay: the next engine run makes its volumes from them.
    freeColorsConversionService();
    renderer_ = nullptr;
}

// Releases the pool's entries and nulls the bitmaps, so the destructor may run it again after an
// explicit call.
void GPUResourceService::Destroy()
{
    for (auto& entry : pool_)
        entry.second->Release();
    pool_.clear();
    delete rgbToHsvBitmap_;
    rgbToHsvBitmap_ = nullptr;
    delete hsvToRgbBitmap_;
    hsvToRgbBitmap_ = nullptr;
}

// The path alone is the key: kind and size count only on the first load, and later calls get the
// existing entry whatever they pass.
GPUTextureResource* GPUResourceService::GetTextureResourceFromPool(const Path& path, int kind,
                                                                   const GPU::Vector3DI& size)
{
    MRV_ASSERT_ENGINE_THREAD();
    const std::wstring key = path.GetPath();
    auto found = pool_.find(key);
    if (found != pool_.end())
        return found->second;
    auto* resource = new GPUTextureResource();
    if (!resource->Init(path, kind, size))
    {
        Trace::UserLog(kFile, __LINE__, L"GPUResourceService: Failed to load resource %ls", key.c_str());
        // A failed load is not stored, so the next request for the path tries again.
        resource->Release();
        return nullptr;
    }
    pool_[key] = resource;
    return resource;
}
