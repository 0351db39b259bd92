#pragma once

#include <string>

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
    // Enables or disables the dialog's own controls (all but Cancel).
    virtual void enableElements(bool on) = 0;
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

    // Learning. startLearning disables the controls, registers with the input service and gives
    // Cancel, the one control left, the focus (so keys do not click another button); endLearning
    // leaves the service and enables the controls again. A dialog whose service calls it from a
    // walk over its listeners keeps what it heard with hear(), which hands it to takeLearned in a
    // call posted to the GUI thread, after the walk: a listener leaving inside the walk breaks it.
    void startLearning();
    void endLearning();
    void hear(const std::wstring& learned);
    // Registers with the dialog's input service (on) or leaves it.
    virtual void listen(bool on) = 0;
    // What hear() kept, once learning has ended (stopSnitching).
    virtual void takeLearned(const std::wstring& learned);

    MappingTarget& target_;
    wxWindow* window_;
    wxButton* learnButton_ = nullptr;
    wxButton* okButton_ = nullptr;
    wxButton* applyButton_ = nullptr;
    bool learning_ = false; // registered as a listener of the input service

private:
    std::wstring heard_; // heard while learning, not taken over yet

private:
    void takeHeard();
    void onOK(wxCommandEvent& event);
    void onApply(wxCommandEvent& event);
    void onCancel(wxCommandEvent& event);

    wxDECLARE_EVENT_TABLE();
};
