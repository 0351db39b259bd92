#pragma once

#include <cstdio>
#include <string>

#include <wx/window.h>
#include <wx/xrc/xmlres.h>

#include "Framework/Trace.h"

// A control of a window built from the dialog resources, found by its identifier among the
// window's descendants; a missing control, or one of another class, is logged as an error of
// `owner` and gives null. GUI thread.
template <class T> T* FindResourceChild(wxWindow& parent, const std::wstring& id, const wchar_t* owner)
{
    T* typed = dynamic_cast<T*>(parent.FindWindow(wxXmlResource::GetXRCID(id.c_str())));
    if (!typed)
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Error: the %ls has no %ls", owner, id.c_str());
    return typed;
}

// The same for an identifier with a number in it ("ID_LAYER%d_PANEL").
template <class T>
T* FindResourceChild(wxWindow& parent, const wchar_t* format, int number, const wchar_t* owner)
{
    wchar_t id[64];
    std::swprintf(id, 64, format, number);
    return FindResourceChild<T>(parent, std::wstring(id), owner);
}
