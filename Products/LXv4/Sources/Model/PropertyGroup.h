#pragma once

// The property group of a variable: which part of a layer's content it belongs to. In mixer mode
// each group can be kept from the cells (active) or left to the layer (inactive).
enum PropertyGroup
{
    PropertyGroup_LayerState = 0, // the layer's run state
    PropertyGroup_Visual = 1,     // visual source, text, priority, layer assignment, playback
    PropertyGroup_Effect = 2,     // the effect and its parameters
    PropertyGroup_Mixing = 3,     // transparency, blend and masking, colour levels, trigger, fade
    PropertyGroup_Transition = 4, // the transition and its parameters
    PropertyGroup_Routing = 5,    // render-layer index and output switch
    PropertyGroup_Position = 6,   // position, rotation, size, tiling, shape
    PropertyGroup_Count = 7
};
