#pragma once

#include <vector>

#include <wx/scrolwin.h>

#include "Framework/Observer.h"
#include "UIBase/DnD/ZelDropWindow.h"

class VisualSource;
class ZelVisualLibraryItem;

// The visual library browser ("ID_VISUAL_TREE"): one row per media visual of the project's
// library, in library order, rebuilt at the first drawing after a change (rows whose visual is
// unchanged at their place are kept). Files and folders dropped on it join the library.
// GUI thread only.
class ZelVisualLibrary : public wxScrolledWindow, public Observer, public ZelDropWindow
{
public:
    ZelVisualLibrary();
    ~ZelVisualLibrary() override;

    bool Init();
    void SelectItem(ZelVisualLibraryItem* row);
    ZelVisualLibraryItem* GetSelectedItem() const { return selected_; }
    const std::vector<ZelVisualLibraryItem*>& GetItems() const { return rows_; }
    bool IsDirty() const { return dirty_; }

    void updateList();
    void updateDisplay();
    void onVisualAdd(VisualSource*) {}
    void onVisualRemove(VisualSource* source);
    void onVisualReset();

    void HandleDrop(ZelRecieverDataObject& data) override;
    void ObserverUpdate(Observable& observable, ObservableData* data) override;
    void OnDraw(wxDC& dc) override;

private:
    // Adds a path (a folder adds its entries) to the library.
    void add(const std::wstring& path);

    bool dirty_ = true;
    std::vector<ZelVisualLibraryItem*> rows_; // child windows, top to bottom
    ZelVisualLibraryItem* selected_ = nullptr;
    bool observing_ = false;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(ZelVisualLibrary);
};
