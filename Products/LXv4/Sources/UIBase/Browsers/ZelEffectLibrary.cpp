/*
 * Fills a registry tree with the effects of a library and previews the chosen one by looking its
 * name up in that library again. The base class handles selection, press, activation and drag;
 * this class adds its fixed settings, the content and the lookup.
 */
#include "UIBase/Browsers/ZelEffectLibrary.h"

#include <memory>
#include <string>

#include "Effects/EffectLibrary.h"
#include "Framework/Trace.h"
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
    // A null library gives an empty tree, and PreviewEntry then returns early.
    Build(library ? BrowserTree::FromRegistry(*library, 1) : BrowserTreeContent());
    // What the browser offers, for a look at the log (and the window tests).
    std::wstring names;
    if (library)
    {
        std::unique_ptr<T_SimpleListIterator<Effect>> it(library->GetIterator(false));
        for (; !it->IsDone(); it->Next())
            names += (names.empty() ? L"" : L", ") + std::wstring(it->CurrentItem()->GetName());
    }
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Effect browser: %d effects: %ls",
                   library ? library->GetCount() : 0, names.c_str());
    return true;
}

void ZelEffectLibrary::PreviewEntry(const wxString& name)
{
    PreviewerControl* previewer = BrowserSupport::Previewer();
    if (!previewer || !library_)
        return;
    // The tree holds names, not effects, so a name the library does not know leaves the preview as
    // it was.
    if (Effect* effect = library_->FindByName(name.wc_str()))
        previewer->SetSourcePreview_FromEffect(*effect);
}
