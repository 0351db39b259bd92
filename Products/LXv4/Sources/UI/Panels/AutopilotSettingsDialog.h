#pragma once

#include <wx/dialog.h>

class AutoPlay;
class wxCheckBox;
class wxSpinCtrl;

// The settings of automatic play: random order, beat detection, beats per cell and, in mixer mode,
// the layer the cells go to. OK writes them into the automatic play. GUI thread only.
class AutopilotSettingsDialog : public wxDialog
{
public:
    AutopilotSettingsDialog(AutoPlay& autoplay, wxWindow* parent, bool mixerMode, int id,
                            const wxString& title, const wxPoint& position, const wxSize& size, long style);
    bool TransferDataFromWindow() override;

    wxCheckBox* GetRandomBox() const { return random_; }
    wxCheckBox* GetBeatDetectionBox() const { return beatDetection_; }
    wxSpinCtrl* GetDivisorControl() const { return divisor_; }
    wxSpinCtrl* GetLayerControl() const { return layer_; }

private:
    AutoPlay& autoplay_;
    wxCheckBox* random_;
    wxCheckBox* beatDetection_;
    wxSpinCtrl* divisor_;
    wxSpinCtrl* layer_ = nullptr;
};
