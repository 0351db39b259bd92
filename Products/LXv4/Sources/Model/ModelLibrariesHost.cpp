#include "Model/ModelLibrariesHost.h"

#include "Model/Preferences.h"
#include "Model/VisualLibrary.h"
#include "Services/VisualSources/VisualSource.h"

VisualSource* ModelLibrariesHost::GetVisual(const std::wstring& path)
{
    return T_Singleton<VisualLibrary>::Instance()->GetVisual(Path(path), true, false);
}

std::wstring ModelLibrariesHost::GetVisualPath(const VisualSource* source)
{
    return source ? std::wstring(const_cast<VisualSource*>(source)->GetPath().GetPath()) : std::wstring();
}

bool ModelLibrariesHost::SaveLibrary(TiXmlElement& parent)
{
    T_Singleton<VisualLibrary>::Instance()->Save(parent);
    return true;
}

bool ModelLibrariesHost::RestoreLibrary(TiXmlElement& element, bool& handled)
{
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
