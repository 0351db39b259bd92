/*
 * Moves texture pointers between the elements of a layer's graph without drawing. The switcher
 * pulls and forwards one of two inputs, the tee copies one input to two outputs, and the
 * terminator can replace the layer's picture with a transparent one. The connector links a pin
 * inside a sub-graph to one that the outer graph sees.
 */
#include "Graph/RUDPlumbing.h"
#include "Model/ApplicationModes.h"

#include "GPU/GPUResourceService.h"
#include "GPUService/BitmapTexture2D.h"
#include "Graph/Base/GraphInitParams.h"
#include "Graph/Base/SubGraphElement.h"
#include "Graph/RUDGraph.h"
#include "Model/Layer.h"

RUDSwitcher::RUDSwitcher(Layer& layer, const wchar_t* name)
    : RUDElement(layer, NameFor(name, layer)), out_(AddPin(PD_Output)), inA_(AddPin(PD_Input)),
      inB_(AddPin(PD_Input))
{
}

bool RUDSwitcher::selectAPin()
{
    // Without a source input B is chosen before the graph is consulted; a layer element that is
    // not found counts as not finished.
    if (!layer_.GetSource())
        return false;
    RUDLayerElement* element = RUDGraph::Instance()->GetLayerElement(layer_.GetIndex());
    return !(element && element->IsMovieFinished());
}

void RUDSwitcher::ProcessFrame()
{
    RUDSharedBitmapPin& in = selectAPin() ? *inA_ : *inB_;
    // The switcher refuses automatic pulls through PullsInput, so it must run the feeding element
    // itself before reading the pin. An unconnected input is simply not pulled.
    if (Pin* feeding = in.GetConnection())
        GuardedProcess(feeding->GetOwner());
    // The pull can finish a movie, which turns the choice over to the other input.
    RUDSharedBitmapPin& chosen = selectAPin() ? *inA_ : *inB_;
    if (&chosen != &in)
        if (Pin* feeding = chosen.GetConnection())
            GuardedProcess(feeding->GetOwner());
    Forward(*out_, chosen);
}

RUDTee::RUDTee(Layer& layer, const wchar_t* name)
    : RUDElement(layer, NameFor(name, layer)), outA_(AddPin(PD_Output)), outB_(AddPin(PD_Output)),
      in_(AddPin(PD_Input))
{
}

void RUDTee::ProcessFrame()
{
    GPU::Texture2D* texture = in_->GetTexture();
    outA_->SetTexture(texture);
    outB_->SetTexture(texture);
}

RUDTerminator::RUDTerminator(Layer& layer, const std::wstring& name, const int* displayOutputMode)
    : RUDElement(layer, NameFor(name.c_str(), layer)), out_(AddPin(PD_Output)), in_(AddPin(PD_Input)),
      displayOutputMode_(displayOutputMode)
{
}

void RUDTerminator::ProcessFrame()
{
    // A null mode pointer means the input is passed on.
    if (displayOutputMode_ && *displayOutputMode_ == DisplayOutputMode_Mapping &&
        layer_.IsRenderLayerOutputEnabled())
        out_->SetTexture(GPUResourceService::Instance()->transparentTexture);
    else
        Forward(*out_, *in_);
}

RUDMainOutElement::RUDMainOutElement()
    : GraphElement(L"RUDMainOutElement"), in_(new RUDSharedBitmapPin(*this, PD_Input))
{
    Insert(in_);
}

bool RUDMainOutElement::Init(GraphInitParams& params)
{
    in_->Init(params.renderer);
    return true;
}

RUDSharedSubGraphConnector::RUDSharedSubGraphConnector(SubGraphElement& owner, RUDSharedBitmapPin& inner,
                                                       PinDirection direction)
    : GraphElement(L"RUDSharedSubGraphConnector"), direction_(direction)
{
    // For an output, data flows from the inner pin through in_ to the sub-graph's out_; for an
    // input it flows from the sub-graph's in_ through out_ to the inner pin.
    if (direction == PD_Output)
    {
        in_ = new RUDSharedBitmapPin(*this, PD_Input);
        out_ = new RUDSharedBitmapPin(owner, PD_Output);
        Pin::Connect(*in_, inner);
    }
    else
    {
        in_ = new RUDSharedBitmapPin(owner, PD_Input);
        out_ = new RUDSharedBitmapPin(*this, PD_Output);
        Pin::Connect(inner, *out_);
    }
    // Both pins join this list, including the one whose owner is the sub-graph.
    Insert(in_);
    Insert(out_);
}

bool RUDSharedSubGraphConnector::Init(GraphInitParams& params)
{
    in_->Init(params.renderer);
    out_->Init(params.renderer);
    return true;
}

void RUDSharedSubGraphConnector::ProcessFrame()
{
    out_->SetTexture(in_->GetTexture());
}
