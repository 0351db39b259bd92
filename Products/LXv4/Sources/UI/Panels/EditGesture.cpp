/*
 * Turns left-button events from the program-wide filter, and edits reported through Written, into
 * gesture marks that callers compare. The ends of gestures are posted to the owner's queue, so
 * they take effect after the events already being handled.
 */
#include "UI/Panels/EditGesture.h"

EditGesture::EditGesture(wxEvtHandler& owner) : owner_(owner)
{
    wxEvtHandler::AddFilter(this);
}

EditGesture::~EditGesture()
{
    wxEvtHandler::RemoveFilter(this);
}

int EditGesture::FilterEvent(wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK)
    {
        ++press_;
        held_ = true;
    }
    else if (type == wxEVT_LEFT_UP && held_)
    {
        // The release's own events (a fader's last value) still belong to the press.
        const unsigned press = press_;
        owner_.CallAfter(
            [this, press]
            {
                // A newer press has already raised press_, so its hold survives this late release.
                if (press_ == press)
                    held_ = false;
                ++turn_;
            });
    }
    return Event_Skip;
}

unsigned long long EditGesture::Mark() const
{
    // The low bit separates the two counters: press 3 gives 7, turn 3 gives 6.
    return held_ ? (static_cast<unsigned long long>(press_) << 1) | 1u
                 : static_cast<unsigned long long>(turn_) << 1;
}

void EditGesture::Written()
{
    if (held_ || turnEnding_)
        return;
    turnEnding_ = true;
    owner_.CallAfter(
        [this]
        {
            ++turn_;
            turnEnding_ = false;
        });
}
