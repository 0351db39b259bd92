#pragma once

#include "UIBase/Browsers/ZelRegistryTree.h"

class EffectLibrary;

// The effect browser ("ID_EFFECT_TREE"): every registered effect by category, previewed on the
// demonstration picture and dragged by name. GUI thread only.
class ZelEffectLibrary : public ZelRegistryTree
{
public:
    ZelEffectLibrary();
    bool Init(EffectLibrary* library);

protected:
    void PreviewEntry(const wxString& name) override;

private:
    EffectLibrary* library_ = nullptr; // not owned

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(ZelEffectLibrary);
};
