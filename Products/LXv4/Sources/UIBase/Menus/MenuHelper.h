#pragma once

#include <wx/menu.h>

class MenuHelper;

// What a widget puts into its context menu and how it answers a choice.
class MenuHelperCallback
{
public:
    virtual void AddMenuEntries(MenuHelper& menu) = 0;
    virtual void ProcessMenuEvent(wxCommandEvent& event) = 0;

protected:
    ~MenuHelperCallback() = default;
};

// The popup menu through which every widget's context menu is shown; item ids run from 1 so that
// entries of several callers never share one. GUI thread only.
class MenuHelper : public wxMenu
{
public:
    explicit MenuHelper(MenuHelperCallback& callback) : callback_(callback) {}

    int NextID() { return ++lastId_; }
    // The id the next entry would get.
    int PeekNextID() const { return lastId_ + 1; }
    // Fills the menu, pops it up at the mouse (3 pixels to its right) and returns once it closed.
    void Show(wxWindow& window);
    // Fills the menu without showing it.
    void Fill() { callback_.AddMenuEntries(*this); }

private:
    void onMenu(wxCommandEvent& event) { callback_.ProcessMenuEvent(event); }

    int lastId_ = 0;
    MenuHelperCallback& callback_;
};
