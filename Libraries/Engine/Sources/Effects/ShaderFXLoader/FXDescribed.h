#pragma once

#include <memory>

class FXCore;
class FXProcessor;
namespace GPU
{
class Renderer;
} // namespace GPU

// What an effect and a transition made of a "shader_fx" description share (`Base` is Effect or
// Transition): the description's shaders are compiled with the engine's renderer (Init does it;
// a derived class may do it later with bind and compile), its user variables are the parameters,
// and the description says whether the passes make alpha. The derived class names itself and
// makes the processors.
template <class Base> class FXDescribed : public Base
{
public:
    ~FXDescribed() override;

    bool Init(GPU::Renderer& renderer) override;
    void Close() override;
    int GetParameterCount() const override;
    const wchar_t* GetParameterName(int index) const override;
    float GetPameterDefault(int index) const override;
    bool DoesGenerateAlpha() const override;

protected:
    explicit FXDescribed(std::shared_ptr<FXCore> description);

    // Init's two steps: keeping the renderer, and compiling the description's shaders with it.
    void bind(GPU::Renderer& renderer) { renderer_ = &renderer; }
    bool compile();

    std::shared_ptr<FXCore> description_;
    GPU::Renderer* renderer_ = nullptr; // from Init to Close
};

// What the processors of such an effect and transition share (`Base` is Processor or
// TransitionProcessor): a private FXProcessor runs the description, started, stopped and told of
// each frame with the processor.
template <class Base> class FXRunning : public Base
{
public:
    ~FXRunning() override;

    bool Start(GPU::Renderer& renderer, double& time) override;
    void Stop() override;
    void BeforeFrame(double& time) override;
    void AfterFrame() override;

    FXProcessor& GetRunner() { return *runner_; }

protected:
    FXRunning(GPU::Renderer& renderer, const FXCore& description);

    std::unique_ptr<FXProcessor> runner_;
};
