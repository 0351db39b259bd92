#include "UI/MappingTemplateTexts.h"

#include <wx/listbox.h>

#include "Framework/SetupData.h"
#include "Model/Mappings/MappingTemplate.h"
#include "Model/Mappings/MappingTemplateLibrary.h"

void MappingTemplateTexts::FillList(wxListBox& list)
{
    list.Clear();
    for (MappingTemplate* each : MappingTemplateLibrary::Instance()->GetTemplates())
        list.Append(wxString(each->GetName()));
    if (list.GetCount() > 0)
    {
        list.SetSelection(0);
        list.SetFirstItem(0);
    }
}

void MappingTemplateTexts::PreselectLatest(wxListBox& list)
{
    std::wstring latest;
    if (!SetupData::Instance()->ReadString(kLatestKey, latest))
        return;
    const wxString wanted(latest);
    for (unsigned int i = 0; i < list.GetCount(); ++i)
        if (list.GetString(i).IsSameAs(wanted, false))
        {
            list.SetSelection(static_cast<int>(i));
            return;
        }
}

void MappingTemplateTexts::StoreLatest(const std::wstring& name)
{
    SetupData::Instance()->SaveString(kLatestKey, name);
}
