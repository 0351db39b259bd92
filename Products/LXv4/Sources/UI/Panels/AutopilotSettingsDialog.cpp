/*
 * Builds a modal dialog in code from the current settings of an AutoPlay object and writes them
 * back on OK. The constructor creates the window, then the controls, then fits the window to them.
 * Moving the slider changes just the label; the AutoPlay object is touched when OkClicked calls
 * UpdateAutoPlayFromUI. The dialog holds a reference to that object, which therefore has to
 * outlive it.
 */
#include "UI/Panels/AutopilotSettingsDialog.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include "Application/AutoPlay.h"

// clang-format off
wxBEGIN_EVENT_TABLE(AutopilotSettingsDialog, FixedDPIFontDialog)
    EVT_BUTTON(AutopilotSettingsDialog::kOkId, AutopilotSettingsDialog::OkClicked)
    EVT_BUTTON(AutopilotSettingsDialog::kCancelId, AutopilotSettingsDialog::CancelClicked)
    EVT_SLIDER(AutopilotSettingsDialog::kDivisorSliderId, AutopilotSettingsDialog::DivisorChanged)
wxEND_EVENT_TABLE()
    // clang-format on

    AutopilotSettingsDialog::AutopilotSettingsDialog(AutoPlay& autoplay, wxWindow* parent,
                                                     bool withLayerChoice, int id, const wxString& caption,
                                                     const wxPoint& position, const wxSize& size, long style)
    : autoplay_(autoplay)
{
    // Keeps command events of the controls from travelling on to the parent window, whose handlers
    // might use the same numeric identifiers.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    Create(parent, id, caption, position, size, style, wxS("dialog"));
    CreateControls(withLayerChoice);
    // The controls decide the size: the requested one only places the window.
    GetSizer()->SetSizeHints(this);
    SetMinClientSize(GetSizer()->GetMinSize());
    SetClientSize(GetSizer()->GetMinSize());
    Centre(wxBOTH);
}

// Creates the controls with the stored values already in them. The dialog owns its child windows
// and the sizer tree, so nothing made with new here is deleted by hand.
void AutopilotSettingsDialog::CreateControls(bool withLayerChoice)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    SetSizer(column);
    beatDetection_ = new wxCheckBox(this, kBeatDetectionId, _("Audio Beat Detection"));
    beatDetection_->SetValue(autoplay_.GetBeatDetection());
    column->Add(beatDetection_, 0, wxALL, 5);
    random_ = new wxCheckBox(this, kRandomId, _("Random / Sequential"));
    random_->SetValue(autoplay_.GetRandom());
    column->Add(random_, 0, wxALL, 5);
    column->Add(new wxStaticText(this, wxID_STATIC, _("Beat divisor:")), 0, wxALL, 5);

    auto* divisorRow = new wxBoxSizer(wxHORIZONTAL);
    column->Add(divisorRow, 0, wxEXPAND | wxALL, 5);
    // The text is a placeholder: showDivisor replaces it below, once the slider that it reads
    // exists.
    divisorLabel_ = new wxStaticText(this, kDivisorLabelId, _("000"));
    divisorRow->Add(divisorLabel_, 0, wxALL, 5);
    divisor_ =
        new wxSlider(this, kDivisorSliderId, 1, 1, 100, wxDefaultPosition, wxDefaultSize, wxSL_HORIZONTAL);
    divisorRow->Add(divisor_, 1, wxEXPAND | wxALL, 5);
    divisor_->SetValue(autoplay_.GetDivisor());
    showDivisor();

    // Without the layer choice layer_ stays null, and UpdateAutoPlayFromUI uses that to leave the
    // assignment alone.
    if (withLayerChoice)
    {
        auto* layerRow = new wxBoxSizer(wxHORIZONTAL);
        column->Add(layerRow, 0, wxALL, 5);
        layerRow->Add(new wxStaticText(this, wxID_STATIC, _("Layer:")), 0, wxALL, 5);
        wxArrayString layers;
        for (int i = 1; i <= 8; ++i)
            layers.Add(wxString::Format(_("Layer %d"), i));
        layer_ = new wxChoice(this, kLayerChoiceId, wxDefaultPosition, wxDefaultSize, layers);
        // No layer (0) and the first layer both show "Layer 1".
        const int assignment = autoplay_.GetLayerAssignment();
        // Assignments count from 1 and rows from 0, so 2 selects row 1 and 8 selects row 7. Values
        // are held within the eight rows: 0 gives row 0 and 12 gives row 7. UpdateAutoPlayFromUI
        // adds the 1 back.
        layer_->SetSelection(assignment < 2 ? 0 : std::min(assignment, 8) - 1);
        layerRow->Add(layer_, 0, wxALL, 5);
    }

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    column->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    buttons->Add(new wxButton(this, kCancelId, _("Cancel")), 0, wxALL, 5);
    buttons->Add(new wxButton(this, kOkId, _("OK")), 0, wxALL, 5);
}

void AutopilotSettingsDialog::showDivisor()
{
    divisorLabel_->SetLabel(wxString::Format(wxS("%i"), divisor_->GetValue()));
}

void AutopilotSettingsDialog::UpdateAutoPlayFromUI()
{
    autoplay_.SetBankCycling(false);
    autoplay_.SetBeatDetection(beatDetection_->GetValue());
    autoplay_.SetRandom(random_->GetValue());
    if (layer_)
        autoplay_.SetLayerAssignment(layer_->GetSelection() + 1);
    autoplay_.SetDivisor(divisor_->GetValue());
}

void AutopilotSettingsDialog::OkClicked(wxCommandEvent&)
{
    // The values are read while the controls still exist and before ShowModal returns, so the
    // caller sees the new settings as soon as it gets wxID_OK.
    UpdateAutoPlayFromUI();
    EndModal(wxID_OK);
}

void AutopilotSettingsDialog::CancelClicked(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}

void AutopilotSettingsDialog::DivisorChanged(wxCommandEvent&)
{
    // Refreshes the number beside the slider and nothing else, so Cancel has nothing to undo.
    showDivisor();
}
