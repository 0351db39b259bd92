#pragma once

#include "Model/ModelHost.h"

// The host the program installs once its libraries exist: visuals through the visual library
// (the "LIBRARY" element included), effects and transitions through their libraries, and the
// keyboard bank set's note channel from the preferences. The mode, the dispatcher and the window
// stay with the program's own host, which derives from this one; the engine tools derive theirs
// from it too, so that a project resolves its cells' effects there as in the program.
class ModelLibrariesHost : public ModelHost
{
public:
    Effect* FindEffect(const std::wstring& name) override;
    Transition* FindTransition(const std::wstring& name) override;
    std::wstring GetEffectName(const Effect* effect) override;
    std::wstring GetTransitionName(const Transition* transition) override;
    int GetEffectParameterCount(const Effect* effect) override;
    float GetEffectParameterDefault(const Effect* effect, int index) override;
    int GetTransitionParameterCount(const Transition* transition) override;
    float GetTransitionParameterDefault(const Transition* transition, int index) override;
    std::vector<Transition*> GetTransitions() override;
    VisualSource* GetVisual(const std::wstring& path) override;
    std::wstring GetVisualPath(const VisualSource* source) override;
    bool SaveLibrary(TiXmlElement& parent) override;
    bool RestoreLibrary(TiXmlElement& element, bool& handled) override;
    bool GetKeyboardBanksOmni() override;
    int GetKeyboardBanksChannel() override;
};
