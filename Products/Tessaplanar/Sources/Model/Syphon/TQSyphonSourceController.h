#pragma once

#include "GPU/Renderer/Renderer.h"
#include "Model/SSourceControllerParams.h"
#include "Model/Syphon/TQSyphonSource.h"
#include "VivAvev/Meshes/Meshes.h"

#include <boost/intrusive_ptr.hpp>

struct ZelSyphonInputClient;

namespace TQ
{

// The quad that copies a rectangle texture (texel coordinates) over a whole render target.
using SyphonMeshQuadRect = VivAvev::MeshQuadRect;

// Connects to one frame-sharing server and copies each new frame into an ordinary render target,
// so the engine samples it with normalised coordinates. Main thread (the engine's context current).
class TQSyphonSourceController : public TQSourceController
{
public:
    explicit TQSyphonSourceController(TQSyphonSource& source);
    ~TQSyphonSourceController() override;

    // 0; -10 when the renderer is not OpenGL, the source is not a server or the server is gone; -3
    // when no client can be made (the source's state becomes 2).
    int Init(SSourceControllerParams& params) override;
    // The render target holding the newest frame (the previous one when nothing new came), or null.
    TQ::GPU::Texture2D* GetTexture();
    void Destroy() override;

private:
    void recordState(int32_t state, int32_t error);

    TQSyphonServerDesc desc_;
    ZelSyphonInputClient* client_ = nullptr;
    TQ::GPU::Texture2D* shell_ = nullptr; // one reference
    TQ::GPU::ZEL_GPU_DESC_TEXTURE frameDesc_{};
    boost::intrusive_ptr<TQ::GPU::Renderer> renderer_;
    VivAvev::VivAvevRenderer* miniRenderer_ = nullptr;
    TQ::GPU::RenderTarget2D* renderTarget_ = nullptr; // one reference
    SyphonMeshQuadRect quad_;
};

} // namespace TQ
