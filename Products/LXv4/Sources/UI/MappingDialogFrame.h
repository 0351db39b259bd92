#pragma once

#include <string>
#include <utility>

#include "Model/Mappings/ChannelMapping.h"
#include "Model/Mappings/MappingTarget.h"
#include "UI/FixedDPIFontDialog.h"
#include "UI/MappingRangeControls.h"

class AssignmentCommand;
class wxButton;
class wxCheckBox;
class wxCommandEvent;
class wxScrollEvent;

// What the MIDI, keyboard and OSC mapping dialogs share: the target and the control that opened
// the dialog (none hides Apply), the learn, OK and Apply buttons, OK, Apply and Cancel (OK and
// Apply write the assignment, Cancel while learning only ends learning), and the range: minimum,
// maximum and, in the MIDI and OSC dialogs, the sensitivity with the incremental and circular
// boxes that decide whether it counts. GUI thread only.
class MappingDialogFrame : public FixedDPIFontDialog
{
public:
    virtual void applyValues() = 0;
    virtual void stopSnitching() = 0;
    // Enables or disables the dialog's own controls (all but Cancel).
    virtual void enableElements(bool on) = 0;
    bool IsLearning() const { return learning_; }

    // The target's mapping of the dialog's input kind, or none.
    ChannelMapping* getMapping() const;
    // The range the controls show: the sensitivity 1 unless the incremental box is enabled and
    // checked.
    MappingRange BuildRange() const;

protected:
    // kind: the input the dialog maps, 1 MIDI, 2 keyboard, 3 OSC.
    MappingDialogFrame(MappingTarget& target, wxWindow* window, int kind)
        : target_(target), window_(window), kind_(kind)
    {
    }

    // Finds the learn button by its resource name, OK and Apply (hidden without a window), and the
    // range controls by the names the dialog's resource gives them after its prefix: the sliders,
    // texts and (with labels) labels "_MINVALUE", "_MIN_DISPLAY", "_MINLABEL", the same for "_MAX"
    // and, with a lowest sensitivity above 0, for "_SENSITIVITY" ("_SENSITIVITY_VALUE",
    // "_SENSITIVITY_DISPLAY", "_SENSITIVITY_LABEL") with the "_INCREMENTAL" and "_CIRCULAR" boxes.
    // A slider moves its text, a typed text its slider (the sensitivity within lowestSensitivity to
    // 1000, the others 0 to 10000), the learn button starts learning, and a click of the circular
    // box lets the sensitivity follow the incremental box.
    void findControls(const char* learnName, const std::string& prefix, int lowestSensitivity, bool labels);
    void enableButtons(bool enable);
    bool isCell() const { return target_.GetKind() == MappingTarget::CellTrigger; }

    // The range of a target without a mapping (0 to 100 %, sensitivity 1), absolute.
    void resetRange();
    // The range of the target's mapping, in slider units; kept as it is when there is none.
    void readRange();
    // The incremental and circular boxes from their flags, and the sliders and texts from the
    // range: the minimum's and maximum's texts as the controls' values (their handlers set the
    // sliders once more from the two-decimal text), the sensitivity's without a notification.
    void showRange();
    // The circular box and the sensitivity are enabled exactly when the incremental box is checked.
    void followIncremental();
    // The buttons, the incremental and circular boxes and the range's sliders and texts.
    void enableShared(bool on);
    // A cell's trigger carries no range: the boxes and the range's controls with their labels off.
    void disableRangeForCell();
    // Runs the assignment with the range the controls show, as one undoable step (the processor
    // frees it when it changed nothing).
    void assign(AssignmentCommand* command);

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
    // For the destructors: a dialog still registered leaves its service.
    void leaveService()
    {
        if (learning_)
            listen(false);
        learning_ = false;
    }
    template <class Service, class Listener>
    static void listenTo(Service* service, Listener&& listener, bool on)
    {
        if (!service)
            return;
        if (on)
            service->AddSniffer(std::forward<Listener>(listener));
        else
            service->RemoveSniffer(std::forward<Listener>(listener));
    }

    MappingTarget& target_;
    wxWindow* window_;
    wxButton* learnButton_ = nullptr;
    wxButton* okButton_ = nullptr;
    wxButton* applyButton_ = nullptr;
    bool learning_ = false; // registered as a listener of the input service

    // The range in slider units (value x 10000, the sensitivity x 100) and whether the value is
    // incremental and wraps.
    float minimum_ = 0.0f;
    float maximum_ = 10000.0f;
    float sensitivity_ = 100.0f;
    bool incremental_ = false;
    bool circular_ = false;
    wxCheckBox* incrementalBox_ = nullptr;
    wxCheckBox* circularBox_ = nullptr;
    MappingRangePair sensitivityPair_;
    MappingRangePair minimumPair_;
    MappingRangePair maximumPair_;

private:
    std::wstring heard_; // heard while learning, not taken over yet
    int kind_;

    void takeHeard();
    void onOK(wxCommandEvent& event);
    void onApply(wxCommandEvent& event);
    void onCancel(wxCommandEvent& event);

    wxDECLARE_EVENT_TABLE();
};
