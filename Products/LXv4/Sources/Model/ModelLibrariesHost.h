#pragma once

#include "Model/ModelHost.h"

// The host the program installs once its libraries exist: visuals through the visual library
// (the "LIBRARY" element included) and the keyboard bank set's note channel from the preferences.
// The effect and transition libraries, the mode and the dispatcher stay with the program's own
// host, which derives from this one.
class ModelLibrariesHost : public ModelHost
{
public:
    VisualSource* GetVisual(const std::wstring& path) override;
    std::wstring GetVisualPath(const VisualSource* source) override;
    bool SaveLibrary(TiXmlElement& parent) override;
    bool RestoreLibrary(TiXmlElement& element, bool& handled) override;
    bool GetKeyboardBanksOmni() override;
    int GetKeyboardBanksChannel() override;
};
