/*
 * Sets up what a layer's elements share; Init gives the renderer only to bitmap pins inserted by
 * then, so a pin added later is not initialised here.
 */
#include "Graph/RUDElement.h"

#include "Graph/Base/GraphInitParams.h"
#include "Model/Layer.h"

RUDElement::RUDElement(Layer& layer, const std::wstring& name) : GraphElement(name), layer_(layer) {}

std::wstring RUDElement::NameFor(const wchar_t* name, const Layer& layer)
{
    // A name of L"Mix" on layer index 3 gives L"Mix_3".
    return std::wstring(name) + L"_" + std::to_wstring(layer.GetIndex());
}

bool RUDElement::Init(GraphInitParams& params)
{
    renderer_ = params.renderer;
    for (Pin* pin : GetPins())
        if (auto* bitmapPin = dynamic_cast<BitmapPin*>(pin))
            bitmapPin->Init(renderer_);
    return true;
}

RUDSharedBitmapPin* RUDElement::AddPin(PinDirection direction)
{
    auto* pin = new RUDSharedBitmapPin(*this, direction);
    Insert(pin);
    return pin;
}

void RUDElement::Forward(RUDSharedBitmapPin& output, RUDSharedBitmapPin& input)
{
    output.SetTexture(input.GetTexture());
}
