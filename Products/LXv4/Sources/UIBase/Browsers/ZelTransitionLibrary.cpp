#include "UIBase/Browsers/ZelTransitionLibrary.h"

#include "Model/PreviewerControl.h"
#include "Transitions/TransitionLibrary.h"
#include "UIBase/Browsers/BrowserSupport.h"

wxIMPLEMENT_DYNAMIC_CLASS(ZelTransitionLibrary, ZelRegistryTree);

namespace
{
const ZelRegistryTree::Kind kTransitions{L"TransitionList", L"bitmap:skin/transitions.png",
                                         ZelTransferDataType_Transition, false, "ZelTransitionLibrary"};
}

ZelTransitionLibrary::ZelTransitionLibrary() : ZelRegistryTree(kTransitions) {}

bool ZelTransitionLibrary::Init(TransitionLibrary* library)
{
    library_ = library;
    Build(library ? BrowserTree::FromRegistry(*library, 1) : BrowserTreeContent());
    return true;
}

void ZelTransitionLibrary::PreviewEntry(const wxString& name)
{
    PreviewerControl* previewer = BrowserSupport::Previewer();
    if (!previewer || !library_)
        return;
    if (Transition* transition = library_->FindByName(name.wc_str()))
        previewer->SetSourcePreview_FromTransition(*transition);
}
