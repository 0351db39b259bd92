#include "UI/Panels/AutopilotSettingsDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "Application/AutoPlay.h"

AutopilotSettingsDialog::AutopilotSettingsDialog(AutoPlay& autoplay, wxWindow* parent, bool mixerMode, int id,
                                                 const wxString& title, const wxPoint& position,
                                                 const wxSize& size, long style)
    : wxDialog(parent, id, title, position, size, style), autoplay_(autoplay)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    random_ = new wxCheckBox(this, wxID_ANY, _("Random order"));
    random_->SetValue(autoplay.GetRandom());
    beatDetection_ = new wxCheckBox(this, wxID_ANY, _("Follow the beat detection"));
    beatDetection_->SetValue(autoplay.GetBeatDetection());
    column->Add(random_, 0, wxALL, 8);
    column->Add(beatDetection_, 0, wxLEFT | wxRIGHT | wxBOTTOM, 8);
    auto* grid = new wxFlexGridSizer(2, 6, 8);
    grid->Add(new wxStaticText(this, wxID_ANY, _("Beats per cell")), 0, wxALIGN_CENTER_VERTICAL);
    divisor_ = new wxSpinCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                              wxSP_ARROW_KEYS, 1, 100, autoplay.GetDivisor());
    grid->Add(divisor_);
    if (mixerMode)
    {
        grid->Add(new wxStaticText(this, wxID_ANY, _("Layer")), 0, wxALIGN_CENTER_VERTICAL);
        layer_ = new wxSpinCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxSP_ARROW_KEYS, 1, 8, autoplay.GetLayerAssignment());
        grid->Add(layer_);
    }
    column->Add(grid, 0, wxALL, 8);
    column->AddStretchSpacer();
    column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizer(column);
}

bool AutopilotSettingsDialog::TransferDataFromWindow()
{
    autoplay_.SetRandom(random_->GetValue());
    autoplay_.SetBeatDetection(beatDetection_->GetValue());
    autoplay_.SetDivisor(divisor_->GetValue());
    if (layer_)
        autoplay_.SetLayerAssignment(layer_->GetValue());
    return true;
}
