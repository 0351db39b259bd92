/*
 * Forwards the virtual calls of effects, transitions and their processors to the description or
 * the runner they hold. Init binds the renderer and then compiles; Close drops both, so compile
 * succeeds only between a bind and the next Close. The member bodies live here and not in the
 * header, which is why the instantiations at the end are needed.
 */
#include "Effects/ShaderFXLoader/FXDescribed.h"

#include "Effects/Processor.h"
#include "Effects/ShaderFXLoader/FXCore.h"
#include "Effects/ShaderFXLoader/FXProcessor.h"
#include "Transitions/Transition.h"
#include "Transitions/TransitionProcessor.h"

template <class Base>
FXDescribed<Base>::FXDescribed(std::shared_ptr<FXCore> description)
    : Base(L""), description_(std::move(description))
{
}

template <class Base> FXDescribed<Base>::~FXDescribed() = default;

template <class Base> bool FXDescribed<Base>::Init(GPU::Renderer& renderer)
{
    bind(renderer);
    return compile();
}

template <class Base> bool FXDescribed<Base>::compile()
{
    // Without a bound renderer the test stops before the dereference and the result is false.
    return renderer_ && description_->FXInit(*renderer_);
}

template <class Base> void FXDescribed<Base>::Close()
{
    description_->FXClose();
    // After this, compile returns false until bind is called again.
    renderer_ = nullptr;
}

template <class Base> int FXDescribed<Base>::GetParameterCount() const
{
    return description_->GetParameterCount();
}

template <class Base> const wchar_t* FXDescribed<Base>::GetParameterName(int index) const
{
    return description_->GetParameterName(index);
}

template <class Base> float FXDescribed<Base>::GetPameterDefault(int index) const
{
    return description_->GetPameterDefault(index);
}

template <class Base> bool FXDescribed<Base>::DoesGenerateAlpha() const
{
    return description_->GeneratesAlpha();
}

template <class Base>
FXRunning<Base>::FXRunning(GPU::Renderer& renderer, const FXCore& description)
    : Base(renderer), runner_(std::make_unique<FXProcessor>(renderer, description))
{
}

template <class Base> FXRunning<Base>::~FXRunning() = default;

template <class Base> bool FXRunning<Base>::Start(GPU::Renderer&, double& time)
{
    // The runner got its renderer at construction, so the argument is not used.
    return runner_->FXStart(time);
}

template <class Base> void FXRunning<Base>::Stop()
{
    runner_->FXStop();
}

template <class Base> void FXRunning<Base>::BeforeFrame(double& time)
{
    runner_->FXBeforeFrame(time);
}

template <class Base> void FXRunning<Base>::AfterFrame()
{
    runner_->FXAfterFrame();
}

// Another `Base` would compile against the header but fail to link until it is listed here.
template class FXDescribed<Effect>;
template class FXDescribed<Transition>;
template class FXRunning<Processor>;
template class FXRunning<TransitionProcessor>;
