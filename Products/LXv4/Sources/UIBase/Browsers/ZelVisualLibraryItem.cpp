#include "UIBase/Browsers/ZelVisualLibraryItem.h"

#include <cmath>
#include <memory>

#include <wx/dcbuffer.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/tooltip.h>

#include "Application/ApplicationHost.h"
#include "Application/CommandProcessor.h"
#include "Application/Commands/RemoveLibraryItemCommand.h"
#include "Framework/Path.h"
#include "Framework/ZelBitmap.h"
#include "Model/Layer.h"
#include "Model/LayerList.h"
#include "Model/Preferences.h"
#include "Model/PreviewerControl.h"
#include "Services/VisualSources/SnapshotImage.h"
#include "Services/VisualSources/VisualSource.h"
#include "System/BlitterService.h"
#include "Tools/AlphaBackgroundProvider.h"
#include "UIBase/Browsers/BrowserSupport.h"
#include "UIBase/Browsers/ZelVisualLibrary.h"

wxIMPLEMENT_DYNAMIC_CLASS(ZelVisualLibraryItem, wxWindow);

wxBEGIN_EVENT_TABLE(ZelVisualLibraryItem, wxWindow) EVT_PAINT(ZelVisualLibraryItem::onPaint)
    EVT_LEFT_DOWN(ZelVisualLibraryItem::OnMouseDown)
    // The double-click handler lets the event go on to the press handler.
    EVT_LEFT_DCLICK(ZelVisualLibraryItem::OnDClick) EVT_LEFT_DCLICK(ZelVisualLibraryItem::OnMouseDown)
        EVT_LEFT_UP(ZelVisualLibraryItem::OnMouseUp)
            EVT_MENU(ZelVisualLibraryItem::kDeinterlaceCommand, ZelVisualLibraryItem::OnMenu)
                EVT_MENU(ZelVisualLibraryItem::kRemoveCommand, ZelVisualLibraryItem::OnMenu)
                    EVT_MOTION(ZelVisualLibraryItem::OnDnD)
                        EVT_CONTEXT_MENU(ZelVisualLibraryItem::OnContextMenu)
                            EVT_TIMER(1, ZelVisualLibraryItem::onContextMenuTimer) wxEND_EVENT_TABLE()

                                namespace
{
    constexpr const char* kLogName = "ZelVisualLibrary";
    constexpr int kTextX = 74;
    constexpr int kTextLines[4] = {4, 16, 28, 40};
    constexpr int kLineSpacing = 12;
} // namespace

ZelVisualLibraryItem::ZelVisualLibraryItem() : menuTimer_(this, 1)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

wxBitmap ZelVisualLibraryItem::MakeThumbnail(VisualSource& source)
{
    ZelBitmap* snapshot = source.GetSnapshot(0.5f);
    if (!snapshot)
        return wxBitmap();
    std::unique_ptr<ZelBitmap> backed;
    if (source.HasAlphaChannel())
    {
        backed.reset(ZelBitmap::CreateBitmap(kThumbnailWidth, kThumbnailHeight, ZBT_ARGB, true));
        if (BlitterService* blitter = BlitterService::Instance())
        {
            blitter->Blit(*snapshot, *backed);
            AlphaBackgroundProvider::Instance()->AddBackgroundToBitmapARGB(*backed);
            snapshot = backed.get();
        }
    }
    wxImage image(kThumbnailWidth, kThumbnailHeight);
    if (BlitterService* blitter = BlitterService::Instance())
        blitter->Blit(*snapshot, image);
    else if (CopySnapshotInto(snapshot, image))
        image.Rescale(kThumbnailWidth, kThumbnailHeight);
    return wxBitmap(image);
}

bool ZelVisualLibraryItem::Init(VisualSource* source, ZelVisualLibrary* list)
{
    if (!source || !list)
        return false;
    source_ = source;
    list_ = list;
    thumbnail_ = MakeThumbnail(*source);
    if (!thumbnail_.IsOk())
        return false;
    sizeText_ = std::to_wstring(source->GetWidth()) + L" x " + std::to_wstring(source->GetHeight());
    if (!Create(list, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, wxS("panel")))
        return false;
    BrowserSupport::BindFocus(*this);
    SetWindowStyle(wxWANTS_CHARS);
    Refresh();
    return true;
}

void ZelVisualLibraryItem::Select(bool selected)
{
    selected_ = selected;
    Refresh(false);
}

void ZelVisualLibraryItem::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetSize();
    dc.SetPen(selected_ ? *wxLIGHT_GREY_PEN : *wxWHITE_PEN);
    dc.SetBrush(selected_ ? *wxLIGHT_GREY_BRUSH : *wxWHITE_BRUSH);
    dc.DrawRectangle(0, 0, size.x, size.y);
    if (thumbnail_.IsOk())
        dc.DrawBitmap(thumbnail_, 5, 5, false);
    if (list_)
    {
        // The four lines stand 12 pixels apart: a larger font of the list is drawn smaller.
        wxFont font = list_->GetFont();
        dc.SetFont(font);
        while (dc.GetCharHeight() > kLineSpacing && font.GetPointSize() > 5)
        {
            font.SetPointSize(font.GetPointSize() - 1);
            dc.SetFont(font);
        }
    }
    if (source_)
    {
        const wchar_t* player = source_->GetPlayerName();
        const wchar_t* info = source_->GetInfo();
        const wxString lines[4] = {source_->GetPath().GetName(), sizeText_, player ? player : L"",
                                   info ? info : L""};
        for (int i = 0; i < 4; ++i)
            dc.DrawText(lines[i], kTextX, kTextLines[i]);
    }
    dc.SetPen(*wxLIGHT_GREY_PEN);
    dc.DrawLine(0, kHeight - 1, kWidth - 1, kHeight - 1);
}

void ZelVisualLibraryItem::preview()
{
    if (source_)
        BrowserSupport::PreviewFile(source_->GetPath(), SPO_Visual);
}

void ZelVisualLibraryItem::OnMouseDown(wxMouseEvent& event)
{
    pressed_ = true;
    const wxPoint screen = ClientToScreen(event.GetPosition());
    pressX_ = screen.x;
    pressY_ = screen.y;
    if (list_)
    {
        list_->SelectItem(this);
        list_->SetFocus();
    }
}

void ZelVisualLibraryItem::OnDClick(wxMouseEvent& event)
{
    preview();
    event.Skip();
}

void ZelVisualLibraryItem::OnMouseUp(wxMouseEvent&)
{
    pressed_ = false;
    if (BrowserSupport::IsAutoPreview())
        preview();
}

bool ZelVisualLibraryItem::IsDragDistance(const wxPoint& from, const wxPoint& to)
{
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    return std::sqrt(dx * dx + dy * dy) > kDragThreshold;
}

void ZelVisualLibraryItem::OnDnD(wxMouseEvent& event)
{
    // The release of a drag's button goes to the drag, not to the row: without the button a
    // motion starts nothing.
    if (!event.LeftIsDown())
        pressed_ = false;
    if (!pressed_ || !selected_)
        return;
    if (IsDragDistance(wxPoint(pressX_, pressY_), ClientToScreen(event.GetPosition())))
    {
        pressed_ = false;
        startDnD();
    }
}

void ZelVisualLibraryItem::startDnD()
{
    if (!source_)
        return;
    RunBrowserHandler(
        kLogName,
        [&] { BrowserSupport::Drag(*this, ZelTransferDataType_Path, source_->GetPath().GetPath()); });
}

void ZelVisualLibraryItem::OnContextMenu(wxContextMenuEvent& event)
{
    // The menu opens from the timer, outside this handler.
    menuX_ = event.GetPosition().x;
    menuY_ = event.GetPosition().y;
    menuTimer_.StartOnce(1);
}

void ZelVisualLibraryItem::onContextMenuTimer(wxTimerEvent&)
{
    ShowContextMenu(wxPoint(menuX_, menuY_));
}

void ZelVisualLibraryItem::BuildContextMenu(wxMenu& menu, VisualSource& source)
{
    if (source.CanDeInterlace())
    {
        menu.AppendCheckItem(kDeinterlaceCommand, wxS("Deinterlace"));
        menu.Check(kDeinterlaceCommand, source.GetDeInterlace());
        menu.AppendSeparator();
    }
    menu.Append(kRemoveCommand, wxS("Remove"));
}

void ZelVisualLibraryItem::ShowContextMenu(const wxPoint& position)
{
    if (!source_)
        return;
    wxMenu menu;
    BuildContextMenu(menu, *source_);
    wxToolTip::Enable(false);
    PopupMenu(&menu, position == wxDefaultPosition ? ScreenToClient(wxGetMousePosition())
                                                   : ScreenToClient(position));
    wxToolTip::Enable(Preferences::Instance()->GetDisplayContextualInfo());
}

bool ZelVisualLibraryItem::CanRemove(VisualSource* source)
{
    LayerList* layers = LayerList::Instance();
    for (int i = 0; i < layers->GetLayerCount(); ++i)
        if (layers->GetLayer(i).GetSource() == source)
            return false;
    return true;
}

void ZelVisualLibraryItem::RunMenuCommand(int command)
{
    if (!source_)
        return;
    if (command == kDeinterlaceCommand)
    {
        source_->SetDeInterlace(!source_->GetDeInterlace());
        LayerList* layers = LayerList::Instance();
        for (int i = 0; i < layers->GetLayerCount(); ++i)
            if (layers->GetLayer(i).GetSource() == source_)
                layers->GetLayer(i).SetTriggered();
        return;
    }
    if (command != kRemoveCommand)
        return;
    if (!CanRemove(source_))
    {
        if (wxWindow* main = ApplicationHost::Get().GetMainWindow())
            main->Raise();
        wxMessageBox(wxS("This visual is currently running and cannot be removed from project."),
                     wxS("Zentil Morvane"), wxOK | wxICON_INFORMATION);
        return;
    }
    CommandProcessor::Instance()->Execute(*new RemoveLibraryItemCommand(source_->GetPath().GetPath()));
}

void ZelVisualLibraryItem::OnMenu(wxCommandEvent& event)
{
    RunMenuCommand(event.GetId());
}
