#pragma once

#include <vector>

#include <wx/app.h>

// Base of the program's toolkit application object. It sees every key event before the windows
// (the key routing to the keyboard controller lives in AbstractBootAppKeys.cpp) and forwards the
// end of the session to the installed application.
class AbstractBootApp : public wxApp
{
public:
    AbstractBootApp();
    ~AbstractBootApp() override;

    // Platform termination hooks: both end the application's session; termination is allowed.
    virtual bool OSXOnShouldTerminate();
    virtual void OSXOnWillTerminate();

    // The installed application's SendIdleEvents; false when none is installed.
    bool SendIdleEvents(wxWindow* window, wxIdleEvent& event);
    // The toolkit's idle pass: the application object's idle event, then each top-level window
    // walked by the installed application's SendIdleEvents (the toolkit's own walk, over every
    // window, without an application). True when more idle passes are wanted.
    bool ProcessIdle() override;

protected:
    void onKeyDown(wxKeyEvent& event);
    void onKeyUp(wxKeyEvent& event);
    void onChar(wxKeyEvent& event);
    void onEndSession(wxCloseEvent& event);
    void onQueryEndSession(wxCloseEvent& event);

    // Key codes currently held down, in the order pressed, without duplicates (GUI thread).
    std::vector<int> heldKeys_;

    wxDECLARE_EVENT_TABLE();
};
