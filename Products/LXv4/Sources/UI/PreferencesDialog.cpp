#include "UI/PreferencesDialog.h"

#include <wx/checkbox.h>
#include <wx/xrc/xmlres.h>

#include "Framework/Trace.h"
#include "Model/Preferences.h"

void PreferencesDialog::Init()
{
    contextualInfo_ = XRCCTRL(*this, "ID_PREF_CONTEXTUALINFO", wxCheckBox);
    alwaysStartLastProject_ = XRCCTRL(*this, "ID_PREF_ALWAYSSTARTLASTPROJECT", wxCheckBox);
    startFullScreen_ = XRCCTRL(*this, "ID_PREF_STARTFULLSCREEN", wxCheckBox);
    saveMixerState_ = XRCCTRL(*this, "ID_PREF_SAVEMIXERSTATE", wxCheckBox);
    hideCursor_ = XRCCTRL(*this, "ID_PREF_HIDECURSOR", wxCheckBox);
    const PreferenceParams& params = Preferences::Instance()->GetParams();
    const std::pair<wxCheckBox*, bool> boxes[] = {{contextualInfo_, params.contextualInfo},
                                                  {alwaysStartLastProject_, params.alwaysStartLastProject},
                                                  {startFullScreen_, params.startFullScreen},
                                                  {saveMixerState_, params.saveMixerState},
                                                  {hideCursor_, params.hideCursor}};
    for (const auto& [box, value] : boxes)
        if (box)
            box->SetValue(value);
    Bind(wxEVT_BUTTON, &PreferencesDialog::onOk, this, wxID_OK);
    LogPartsWhenShown(L"Preferences dialog", {{"ID_PREF_CONTEXTUALINFO", "help box"},
                                              {"ID_PREF_ALWAYSSTARTLASTPROJECT", "always-last box"},
                                              {"ID_PREF_STARTFULLSCREEN", "fullscreen box"},
                                              {"ID_PREF_SAVEMIXERSTATE", "mixer-state box"},
                                              {"ID_PREF_HIDECURSOR", "hide-cursor box"},
                                              {"wxID_OK", "ok"},
                                              {"wxID_CANCEL", "cancel"}});
}

void PreferencesDialog::onOk(wxCommandEvent& event)
{
    Preferences* preferences = Preferences::Instance();
    PreferenceParams params = preferences->GetParams();
    const PreferenceParams before = params;
    const std::pair<wxCheckBox*, bool*> boxes[] = {{contextualInfo_, &params.contextualInfo},
                                                   {alwaysStartLastProject_, &params.alwaysStartLastProject},
                                                   {startFullScreen_, &params.startFullScreen},
                                                   {saveMixerState_, &params.saveMixerState},
                                                   {hideCursor_, &params.hideCursor}};
    for (const auto& [box, value] : boxes)
        if (box)
            *value = box->GetValue();
    if (!(params == before))
    {
        // Only the cursor is read by the engine; the others take effect where they are read.
        preferencesChanged_ = params.hideCursor != before.hideCursor;
        preferences->SetParams(params);
        if (!preferences->Save())
            Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Error: the preferences could not be saved");
    }
    event.Skip();
}
