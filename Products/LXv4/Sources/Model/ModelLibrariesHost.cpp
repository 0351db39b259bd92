/*
 * Answers the model's questions about effects, transitions, visuals and keyboard banks by
 * forwarding them to the program's singletons, and keeps no state of its own. The Find methods
 * turn stored names into objects, and the Get methods turn objects back into names, parameter
 * counts and defaults. A null effect or transition gets a neutral answer, so callers need no check
 * before asking.
 */
#include "Model/ModelLibrariesHost.h"

#include "Effects/EffectLibrary.h"
#include "Model/Preferences.h"
#include "Model/VisualLibrary.h"
#include "Services/VisualSources/VisualSource.h"
#include "Transitions/TransitionLibrary.h"

Effect* ModelLibrariesHost::FindEffect(const std::wstring& name)
{
    return EffectLibrary::Instance()->FindByName(name.c_str());
}

Transition* ModelLibrariesHost::FindTransition(const std::wstring& name)
{
    return TransitionLibrary::Instance()->FindByName(name.c_str());
}

std::wstring ModelLibrariesHost::GetEffectName(const Effect* effect)
{
    return effect ? effect->GetName() : L"";
}

std::wstring ModelLibrariesHost::GetTransitionName(const Transition* transition)
{
    return transition ? transition->GetName() : L"";
}

int ModelLibrariesHost::GetEffectParameterCount(const Effect* effect)
{
    return effect ? effect->GetParameterCount() : 0;
}

// Without an effect the answer is 0.5 whatever the index. With one, the index is passed on as it
// is, so take it from the range GetEffectParameterCount gives.
float ModelLibrariesHost::GetEffectParameterDefault(const Effect* effect, int index)
{
    return effect ? effect->GetPameterDefault(index) : 0.5f;
}

int ModelLibrariesHost::GetTransitionParameterCount(const Transition* transition)
{
    return transition ? transition->GetParameterCount() : 0;
}

float ModelLibrariesHost::GetTransitionParameterDefault(const Transition* transition, int index)
{
    return transition ? transition->GetPameterDefault(index) : 0.5f;
}

std::vector<Transition*> ModelLibrariesHost::GetTransitions()
{
    // The vector is a snapshot in the library's index order; it holds plain pointers and owns none
    // of the transitions.
    std::vector<Transition*> all;
    TransitionLibrary* library = TransitionLibrary::Instance();
    for (int i = 0; i < library->GetCount(); ++i)
        all.push_back(library->FindByIndex(i));
    return all;
}

VisualSource* ModelLibrariesHost::GetVisual(const std::wstring& path)
{
    return T_Singleton<VisualLibrary>::Instance()->GetVisual(Path(path), true, false);
}

std::wstring ModelLibrariesHost::GetVisualPath(const VisualSource* source)
{
    // GetPath is called through a non-const pointer, hence the cast.
    return source ? std::wstring(const_cast<VisualSource*>(source)->GetPath().GetPath()) : std::wstring();
}

bool ModelLibrariesHost::SaveLibrary(TiXmlElement& parent)
{
    T_Singleton<VisualLibrary>::Instance()->Save(parent);
    return true;
}

bool ModelLibrariesHost::RestoreLibrary(TiXmlElement& element, bool& handled)
{
    // Set before the restore and whatever its outcome: false with handled true means the library
    // took the element and failed.
    handled = true;
    return T_Singleton<VisualLibrary>::Instance()->Restore(element);
}

bool ModelLibrariesHost::GetKeyboardBanksOmni()
{
    return T_Singleton<Preferences>::Instance()->GetKeyboardBanksOmni();
}

int ModelLibrariesHost::GetKeyboardBanksChannel()
{
    return T_Singleton<Preferences>::Instance()->GetKeyboardBanksChannel();
}
