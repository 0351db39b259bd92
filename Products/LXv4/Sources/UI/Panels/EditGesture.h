#pragma once

#include <wx/event.h>
#include <wx/eventfilter.h>

// Tells which gesture of the user an edit belongs to: one press of the left mouse button, from
// the press to the end of the events its release brings (a fader dragged is one gesture however
// many values it writes), or else one turn of the event loop (a key, a menu entry, a preset that
// writes several values). Two edits with the same mark are one gesture. Watches every event of
// the program through the toolkit's event filter while it lives. UI thread only.
class EditGesture : public wxEventFilter
{
public:
    // The owner runs the deferred ends of gestures; it outlives this object.
    explicit EditGesture(wxEvtHandler& owner);
    ~EditGesture() override;
    int FilterEvent(wxEvent& event) override;
    // The mark of the gesture going on now.
    unsigned long long Mark() const;
    // An edit was made now: without a held button, the next turn of the event loop is another
    // gesture.
    void Written();

private:
    wxEvtHandler& owner_;
    unsigned press_ = 0;
    unsigned turn_ = 0;
    bool held_ = false;
    bool turnEnding_ = false;
};
