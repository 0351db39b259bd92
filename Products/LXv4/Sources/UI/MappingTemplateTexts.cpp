/*
 * Moves template names and descriptions between the template library, the setup data and the
 * dialog controls. Names are the link between them: the list holds only texts, so the selected
 * text is looked up in the library again for its description. FillList must come before
 * PreselectLatest, which searches the entries already in the list.
 */
#include "UI/MappingTemplateTexts.h"

#include <wx/listbox.h>
#include <wx/textctrl.h>

#include "Framework/SetupData.h"
#include "Model/Mappings/MappingTemplate.h"
#include "Model/Mappings/MappingTemplateLibrary.h"

void MappingTemplateTexts::FillList(wxListBox& list)
{
    list.Clear();
    for (MappingTemplate* each : MappingTemplateLibrary::Instance()->GetTemplates())
        list.Append(wxString(each->GetName()));
    // An empty library leaves the list empty, and there is then no entry 0 to select.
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
    // The first match wins. If none matches, the selection made by FillList remains.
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

std::wstring MappingTemplateTexts::SelectedName(const wxListBox* list)
{
    if (!list || list->GetSelection() == wxNOT_FOUND)
        return std::wstring();
    return list->GetStringSelection().ToStdWstring();
}

void MappingTemplateTexts::ShowDescription(const wxListBox* list, wxTextCtrl* description)
{
    if (!description)
        return;
    const std::wstring name = SelectedName(list);
    if (name.empty())
    {
        // ChangeValue replaces the text without sending a text event, so no edit handler runs for
        // it.
        description->ChangeValue(wxString());
        return;
    }
    if (const MappingTemplate* chosen = MappingTemplateLibrary::Instance()->GetByName(name.c_str()))
        description->ChangeValue(wxString(chosen->GetDescription()));
}
