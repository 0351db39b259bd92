/*
 * Sends each question to the installed answerer, or to wxMessageBox when none is set, and returns
 * the answer as a wx button code.
 */
#include "UI/DialogQuestion.h"

#include <wx/msgdlg.h>

namespace
{
DialogQuestion::Answerer& answerer()
{
    static DialogQuestion::Answerer installed;
    return installed;
}
} // namespace

int DialogQuestion::Show(wxWindow* parent, const std::wstring& text, long style)
{
    if (answerer())
        return answerer()(text, style);
    return wxMessageBox(wxString(text), wxS("Zentil Morvane"), style, parent);
}

void DialogQuestion::SetAnswerer(Answerer given)
{
    answerer() = std::move(given);
}
