#pragma once

#include <string>

#include <wx/bitmap.h>
#include <wx/timer.h>
#include <wx/window.h>

class VisualSource;
class ZelVisualLibrary;
class wxMenu;

// One row of the visual library browser: the visual's thumbnail and its file name, size, player
// and format. A press selects it, a drag of more than 3 pixels drags its path, the context menu
// switches de-interlacing and removes the visual from the project. GUI thread only.
class ZelVisualLibraryItem : public wxWindow
{
public:
    static constexpr int kWidth = 374;
    static constexpr int kHeight = 58;
    static constexpr int kThumbnailWidth = 64;
    static constexpr int kThumbnailHeight = 48;
    static constexpr int kDragThreshold = 3;

    ZelVisualLibraryItem();

    // False when the visual gives no snapshot: the row is then not used.
    bool Init(VisualSource* source, ZelVisualLibrary* list);
    void Select(bool selected);
    bool IsSelected() const { return selected_; }
    VisualSource* GetSource() const { return source_; }
    // The library let go of the visual: the row shows nothing and waits for the next rebuild.
    void Detach() { source_ = nullptr; }
    const wxBitmap& GetThumbnail() const { return thumbnail_; }
    const std::wstring& GetSizeText() const { return sizeText_; }

    void startDnD();
    void ShowContextMenu(const wxPoint& position);
    // The row's menu for a visual: "Deinterlace" (checked as the visual de-interlaces) and a
    // separator when the visual can de-interlace, then "Remove".
    static void BuildContextMenu(wxMenu& menu, VisualSource& source);
    // The menu's commands: 1 switches de-interlacing, 2 removes the visual.
    void RunMenuCommand(int command);

    // Whether no layer plays the visual (a playing visual cannot be removed).
    static bool CanRemove(VisualSource* source);
    // A drag starts only beyond the threshold (Euclidean distance in pixels).
    static bool IsDragDistance(const wxPoint& from, const wxPoint& to);
    // The thumbnail of a snapshot: stretched to 64 x 48, over the checkerboard when it has alpha.
    static wxBitmap MakeThumbnail(VisualSource& source);

    static constexpr int kDeinterlaceCommand = 1;
    static constexpr int kRemoveCommand = 2;

private:
    void preview();
    void onPaint(wxPaintEvent& event);
    void OnMouseDown(wxMouseEvent& event);
    void OnDClick(wxMouseEvent& event);
    void OnMouseUp(wxMouseEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnDnD(wxMouseEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void onContextMenuTimer(wxTimerEvent& event);

    VisualSource* source_ = nullptr; // not owned: the visual library's
    ZelVisualLibrary* list_ = nullptr;
    wxBitmap thumbnail_;
    std::wstring sizeText_;
    int pressX_ = 0;
    int pressY_ = 0;
    bool selected_ = false;
    bool pressed_ = false;
    wxTimer menuTimer_;
    int menuX_ = 0;
    int menuY_ = 0;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(ZelVisualLibraryItem);
    wxDECLARE_EVENT_TABLE();
};
