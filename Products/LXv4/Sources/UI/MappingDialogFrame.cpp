/*
 * Moves a mapping's range between the model, the slider-unit fields and the controls, and runs the
 * learning state that the derived dialogs build on. readRange fills the fields and showRange puts
 * them into the controls; BuildRange goes the other way and reads the controls alone, so the
 * fields may lag behind what the user has set. While learning, hear keeps one input and posts
 * takeHeard, which ends learning before it passes the input to takeLearned.
 */
#include "UI/MappingDialogFrame.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "Application/CommandProcessor.h"
#include "Application/Commands/AssignmentCommand.h"
#include "UIBase/Widgets/AssignableWidget.h"

// clang-format off
wxBEGIN_EVENT_TABLE(MappingDialogFrame, FixedDPIFontDialog)
    EVT_BUTTON(wxID_OK, MappingDialogFrame::onOK)
    EVT_BUTTON(wxID_APPLY, MappingDialogFrame::onApply)
    EVT_BUTTON(wxID_CANCEL, MappingDialogFrame::onCancel)
wxEND_EVENT_TABLE()
    // clang-format on

    void MappingDialogFrame::findControls(const char* learnName, const std::string& prefix,
                                          int lowestSensitivity, bool labels)
{
    learnButton_ = XRCCTRL(*this, learnName, wxButton);
    okButton_ = dynamic_cast<wxButton*>(FindWindow(wxID_OK));
    applyButton_ = dynamic_cast<wxButton*>(FindWindow(wxID_APPLY));
    if (!window_ && applyButton_)
        applyButton_->Hide();
    // The learn button's name differs from dialog to dialog, so its handler is bound here and not
    // in the event table.
    if (learnButton_)
        Bind(
            wxEVT_BUTTON, [this](wxCommandEvent&) { startLearning(); }, learnButton_->GetId());

    struct Range
    {
        MappingRangePair& pair;
        const char* slider;
        const char* display;
        const char* label;
        int low, high;
    };
    const Range ranges[] = {
        {minimumPair_, "_MINVALUE", "_MIN_DISPLAY", "_MINLABEL", 0, 10000},
        {maximumPair_, "_MAXVALUE", "_MAX_DISPLAY", "_MAXLABEL", 0, 10000},
        {sensitivityPair_, "_SENSITIVITY_VALUE", "_SENSITIVITY_DISPLAY", "_SENSITIVITY_LABEL",
         lowestSensitivity, 1000},
    };
    // A slider reports each way of moving it as its own event type; all nine are bound so that the
    // text follows keys, paging and dragging alike.
    static const wxEventTypeTag<wxScrollEvent> scrolls[] = {
        wxEVT_SCROLL_TOP,        wxEVT_SCROLL_BOTTOM,       wxEVT_SCROLL_LINEUP,
        wxEVT_SCROLL_LINEDOWN,   wxEVT_SCROLL_PAGEUP,       wxEVT_SCROLL_PAGEDOWN,
        wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED};
    for (const Range& r : ranges)
    {
        // The row is recognised by the address of its pair. Skipped, the sensitivity pair gets
        // neither controls nor handlers.
        if (&r.pair == &sensitivityPair_ && lowestSensitivity <= 0)
            continue;
        const std::string label = labels ? prefix + r.label : std::string();
        r.pair.Find(*this, (prefix + r.slider).c_str(), (prefix + r.display).c_str(),
                    labels ? label.c_str() : nullptr);
        // The handlers outlive the local table, so they capture the dialog's own pair and copies
        // of the limits, never the row.
        MappingRangePair* pair = &r.pair;
        if (pair->slider)
            for (const auto& scroll : scrolls)
                Bind(
                    scroll, [pair](wxScrollEvent&) { pair->OnSlider(); }, pair->slider->GetId());
        if (pair->display)
            Bind(
                wxEVT_TEXT, [pair, low = r.low, high = r.high](wxCommandEvent&) { pair->OnText(low, high); },
                pair->display->GetId());
    }
    // Without a sensitivity both box pointers stay null, which checked() reads as unchecked and
    // enable() ignores.
    if (lowestSensitivity <= 0)
        return;
    incrementalBox_ = XRCCTRL(*this, (prefix + "_INCREMENTAL").c_str(), wxCheckBox);
    circularBox_ = XRCCTRL(*this, (prefix + "_CIRCULAR").c_str(), wxCheckBox);
    if (circularBox_)
        Bind(
            wxEVT_CHECKBOX,
            [this](wxCommandEvent&) { sensitivityPair_.Enable(checked(incrementalBox_), false); },
            circularBox_->GetId());
}

void MappingDialogFrame::enableButtons(bool on)
{
    for (wxButton* button : {learnButton_, okButton_, applyButton_})
        enable(button, on);
}

ChannelMapping* MappingDialogFrame::getMapping() const
{
    return AssignableWidget::FindChannelMapping(target_, kind_);
}

MappingRange MappingDialogFrame::BuildRange() const
{
    MappingRange range;
    // With the box on, slider position 250 gives 2.5; with it off or disabled the position is
    // ignored. A minimum at 2500 gives 0.25.
    range.sensitivity = enabledAndChecked(incrementalBox_) ? sensitivityPair_.GetPosition() / 100.0f : 1.0f;
    range.minimum = minimumPair_.GetPosition() / 10000.0f;
    range.maximum = maximumPair_.GetPosition() / 10000.0f;
    return range;
}

void MappingDialogFrame::resetRange()
{
    minimum_ = 0.0f;
    maximum_ = 10000.0f;
    sensitivity_ = 100.0f;
    incremental_ = circular_ = false;
}

void MappingDialogFrame::readRange()
{
    if (ChannelMapping* mapping = getMapping())
    {
        // The range carries no incremental or circular flag, so those two fields keep their values
        // here.
        const MappingRange& range = mapping->GetRange();
        minimum_ = range.minimum * 10000.0f;
        maximum_ = range.maximum * 10000.0f;
        sensitivity_ = range.sensitivity * 100.0f;
    }
}

void MappingDialogFrame::showRange()
{
    if (incrementalBox_)
        incrementalBox_->SetValue(incremental_);
    if (circularBox_)
        circularBox_->SetValue(circular_);
    minimumPair_.Set(minimum_, true);
    maximumPair_.Set(maximum_, true);
    sensitivityPair_.Set(sensitivity_, false);
}

void MappingDialogFrame::followIncremental()
{
    // This reads the box and not incremental_, so showRange has to set the box first.
    const bool relative = checked(incrementalBox_);
    enable(circularBox_, relative);
    sensitivityPair_.Enable(relative, false);
}

void MappingDialogFrame::enableShared(bool on)
{
    // Switching on also enables the circular box and the sensitivity when the incremental box is
    // unchecked; followIncremental, called afterwards, restores that dependency.
    enableButtons(on);
    enable(incrementalBox_, on);
    enable(circularBox_, on);
    sensitivityPair_.Enable(on, false);
    minimumPair_.Enable(on, false);
    maximumPair_.Enable(on, false);
}

void MappingDialogFrame::disableRangeForCell()
{
    enable(incrementalBox_, false);
    enable(circularBox_, false);
    sensitivityPair_.Enable(false, true);
    minimumPair_.Enable(false, true);
    maximumPair_.Enable(false, true);
}

void MappingDialogFrame::assign(AssignmentCommand* command)
{
    // The range goes in before Execute, because the command may already be freed when Execute
    // returns.
    command->SetRange(BuildRange());
    CommandProcessor::Instance()->Execute(*command);
}

void MappingDialogFrame::startLearning()
{
    if (learning_)
        return;
    enableElements(false);
    // The flag is set and the old input cleared before registering, since hear drops whatever
    // arrives while learning_ is false or heard_ is filled.
    learning_ = true;
    heard_.clear();
    listen(true);
    if (wxWindow* cancel = FindWindow(wxID_CANCEL))
        cancel->SetFocus();
}

void MappingDialogFrame::endLearning()
{
    // Leaves the service only if registered, so a call outside learning merely clears heard_ and
    // enables the controls.
    if (learning_)
        listen(false);
    learning_ = false;
    heard_.clear();
    enableElements(true);
}

void MappingDialogFrame::hear(const std::wstring& learned)
{
    // An empty heard_ means nothing heard yet. The first input wins: if two arrive before
    // takeHeard runs, the second is dropped and only one call is posted.
    if (!learning_ || !heard_.empty() || learned.empty())
        return;
    heard_ = learned;
    CallAfter(&MappingDialogFrame::takeHeard);
}

void MappingDialogFrame::takeHeard()
{
    // Copied because endLearning clears heard_, while takeLearned still needs the text.
    const std::wstring heard = heard_;
    // Cancel may have ended learning between the post and this call; the input is then discarded.
    if (!learning_ || heard.empty())
        return;
    stopSnitching();
    takeLearned(heard);
}

// Does nothing by default, for a dialog that does not pass its input through hear.
void MappingDialogFrame::takeLearned(const std::wstring&) {}

bool MappingDialogFrame::checked(const wxCheckBox* box)
{
    return box && box->GetValue();
}

bool MappingDialogFrame::enabledAndChecked(const wxCheckBox* box)
{
    // A disabled box counts as unchecked even if its tick is still showing, as after
    // disableRangeForCell.
    return box && box->IsEnabled() && box->GetValue();
}

void MappingDialogFrame::onOK(wxCommandEvent&)
{
    applyValues();
    EndModal(wxID_OK);
}

void MappingDialogFrame::onApply(wxCommandEvent&)
{
    applyValues();
}

void MappingDialogFrame::onCancel(wxCommandEvent&)
{
    if (learning_)
    {
        stopSnitching();
        return;
    }
    EndModal(wxID_CANCEL);
}
