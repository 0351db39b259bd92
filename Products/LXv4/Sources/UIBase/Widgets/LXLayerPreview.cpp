/*
 * Handles the mouse gestures and drops on a layer's preview, and leaves the drawing of the picture
 * to others. A left press selects the layer and may grow into a drag; a short right click shows
 * the layer's parameters, while a held one opens a menu for clearing. One-shot timers and a static
 * flag decide between these outcomes. A drop changes the layer according to the kind of data and
 * then selects the output the layer belongs to. Until Init provides a layer, drags, drops and the
 * menu do nothing.
 */
#include "UIBase/Widgets/LXLayerPreview.h"

#include <cmath>

#include <wx/dcbuffer.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/tooltip.h>

#include "Application/ApplicationHost.h"
#include "Application/LayerDispatcher.h"
#include "Application/LayerHelper.h"
#include "Effects/Effect.h"
#include "Framework/Path.h"
#include "Framework/WatchedVariable.h"
#include "Model/Cell.h"
#include "Model/Control/AssignableControlNode.h"
#include "Model/Control/ControlRoom.h"
#include "Model/FourCC.h"
#include "Model/Layer.h"
#include "Model/LayerList.h"
#include "Model/Mappings/BankTriggerMapping.h"
#include "Model/ModelHost.h"
#include "Model/Preferences.h"
#include "Model/VisualLibrary.h"
#include "UIBase/DnD/ZelCompositeDropTarget.h"
#include "UIBase/DnD/ZelRecieverDataObject.h"
#include "UIBase/DnD/ZelTransfer.h"
#include "UIBase/Events/ZelRemoveEvents.h"
#include "UIBase/Widgets/InformationManager.h"

// One flag for all previews: a press clears it, and the drag, the menu or the right release sets
// it, so a press leads to one outcome only.
bool LXLayerPreview::fired_ = false;

wxIMPLEMENT_DYNAMIC_CLASS(LXLayerPreview, ZelDeckPreview);

// Double clicks share the handler of the left press, so the second press of a quick pair selects
// and can drag as well.
wxBEGIN_EVENT_TABLE(LXLayerPreview, ZelDeckPreview) EVT_PAINT(LXLayerPreview::onPaint)
    EVT_ERASE_BACKGROUND(LXLayerPreview::onEraseBackground) EVT_LEFT_DOWN(LXLayerPreview::OnMouseLeftDown)
        EVT_LEFT_DCLICK(LXLayerPreview::OnMouseLeftDown) EVT_LEFT_UP(LXLayerPreview::OnMouseLeftUp)
            EVT_RIGHT_DOWN(LXLayerPreview::OnMouseRightDown) EVT_RIGHT_UP(LXLayerPreview::OnMouseRightUp)
                EVT_TIMER(LXLayerPreview::kDragTimerId, LXLayerPreview::OnDnDTimer)
                    EVT_TIMER(LXLayerPreview::kMenuTimerId, LXLayerPreview::OnMenuTimer)
                        EVT_MENU_RANGE(1, 2, LXLayerPreview::OnMenu) EVT_ENTER_WINDOW(LXLayerPreview::OnEnter)
                            EVT_LEAVE_WINDOW(LXLayerPreview::OnLeave)
                                EVT_COMMAND(wxID_ANY, wxEVT_REMOVE_VISUAL, LXLayerPreview::onRemoveVisual)
                                    EVT_COMMAND(wxID_ANY, wxEVT_REMOVE_EFFECT, LXLayerPreview::onRemoveEffect)
                                        wxEND_EVENT_TABLE()

                                            LXLayerPreview::LXLayerPreview()
    : scratch_(std::make_unique<LXv4::Cell>(static_cast<BankSetType>(-1), -1, -1)),
      dragTimer_(this, kDragTimerId), menuTimer_(this, kMenuTimerId)
{
    // Tells wxWidgets that the paint handler covers the background itself, which
    // wxAutoBufferedPaintDC requires.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

LXLayerPreview::~LXLayerPreview()
{
    // The timers report to this window, so they are stopped before it goes away.
    dragTimer_.Stop();
    menuTimer_.Stop();
}

void LXLayerPreview::Init(Layer* layer)
{
    layer_ = layer;
    region_ = kRegion;
    SetDropTarget(new ZelCompositeDropTarget(this));
}

// Takes the straight-line distance, and a move of exactly kDragDistance is not enough.
bool LXLayerPreview::MovedEnoughToDrag(const wxPoint& press, const wxPoint& now)
{
    const double dx = now.x - press.x, dy = now.y - press.y;
    return std::sqrt(dx * dx + dy * dy) > kDragDistance;
}

// A paint handler has to create a paint DC even if it draws nothing; on Windows the area would
// otherwise stay invalid and be asked for again and again.
void LXLayerPreview::onPaint(wxPaintEvent&)
{
    // The paint request is answered; the displayer draws the picture.
    wxAutoBufferedPaintDC dc(this);
}

void LXLayerPreview::OnMouseLeftDown(wxMouseEvent&)
{
    SetFocus();
    if (!layer_)
        return;
    LayerHelper::Instance()->DoSelect(*layer_);
    ApplicationHost::Get().ShowLayerParameters(layer_, false);
    // Screen coordinates, as OnDnDTimer measures against wxGetMousePosition too.
    const wxPoint mouse = wxGetMousePosition();
    pressX_ = mouse.x;
    pressY_ = mouse.y;
    fired_ = false;
    dragTimer_.StartOnce(kDragDelayMs);
}

void LXLayerPreview::OnMouseLeftUp(wxMouseEvent&)
{
    dragTimer_.Stop();
}

// Checks the distance once per press, as the timer is not started again. A release before that
// stops the timer and leaves a plain click.
void LXLayerPreview::OnDnDTimer(wxTimerEvent&)
{
    if (fired_)
        return;
    if (MovedEnoughToDrag(wxPoint(pressX_, pressY_), wxGetMousePosition()))
    {
        fired_ = true;
        startDnD();
    }
}

void LXLayerPreview::startDnD()
{
    // A layer with only an effect can be dragged too; one with neither source nor effect cannot.
    if (!layer_ || (!layer_->GetSource() && !layer_->GetEffect()))
        return;
    // The layer travels as text under the cell type, which HandleDrop reads back through scratch_.
    ZelTransfer::StartDrag(*this, ZelTransferDataType_Cell, layer_->ToString());
    // Climbs to the nearest enclosing frame and repaints it once the drag call has returned.
    for (wxWindow* window = GetParent(); window; window = window->GetParent())
        if (dynamic_cast<wxFrame*>(window))
        {
            window->Refresh(false);
            break;
        }
}

// Unlike the left press, this does not select the layer; that waits until the menu timer runs out.
void LXLayerPreview::OnMouseRightDown(wxMouseEvent&)
{
    if (ApplicationHost::Get().GetMappingEditionMode() == 0)
        SetFocus();
    fired_ = false;
    menuTimer_.StartOnce(kMenuDelayMs);
}

void LXLayerPreview::OnMouseRightUp(wxMouseEvent&)
{
    menuTimer_.Stop();
    // Set when the menu timer has already run out: the release then belongs to the held press and
    // must not show the parameters as well.
    if (fired_)
        return;
    fired_ = true;
    ApplicationHost::Get().ShowLayerParameters(layer_, true);
}

void LXLayerPreview::OnMenuTimer(wxTimerEvent&)
{
    if (fired_)
        return;
    // Closed before the menu opens, because PopupMenu handles events while it waits and a release
    // among them would otherwise count as a short click.
    fired_ = true;
    ApplicationHost::Get().SelectLayer(layer_, false);
    showMenu();
}

void LXLayerPreview::showMenu()
{
    if (!layer_ || (!layer_->GetSource() && !layer_->GetEffect()))
        return;
    wxMenu menu;
    // Only what the layer holds is offered. The ids 1 and 2 are the ones OnMenu and the event
    // table's range expect.
    if (layer_->GetSource())
        menu.Append(1, _("Clear Visual"), wxString());
    if (layer_->GetEffect())
        menu.Append(2, _("Clear Effect"), wxString());
    wxPoint at = ScreenToClient(wxGetMousePosition());
    at.x += 3;
    // Off while the menu is open; PopupMenu blocks until it closes, and the preference then
    // decides the state.
    wxToolTip::Enable(false);
    PopupMenu(&menu, at);
    wxToolTip::Enable(Preferences::Instance()->GetDisplayContextualInfo());
}

void LXLayerPreview::OnMenu(wxCommandEvent& event)
{
    if (!layer_)
        return;
    if (event.GetId() == 1)
        ApplicationHost::Get().ClearLayerVisual(*layer_);
    else if (event.GetId() == 2)
        ApplicationHost::Get().ClearLayerEffect(*layer_);
}

void LXLayerPreview::OnEnter(wxMouseEvent& event)
{
    InformationManager::Instance()->ProcessZoneEnter(*this, region_, -1.0f, true);
    event.Skip();
}

void LXLayerPreview::OnLeave(wxMouseEvent& event)
{
    InformationManager::Instance()->ProcessZoneLeave(*this, region_);
    event.Skip();
}

void LXLayerPreview::onRemoveVisual(wxCommandEvent&)
{
    if (layer_)
        ApplicationHost::Get().ClearLayerVisual(*layer_);
}

void LXLayerPreview::onRemoveEffect(wxCommandEvent&)
{
    if (layer_)
        ApplicationHost::Get().ClearLayerEffect(*layer_);
}

// Content that cannot be resolved returns at once and leaves everything as it was. A kind not
// handled here changes nothing on the layer but still reaches the end, where the layer's output is
// selected.
void LXLayerPreview::HandleDrop(ZelRecieverDataObject& data)
{
    if (!layer_)
        return;
    ApplicationHost& host = ApplicationHost::Get();
    bool changed = false;
    switch (data.GetTransferType())
    {
    case ZelTransferDataType_Path:
    {
        VisualSource* source = VisualLibrary::Instance()->GetVisual(Path(data.GetText()), true, false);
        if (!source)
            return;
        if (layer_->IsRunning())
        {
            // The picture changes without restarting the layer; the engine copies layers under
            // this lock.
            ModelLock lock;
            if (WatchedVariable* visual = layer_->FindVariable(VarID::VISUAL))
                visual->SetPointer(source);
        }
        else
            layer_->StartVisualSource(source);
        changed = true;
        break;
    }
    case ZelTransferDataType_Effect:
    {
        Effect* effect = ModelHost::Get().FindEffect(data.GetText());
        if (!effect)
            return;
        // The layer is started empty first, so that the effect is set on a running layer.
        if (!layer_->IsRunning())
            layer_->StartEmpty();
        host.SetLayerEffect(*layer_, ModelHost::Get().GetEffectName(effect));
        changed = true;
        break;
    }
    case ZelTransferDataType_Cell:
        // A dragged cell and a dragged layer both read: the first element inside the document
        // counts, whatever its name.
        if (!scratch_->FromString(data.GetText()))
            return;
        layer_->StartFromCell(*scratch_, true);
        changed = true;
        break;
    case ZelTransferDataType_FileList:
    {
        if (data.GetFileCount() == 0)
            return;
        // Only the first file of the list is used.
        const std::wstring path = data.GetFileNames()[0].ToStdWstring();
        VisualSource* source = VisualLibrary::Instance()->GetVisual(Path(path), true, false);
        if (!source)
            return;
        // A running layer gets its visual through ApplicationHost here, by path, rather than
        // through its VISUAL variable as in the path case.
        if (layer_->IsRunning())
            host.SetLayerVisual(*layer_, ModelHost::Get().GetVisualPath(source));
        else
            layer_->StartVisualSource(source);
        changed = true;
        break;
    }
    default:
        // Transitions, effects with their parameters and banks change nothing on a layer.
        break;
    }
    if (changed)
    {
        host.SelectLayer(layer_, false);
        host.OnLayerChanged(layer_);
    }
    selectOutputOfLayer();
}

// Needs a layer, which HandleDrop has checked. Both the dispatcher and the control node may be
// absent, and each is then passed over.
void LXLayerPreview::selectOutputOfLayer()
{
    const int output = LayerHelper::Instance()->GetOutputFromLayerID(layer_->GetIndex());
    if (LayerDispatcher* dispatcher = LayerDispatcher::Instance())
        dispatcher->SetOutputLayer(&LayerList::Instance()->GetLayer(output));
    // The control counts backwards over 0 to 1: output 0 gives 7 / 7 = 1, output 5 gives 2 / 7,
    // about 0.286, and output 7 gives 0. The cast to float comes before the division, which keeps
    // the fraction.
    if (AssignableControlNode* node = ControlRoom::Instance()->GetControlNode(L"/layeroutput/SELECT"))
        node->SetValue(static_cast<float>(7 - output) / 7.0f, true);
}
