#pragma once

// What the mapping and template dialog tests share: a control of a dialog by its resource name,
// and a button pressed as the toolkit tells the dialog.

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/xrc/xmlres.h>

namespace mappingdialogtest
{
template <class T> T& Control(wxWindow& dialog, const char* name)
{
    T* found = dynamic_cast<T*>(dialog.FindWindow(XRCID(name)));
    EXPECT_NE(found, nullptr) << name;
    return *found;
}

inline void Press(wxWindow& dialog, int id)
{
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(dialog.FindWindow(id));
    dialog.GetEventHandler()->ProcessEvent(click);
}
} // namespace mappingdialogtest
