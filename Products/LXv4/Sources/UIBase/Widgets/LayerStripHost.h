#pragma once

class Layer;

// What a layer strip and a layer output panel ask of the pane that holds them. GUI thread.
class LayerStripHost
{
public:
    virtual ~LayerStripHost() = default;
    // A layer (or, with null, every layer) changed: the strips and output panels follow it.
    virtual void OnLayerChanged(Layer* layer) = 0;
    // Shows or hides the output panel of a layer index.
    virtual void ShowOutput(int index, bool show) = 0;
};
