#include "Graph/RUDLayerPreviewElement.h"

#include "Model/Layer.h"
#include "Model/Preferences.h"

RUDLayerPreviewElement::RUDLayerPreviewElement(Layer& layer)
    : RUDElement(layer, NameFor(L"RUDLayerPreviewElement", layer)), inA_(AddPin(PD_Input)),
      inB_(AddPin(PD_Input)), out_(AddPin(PD_Output))
{
}

void RUDLayerPreviewElement::ProcessFrame()
{
    out_->ClearUpdate();
    if (Preferences::Instance()->GetPreviewStyle() == 2)
    {
        const bool content = layer_.GetEffect() || layer_.GetSource();
        out_->SetTexture(content ? inB_->GetTexture() : nullptr);
        return;
    }
    out_->Transfer(*inA_);
}
