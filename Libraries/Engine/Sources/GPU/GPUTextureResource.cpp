/*
 * Opens an image file as a visual source and turns the source's picture into a GPU texture when
 * one is first asked for. Init must succeed before a texture can be made, since CreateGPUResource
 * reads its bitmap from the source. ReleaseGPUResource drops just the texture, so a later
 * GetTexture builds it again from the kept source, while Destroy gives up both.
 */
#include "GPU/GPUTextureResource.h"

#include "Framework/Trace.h"
#include "Framework/ZelBitmap.h"
#include "GPUService/BitmapTexture2D.h"
#include "GPUService/BitmapTexture3D.h"
#include "Services/VisualSources/VisualSource.h"
#include "Services/VisualSources/VisualSourceService.h"

namespace
{
const char* kFile = "GPUResourceService";
}

GPUTextureResource::~GPUTextureResource()
{
    Destroy();
}

bool GPUTextureResource::Init(const Path& path_, int kind_, const GPU::Vector3DI& size_)
{
    // A repeated Init must first let go of the previous source and texture, or both would leak.
    Destroy();
    path = path_;
    kind = kind_;
    size = size_;
    VisualSourceService* service = VisualSourceService::Instance();
    // The file opens at its own size: the working-size rules of these kinds are set aside.
    VisualSizer* image = service->GetSizer(VST_Image);
    VisualSizer* flash = service->GetSizer(VST_Flash);
    VisualSizer* movie = service->GetSizer(VST_Movie);
    // The sizers belong to the shared service, so they are put back straight after GetSource,
    // before the result is tested. A return in between would leave later images, flash files and
    // movies without their sizing rules.
    service->SetSizer(VST_Image, nullptr);
    service->SetSizer(VST_Flash, nullptr);
    service->SetSizer(VST_Movie, nullptr);
    source = service->GetSource(path, nullptr, true);
    service->SetSizer(VST_Image, image);
    service->SetSizer(VST_Flash, flash);
    service->SetSizer(VST_Movie, movie);
    if (!source)
        return false;
    source->Start(false);
    return true;
}

bool GPUTextureResource::CreateGPUResource(GPU::Renderer& renderer)
{
    if (!source)
        return false;
    delete texture;
    texture = nullptr;
    ZelBitmap* bitmap = source->GetBitmap();
    if (!bitmap)
        return false;
    if (kind == 2)
        texture = GPU::BitmapTexture2D::CreateFromBitmap(renderer, *bitmap, GPU::TCF_RGBA32, 0);
    else if (kind == 3)
        texture = GPU::BitmapTexture3D::CreateFromBitmap(renderer, *bitmap, size, GPU::TCF_RGB32, 0);
    else
        return false;
    if (!texture)
        return false;
    if (texture->GetStatus() != 0)
    {
        // Any status but 0 counts as a failure. Clearing the pointer lets the next GetTexture try
        // again.
        delete texture;
        texture = nullptr;
        return false;
    }
    return true;
}

GPU::Texture* GPUTextureResource::GetTexture(GPU::Renderer& renderer)
{
    if (texture)
        return texture;
    if (!CreateGPUResource(renderer))
        Trace::UserLog(kFile, __LINE__, L"GPUTextureResource::Error Creating GPU Resource %ls",
                       path.GetPath());
    return texture;
}

void GPUTextureResource::ReleaseGPUResource()
{
    delete texture;
    texture = nullptr;
}

int GPUTextureResource::Release()
{
    if (--referenceCount <= 0)
    {
        delete this;
        return 0;
    }
    return referenceCount;
}

void GPUTextureResource::Destroy()
{
    if (source)
    {
        source->Stop();
        source->Close();
        delete source;
        source = nullptr;
    }
    delete texture;
    texture = nullptr;
}
