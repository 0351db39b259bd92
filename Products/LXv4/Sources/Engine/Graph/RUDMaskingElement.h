#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "GPU/Common/Vector2DI.h"
#include "GPU/Common/Vector3DF.h"
#include "GPUService/RenderTarget2D.h"
#include "Graph/RUDElement.h"

class GPUSurface;
class ZelBitmap;
struct RenderLayerEngine;
struct KeyingShader;
namespace GPU
{
class BitmapTexture2D;
} // namespace GPU

// Keys the layer's picture by luminance or by hue and tints it by the layer's red, green and blue:
// one draw through "shaders:rgb.psh", "shaders:luma_keying.psh" or "shaders:chroma_keying.psh",
// chosen by the masking mode, the keying curve read from a small filter texture refilled only
// when the band changes; each program is compiled at its first draw. White with no keying (or no shaders
// below GPU level 2) forwards the very input texture without a draw. Engine thread only.
class RUDMaskingElement : public RUDElement
{
public:
    enum Mode
    {
        MM_None = 0,
        MM_LumaReject = 1,
        MM_LumaPass = 2,
        MM_ChromaReject = 3,
        MM_ChromaPass = 4
    };

    RUDMaskingElement(Layer& layer, const wchar_t* name, RenderLayerEngine** renderLayer);
    // An element of another graph: named exactly `fullName`.
    RUDMaskingElement(Layer& layer, const std::wstring& fullName, RenderLayerEngine** renderLayer);
    ~RUDMaskingElement() override;

    static bool initCommon(GPU::Renderer& renderer);
    static void closeCommon();
    // How many of the three keying programs have been compiled since the last closeCommon: each
    // is compiled when a layer first draws with it.
    static int CompiledKeyingPrograms();

    bool Init(GraphInitParams& params) override;
    void Close() override;
    void BeforeFrame(double& time) override;
    void ProcessFrame() override;
    virtual bool shouldByPass();

    RUDSharedBitmapPin* GetPinIn() const { return in_; }
    RUDSharedBitmapPin* GetPinOut() const { return out_; }
    bool IsBypassed() const { return bypass_; }
    int GetFilterFillCount() const { return filterFills_; }

    // The keying curve of a mode and band (centre, half width, smoothing) over `size` keys: the
    // part of a pixel left visible, 0 to 255, for key i / size.
    static std::vector<uint8_t> FilterCurve(int mode, float centre, float width, float smoothing, int size);

private:
    void updateFilterTexture();
    void updateMaskShaders();
    void deleteSurfaces();

    RUDSharedBitmapPin* out_;
    RUDSharedBitmapPin* in_;
    bool bypass_ = true;
    GPUSurface* lumaSurface_ = nullptr;     // owned
    GPUSurface* chromaSurface_ = nullptr;   // owned
    GPUSurface* plainSurface_ = nullptr;    // owned
    GPUSurface* colourSurface_ = nullptr;   // owned; below GPU level 2
    KeyingShader* currentKeying_ = nullptr; // shared; compiled at its first draw
    GPUSurface* currentSurface_ = nullptr;
    GPU::BitmapTexture2D* filterTexture_ = nullptr; // owned
    ZelBitmap* filterBitmap_ = nullptr;             // owned
    GPU::Vector3DF colour_{1, 1, 1};
    float centre_ = -1.0f, width_ = -1.0f, smoothing_ = -1.0f;
    int mode_ = -1;
    int level_ = 0;
    int filterFills_ = 0;
    RenderLayerEngine** renderLayer_;
    boost::intrusive_ptr<GPU::RenderTarget2D> target_; // this frame's output, held until the next
};

// The deck B chain's form: skipped entirely when the layer element says deck B needs no processing.
class RUDAltMaskingElement : public RUDMaskingElement
{
public:
    RUDAltMaskingElement(Layer& layer, RenderLayerEngine** renderLayer)
        : RUDMaskingElement(layer, L"RUDAltMaskingElement", renderLayer)
    {
    }
    void BypassFullProcessing(bool bypass) { bypassFullProcessing_ = bypass; }
    bool shouldByPass() override { return bypassFullProcessing_ || RUDMaskingElement::shouldByPass(); }

private:
    bool bypassFullProcessing_ = true;
};
