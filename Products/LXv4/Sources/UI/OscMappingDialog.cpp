/*
 * Translates between an OSC channel string and the controls of the dialog, and learns an address
 * from incoming messages. Init parses the target's string into the controls, and applyValues
 * builds a string from them for the assignment command. A learned message takes another path than
 * the parser: takeLearned replaces the address alone, so the range and the options stay as set.
 * channel_ holds either a whole string or just an address, depending on the step that wrote it
 * last.
 */
#include "UI/OscMappingDialog.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "Application/Commands/AssignmentCommand.h"
#include "Framework/StringTokenizer.h"
#include "Services/OscService.h"
#include "UIBase/Widgets/AssignableWidget.h"

namespace
{
// The address part of an OSC channel string ("osc:" device ":" address [":" letters]).
std::wstring addressOf(const std::wstring& channel)
{
    // Text without the prefix is taken to be an address already and returned whole.
    if (channel.compare(0, 4, L"osc:") != 0)
        return channel;
    StringTokenizer fields(channel.c_str(), 1, L":");
    // The address is the third field: "osc:0:/fader1:+" gives "/fader1". With fewer fields the
    // result is empty.
    Token* field = fields.first && fields.first->next ? fields.first->next->next : nullptr;
    return field ? std::wstring(field->text) : std::wstring();
}
} // namespace

void OscMappingDialog::listen(bool on)
{
    listenTo(OscService::Instance(), static_cast<OscSniffer&>(*this), on);
}

bool OscMappingDialog::Init()
{
    channel_ = AssignableWidget::GetOscSourceURL(target_);
    resetRange();
    useY_ = false;

    addressDisplay_ = XRCCTRL(*this, "ID_ADDRESS_DISP", wxTextCtrl);
    xButton_ = XRCCTRL(*this, "ID_OSCMAP_X", wxRadioButton);
    yButton_ = XRCCTRL(*this, "ID_OSCMAP_Y", wxRadioButton);
    xyBox_ = XRCCTRL(*this, "ID_OSCMAP_XY_ENABLE", wxCheckBox);
    findControls("ID_LEARN_BUTTON", "ID_OSCMAP", 100, false);
    Bind(wxEVT_CHECKBOX, &OscMappingDialog::onIncremental, this, XRCID("ID_OSCMAP_INCREMENTAL"));
    Bind(wxEVT_CHECKBOX, &OscMappingDialog::onEnableXY, this, XRCID("ID_OSCMAP_XY_ENABLE"));

    // The parser takes its text by reference and assigns channel_ on the way, so it must not be
    // handed channel_ itself.
    const std::wstring copy = channel_;
    initFromChannelStr(copy);
    learning_ = false;
    LogPartsWhenShown(L"OSC mapping dialog", {{"ID_LEARN_BUTTON", "learn"},
                                              {"ID_ADDRESS_DISP", "address"},
                                              {"wxID_APPLY", "apply"},
                                              {"wxID_CANCEL", "cancel"},
                                              {"wxID_OK", "OK"}});
    return true;
}

void OscMappingDialog::initFromChannelStr(const std::wstring& text)
{
    incremental_ = false;
    // X is the default and has no letter of its own; a "y" among the letters below switches to Y.
    if (xButton_)
        xButton_->SetValue(true);

    if (!text.empty())
    {
        StringTokenizer fields(text.c_str(), 1, L":");
        Token* field = fields.first ? fields.first->next : nullptr;
        if (field)
        {
            device_ = field->text;
            field = field->next;
        }
        // A string without an address (no such string is written) shows none.
        channel_ = field ? std::wstring(field->text) : std::wstring();
        if (field)
            field = field->next;
        const std::wstring letters = field ? std::wstring(field->text) : std::wstring();
        // Up to three letters are read, in whatever order, and unknown ones are skipped. "+*y"
        // sets incremental, wrapping and Y, the three options BuildChannelString can write.
        for (std::size_t i = 0; i < letters.size() && i < 3; ++i)
        {
            if (letters[i] == L'*')
                circular_ = true;
            else if (letters[i] == L'+')
                incremental_ = true;
            else if (letters[i] == L'y')
            {
                useY_ = true;
                if (yButton_)
                    yButton_->SetValue(true);
            }
        }
    }
    readRange();
    displayText_ = channel_;
    if (addressDisplay_)
        addressDisplay_->ChangeValue(displayText_);

    if (xyBox_)
        xyBox_->SetValue(useY_);
    // The X and Y buttons can be used only while the X/Y box is on.
    enable(xButton_, useY_);
    enable(yButton_, useY_);
    showRange();
    followIncremental();
    if (isCell())
        disableRangeForCell();
}

std::wstring OscMappingDialog::BuildChannelString() const
{
    const std::wstring address = addressDisplay_ ? addressDisplay_->GetValue().ToStdWstring() : displayText_;
    // Without an address there is no channel to name, so the options are dropped too and the
    // result is empty.
    if (address.empty())
        return std::wstring();
    // A port hands a message to the channels named by its address followed by ":".
    std::wstring text = L"osc:0:" + address + L":";
    // For "/fader1" with incremental, wrapping and Y set, the result is "osc:0:/fader1:+*y"; with
    // no option it ends at the colon.
    if (checked(incrementalBox_))
        text += L"+";
    if (checked(circularBox_))
        text += L"*";
    // Y counts only while the X/Y box is checked. X adds nothing, since it is what the parser
    // assumes.
    if (checked(xyBox_) && yButton_ && yButton_->GetValue())
        text += L"y";
    return text;
}

void OscMappingDialog::applyValues()
{
    // channel_ is the whole string again after this.
    channel_ = BuildChannelString();
    assign(new OscAssignmentCommand(target_, channel_, window_));
}

void OscMappingDialog::enableElements(bool on)
{
    enableShared(on);
    enable(xyBox_, on);
    enable(xButton_, on);
    enable(yButton_, on);
    enable(addressDisplay_, on);
}

void OscMappingDialog::stopSnitching()
{
    endLearning();
    followIncremental();
    // enableElements switches X and Y along with the other controls, whatever the X/Y box says, so
    // after learning their state is set again from useY_.
    if (xyBox_)
        xyBox_->SetValue(useY_);
    enable(xButton_, useY_);
    enable(yButton_, useY_);
}

void OscMappingDialog::OnOscEvent(const std::wstring& source, const std::wstring& address)
{
    // A message without an address is ignored, and learning goes on.
    if (!address.empty())
        hear(source + L":" + address);
}

void OscMappingDialog::takeLearned(const std::wstring& learned)
{
    channel_ = learned;
    // Without a port to resolve the channel the whole string comes back: its address is shown.
    displayText_ = addressOf(AssignableWidget::GetOscChannelString(channel_.c_str()));
    // ChangeValue sends no text event, so the learned address does not pass for typed text.
    if (addressDisplay_)
        addressDisplay_->ChangeValue(displayText_);
}

void OscMappingDialog::onIncremental(wxCommandEvent&)
{
    // Wrapping is cleared when incremental reading is switched off, before followIncremental
    // updates what depends on the box.
    if (!checked(incrementalBox_) && circularBox_)
        circularBox_->SetValue(false);
    followIncremental();
}

void OscMappingDialog::onEnableXY(wxCommandEvent&)
{
    // The choice between X and Y is kept while the box is off; BuildChannelString ignores it until
    // the box is checked again.
    const bool on = checked(xyBox_);
    enable(xButton_, on);
    enable(yButton_, on);
}
