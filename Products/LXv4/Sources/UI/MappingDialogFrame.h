#pragma once

#include "Model/Mappings/MappingTarget.h"
#include "UI/FixedDPIFontDialog.h"

class wxButton;
class wxCheckBox;
class wxCommandEvent;

// What the MIDI, keyboard and OSC mapping dialogs share: the target and the control that opened
// the dialog (none hides Apply), the learn, OK and Apply buttons, and OK, Apply and Cancel: OK and
// Apply write the assignment, Cancel while learning only ends learning. GUI thread only.
class MappingDialogFrame : public FixedDPIFontDialog
{
public:
    virtual void applyValues() = 0;
    virtual void stopSnitching() = 0;
    bool IsLearning() const { return learning_; }

protected:
    MappingDialogFrame(MappingTarget& target, wxWindow* window) : target_(target), window_(window) {}

    // Finds the learn button by its resource name, OK and Apply; hides Apply without a window.
    void findButtons(const char* learnName);
    void enableButtons(bool enable);
    bool isCell() const { return target_.GetKind() == MappingTarget::CellTrigger; }

    template <class T> static void enable(T* control, bool on)
    {
        if (control)
            control->Enable(on);
    }
    static bool checked(const wxCheckBox* box);
    static bool enabledAndChecked(const wxCheckBox* box);

    MappingTarget& target_;
    wxWindow* window_;
    wxButton* learnButton_ = nullptr;
    wxButton* okButton_ = nullptr;
    wxButton* applyButton_ = nullptr;
    bool learning_ = false; // registered as a listener of the input service

private:
    void onOK(wxCommandEvent& event);
    void onApply(wxCommandEvent& event);
    void onCancel(wxCommandEvent& event);

    wxDECLARE_EVENT_TABLE();
};
