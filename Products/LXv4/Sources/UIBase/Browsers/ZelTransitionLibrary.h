#pragma once

#include "UIBase/Browsers/ZelRegistryTree.h"

class TransitionLibrary;

// The transition browser ("ID_TRANSITION_TREE"): every registered transition by category, previewed
// between the two demonstration pictures and dragged by name. GUI thread only.
class ZelTransitionLibrary : public ZelRegistryTree
{
public:
    ZelTransitionLibrary();
    bool Init(TransitionLibrary* library);

protected:
    void PreviewEntry(const wxString& name) override;

private:
    TransitionLibrary* library_ = nullptr; // not owned

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(ZelTransitionLibrary);
};
