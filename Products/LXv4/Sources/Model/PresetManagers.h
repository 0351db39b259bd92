#pragma once

#include <string>
#include <vector>

#include "Framework/T_SimpleList.h"
#include "Framework/T_Singleton.h"

class TiXmlElement;

// Where a layer is drawn and how large, in the 0..1 units of the layer variables.
struct PositionPreset
{
    std::wstring name = L"undefined";
    float positionX = 0.5f;
    float positionY = 0.5f;
    float positionZ = 0.5f;
    float sizeX = 1.0f;
    float sizeY = 1.0f;
};

// How a layer is blended and masked, and its colour levels. The modes are enumeration values
// (BlenderCopyMode, LayerMaskingMode).
struct MixingPreset
{
    std::wstring name;
    int copyMode = 0;
    int maskingMode = 0;
    float maskCenter = 0.0f;
    float maskWidth = 0.2f;
    float maskSmooth = 0.1f;
    float red = 1.0f;
    float green = 1.0f;
    float blue = 1.0f;
};

// The position presets in the order they were read ("PositionPresets" of the presets files).
// Filled at start-up, read afterwards. UI thread only.
class PositionPresetManager : public T_Singleton<PositionPresetManager>, public T_SimpleList<PositionPreset>
{
public:
    PositionPresetManager() : T_SimpleList<PositionPreset>(true) {}
    // Appends the presets of a "Presets" root; false when it has none, or at the first preset
    // without a name (those before it stay).
    bool Add(TiXmlElement& root);
    // Writes every preset as a "PositionPresets" child of root.
    void Save(TiXmlElement& root);
    std::vector<PositionPreset*> GetPresets();
};

class MixingPresetManager : public T_Singleton<MixingPresetManager>, public T_SimpleList<MixingPreset>
{
public:
    MixingPresetManager() : T_SimpleList<MixingPreset>(true) {}
    bool Add(TiXmlElement& root);
    void Save(TiXmlElement& root);
    std::vector<MixingPreset*> GetPresets();
};

namespace Presets
{
// Reads a presets file (a resource or a plain file) into both lists; false, with a log line,
// when it cannot be read, does not parse or has no "Presets" root.
bool LoadFile(const wchar_t* file);
// Writes both lists into a presets file, replacing it only once the new one is whole.
bool SaveFile(const std::wstring& path);
} // namespace Presets
