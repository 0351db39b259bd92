#pragma once

#include "Application/LayerDispatcher.h"

// The dispatcher in use: without a selected layer the eight layers form a stack ordered by the
// cells' priorities (normal cells fill from the bottom, foreground cells from the top, background
// cells push the normal ones up); starting on a full stack rolls contents along by one, killing
// a layer closes the gap. A locked layer keeps its content: no priority rule replaces it.
class StackLayerDispatcher : public LayerDispatcher
{
public:
    enum RollDirection
    {
        FromTop,
        FromBottom
    };

    void KillLayer(Layer& layer) override;
    void LockLayer(Layer& layer) override;
    void UnlockLayer(Layer& layer) override;

protected:
    void startLayer(LXv4::Cell& cell, bool activateBank, LayerAssignment assignment) override;

private:
    // Moves the property lists of the eligible layers (not locked; bit 1 free or running at
    // priority none, 2 background, 4 foreground) one place along the walk; returns the first
    // eligible layer, which receives the last moved list, or null when none is eligible.
    Layer* rollLayers(RollDirection direction, int mask);
    void start(Layer& target, LXv4::Cell& cell);
};
