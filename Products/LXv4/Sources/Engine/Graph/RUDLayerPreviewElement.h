#pragma once

#include <memory>

#include <boost/scoped_ptr.hpp>

#include "Graph/RUDElement.h"

class Effect;
class ZelBitmap;
namespace GPU
{
class BitmapTexture2D;
}

// Picks the picture of the layer's preview strip by the layer preview style preference: "Full"
// (2) the processed picture (effect and mask) of a layer with a source or an effect; "Media" (1)
// the raw source, or, for a layer with an effect and no source, the effect's own icon, read once
// when the effect is first shown and kept while it stays (the raw picture when the effect has no
// icon), forgotten when the effect goes or the layer pauses (a paused layer with an effect alone
// shows nothing); "Off" (0) nothing. Terminal: the graph pulls it every frame and the engine reads
// its output after the frame. Engine thread only.
class RUDLayerPreviewElement : public RUDElement
{
public:
    explicit RUDLayerPreviewElement(Layer& layer);
    ~RUDLayerPreviewElement() override;
    void Close() override;
    void ProcessFrame() override;
    bool IsTerminal() override { return true; }

    RUDSharedBitmapPin* GetPinInA() const { return inA_; }
    RUDSharedBitmapPin* GetPinInB() const { return inB_; }
    RUDSharedBitmapPin* GetPinOut() const { return out_; }
    // The effect whose icon the preview shows, null when none.
    const Effect* GetEffectShown() const { return effectShown_; }

private:
    void showMedia();
    void forgetEffect();

    RUDSharedBitmapPin* inA_;
    RUDSharedBitmapPin* inB_;
    RUDSharedBitmapPin* out_;
    const Effect* effectShown_ = nullptr;
    boost::scoped_ptr<ZelBitmap> iconPixels_;
    std::unique_ptr<GPU::BitmapTexture2D> icon_;
};
