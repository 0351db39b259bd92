#include "UIBase/Browsers/ZelVisualLibrary.h"

#include <memory>

#include <wx/dc.h>

#include "Framework/Dir.h"
#include "Framework/Path.h"
#include "Model/VisualLibrary.h"
#include "Services/VisualSources/VisualSource.h"
#include "UIBase/Browsers/BrowserSupport.h"
#include "UIBase/Browsers/ZelVisualLibraryItem.h"
#include "UIBase/DnD/ZelCompositeDropTarget.h"
#include "UIBase/DnD/ZelRecieverDataObject.h"

wxIMPLEMENT_DYNAMIC_CLASS(ZelVisualLibrary, wxScrolledWindow);

ZelVisualLibrary::ZelVisualLibrary() = default;

ZelVisualLibrary::~ZelVisualLibrary()
{
    if (observing_)
        VisualLibrary::Instance()->RemoveObserver(*this);
    SetDropTarget(nullptr);
}

bool ZelVisualLibrary::Init()
{
    BrowserSupport::BindFocus(*this);
    if (!observing_)
    {
        VisualLibrary::Instance()->AddObserver(*this);
        observing_ = true;
    }
    updateList();
    SetDropTarget(new ZelCompositeDropTarget(this));
    return true;
}

void ZelVisualLibrary::SelectItem(ZelVisualLibraryItem* row)
{
    if (selected_)
        selected_->Select(false);
    selected_ = row;
    if (selected_)
        selected_->Select(true);
}

void ZelVisualLibrary::updateList()
{
    for (auto it = rows_.begin(); it != rows_.end();)
        if (!(*it)->GetSource())
        {
            if (*it == selected_)
                selected_ = nullptr;
            (*it)->Destroy();
            it = rows_.erase(it);
        }
        else
            ++it;

    std::size_t position = 0;
    std::unique_ptr<I_Iterator<VisualLibraryItem>> it(VisualLibrary::Instance()->GetIterator());
    for (; !it->IsDone(); it->Next())
    {
        VisualLibraryItem& item = *it->CurrentItem();
        if (item.previewerOnly || !item.source)
            continue;
        const std::wstring path = item.source->GetPath().GetPath();
        if (!path.empty() && path[0] == L'#')
            continue;
        if (position < rows_.size() &&
            std::wstring(rows_[position]->GetSource()->GetPath().GetPath()) == path)
        {
            ++position;
            continue;
        }
        auto* row = new ZelVisualLibraryItem();
        if (!row->Init(item.source, this))
        {
            // A row that was never created as a window is deleted, not destroyed.
            if (row->GetHandle())
                row->Destroy();
            else
                delete row;
            continue;
        }
        if (position < rows_.size())
        {
            if (rows_[position] == selected_)
                selected_ = nullptr;
            rows_[position]->Destroy();
            rows_[position] = row;
        }
        else
            rows_.push_back(row);
        ++position;
    }
}

void ZelVisualLibrary::updateDisplay()
{
    for (std::size_t i = 0; i < rows_.size(); ++i)
        rows_[i]->SetSize(0, static_cast<int>(ZelVisualLibraryItem::kHeight * i),
                          ZelVisualLibraryItem::kWidth, ZelVisualLibraryItem::kHeight,
                          wxSIZE_AUTO_WIDTH | wxSIZE_AUTO_HEIGHT);
    const wxSize size = GetSize();
    SetScrollbars(1, 1, size.x, size.y);
    SetVirtualSize(ZelVisualLibraryItem::kWidth,
                   ZelVisualLibraryItem::kHeight * static_cast<int>(rows_.size()));
    SetScrollRate(10, 10);
}

void ZelVisualLibrary::OnDraw(wxDC& dc)
{
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    if (!dirty_)
        return;
    dirty_ = false;
    updateList();
    updateDisplay();
    if (GetParent())
        GetParent()->Refresh(true);
}

void ZelVisualLibrary::onVisualRemove(VisualSource* source)
{
    for (ZelVisualLibraryItem* row : rows_)
        if (row->GetSource() == source)
        {
            row->Detach();
            if (row == selected_)
            {
                row->Select(false);
                selected_ = nullptr;
            }
            return;
        }
}

void ZelVisualLibrary::onVisualReset()
{
    if (selected_)
        selected_->Select(false);
    selected_ = nullptr;
    for (ZelVisualLibraryItem* row : rows_)
        row->Detach();
}

void ZelVisualLibrary::ObserverUpdate(Observable&, ObservableData* data)
{
    if (auto* event = dynamic_cast<VisualLibraryEvent*>(data))
        switch (event->GetKind())
        {
        case VisualLibraryEvent_Added:
            onVisualAdd(event->GetSource());
            break;
        case VisualLibraryEvent_Removed:
            onVisualRemove(event->GetSource());
            break;
        case VisualLibraryEvent_Reloaded:
            onVisualReset();
            break;
        }
    dirty_ = true;
    Refresh(true);
}

void ZelVisualLibrary::add(const std::wstring& text)
{
    const Path path(text);
    if (!path.IsDirectory())
    {
        VisualLibrary::Instance()->GetVisual(path, true, false);
        return;
    }
    Dir folder(path);
    folder.GetContent(L"*.*");
    std::unique_ptr<I_Iterator<Path>> it(folder.GetIterator());
    for (; !it->IsDone(); it->Next())
        VisualLibrary::Instance()->GetVisual(*it->CurrentItem(), true, false);
}

void ZelVisualLibrary::HandleDrop(ZelRecieverDataObject& data)
{
    if (data.GetTransferType() == ZelTransferDataType_Path)
        add(data.GetText());
    else if (data.GetTransferType() == ZelTransferDataType_FileList)
        for (const wxString& file : data.GetFileNames())
            add(file.ToStdWstring());
    // The rows are rebuilt at the drawing this asks for.
    dirty_ = true;
    Refresh(true);
}
