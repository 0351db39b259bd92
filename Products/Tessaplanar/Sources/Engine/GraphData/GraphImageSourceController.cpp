#include "GraphData/GraphImageSourceController.h"

#include "LibBase/System/Debug/TQLog.h"
#include "GPU/Renderer/GPUObject.h"
#include "Model/Syphon/TQSyphonSourceController.h"

#include <vector>

namespace TQ
{

GraphImageSourceController::~GraphImageSourceController()
{
    TQ::GPU::ReleaseReference(texture_);
}

int GraphImageSourceController::Init(SSourceControllerParams& params)
{
    auto* image = dynamic_cast<TQImageSource*>(GetSource());
    std::vector<uint8_t> data;
    int w = 0, h = 0, rowBytes = 0;
    if (!params.renderer || !image || !image->MakeTextureData(data, w, h, rowBytes) || w <= 0 || h <= 0)
        return -1;
    TQ::GPU::ZEL_GPU_DESC_TEXTURE d;
    d.Width = static_cast<uint32_t>(w);
    d.Height = static_cast<uint32_t>(h);
    d.Format = TQ::GPU::ZEL_GPU_FORMAT_RGBA8;
    // Surfaces mostly show a picture smaller than it is: sampled through its mip levels (made once
    // here, a third more memory) it stays sharp without shimmering, and the smaller levels are
    // read faster than the whole picture. Drawn at its size or larger only level 0 is read.
    d.MipMapped = 1;
    TQ::GPU::ZEL_GPU_DESC_TEXTURE_DATA pixels;
    pixels.RowPitch = static_cast<uint32_t>(rowBytes);
    pixels.pData = data.data();
    if (params.renderer->CreateTexture2D(d, &pixels, &texture_) < 0)
        return -1;
    // A picture without transparency is drawn over the canvas with no blending.
    bool opaque = true;
    for (int y = 0; y < h && opaque; ++y)
    {
        const uint8_t* row = data.data() + size_t(y) * size_t(rowBytes);
        for (int x = 0; x < w && opaque; ++x)
            opaque = row[4 * x + 3] == 255;
    }
    texture_->SetOpaque(opaque);
    return 0;
}

void GraphImageSourceController::Destroy()
{
    TQ::GPU::ReleaseReference(texture_);
    TQSourceController::Destroy();
}

TQSourceController* GraphImageSourceController::Create(TQSource& source, SSourceControllerParams& params)
{
    if (source.GetKind() != ESOURCE_TYPE_IMAGE || !dynamic_cast<TQImageSource*>(&source))
        return source.GetSourceController(params);
    auto* c = new GraphImageSourceController(static_cast<TQImageSource&>(source));
    if (c->Init(params) < 0)
    {
        c->Release();
        return nullptr;
    }
    return c;
}

TQ::GPU::Texture2D* SourceControllerTexture(TQSourceController* controller)
{
    if (auto* image = dynamic_cast<GraphImageSourceController*>(controller))
        return image->GetTexture();
    if (auto* shared = dynamic_cast<TQSyphonSourceController*>(controller))
        return shared->GetTexture();
    return nullptr;
}

} // namespace TQ
