#pragma once

#include "Model/SSourceControllerParams.h"
#include "Model/VisualSources/TQImageSource.h"

#include "GraphData/GraphDataObject.h"

namespace TQ
{

// An image source's picture as a texture, made once from its decoded bitmap.
class GraphImageSourceController : public TQSourceController
{
public:
    explicit GraphImageSourceController(TQImageSource& source)
        : TQSourceController(ESOURCE_TYPE_IMAGE, source)
    {
    }
    ~GraphImageSourceController() override;
    int Init(SSourceControllerParams& params) override;
    void Destroy() override;
    // The texture without an added reference; null when the image could not be uploaded.
    TQ::GPU::Texture2D* GetTexture() const { return texture_; }

    // A controller for a source the engine can show (images), one reference for the caller, or null.
    static TQSourceController* Create(TQSource& source, SSourceControllerParams& params);

private:
    TQ::GPU::Texture2D* texture_ = nullptr; // one reference held
};

// The texture of any controller the engine makes, or null.
TQ::GPU::Texture2D* SourceControllerTexture(TQSourceController* controller);

} // namespace TQ
