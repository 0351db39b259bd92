#include "Graph/RUDSourceElement.h"

#include "GPU/RenderTargetPool.h"
#include "GPUService/BitmapTexture2D.h"
#include "Model/Layer.h"
#include "Services/VisualSources/VisualSource.h"

RUDSourceElement::RUDSourceElement(Layer& layer)
    : RUDElement(layer, NameFor(L"RUDSourceElement", layer)), out_(AddPin(PD_Output))
{
}

RUDSourceElement::~RUDSourceElement()
{
    release();
}

void RUDSourceElement::release()
{
    if (source_)
        source_->Stop();
    source_ = nullptr;
}

void RUDSourceElement::Stop()
{
    release();
}

void RUDSourceElement::BeforeFrame(double& time)
{
    VisualSource* source = layer_.GetSource();
    if (source != source_)
    {
        release();
        if (source && source->Start(true))
            source_ = source;
    }
    if (source_)
        source_->Trigger(time, &RenderTargetPool::Instance()->GetDefaultProperties());
}

void RUDSourceElement::ProcessFrame()
{
    if (source_ && renderer_)
        out_->SetTexture(source_->GetTexture(*renderer_));
    else
        out_->SetTexture(nullptr);
}
