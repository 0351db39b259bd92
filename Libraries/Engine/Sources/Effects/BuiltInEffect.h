#pragma once

#include "Effects/Effect.h"
#include "Effects/Processor.h"

// The base of the effects built into the program: Init keeps the engine's renderer for the
// processors the effect makes and Close forgets it, so that an effect asked for a processor after
// its graph closed makes none rather than one drawing with a renderer that is gone.
class BuiltInEffect : public Effect
{
public:
    using Effect::Effect;
    bool Init(GPU::Renderer& renderer) override
    {
        renderer_ = &renderer;
        return true;
    }
    void Close() override { renderer_ = nullptr; }

protected:
    GPU::Renderer* renderer_ = nullptr; // not owned; set by Init
};

// The base of the built-in effects' processors: one input drawn into one target each frame, the
// frame's time kept from BeforeFrame, nothing to do after the frame.
class BuiltInProcessor : public Processor
{
public:
    using Processor::Processor;
    void BeforeFrame(double& time) override { time_ = time; }
    void AfterFrame() override {}

protected:
    double time_ = 0.0; // of the frame being drawn
};
