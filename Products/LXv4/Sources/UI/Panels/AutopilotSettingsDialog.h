#pragma once

#include "UI/FixedDPIFontDialog.h"

class AutoPlay;
class wxCheckBox;
class wxChoice;
class wxSlider;
class wxStaticText;

// The settings of automatic play, its controls built in code: beat detection, random or sequential
// order, the beat divisor and, in mixer mode, the layer the cells go to. OK writes them into the
// automatic play and switches bank cycling off; Cancel leaves it untouched. GUI thread only.
class AutopilotSettingsDialog : public FixedDPIFontDialog
{
public:
    static constexpr int kBeatDetectionId = 10001;
    static constexpr int kRandomId = 10002;
    static constexpr int kCancelId = 10004;
    static constexpr int kDivisorSliderId = 10005;
    static constexpr int kOkId = 10006;
    static constexpr int kLayerChoiceId = 10007;
    static constexpr int kDivisorLabelId = 10008;

    AutopilotSettingsDialog(AutoPlay& autoplay, wxWindow* parent, bool withLayerChoice, int id,
                            const wxString& caption, const wxPoint& position, const wxSize& size, long style);

    void UpdateAutoPlayFromUI();

private:
    void CreateControls(bool withLayerChoice);
    void OkClicked(wxCommandEvent& event);
    void CancelClicked(wxCommandEvent& event);
    void DivisorChanged(wxCommandEvent& event);
    void showDivisor();

    AutoPlay& autoplay_;
    wxCheckBox* beatDetection_ = nullptr;
    wxCheckBox* random_ = nullptr;
    wxStaticText* divisorLabel_ = nullptr;
    wxSlider* divisor_ = nullptr;
    wxChoice* layer_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};
