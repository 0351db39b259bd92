#pragma once

#include <string>

class Layer;
class Variable;

// What the crossfader panel, its transition presets and its transition editor need of the panel
// that shows a layer output (the parameter panel): the shown layer, its cached variables and the
// guarded write. GUI thread only.
class CrossFaderHost
{
public:
    virtual ~CrossFaderHost() = default;
    // The layer whose output is shown; null when none.
    virtual Layer* GetLayer() = 0;
    // 1 while a layer output is shown.
    virtual int GetCurrentView() = 0;
    // Whether a property list is shown at all.
    virtual bool HasPropertyList() = 0;
    // The shown list's variable with that identifier (null when none is cached).
    virtual Variable* GetCachedVariable(int id) = 0;
    // Sets the variable without refreshing the host's own control for it, and marks the project
    // modified; nothing for null.
    virtual void updateFloatProperty(Variable* variable, float value) = 0;

    // The control path of the shown layer's output: "/layeroutput/selected" while controllers map
    // onto the selected layer, else "/layeroutput/<8 - index>"; empty without a layer.
    static std::wstring OutputBasePath(const Layer* layer);
};
