#pragma once

#include "Effects/Effect.h"

// The kind of effect that decides how a layer's picture is laid over the layers below while it
// fades in and out; its processors are TransitionProcessors.
class Transition : public Effect
{
public:
    using Effect::Effect;

    std::shared_ptr<wxBitmap> GetIcon(EffectIconType type) const override;
    // The first existing candidate of the transition icons; always true.
    bool loadEffectIcons() override;

protected:
    static std::shared_ptr<wxBitmap> smallTransitionIcon_;
};
