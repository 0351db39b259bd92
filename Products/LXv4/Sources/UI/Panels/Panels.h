#pragma once

#include <string>

#include <wx/defs.h>
#include <wx/dirctrl.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/treectrl.h>

#include "UI/Panels/BankViewNotebook.h"
#include "UI/Panels/InfoSourcePreviewBook.h"
#include "UI/Panels/LXGlobalTransitionPanel.h"
#include "UI/Panels/LXMasterPreviewPanel.h"
#include "UI/Panels/ParameterPanel.h"
#include "UIBase/Panels/LayerMappingPanel.h"
#include "UIBase/Widgets/ZelAUINoteBook.h"

class Layer;
class LXFrame;
class wxTextCtrl;
namespace LXv4
{
class Cell;
}

// The panels, notebooks and browsers the main window is built from, with what the window calls of
// them. Their real contents (cell grids, parameter pages, browsers of effects and visuals, layer
// strips) come later; until then each shows a page that says what it will hold. GUI thread.

// A page that names what it will hold.
class PlaceholderPage : public wxPanel
{
public:
    PlaceholderPage(wxWindow* parent, const wxString& holds);
    const wxString& GetHolds() const { return holds_; }

private:
    void onPaint(wxPaintEvent&);
    wxString holds_;
};
