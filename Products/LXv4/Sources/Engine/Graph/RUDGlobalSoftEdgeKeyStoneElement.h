#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "GPUService/RenderTarget2D.h"
#include "Graph/Base/GraphElement.h"
#include "Graph/RUDSharedBitmapPin.h"

struct RUDKeyStoneSettings;
struct RUDSoftEdgeSettings;
class GPUGrid;
class GPUSurface;
class ZelBitmap;
namespace GPU
{
class BitmapTexture2D;
class Overlay;
class Renderer;
class Texture2D;
} // namespace GPU

// Prepares the master picture for projection: splits it over a grid of overlapping projector
// screens, each fading out towards its neighbours with a gamma-corrected ramp (soft edge), warps
// the result by moving its four corners (keystone), and can show an alignment test pattern in
// place of the picture. In live mode it works on the fullscreen display zone and hands its result
// back to it; in mixer mode on its input. With one screen, no keystone and no test pattern, or
// outside display output mode 0, it forwards its input without a draw. Engine thread only.
class RUDGlobalSoftEdgeKeyStoneElement : public GraphElement
{
public:
    static constexpr int kGridCells = 30;
    static constexpr int kRampWidth = 512;

    // The part of the picture one screen shows: x from tx to tx + gx, y from ty to ty + gy (0..1,
    // y from the top).
    struct Window
    {
        float tx, ty, gx, gy;
    };

    RUDGlobalSoftEdgeKeyStoneElement();
    ~RUDGlobalSoftEdgeKeyStoneElement() override;

    bool Init(GraphInitParams& params) override;
    void Close() override;
    bool Start(double&) override { return true; }
    void Stop() override {}
    void BeforeFrame(double& time) override;
    void ProcessFrame() override;
    void AfterFrame() override {}

    RUDSharedBitmapPin* GetPinIn() const { return in_; }
    RUDSharedBitmapPin* GetPinOut() const { return out_; }
    bool IsBypassed() const { return bypass_; }
    // The test pattern is on (it is then the source of the frame).
    bool IsShowingSetupVisual() const;
    // Seam markers of the test pattern as built (0 before its first use).
    int GetVerticalSeamMarkers() const { return overlayVerticalSeams_; }
    float GetFadeSizeX() const { return fadeSizeX_; }
    float GetFadeSizeY() const { return fadeSizeY_; }

    // The ramp of a curve: one byte a pixel from the outer edge (0) inwards; 255 throughout for
    // curve 0.
    static std::vector<uint8_t> FadeRamp(float curve);
    // Screen (column m, row r) of a span of across × down screens with the given fade width.
    static Window ScreenWindow(int m, int r, int across, int down, float width);
    // Where the keystone moves a grid point (u, v from the top left, 0..1) resting at (x, y) in
    // clip space.
    static void KeyStonePoint(const RUDKeyStoneSettings& k, float u, float v, float& x, float& y);

private:
    void updateKeyStoning();
    void updateSoftEdge();
    bool processSoftEdge(GPU::RenderTarget2D& target, GPU::Texture2D& source);
    bool processKeystone(GPU::RenderTarget2D& target, GPU::Texture2D& source);
    void drawScreen(int m, int r);
    void drawStrip(float x0, float y0, float x1, float y1, const float u[4]);
    void drawSetupVisual();
    void initSetupVisual();
    void reportException() const;

    RUDSharedBitmapPin* out_;
    RUDSharedBitmapPin* in_;
    GPU::Renderer* renderer_ = nullptr;
    std::unique_ptr<GPUGrid> grid_;
    std::vector<float> restPositions_;
    bool forceUpdate_ = true;
    std::unique_ptr<RUDKeyStoneSettings> keyStoneSettings_;
    std::unique_ptr<RUDSoftEdgeSettings> softEdgeSettings_;
    float fadeSizeX_ = 0.0f, fadeSizeY_ = 0.0f;
    int seamsX_ = 0, seamsY_ = 0;
    std::unique_ptr<GPU::Overlay> overlay_;
    int overlayVerticalSeams_ = 0;
    std::unique_ptr<ZelBitmap> fadeBitmap_;
    std::unique_ptr<GPU::BitmapTexture2D> fadeTexture_;
    std::unique_ptr<class SoftEdgeQuad> fadeQuad_;
    std::unique_ptr<class SoftEdgeQuad> pictureQuad_;
    int displayOutputMode_ = 0;
    bool bypass_ = true;
    boost::intrusive_ptr<GPU::RenderTarget2D> patternTarget_, softEdgeTarget_, keyStoneTarget_;
};
