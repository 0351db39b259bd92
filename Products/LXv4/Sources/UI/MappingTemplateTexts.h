#pragma once

#include <string>

class wxListBox;
class wxTextCtrl;

// What the template dialogs share: their placeholder texts, which count as nothing entered, and the
// checks of a new template's name and description.
namespace MappingTemplateTexts
{
inline constexpr const wchar_t* kNamePlaceholder = L"Enter template name here";
inline constexpr const wchar_t* kDescriptionPlaceholder = L"Enter template description here";
inline constexpr const wchar_t* kNoName = L"Please enter a name for the new template.";
inline constexpr const wchar_t* kNoDescription = L"Please enter a description for the new template.";
inline constexpr const wchar_t* kNameTaken =
    L"A template with this name already exists. Please either select \"Update existing template\" or "
    L"choose another name.";

inline bool IsEmptyName(const std::wstring& name)
{
    return name.empty() || name == kNamePlaceholder;
}
inline bool IsEmptyDescription(const std::wstring& description)
{
    return description.empty() || description == kDescriptionPlaceholder;
}

// The setup key of the template last saved or started from.
inline constexpr const wchar_t* kLatestKey = L"LATEST_MAPPING_TEMPLATE";

// The library's template names in library order, the first selected and scrolled to the top.
void FillList(wxListBox& list);
// Selects the entry that matches the latest template, ignoring case; nothing else changes when
// the key cannot be read or names no entry.
void PreselectLatest(wxListBox& list);
void StoreLatest(const std::wstring& name);
// The selected entry's text; empty when none is selected.
std::wstring SelectedName(const wxListBox* list);
// The selected template's description in the field: empty when nothing is selected, unchanged when
// no template has the selected name.
void ShowDescription(const wxListBox* list, wxTextCtrl* description);
} // namespace MappingTemplateTexts
