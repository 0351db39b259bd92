/*
 * Publishes one texture a frame on the output pin and draws nothing itself. The style preference,
 * read afresh each frame, picks between the two input pins, an icon texture held here and nothing.
 * The icon is kept while the same effect stays shown; leaving that path drops it, so coming back
 * reads it again.
 */
#include "Graph/RUDLayerPreviewElement.h"

#include "Effects/Effect.h"
#include "Framework/Path.h"
#include "Framework/ZelBitmap.h"
#include "GPUService/BitmapTexture2D.h"
#include "Model/Layer.h"
#include "Model/Preferences.h"
#include "Services/VisualSources/ImageLoaders/ImageSource.h"

RUDLayerPreviewElement::RUDLayerPreviewElement(Layer& layer)
    : RUDElement(layer, NameFor(L"RUDLayerPreviewElement", layer)), inA_(AddPin(PD_Input)),
      inB_(AddPin(PD_Input)), out_(AddPin(PD_Output))
{
}

RUDLayerPreviewElement::~RUDLayerPreviewElement() = default;

void RUDLayerPreviewElement::Close()
{
    forgetEffect();
    RUDElement::Close();
}

// Clears the remembered effect along with its icon, so the next showMedia for the same effect sees
// a change and loads again.
void RUDLayerPreviewElement::forgetEffect()
{
    effectShown_ = nullptr;
    icon_.reset();
    iconPixels_.reset();
}

void RUDLayerPreviewElement::ProcessFrame()
{
    out_->ClearUpdate();
    switch (Preferences::Instance()->GetPreviewStyle())
    {
    case 2:
    {
        forgetEffect();
        const bool content = layer_.GetEffect() || layer_.GetSource();
        out_->SetTexture(content ? inB_->GetTexture() : nullptr);
        return;
    }
    case 1:
        showMedia();
        return;
    default:
        forgetEffect();
        out_->SetTexture(nullptr);
        return;
    }
}

void RUDLayerPreviewElement::showMedia()
{
    const Effect* effect = layer_.GetEffect();
    if (layer_.GetSource() || !effect)
    {
        forgetEffect();
        out_->Transfer(*inA_);
        return;
    }
    if (layer_.IsPaused())
    {
        forgetEffect();
        out_->SetTexture(nullptr);
        return;
    }
    if (effect != effectShown_)
    {
        forgetEffect();
        // Remembered before the read: an effect without an icon path or with an unreadable file is
        // tried once, not every frame.
        effectShown_ = effect;
        bool alpha = false;
        if (renderer_ && !effect->GetIconPath().empty() &&
            ImageSource::GetImage(Path(effect->GetIconPath().c_str(), true), iconPixels_, alpha, false))
            icon_.reset(GPU::BitmapTexture2D::CreateFromBitmap(*renderer_, *iconPixels_, 0));
    }
    if (icon_)
        out_->SetTexture(icon_.get());
    else
        out_->Transfer(*inA_);
}
