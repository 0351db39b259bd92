#pragma once

#include <string>

class wxAuiNotebook;

// The text a notebook's tab arrangement is kept as: the page shown, by its title and its index
// ("<index>:<title>"). Loading shows the page of that title, else the page at that index; a text
// that fits no page changes nothing.
namespace NotebookPerspective
{
std::wstring Save(const wxAuiNotebook& notebook);
void Load(wxAuiNotebook& notebook, const std::wstring& perspective);
} // namespace NotebookPerspective
