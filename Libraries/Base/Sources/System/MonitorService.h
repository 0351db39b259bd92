#pragma once

#include "Framework/T_Installable.h"
#include "Framework/T_SimpleList.h"
#include "System/Monitor.h"

class wxWindow;

// The machine's active displays, in enumeration order: the service is itself the (owning, unlocked)
// list of its monitors. Enumeration, lookups and fullscreen run on the GUI thread.
class MonitorService : public T_Installable<MonitorService>, public T_SimpleList<Monitor>
{
public:
    MonitorService() : T_SimpleList<Monitor>(true, false) {}
    ~MonitorService() override = default;

    virtual bool Initialize() = 0;
    virtual bool Update() = 0;
    // New display properties for the window, owned by the caller.
    virtual DisplayProperties* CreateFromWx(wxWindow* window) = 0;
    virtual void FillInWindowProps(DisplayProperties* properties, wxWindow& window);

    // The first monitor with exactly this name; else the last monitor; null for an empty list.
    Monitor* GetByName(const wchar_t* name);
    // The first monitor whose bounds hold the point, null when none does.
    Monitor* GetAt(int x, int y);
    Monitor* GetMonitor(int index);
};
