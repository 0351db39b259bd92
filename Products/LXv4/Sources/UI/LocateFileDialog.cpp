#include "UI/LocateFileDialog.h"

#include <cwchar>

#include <wx/filedlg.h>
#include <wx/stattext.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "Application/ApplicationHost.h"
#include "Framework/Path.h"
#include "UI/LXSplashScreen.h"

// clang-format off
wxBEGIN_EVENT_TABLE(LocateFileDialog, FixedDPIFontDialog)
    EVT_BUTTON(XRCID("ID_CANCEL"), LocateFileDialog::onCancel)
    EVT_BUTTON(XRCID("ID_SKIP"), LocateFileDialog::onSkip)
    EVT_BUTTON(XRCID("ID_SKIP_ALL"), LocateFileDialog::onSkipAll)
    EVT_BUTTON(XRCID("ID_LOCATE"), LocateFileDialog::onLocate)
wxEND_EVENT_TABLE()
    // clang-format on

    std::wstring LocateFileDialog::FormatMessage(const Path& missing)
{
    wchar_t text[2048];
    // A name too long for the message is cut; the buffer always ends the text.
    if (std::swprintf(text, 2048,
                      L"The file %ls could not be found. Do you want to select the file manually?",
                      missing.GetName()) < 0)
        text[2047] = L'\0';
    return text;
}

LocateFileDialog::LocateFileDialog()
{
    // Escape answers Skip, the project goes on without the file. Not through the dialog's escape
    // identifier: the close box would answer Skip too, where it leaves none of the four answers.
    Bind(wxEVT_CHAR_HOOK,
         [this](wxKeyEvent& event)
         {
             if (IsEscapeKey(event))
                 end(I_LocateFileDialog::Choice_Skip);
             else
                 event.Skip();
         });
}

void LocateFileDialog::Init(const Path& missing)
{
    if (auto* message = XRCCTRL(*this, "ID_LOCATEFILE_MESSAGE", wxStaticText))
    {
        message->SetLabel(wxString(FormatMessage(missing)));
        message->Wrap(420);
    }
    // Return answers the question the message asks: the focus starts on Locate (the resource's
    // default button), not on Cancel, the first of the row, which would throw the project away.
    if (wxWindow* locate = FindWindow(XRCID("ID_LOCATE")))
        locate->SetFocus();
    LogPartsWhenShown(
        L"Missing File dialog",
        {{"ID_CANCEL", "cancel"}, {"ID_SKIP_ALL", "skip all"}, {"ID_SKIP", "skip"}, {"ID_LOCATE", "locate"}});
    Fit();
}

void LocateFileDialog::end(int code)
{
    resultCode_ = code;
    EndModal(wxID_OK);
}

void LocateFileDialog::onCancel(wxCommandEvent&)
{
    end(I_LocateFileDialog::Choice_Cancel);
}

void LocateFileDialog::onSkip(wxCommandEvent&)
{
    end(I_LocateFileDialog::Choice_Skip);
}

void LocateFileDialog::onSkipAll(wxCommandEvent&)
{
    end(I_LocateFileDialog::Choice_SkipAll);
}

void LocateFileDialog::onLocate(wxCommandEvent&)
{
    end(I_LocateFileDialog::Choice_Locate);
}

int LocateFileQuestion::Ask(const Path& missing, std::wstring& located)
{
    // The splash of a project load makes way for the questions, and comes back after them; asked
    // outside a load (a bank's import), there is none to bring up.
    LXSplashScreen* splash = LXSplashScreen::Exists() && LXSplashScreen::Instance()->IsShown()
                                 ? LXSplashScreen::Instance()
                                 : nullptr;
    if (splash)
        splash->Hide();
    // A project load runs under the busy cursor: the questions take the ordinary one.
    int busy = 0;
    for (; wxIsBusy(); ++busy)
        wxEndBusyCursor();
    wxWindow* parent = ApplicationHost::Get().GetMainWindow();
    int code = 0;
    {
        LocateFileDialog dialog;
        if (FixedDPIFontDialog::LoadFromResources(dialog, parent, L"ID_LOCATEFILE_DIALOG"))
        {
            dialog.Init(missing);
            dialog.ShowModal();
            code = dialog.GetResultCode();
        }
    }
    if (code == Choice_Locate)
    {
        const std::wstring name = missing.GetName();
        const std::size_t dot = name.find_last_of(L'.');
        const std::wstring wildcard = dot == std::wstring::npos ? L"*.*" : L"*." + name.substr(dot + 1);
        wxFileDialog chooser(parent, wxString(L"Locate file " + name), wxEmptyString, wxEmptyString,
                             wxString(wildcard), wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_CHANGE_DIR);
        if (chooser.ShowModal() == wxID_OK)
            located = chooser.GetPath().ToStdWstring();
    }
    for (; busy > 0; --busy)
        wxBeginBusyCursor();
    if (splash)
        splash->Show();
    return code;
}
