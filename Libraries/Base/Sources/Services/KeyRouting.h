#pragma once

#include <vector>

class wxWindow;

// What the application object decides for each key event before any window sees it: whether the
// key is text input for the focused window, whether the window must not see it, and whether the
// keyboard controller gets it. GUI thread.
class KeyRouting
{
public:
    struct Focus
    {
        bool textInput = false; // the key is text for the focused window, not a controller key
        bool holdBack = false;  // the focused window must not react to the key
    };

    static Focus CheckFocus(wxWindow* focused);

    // The held list: key codes in the order pressed, without duplicates. True when the code was new
    // (an auto-repeat of a held key is not).
    static bool AddHeldKey(std::vector<int>& held, int code);
    static void RemoveHeldKey(std::vector<int>& held, int code);
    // The Super (Windows) keys count as the meta modifier: X keymaps often give them no Meta bit.
    static bool IsSuperHeld(const std::vector<int>& held);

    // Command is the toolkit's control modifier (Ctrl here), meta the toolkit's meta modifier.
    static bool ForwardKeyDown(const Focus& focus, bool command, bool shift, bool isNew)
    {
        return !focus.textInput && !command && !shift && isNew;
    }
    static bool ForwardKeyUp(const Focus& focus, bool command, bool shift, bool meta)
    {
        return !focus.textInput && !command && !shift && !meta;
    }
};
