/*
 * Routes a layer's preview by passing one of two input pins to the output, without drawing
 * anything. The switcher picks by preview deck, and the preview element picks by application mode
 * and deck together. Neither keeps a choice between frames, since both ask the model again in
 * ProcessFrame.
 */
#include "Graph/RUDMasterPreviewElement.h"
#include "Model/ApplicationModes.h"

#include "Graph/Base/GraphInitParams.h"
#include "Model/MasterControl.h"
#include "Model/ModelHost.h"

namespace
{
// Insert puts the pin in the owner's list, which is where InitPins looks for it.
RUDSharedBitmapPin* MakePin(GraphElement& owner, PinDirection direction)
{
    auto* pin = new RUDSharedBitmapPin(owner, direction);
    owner.Insert(pin);
    return pin;
}

void InitPins(GraphElement& element, GPU::Renderer* renderer)
{
    // Pins of other kinds are skipped, as only bitmap pins take a renderer.
    for (Pin* pin : element.GetPins())
        if (auto* bitmapPin = dynamic_cast<BitmapPin*>(pin))
            bitmapPin->Init(renderer);
}
} // namespace

RUDMasterPreviewSwitcherElement::RUDMasterPreviewSwitcherElement()
    : GraphElement(L"RUDMasterPreviewSwitcherElement"), inA_(MakePin(*this, PD_Input)),
      inB_(MakePin(*this, PD_Input)), out_(MakePin(*this, PD_Output))
{
}

bool RUDMasterPreviewSwitcherElement::Init(GraphInitParams& params)
{
    InitPins(*this, params.renderer);
    return true;
}

void RUDMasterPreviewSwitcherElement::ProcessFrame()
{
    out_->ClearUpdate();
    switch (MasterControl::Instance()->GetPreviewDeck())
    {
    case DeckSelector_A:
        out_->Transfer(*inA_);
        break;
    case DeckSelector_B:
        out_->Transfer(*inB_);
        break;
    default:
        break;
    }
}

RUDMasterPreviewElement::RUDMasterPreviewElement()
    : GraphElement(L"RUDMasterPreviewElement"), inA_(MakePin(*this, PD_Input)),
      inB_(MakePin(*this, PD_Input)), out_(MakePin(*this, PD_Output))
{
}

bool RUDMasterPreviewElement::Init(GraphInitParams& params)
{
    InitPins(*this, params.renderer);
    return true;
}

void RUDMasterPreviewElement::ProcessFrame()
{
    out_->ClearUpdate();
    // Input B needs both conditions: in live mode, input A is shown even with deck B selected.
    if (ModelHost::Get().GetMode() != ApplicationMode_Live &&
        MasterControl::Instance()->GetPreviewDeck() != DeckSelector_Master)
        out_->Transfer(*inB_);
    else
        out_->Transfer(*inA_);
}
