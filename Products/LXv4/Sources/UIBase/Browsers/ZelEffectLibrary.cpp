#include "UIBase/Browsers/ZelEffectLibrary.h"

#include "Effects/EffectLibrary.h"
#include "Model/PreviewerControl.h"
#include "UIBase/Browsers/BrowserSupport.h"

wxIMPLEMENT_DYNAMIC_CLASS(ZelEffectLibrary, ZelRegistryTree);

namespace
{
const ZelRegistryTree::Kind kEffects{L"EffectList", L"bitmap:skin/effects.png", ZelTransferDataType_Effect,
                                     true, "ZelEffectLibrary"};
}

ZelEffectLibrary::ZelEffectLibrary() : ZelRegistryTree(kEffects) {}

bool ZelEffectLibrary::Init(EffectLibrary* library)
{
    library_ = library;
    Build(library ? BrowserTree::FromRegistry(*library, 1) : BrowserTreeContent());
    return true;
}

void ZelEffectLibrary::PreviewEntry(const wxString& name)
{
    PreviewerControl* previewer = BrowserSupport::Previewer();
    if (!previewer || !library_)
        return;
    if (Effect* effect = library_->FindByName(name.wc_str()))
        previewer->SetSourcePreview_FromEffect(*effect);
}
