#pragma once

#include <memory>
#include <vector>

#include "Effects/Processor.h"
#include "FxTestSupport.h"

// Runs built-in effects' processors frame by frame on the offscreen renderer.
class BuiltinEffectTest : public FxTest
{
protected:
    // Starts the processor, runs one frame at `time` and returns what ProcessFrame said.
    bool Run(Processor& processor, GPU::RenderTarget2D& target, GPU::Texture2D* input, int count,
             float* values, double time = 0.0)
    {
        double t = time;
        processor.BeforeFrame(t);
        bool drawn = processor.ProcessFrame(*renderer_, &target, input,
                                            RenderTargetProperties(target.GetSize(), false), count, values);
        processor.AfterFrame();
        EXPECT_FALSE(renderer_->IsInScene());
        return drawn;
    }
    template <class E> std::unique_ptr<Processor> Make(E& effect)
    {
        EXPECT_TRUE(effect.Init(*renderer_));
        std::unique_ptr<Processor> processor(effect.CreateProcessor());
        double start = 0.0;
        EXPECT_TRUE(processor->Start(*renderer_, start));
        return processor;
    }
    std::vector<int> Levels() const
    {
        return MeasuredLevel() > 0 ? std::vector<int>{0, MeasuredLevel()} : std::vector<int>{0};
    }
};
