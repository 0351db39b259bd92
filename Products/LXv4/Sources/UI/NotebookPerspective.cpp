/*
 * Turns the selected page of a notebook into a short text and back. Load tries the title first, so
 * a page is found again after its index has changed, and falls back to the index when no title
 * matches.
 */
#include "UI/NotebookPerspective.h"

#include <cwchar>

#include <wx/aui/auibook.h>

namespace NotebookPerspective
{
std::wstring Save(const wxAuiNotebook& notebook)
{
    const int selected = notebook.GetSelection();
    // With no page selected the text is empty, and Load ignores it for lack of a colon.
    if (selected < 0)
        return std::wstring();
    return std::to_wstring(selected) + L":" +
           notebook.GetPageText(static_cast<size_t>(selected)).ToStdWstring();
}

void Load(wxAuiNotebook& notebook, const std::wstring& perspective)
{
    const std::wstring::size_type colon = perspective.find(L':');
    if (colon == std::wstring::npos || colon == 0)
        return;
    // Only the first colon separates, so a title may contain more: "2:A:B" gives the title "A:B".
    const std::wstring title = perspective.substr(colon + 1);
    for (size_t i = 0; i < notebook.GetPageCount(); ++i)
        if (notebook.GetPageText(i).ToStdWstring() == title)
        {
            if (static_cast<int>(i) != notebook.GetSelection())
                notebook.SetSelection(i);
            return;
        }
    wchar_t* end = nullptr;
    const long index = std::wcstol(perspective.c_str(), &end, 10);
    // The number must reach right up to the colon: "2x:Mix" stops at the x and selects nothing.
    if (end && *end == L':' && index >= 0 && static_cast<size_t>(index) < notebook.GetPageCount() &&
        index != notebook.GetSelection())
        notebook.SetSelection(static_cast<size_t>(index));
}
} // namespace NotebookPerspective
