#include "UIBase/DnD/ZelCompositeDropTarget.h"

#include "Framework/Breakpad.h"
#include "Framework/Trace.h"
#include "UIBase/DnD/ZelDropWindow.h"
#include "UIBase/DnD/ZelRecieverDataObject.h"

ZelCompositeDropTarget::ZelCompositeDropTarget(ZelDropWindow* window)
    : wxDropTarget(new ZelRecieverDataObject()), window_(window)
{
    receiver_ = static_cast<ZelRecieverDataObject*>(GetDataObject());
}

wxDragResult ZelCompositeDropTarget::OnEnter(wxCoord x, wxCoord y, wxDragResult suggested)
{
    return window_ ? window_->ComputeDragResult(x, y) : suggested;
}

wxDragResult ZelCompositeDropTarget::OnDragOver(wxCoord x, wxCoord y, wxDragResult suggested)
{
    return window_ ? window_->ComputeDragResult(x, y) : suggested;
}

wxDragResult ZelCompositeDropTarget::OnData(wxCoord x, wxCoord y, wxDragResult suggested)
{
    bool received = false;
    Breakpad::Guard("ZelCompositeDropTarget", __LINE__,
                    [&]
                    {
                        if (!GetData())
                            return;
                        received = true;
                        receiver_->SetDropPoint(x, y);
                        if (window_)
                            window_->HandleDrop(*receiver_);
                    });
    if (!received)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"A drop whose data could not be read was refused");
        return wxDragNone;
    }
    return suggested;
}
