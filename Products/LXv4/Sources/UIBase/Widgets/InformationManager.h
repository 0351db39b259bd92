#pragma once

#include <string>

#include <wx/weakref.h>
#include <wx/window.h>

#include "Framework/T_Singleton.h"
#include "UIBase/Widgets/ContextHelpProvider.h"

class ZelInformationZone;

// Writes the help of the control under the mouse into the main window's information zone and
// sets the control's tooltip while tooltips are allowed. GUI thread only.
class InformationManager : public T_Singleton<InformationManager>
{
public:
    static const wchar_t* const kRestingText;

    // The zone to write into (not owned; a closed zone is simply no longer written). True.
    bool Init(ZelInformationZone& zone);
    void ProcessZoneEnter(wxWindow& window, ContextHelpRegion region, float value, bool percent);
    void ProcessZoneLeave(wxWindow& window, ContextHelpRegion region);
    // Whether controls get their tooltips (on from the start). Off, the control entered next gets
    // none (and loses the one it had); on again, the control the pointer is in gets its own.
    void AllowToolTips(bool on);
    // A notice for the user (a drop that failed, and why) that blocks nothing: it stays in the zone
    // until the pointer's next help replaces it, and goes to the log as well.
    void Notify(const std::wstring& text);
    // A notice that lasts until it is read (an input that cannot work, and why), blocking nothing:
    // it goes to the log, is written into the zone in the notice colour with the zone's page
    // brought to the front, and comes back each time the pointer leaves a control, until the user
    // clicks it or it is put away. An empty text puts it away.
    void SetLastingNotice(const std::wstring& text);
    void PutAwayLastingNotice();
    const std::wstring& GetLastingNotice() const { return lasting_; }

    // The tooltip a control gets: the region's tooltip alone for a negative value, else with the
    // value ("%0.2f", or "%0.2f%%" of the value x 100).
    static std::wstring FormatToolTip(ContextHelpRegion region, float value, bool percent);

private:
    struct Entered
    {
        wxWeakRef<wxWindow> window; // the pointer is in it
        ContextHelpRegion region = 0;
        float value = -1.0f;
        bool percent = false;
    };
    void applyToolTip(wxWindow& window, ContextHelpRegion region, float value, bool percent) const;
    // Writes the zone, in the notice colour or the help's.
    void show(const std::wstring& text, bool notice);

    wxWeakRef<wxWindow> zone_;
    wxWindow* lastEntered_ = nullptr; // compared only, never used
    Entered entered_;
    bool toolTipsAllowed_ = true;
    std::wstring lasting_;     // the lasting notice; empty while there is none
    bool noticeShown_ = false; // the zone shows it now
};
