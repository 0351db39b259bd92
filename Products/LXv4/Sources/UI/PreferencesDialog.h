#pragma once

#include "UI/FixedDPIFontDialog.h"

class wxCheckBox;

// The preferences the window offers for editing: contextual help, the start with the last project
// or in fullscreen, the mixer state kept across runs, the cursor hidden over the output. OK stores
// them (prefs:Morvane_preferences.xml) and reports what the program must do about the change.
// Loaded by the caller from "ID_PREFERENCES" with the main window as parent; GUI thread only.
class PreferencesDialog : public FixedDPIFontDialog
{
public:
    PreferencesDialog() = default;

    // Shows the present preferences.
    void Init();
    // After OK: whether the controller mappings changed, whether a preference that the engine
    // reads changed (the engine restarts), whether the program must restart.
    bool HasMappingChanged() const { return mappingChanged_; }
    bool HasPreferencesChanged() const { return preferencesChanged_; }
    bool IsRestartNeeded() const { return restartNeeded_; }

private:
    void onOk(wxCommandEvent& event);

    wxCheckBox* contextualInfo_ = nullptr;
    wxCheckBox* alwaysStartLastProject_ = nullptr;
    wxCheckBox* startFullScreen_ = nullptr;
    wxCheckBox* saveMixerState_ = nullptr;
    wxCheckBox* hideCursor_ = nullptr;
    bool mappingChanged_ = false;
    bool preferencesChanged_ = false;
    bool restartNeeded_ = false;
};
