#include "Services/KeyRouting.h"

#include <algorithm>

#include <wx/bmpcbox.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/defs.h>
#include <wx/hyperlink.h>
#include <wx/panel.h>
#include <wx/spinctrl.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>
#include <wx/window.h>

namespace
{
// Classes from toolkit libraries the program may not link (docking, wizards) are looked up by
// name: when the class is absent no such window can have the focus.
bool IsKindOfNamed(wxWindow* w, const char* name)
{
    const wxClassInfo* info = wxClassInfo::FindClass(name);
    return info && w->IsKindOf(info);
}
} // namespace

KeyRouting::Focus KeyRouting::CheckFocus(wxWindow* w)
{
    Focus f;
    if (!w)
        return f;
    if (wxDynamicCast(w, wxTextCtrl) || wxDynamicCast(w, wxSpinCtrl) || wxDynamicCast(w, wxSpinCtrlDouble))
    {
        f.textInput = true;
        return f;
    }
    // Before the combo box: on some toolkits a bitmap combo box is one.
    if (wxDynamicCast(w, wxBitmapComboBox))
    {
        f.holdBack = true;
        return f;
    }
    if (wxComboBox* combo = wxDynamicCast(w, wxComboBox))
    {
        const bool editable = combo->IsEditable();
        f.textInput = editable;
        f.holdBack = !editable;
        return f;
    }
    if (wxDynamicCast(w, wxChoice) || wxDynamicCast(w, wxCheckBox) || wxDynamicCast(w, wxPanel) ||
        wxDynamicCast(w, wxHyperlinkCtrl) || wxDynamicCast(w, wxSplitterWindow) ||
        IsKindOfNamed(w, "wxWizardPage") || IsKindOfNamed(w, "wxAuiTabCtrl") ||
        IsKindOfNamed(w, "wxAuiNotebook"))
        f.holdBack = true;
    return f;
}

bool KeyRouting::AddHeldKey(std::vector<int>& held, int code)
{
    if (std::find(held.begin(), held.end(), code) != held.end())
        return false;
    held.push_back(code);
    return true;
}

bool KeyRouting::IsSuperHeld(const std::vector<int>& held)
{
    for (int code : held)
        if (code == WXK_WINDOWS_LEFT || code == WXK_WINDOWS_RIGHT)
            return true;
    return false;
}

void KeyRouting::RemoveHeldKey(std::vector<int>& held, int code)
{
    auto it = std::find(held.begin(), held.end(), code);
    if (it != held.end())
        held.erase(it);
}
