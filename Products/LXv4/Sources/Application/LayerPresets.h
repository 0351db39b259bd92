#pragma once

#include <vector>

#include "Framework/T_Singleton.h"

// A placement preset: position x, y, z and size x, y, as the layer variables store them.
struct PositionPreset
{
    float positionX = 0.5f, positionY = 0.5f, positionZ = 0.5f;
    float sizeX = 0.5f, sizeY = 0.5f;
};

// A mixing preset: copy and masking modes, mask centre, width and smoothness, red, green, blue.
struct MixingPreset
{
    int copyMode = 0;
    int maskingMode = 0;
    float maskCenter = 0.5f, maskWidth = 0.5f, maskSmoothness = 0.0f;
    float red = 1.0f, green = 1.0f, blue = 1.0f;
};

// The preset lists in file order, filled by whoever reads the preset files. UI thread.
class PositionPresetManager : public T_Singleton<PositionPresetManager>
{
public:
    std::vector<PositionPreset> presets;
};

class MixingPresetManager : public T_Singleton<MixingPresetManager>
{
public:
    std::vector<MixingPreset> presets;
};
